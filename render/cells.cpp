// The cells of the lattice types 5, 6 and 11-32.
//
// Every type is one row of data: the copies of a cell in drawing order, each
// with its preparation steps, its offset, its shade order a and its colour
// index c, and the type's shade step b. One generic routine, DrawCell, does
// the work for one copy for every entry: prepare the outline, project it,
// fold it into the visibility flags, fill it. Every copy is filled, visible
// or not.
//
// The numbers are evaluated in a fixed order (see model/numerics.hpp):
// integer parts of offsets under the low-32-bit rule converted to double,
// parts with H (or the type-16 step, 50 / cos(π/6), the type-17 steps) in
// extended precision from left to right, centres and angles rounded to double
// when they are passed, mirror expressions in extended precision and stored
// as doubles. Another order would move pixels.
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "render/sweep.hpp"

namespace tilora {

namespace {

using i32 = std::int32_t;

constexpr double kTwoPiThirds = 2.0943951023931957;        // 2π/3 of types 6, 13, 14

// --- Numbers of the tables ------------------------------------------------

// A constant of a centre or a mirror line: c + h·H + s·sin(π/2), at most two
// of the three parts non-zero, evaluated in extended precision. h is one of
// ±1, ±1/2, ±3/2, so h·H is exact and c + h·H rounds once, like 50 − H,
// −50 + H, 50 − H/2 and 50 − 3H/2.
struct Num {
    double c = 0;
    double h = 0;
    double s90 = 0;  // coefficient of sin(π/2) (type 18's centre)
};

Extended Eval(const Num& n, Extended H) {
    Extended v = n.c;
    if (n.h != 0) v = v + n.h * H;
    if (n.s90 != 0) v = v + n.s90 * std::sin(static_cast<Extended>(kPiDouble) / 2);
    return v;
}

constexpr Num Units(double c) { return Num{c, 0, 0}; }
constexpr Num UnitsAndRowHeights(double c, double h) { return Num{c, h, 0}; }

// An angle: num × π / den formed in extended precision and passed as a
// double, or a literal double (den = 0).
struct Angle {
    int num = 0;
    int den = 0;
    double literal = 0;
};

double Eval(const Angle& a) {
    if (a.den == 0) return a.literal;
    return static_cast<double>(static_cast<Extended>(a.num) * kPiDouble / a.den);
}

constexpr Angle PiFraction(int num, int den) { return Angle{num, den, 0}; }  // num × π / den
constexpr Angle LiteralAngle(double v) { return Angle{0, 0, v}; }
constexpr Angle kPiTurn = LiteralAngle(kPiDouble);
constexpr Angle kC3Plus = LiteralAngle(kTwoPiThirds);
constexpr Angle kC3Minus = LiteralAngle(-kTwoPiThirds);

// One coordinate of a mirror or glide step: a form applied to the old
// coordinate v, then up to two addends, left to right:
//   Same: v    Neg: −v    Sub: k − v    Mirror: k + (k − v)
enum class Form : std::uint8_t { Same, Neg, Sub, Mirror };

struct Axis {
    Form form = Form::Same;
    Num k{};
    int adds = 0;
    Num add[2]{};
};

Extended Eval(const Axis& a, double v, Extended H) {
    Extended r = v;
    switch (a.form) {
        case Form::Same: break;
        case Form::Neg: r = -r; break;
        case Form::Sub: r = Eval(a.k, H) - r; break;
        case Form::Mirror: {
            const Extended m = Eval(a.k, H);
            r = m + (m - r);
            break;
        }
    }
    for (int t = 0; t < a.adds; ++t) r = r + Eval(a.add[t], H);
    return r;
}

constexpr Axis Keep() { return Axis{}; }
constexpr Axis Neg() { return Axis{Form::Neg}; }
constexpr Axis Sub(Num k) { return Axis{Form::Sub, k}; }
constexpr Axis Sub(Num k, Num a) { return Axis{Form::Sub, k, 1, {a}}; }
constexpr Axis Sub(Num k, Num a, Num b) { return Axis{Form::Sub, k, 2, {a, b}}; }
constexpr Axis MirrorAt(Num m) { return Axis{Form::Mirror, m}; }
constexpr Axis MirrorAt(Num m, Num a) { return Axis{Form::Mirror, m, 1, {a}}; }
constexpr Axis Shift(Num a) { return Axis{Form::Same, {}, 1, {a}}; }
constexpr Axis NegShift(Num a) { return Axis{Form::Neg, {}, 1, {a}}; }

// --- Preparation steps ----------------------------------------------------

enum class Prep : std::uint8_t {
    None,            // no step
    Reuse,           // RotatedOutline as the previous copy left it
    Rot,             // RotateOutline(cx, cy, angle)
    RotRotated,      // RotateRotated(cx, cy, angle)
    Reflect,         // ReflectOutline(x', y')
    ReflectRotated,  // ReflectRotated(x', y')
};

struct Step {
    Prep kind = Prep::None;
    Num cx{}, cy{};
    Angle angle{};
    Axis x{}, y{};
};

constexpr Step Reuse() { return Step{Prep::Reuse}; }
constexpr Step Rot(Num cx, Num cy, Angle a) { return Step{Prep::Rot, cx, cy, a}; }
constexpr Step RotRot(Num cx, Num cy, Angle a) { return Step{Prep::RotRotated, cx, cy, a}; }
constexpr Step Reflect(Axis x, Axis y) { return Step{Prep::Reflect, {}, {}, {}, x, y}; }
constexpr Step ReflectRot(Axis x, Axis y) { return Step{Prep::ReflectRotated, {}, {}, {}, x, y}; }

// Maps src[0..n] into RotatedOutline; src may be RotatedOutline itself, each
// point is read before it is overwritten.
void ReflectInto(FrameContext& f, const OutlineArray& src, const Axis& ax, const Axis& ay) {
    const int count = OutlinePointCount(f.design);
    const Extended H = f.design.RowHeight;
    for (int k = 0; k < count; ++k) {
        const Point p = src[static_cast<std::size_t>(k)];
        f.RotatedOutline[static_cast<std::size_t>(k)] =
            Point{static_cast<double>(Eval(ax, p.x, H)), static_cast<double>(Eval(ay, p.y, H))};
    }
}

void Apply(FrameContext& f, const Step& s) {
    const Extended H = f.design.RowHeight;
    switch (s.kind) {
        case Prep::None:
        case Prep::Reuse: return;
        case Prep::Rot:
            RotateOutline(f, static_cast<double>(Eval(s.cx, H)), static_cast<double>(Eval(s.cy, H)),
                          Eval(s.angle));
            return;
        case Prep::RotRotated:
            RotateRotated(f, static_cast<double>(Eval(s.cx, H)), static_cast<double>(Eval(s.cy, H)),
                          Eval(s.angle));
            return;
        case Prep::Reflect: ReflectInto(f, f.design.Outline, s.x, s.y); return;
        case Prep::ReflectRotated: ReflectInto(f, f.RotatedOutline, s.x, s.y); return;
    }
}

// --- Offsets --------------------------------------------------------------

// The real factors of offsets.
enum class Sym : std::uint8_t {
    RowHeight,
    Type16Step,  // 50 × tan(π/6) + H
    Type16Gap,   // 50 / cos(π/6)
    Type17StepIX, Type17StepIY, Type17StepJX, Type17StepJY,  // Type17Lattice
};
enum class By : std::uint8_t { I, J, One };

struct Term {
    Sym sym = Sym::RowHeight;
    By by = By::One;
    int sign = 1;
};

// ci·i + cj·j + cd·(j div 3) + c0 in 32-bit integers, converted to double,
// then the real terms added left to right in extended precision.
struct Coord {
    i32 ci = 0, cj = 0, cd = 0, c0 = 0;
    int terms = 0;
    Term t[3]{};
};

struct Offset {
    Coord x, y;
};

constexpr Coord Int(i32 ci, i32 cj, i32 c0 = 0, i32 cd = 0) { return Coord{ci, cj, cd, c0}; }
constexpr Coord Real(Term a) { return Coord{0, 0, 0, 0, 1, {a}}; }
constexpr Coord Real(Term a, Term b) { return Coord{0, 0, 0, 0, 2, {a, b}}; }
constexpr Coord Real(Term a, Term b, Term c) { return Coord{0, 0, 0, 0, 3, {a, b, c}}; }
constexpr Term Plus(Sym s, By b = By::One) { return Term{s, b, 1}; }
constexpr Term Minus(Sym s, By b = By::One) { return Term{s, b, -1}; }

struct Symbols {
    Extended v[7];
};

Symbols SymbolsOf(const TileDesign& st) {
    const Extended H = st.RowHeight;
    const Extended p6 = static_cast<Extended>(kPiDouble) / 6;
    return Symbols{{H, 50 * std::tan(p6) + H, 50 / std::cos(p6), st.Type17Lattice.StepIX,
                    st.Type17Lattice.StepIY, st.Type17Lattice.StepJX, st.Type17Lattice.StepJY}};
}

double Eval(const Coord& c, const Symbols& sy, i32 i, i32 j) {
    // the integer part under the low-32-bit rule
    const std::int64_t lin = static_cast<std::int64_t>(c.ci) * i + static_cast<std::int64_t>(c.cj) * j +
                             static_cast<std::int64_t>(c.cd) * (j / 3) + c.c0;
    const i32 n = Low32Bits(lin);
    if (c.terms == 0) return static_cast<double>(n);
    Extended acc = 0;
    for (int t = 0; t < c.terms; ++t) {
        const Term& term = c.t[t];
        Extended v = sy.v[static_cast<int>(term.sym)];
        if (term.by == By::I) v = v * i;
        if (term.by == By::J) v = v * j;
        acc = t == 0 ? (term.sign > 0 ? v : -v) : (term.sign > 0 ? acc + v : acc - v);
    }
    if (n != 0) acc = static_cast<Extended>(n) + acc;
    return static_cast<double>(acc);
}

// --- Fill arguments -------------------------------------------------------

enum class ShadeForm : std::uint8_t {
    Sum,            // |i| + |j|, plus the increment
    SumRowsMod20,   // type 12: |i| + (|j| mod 20)
    QuarterRows,    // type 15: |i| + |j div 4|
    ThirdRows,      // type 20: |i| + |j div 3|
    HalfColumns,    // glide types: |i div 2| + |j|
    Lattice32,      // type 32: |q + increment|, q = (i div 4) + (j div 2)
};

struct Shade {
    ShadeForm form = ShadeForm::Sum;
    int inc = 0;
};

enum class ColourForm : std::uint8_t {
    Fixed,         // the value itself
    ColumnAndRow,  // type 12: (|j| + k) mod 4
    Diagonal,      // (|i + j| + value) mod 4
    RowParity,     // (|j| + value) mod 2
};

struct Colour {
    ColourForm form = ColourForm::Fixed;
    int v = 0;
};

i32 ShadeOrder(const Shade& a, i32 i, i32 j) {
    switch (a.form) {
        case ShadeForm::Sum: return std::abs(i) + std::abs(j) + a.inc;
        case ShadeForm::SumRowsMod20: return std::abs(i) + std::abs(j) % 20 + a.inc;
        case ShadeForm::QuarterRows: return std::abs(i) + std::abs(j / 4) + a.inc;
        case ShadeForm::ThirdRows: return std::abs(i) + std::abs(j / 3) + a.inc;
        case ShadeForm::HalfColumns: return std::abs(i / 2) + std::abs(j) + a.inc;
        case ShadeForm::Lattice32: return std::abs(i / 4 + j / 2 + a.inc);
    }
    return 0;
}

i32 ColourIndex(const Colour& c, i32 i, i32 j, i32 k) {
    switch (c.form) {
        case ColourForm::Fixed: return c.v;
        case ColourForm::ColumnAndRow: return (std::abs(j) + k) % 4;
        case ColourForm::Diagonal: return (std::abs(i + j) + c.v) % 4;
        case ColourForm::RowParity: return (std::abs(j) + c.v) % 2;
    }
    return 0;
}

constexpr Shade ShadeSum(int inc) { return Shade{ShadeForm::Sum, inc}; }
constexpr Shade ShadeHalfColumns(int inc) { return Shade{ShadeForm::HalfColumns, inc}; }
constexpr Colour FixedColour(int v) { return Colour{ColourForm::Fixed, v}; }
constexpr Colour ColourDiagonal(int v) { return Colour{ColourForm::Diagonal, v}; }
constexpr Colour ColourRowParity(int v) { return Colour{ColourForm::RowParity, v}; }

// --- Copies and types -----------------------------------------------------

enum class When : std::uint8_t { Always, KEven, KOdd };

struct Copy {
    Step first{};   // None: the copy draws Outline itself
    Step second{};  // a further step on RotatedOutline, or None
    Offset off{};
    Shade a{};
    Colour c{};
    When when = When::Always;
};

constexpr Copy Plain(Offset off, Shade a, Colour c) { return Copy{{}, {}, off, a, c}; }
constexpr Copy Drawn(Step s, Offset off, Shade a, Colour c) { return Copy{s, {}, off, a, c}; }
constexpr Copy Drawn(Step s, Step t, Offset off, Shade a, Colour c) { return Copy{s, t, off, a, c}; }
constexpr Copy Again(Offset off, Shade a, Colour c) { return Copy{Reuse(), {}, off, a, c}; }

}  // namespace

struct CellTable {
    i32 b;  // shade step
    std::span<const Copy> copies;
};

namespace {

// Frequently used numbers.
constexpr Num k50mH = UnitsAndRowHeights(50, -1);        // 50 − H
constexpr Num kC3x = Units(-50.0 + 50.0);    // centre x of the C3 turns, −50 + 50
constexpr Coord k100i = Int(100, 0);
constexpr Coord k100j = Int(0, 100);
constexpr Coord kHj = Real(Plus(Sym::RowHeight, By::J));
constexpr Coord kHjH = Real(Plus(Sym::RowHeight, By::J), Plus(Sym::RowHeight));  // H j + H
constexpr Offset kSquare{k100i, k100j};                           // (100 i, 100 j)
constexpr Offset kHexRow{k100i, kHj};                             // (100 i, H j)

// Types 5 and 19 ("15: Quadrat C4C4", "15: Quadrat C4C4C4C4").
constexpr Copy kType5[] = {
    Plain(kSquare, ShadeSum(0), FixedColour(0)),
    Drawn(Rot(Units(50), Units(50), PiFraction(-1, 2)), kSquare, ShadeSum(1), FixedColour(1)),
    Drawn(Rot(Units(50), Units(50), PiFraction(-2, 2)), kSquare, ShadeSum(1), FixedColour(2)),
    Drawn(Rot(Units(50), Units(50), PiFraction(-3, 2)), kSquare, ShadeSum(1), FixedColour(3)),
};

// Type 6 ("15: Rhombus C3C3C3C3"): T1 = (100 i, H j), T2 = (100 i + 150, H j + H).
constexpr Offset kT6b{Int(100, 0, 150), kHjH};
constexpr Copy kType6[] = {
    Plain(kHexRow, ShadeSum(0), FixedColour(0)),
    Plain(kT6b, ShadeSum(0), FixedColour(0)),
    Drawn(Rot(Units(0), k50mH, kC3Plus), kHexRow, ShadeSum(1), FixedColour(1)),
    Again(kT6b, ShadeSum(1), FixedColour(1)),
    Drawn(Rot(Units(0), k50mH, kC3Minus), kHexRow, ShadeSum(2), FixedColour(2)),
    Again(kT6b, ShadeSum(2), FixedColour(2)),
};

// Type 11 ("06: Fünfeck TCTCC").
constexpr Offset kT11a{Int(200, 0), k100j};
constexpr Copy kType11[] = {
    Plain(kT11a, ShadeSum(0), FixedColour(0)),
    Plain({Int(200, 0, 300), Int(0, 100, 50)}, ShadeSum(1), FixedColour(0)),
    Drawn(Rot(Units(-50), Units(0), kPiTurn), kT11a, ShadeSum(1), FixedColour(1)),
    Again({Int(200, 0, 300), Int(0, 100, -50)}, ShadeSum(0), FixedColour(1)),
};

// Type 12 ("07: Sechseck TCCTCC"): one copy, chosen by the parity of k = |i|.
constexpr Copy kType12[] = {
    Copy{{}, {}, {Int(150, 0), kHj}, {ShadeForm::SumRowsMod20, 0}, {ColourForm::ColumnAndRow, 0}, When::KEven},
    Copy{Rot(Units(0), Units(50), kPiTurn), {}, {Int(150, 0), Real(Plus(Sym::RowHeight, By::J), Minus(Sym::RowHeight))},
         {ShadeForm::SumRowsMod20, 0}, {ColourForm::ColumnAndRow, 0}, When::KOdd},
};

// Types 13 ("08: Rhombus C3C3C3") and 14 ("10: Dreieck CC3C3") share the
// cell of type 13: T1 = (100 i, H j), T2 = (100 i − 150, H j + H), each tile
// with its two turns about the C3 corner. Type 14 adds the half-turned
// copies of these six.
constexpr Offset kT2Left{Int(100, 0, -150), kHjH};
constexpr std::array<Copy, 6> kType13 = {{
    Plain(kHexRow, ShadeSum(0), FixedColour(0)),
    Plain(kT2Left, ShadeSum(0), FixedColour(0)),
    Drawn(Rot(kC3x, k50mH, kC3Plus), kHexRow, ShadeSum(1), FixedColour(1)),
    Again(kT2Left, ShadeSum(1), FixedColour(1)),
    Drawn(Rot(kC3x, k50mH, kC3Minus), kHexRow, ShadeSum(2), FixedColour(2)),
    Again(kT2Left, ShadeSum(2), FixedColour(2)),
}};
constexpr std::array<Copy, 6> kType14HalfTurned = {{
    Drawn(Rot(Units(-50), k50mH, kPiTurn), kHexRow, ShadeSum(2), FixedColour(2)),
    Again(kT2Left, ShadeSum(2), FixedColour(2)),
    Drawn(Rot(Units(-50), k50mH, kPiTurn), RotRot(kC3x, k50mH, kC3Minus), kHexRow, ShadeSum(1), FixedColour(1)),
    Again(kT2Left, ShadeSum(1), FixedColour(1)),
    Drawn(Rot(Units(-50), k50mH, kPiTurn), RotRot(kC3x, k50mH, kC3Plus), kHexRow, ShadeSum(0), FixedColour(0)),
    Again(kT2Left, ShadeSum(0), FixedColour(0)),
}};

template <std::size_t A, std::size_t B>
constexpr std::array<Copy, A + B> Joined(const std::array<Copy, A>& a, const std::array<Copy, B>& b) {
    std::array<Copy, A + B> r{};
    for (std::size_t n = 0; n < A; ++n) r[n] = a[n];
    for (std::size_t n = 0; n < B; ++n) r[A + n] = b[n];
    return r;
}
constexpr auto kType14 = Joined(kType13, kType14HalfTurned);

// Type 15 ("11: Dreieck CC6C6"): T1 = (H i, 50 j), T2 = (H i − H, 50 j + 150),
// turns about (−50 + H, 50 − 50) by k π/3, g = |i| + |j div 4|.
constexpr Offset kT15a{Real(Plus(Sym::RowHeight, By::I)), Int(0, 50)};
constexpr Offset kT15b{Real(Plus(Sym::RowHeight, By::I), Minus(Sym::RowHeight)), Int(0, 50, 150)};
constexpr Num kC6x15 = UnitsAndRowHeights(-50, 1);
constexpr Num kC6y15 = Units(50.0 - 50.0);
constexpr Shade ShadeQuarterRows(int inc) { return Shade{ShadeForm::QuarterRows, inc}; }
constexpr Copy kType15[] = {
    Plain(kT15a, ShadeQuarterRows(0), FixedColour(0)),
    Plain(kT15b, ShadeQuarterRows(0), FixedColour(0)),
    Drawn(Rot(kC6x15, kC6y15, PiFraction(1, 3)), kT15a, ShadeQuarterRows(1), FixedColour(1)), Again(kT15b, ShadeQuarterRows(1), FixedColour(1)),
    Drawn(Rot(kC6x15, kC6y15, PiFraction(2, 3)), kT15a, ShadeQuarterRows(1), FixedColour(2)), Again(kT15b, ShadeQuarterRows(1), FixedColour(2)),
    Drawn(Rot(kC6x15, kC6y15, PiFraction(3, 3)), kT15a, ShadeQuarterRows(1), FixedColour(3)), Again(kT15b, ShadeQuarterRows(1), FixedColour(3)),
    Drawn(Rot(kC6x15, kC6y15, PiFraction(4, 3)), kT15a, ShadeQuarterRows(1), FixedColour(0)), Again(kT15b, ShadeQuarterRows(1), FixedColour(0)),
    Drawn(Rot(kC6x15, kC6y15, PiFraction(5, 3)), kT15a, ShadeQuarterRows(1), FixedColour(1)), Again(kT15b, ShadeQuarterRows(1), FixedColour(1)),
};

// Type 16 ("12: Viereck C3C3C6C6"): W = 50 × tan(π/6) + H, T1 = (W i, 100 j),
// T2 = (W i − W − 50 / cos(π/6), 100 j + 100), turns about (H − 50, 0).
constexpr Offset kT16a{Real(Plus(Sym::Type16Step, By::I)), k100j};
constexpr Offset kT16b{Real(Plus(Sym::Type16Step, By::I), Minus(Sym::Type16Step), Minus(Sym::Type16Gap)), Int(0, 100, 100)};
constexpr Num kC6x16 = UnitsAndRowHeights(-50, 1);
constexpr Copy kType16[] = {
    Plain(kT16a, ShadeSum(0), FixedColour(0)),
    Plain(kT16b, ShadeSum(0), FixedColour(0)),
    Drawn(Rot(kC6x16, Units(0), PiFraction(1, 3)), kT16a, ShadeSum(1), FixedColour(1)), Again(kT16b, ShadeSum(1), FixedColour(1)),
    Drawn(Rot(kC6x16, Units(0), PiFraction(2, 3)), kT16a, ShadeSum(1), FixedColour(2)), Again(kT16b, ShadeSum(1), FixedColour(2)),
    Drawn(Rot(kC6x16, Units(0), PiFraction(3, 3)), kT16a, ShadeSum(1), FixedColour(0)), Again(kT16b, ShadeSum(1), FixedColour(0)),
    Drawn(Rot(kC6x16, Units(0), PiFraction(4, 3)), kT16a, ShadeSum(1), FixedColour(1)), Again(kT16b, ShadeSum(1), FixedColour(1)),
    Drawn(Rot(kC6x16, Units(0), PiFraction(5, 3)), kT16a, ShadeSum(1), FixedColour(2)), Again(kT16b, ShadeSum(1), FixedColour(2)),
};

// Type 17 ("13: Fünfeck CC3C3C6C6"):
// T = (StepIX × i − StepJX × j, StepJY × j + StepIY × i).
constexpr Offset kT17{Real(Plus(Sym::Type17StepIX, By::I), Minus(Sym::Type17StepJX, By::J)),
                      Real(Plus(Sym::Type17StepJY, By::J), Plus(Sym::Type17StepIY, By::I))};
constexpr Copy kType17[] = {
    Plain(kT17, ShadeSum(0), FixedColour(0)),
    Drawn(Rot(Units(50), Units(50), PiFraction(1, 3)), kT17, ShadeSum(1), FixedColour(1)),
    Drawn(Rot(Units(50), Units(50), PiFraction(2, 3)), kT17, ShadeSum(1), FixedColour(2)),
    Drawn(Rot(Units(50), Units(50), PiFraction(3, 3)), kT17, ShadeSum(1), FixedColour(0)),
    Drawn(Rot(Units(50), Units(50), PiFraction(4, 3)), kT17, ShadeSum(1), FixedColour(1)),
    Drawn(Rot(Units(50), Units(50), PiFraction(5, 3)), kT17, ShadeSum(1), FixedColour(2)),
};

// Type 18 ("14: Dreieck CC4C4"): centre (50 × sin(π/2) − 50, 50 − 50 × sin(π/2)).
constexpr Num kC4x18{-50, 0, 50};
constexpr Num kC4y18{50, 0, -50};
constexpr Copy kType18[] = {
    Plain(kSquare, ShadeSum(0), FixedColour(0)),
    Drawn(Rot(kC4x18, kC4y18, PiFraction(-1, 2)), kSquare, ShadeSum(1), FixedColour(1)),
    Drawn(Rot(kC4x18, kC4y18, PiFraction(-2, 2)), kSquare, ShadeSum(1), FixedColour(2)),
    Drawn(Rot(kC4x18, kC4y18, PiFraction(-3, 2)), kSquare, ShadeSum(1), FixedColour(3)),
};

// Type 20 ("16: Fünfeck CC4C4C4C4"): T = (100 i − 100 × (j div 3), 100 j − 50 i),
// g = |i| + |j div 3|.
constexpr Offset kT20{Int(100, 0, 0, -100), Int(-50, 100)};
constexpr Shade ShadeThirdRows(int inc) { return Shade{ShadeForm::ThirdRows, inc}; }
constexpr Copy kType20[] = {
    Plain(kT20, ShadeThirdRows(0), FixedColour(0)),
    Drawn(Rot(Units(50), Units(50), PiFraction(1, 2)), kT20, ShadeThirdRows(1), FixedColour(1)),
    Drawn(Rot(Units(50), Units(50), PiFraction(2, 2)), kT20, ShadeThirdRows(1), FixedColour(2)),
    Drawn(Rot(Units(50), Units(50), PiFraction(3, 2)), kT20, ShadeThirdRows(1), FixedColour(3)),
};

// Type 21 ("17: Rhombus G1G1G2G2").
constexpr Copy kType21[] = {
    Plain(kSquare, ShadeSum(0), FixedColour(0)),
    Drawn(Reflect(Sub(Units(100)), Keep()), {Int(100, 0, 100), Int(0, 100, 50)}, ShadeSum(1), FixedColour(1)),
};

// Type 22 ("18: Sechseck TG1G1TG2G2").
constexpr Offset kRight150{Int(100, 0, 150), kHjH};  // (100 i + 150, H j + H)
constexpr Copy kType22[] = {
    Plain(kHexRow, ShadeSum(0), ColourDiagonal(0)),
    Drawn(Reflect(Sub(Units(0)), Keep()), kRight150, ShadeSum(1), ColourDiagonal(1)),
};

// Type 23 ("19: Quadrat TGTG").
constexpr Copy kType23[] = {
    Plain(kSquare, ShadeSum(0), ColourRowParity(0)),
    Drawn(Reflect(Keep(), Neg()), {Int(100, 0, 100), k100j}, ShadeSum(1), ColourRowParity(1)),
};

// Type 24 ("20: Sechseck TG1G2TG1G2").
constexpr Copy kType24[] = {
    Plain(kHexRow, ShadeSum(0), ColourRowParity(0)),
    Drawn(Reflect(Keep(), MirrorAt(k50mH)), kRight150, ShadeSum(1), ColourRowParity(1)),
};

// Type 25 ("21: Dreieck CGG"), every copy at (100 i, H j); the glide along
// y = 50 − H/2 by 50: x′ = x + 50, y′ = ((50 − H) + ((50 − H) − y)) + H.
constexpr Step kGlide25 = Reflect(Shift(Units(50)), MirrorAt(k50mH, UnitsAndRowHeights(0, 1)));
constexpr Step kGlide25Rot = ReflectRot(Shift(Units(50)), MirrorAt(k50mH, UnitsAndRowHeights(0, 1)));
constexpr Copy kType25[] = {
    Plain(kHexRow, ShadeHalfColumns(0), FixedColour(0)),
    Drawn(kGlide25, kHexRow, ShadeHalfColumns(0), FixedColour(0)),
    Drawn(Rot(Units(-50), k50mH, kPiTurn), kHexRow, ShadeHalfColumns(1), FixedColour(1)),
    Drawn(Reuse(), kGlide25Rot, kHexRow, ShadeHalfColumns(1), FixedColour(1)),
};

// Type 26 ("22: Rhombus CCGG").
constexpr Copy kType26[] = {
    Plain(kHexRow, ShadeHalfColumns(0), FixedColour(0)),
    Drawn(Reflect(Sub(Units(-50), Units(-50), Units(50)), Shift(UnitsAndRowHeights(0, 1))), kHexRow, ShadeHalfColumns(1), FixedColour(1)),
    Drawn(Rot(Units(0), k50mH, kPiTurn), {Int(100, 0, 50), kHjH}, ShadeHalfColumns(1), FixedColour(1)),
    Drawn(Reuse(), ReflectRot(Sub(Units(50), Units(50)), Keep()), kHexRow, ShadeHalfColumns(0), FixedColour(0)),
};

// Type 27 ("23: Fünfeck TCTGG"), every copy at (100 i, 100 j).
constexpr Copy kType27[] = {
    Plain(kSquare, ShadeHalfColumns(0), FixedColour(0)),
    Drawn(Rot(Units(50), Units(0), kPiTurn), kSquare, ShadeHalfColumns(1), FixedColour(1)),
    Drawn(Reflect(Shift(Units(250)), NegShift(Units(-50))), kSquare, ShadeHalfColumns(0), FixedColour(0)),
    Drawn(Reuse(), RotRot(Units(50), Units(-50), kPiTurn), kSquare, ShadeHalfColumns(1), FixedColour(1)),
};

// Type 28 ("24: Sechseck TCCTGG").
constexpr Copy kType28[] = {
    Plain(kHexRow, ShadeSum(0), ColourDiagonal(0)),
    Drawn(Reflect(Sub(Units(0)), Keep()), kRight150, ShadeSum(1), ColourDiagonal(1)),
    Drawn(Reflect(Keep(), MirrorAt(k50mH)), {Int(100, 0, 300), kHj}, ShadeSum(2), ColourDiagonal(2)),
    Drawn(Reuse(), ReflectRot(Neg(), Keep()), {Int(100, 0, -150), kHjH}, ShadeSum(3), ColourDiagonal(3)),
};

// Types 29 ("25: Quadrat CGCG") and 30 ("26: Quadrat G1G2G1G2").
constexpr Offset kSquareRight{Int(100, 0, 100), k100j};
constexpr Offset kSquareDown{k100i, Int(0, 100, 100)};
constexpr Offset kSquareDiag{Int(100, 0, 100), Int(0, 100, 100)};
constexpr Copy kType29[] = {
    Plain(kSquare, ShadeSum(0), ColourRowParity(0)),
    Drawn(Reflect(Keep(), Neg()), kSquareRight, ShadeSum(1), ColourRowParity(1)),
    Drawn(Reuse(), ReflectRot(Neg(), Keep()), kSquareDown, ShadeSum(1), ColourRowParity(1)),
    Drawn(Reflect(Neg(), Keep()), kSquareDiag, ShadeSum(0), ColourRowParity(0)),
};
constexpr Copy kType30[] = {
    Plain(kSquare, ShadeSum(0), ColourRowParity(0)),
    Drawn(Reflect(Keep(), Neg()), kSquareRight, ShadeSum(1), ColourRowParity(1)),
    Drawn(Reuse(), ReflectRot(Neg(), Keep()), kSquareDiag, ShadeSum(0), ColourRowParity(0)),
    Drawn(Reflect(Neg(), Keep()), kSquareDown, ShadeSum(1), ColourRowParity(1)),
};

// Type 31 ("27: Parellelogramm C2xG1G2").
constexpr Copy kType31[] = {
    Plain(kHexRow, ShadeSum(0), ColourRowParity(0)),
    Drawn(Reflect(Keep(), MirrorAt(UnitsAndRowHeights(50, -0.5))), {Int(100, 0, 150), kHj}, ShadeSum(1), ColourRowParity(1)),
    Drawn(Rot(Units(100), k50mH, kPiTurn), kHexRow, ShadeHalfColumns(0), ColourRowParity(0)),
    Drawn(Reuse(), ReflectRot(Keep(), MirrorAt(UnitsAndRowHeights(50, -1.5))), {Int(100, 0, -150), kHj}, ShadeSum(1), ColourRowParity(1)),
};

// Type 32 ("28: Rechteck 2xCG1G2"): shade orders |q + 0..3|.
constexpr Shade ShadeOfType32(int inc) { return Shade{ShadeForm::Lattice32, inc}; }
constexpr Copy kType32[] = {
    Plain(kSquare, ShadeOfType32(0), FixedColour(0)),
    Drawn(Reflect(Keep(), Neg()), {Int(100, 0, 200), k100j}, ShadeOfType32(1), FixedColour(1)),
    Drawn(Reflect(Sub(Units(50), Units(50)), Keep()), {Int(100, 0, 100), Int(0, 100, -100)}, ShadeOfType32(2), FixedColour(2)),
    Drawn(Reuse(), ReflectRot(Keep(), Neg()), {Int(100, 0, -100), Int(0, 100, -100)}, ShadeOfType32(3), FixedColour(3)),
};

// Row t - 1 is type t; empty rows are the inline types.
const CellTable kTables[32] = {
    {0, {}}, {0, {}}, {0, {}}, {0, {}},
    {10, kType5},   // 5
    {10, kType6},   // 6
    {0, {}}, {0, {}}, {0, {}}, {0, {}},
    {10, kType11},  // 11
    {14, kType12},  // 12
    {10, kType13},  // 13
    {10, kType14},  // 14
    {10, kType15},  // 15
    {10, kType16},  // 16
    {10, kType17},  // 17
    {10, kType18},  // 18
    {10, kType5},   // 19: the copies of type 5
    {10, kType20},  // 20
    {10, kType21},  // 21
    {10, kType22},  // 22
    {10, kType23},  // 23
    {10, kType24},  // 24
    {10, kType25},  // 25
    {10, kType26},  // 26
    {10, kType27},  // 27
    {10, kType28},  // 28
    {10, kType29},  // 29
    {10, kType30},  // 30
    {10, kType31},  // 31
    {12, kType32},  // 32
};

// The work for every copy of cell (i, j) of the table.
void DrawCellCopies(const CellTable& table, FrameContext& f, i32 i, i32 j, i32 k) {
    const TileDesign& st = f.design;
    const Symbols sy = SymbolsOf(st);
    for (const Copy& c : table.copies) {
        if (c.when == When::KEven && k % 2 != 0) continue;
        if (c.when == When::KOdd && k % 2 == 0) continue;
        // 1. prepare
        Apply(f, c.first);
        Apply(f, c.second);
        // 2. project
        const double dx = Eval(c.off.x, sy, i, j);
        const double dy = Eval(c.off.y, sy, i, j);
        if (c.first.kind == Prep::None) ProjectOutline(f, dx, dy);
        else ProjectRotated(f, dx, dy);
        // 3. flags
        UpdateVisibility(f);
        // 4. fill
        FillCell(f, ShadeOrder(c.a, i, j), table.b, ColourIndex(c.c, i, j, k));
    }
}

// Per frame: the symbols and, for every copy, its prepared outline. Kept per thread, so that a frame allocates nothing.
struct Plan {
    Symbols sy{};
    int copies = 0;
    std::array<OutlineArray, 12> shapes{};  // the prepared outline of copy c
    std::array<ShapeBox, 12> boxes{};       // and its box
};

thread_local Plan tPlan;

}  // namespace

void CellPixels::Reset() {
    x0 = y0 = std::numeric_limits<i32>::max();
    x1 = y1 = std::numeric_limits<i32>::min();
}

void CellPixels::Add(i32 xa, i32 xb, i32 ya, i32 yb) {
    x0 = std::min(x0, xa); x1 = std::max(x1, xb);
    y0 = std::min(y0, ya); y1 = std::max(y1, yb);
}

CellSweep::CellSweep(int type, FrameContext& f) : table_(CellTableOf(type)) {
    if (!table_) return;
    const CellTable& table = *table_;
    Plan& plan = tPlan;
    plan.sy = SymbolsOf(f.design);
    plan.copies = static_cast<int>(table.copies.size());
    // The steps run in the order of a cell. Only type 12 skips copies by the
    // column, and no copy of it reuses another's outline, so every cell
    // prepares the same outlines.
    for (int c = 0; c < plan.copies; ++c) {
        const Copy& copy = table.copies[static_cast<std::size_t>(c)];
        Apply(f, copy.first);
        Apply(f, copy.second);
        const bool rotated = copy.first.kind != Prep::None;
        if (rotated) plan.shapes[static_cast<std::size_t>(c)] = f.RotatedOutline;
        plan.boxes[static_cast<std::size_t>(c)] =
            ShapeBoxOf(f, rotated ? plan.shapes[static_cast<std::size_t>(c)].data() : f.design.Outline.data());
    }
}

void CellSweep::Draw(FrameContext& f, i32 i, i32 j, i32 k, CellPixels& extent) const {
    if (!table_) return;
    const CellTable& table = *table_;
    const Plan& plan = tPlan;
    const int count = OutlinePointCount(f.design);
    for (int c = 0; c < plan.copies; ++c) {
        const Copy& copy = table.copies[static_cast<std::size_t>(c)];
        if (copy.when == When::KEven && k % 2 != 0) continue;
        if (copy.when == When::KOdd && k % 2 == 0) continue;
        const double dx = Eval(copy.off.x, plan.sy, i, j);
        const double dy = Eval(copy.off.y, plan.sy, i, j);
        const bool rotated = copy.first.kind != Prep::None;
        const OutlineArray& src = rotated ? plan.shapes[static_cast<std::size_t>(c)] : f.design.Outline;
        PixelBox box;
        bool boxKnown = false;
        if (PassCopyOutside(f, src.data(), plan.boxes[static_cast<std::size_t>(c)], dx, dy, true, box, &boxKnown)) {
            extent.Add(box.x0, box.x1, box.y0, box.y1);
            if (f.TilingCut) return;
            continue;
        }
        ProjectPoints(f, src, dx, dy);
        if (boxKnown) {
            extent.Add(box.x0, box.x1, box.y0, box.y1);
            UpdateVisibilityWithin(f, box);
        } else {
            for (int p = 0; p < count; ++p) {
                const IntPoint& q = f.ScreenPolygon[static_cast<std::size_t>(p)];
                extent.Add(q.x, q.x, q.y, q.y);
            }
            UpdateVisibility(f);
        }
        FillCell(f, ShadeOrder(copy.a, i, j), table.b, ColourIndex(copy.c, i, j, k));
        if (f.TilingCut) return;
    }
}

const CellTable* CellTableOf(int type) {
    if (type < 1 || type > 32 || kTables[type - 1].copies.empty()) return nullptr;
    return &kTables[type - 1];
}

bool HasCellTable(int type) { return CellTableOf(type) != nullptr; }

void DrawCell(int type, FrameContext& f, i32 i, i32 j, i32 k) {
    if (const CellTable* table = CellTableOf(type)) DrawCellCopies(*table, f, i, j, k);
}

Point CellOffset(int type, const TileDesign& design, i32 i, i32 j) {
    const CellTable* table = CellTableOf(type);
    if (!table) return Point{};
    const Copy& first = table->copies.front();
    const Symbols sy = SymbolsOf(design);
    return Point{Eval(first.off.x, sy, i, j), Eval(first.off.y, sy, i, j)};
}

}  // namespace tilora
