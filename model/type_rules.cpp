#include "model/type_rules.hpp"

#include <cmath>
#include <initializer_list>

#include "model/numerics.hpp"

namespace tilora {

namespace {


// The turning angles as double constants.
constexpr double kHalfTurn = static_cast<double>(kPi);
constexpr double kQuarterCw = static_cast<double>(-kPi / 2);
constexpr double kSixthCcw = static_cast<double>(kPi / 3);
constexpr double kSixthCw = static_cast<double>(-kPi / 3);
constexpr double kThirdCcw = static_cast<double>(2 * kPi / 3);
constexpr double kThirdCw = static_cast<double>(-2 * kPi / 3);

// Lengths.
constexpr RuleLength K(double c) { return RuleLength{c, 0.0, Basis::One}; }
constexpr RuleLength LH(double c, double k) { return RuleLength{c, k, Basis::RowHeight}; }
constexpr RuleLength Sin60(double c, double k) { return RuleLength{c, k, Basis::Sin60}; }
constexpr RuleLength Tan30(double c, double k) { return RuleLength{c, k, Basis::TanPi6}; }
constexpr RuleLength kPentagonMidY{0.0, 1.0, Basis::PentagonMidY};

// Partner indices: m*S - d (backwards) and m*S + d (same direction).
constexpr IndexFormula Rev(int m) { return IndexFormula{static_cast<std::int8_t>(m), -1}; }
constexpr IndexFormula Fwd(int m) { return IndexFormula{static_cast<std::int8_t>(m), 1}; }
constexpr IndexFormula kDragged{0, 1};

// Rules.
constexpr PartnerRule Direct(IndexFormula p, Coord xf, RuleLength dx, Coord yf, RuleLength dy, bool slant = false) {
    PartnerRule r;
    r.Partner = p;
    r.Source = kDragged;
    r.Kind = PartnerKind::Direct;
    r.XFrom = xf;
    r.YFrom = yf;
    r.AddSlant = slant;
    r.A = dx;
    r.B = dy;
    return r;
}
// (x + dx, y + dy)
constexpr PartnerRule Move(IndexFormula p, RuleLength dx, RuleLength dy) {
    return Direct(p, Coord::X, dx, Coord::Y, dy);
}
// (x + dx + SlantOffset, y + dy)
constexpr PartnerRule MoveSlanted(IndexFormula p, RuleLength dx, RuleLength dy) {
    return Direct(p, Coord::X, dx, Coord::Y, dy, true);
}
constexpr PartnerRule Turn(IndexFormula p, RuleLength cx, RuleLength cy, double angle,
                           IndexFormula from = kDragged) {
    PartnerRule r;
    r.Partner = p;
    r.Source = from;
    r.Kind = PartnerKind::Rotate;
    r.A = cx;
    r.B = cy;
    r.Angle = angle;
    return r;
}
constexpr PartnerRule GlideV(IndexFormula p, RuleLength a, RuleLength s) {
    PartnerRule r;
    r.Partner = p;
    r.Kind = PartnerKind::GlideVertical;
    r.A = a;
    r.B = s;
    return r;
}
constexpr PartnerRule GlideH(IndexFormula p, RuleLength a, RuleLength s) {
    PartnerRule r;
    r.Partner = p;
    r.Kind = PartnerKind::GlideHorizontal;
    r.A = a;
    r.B = s;
    return r;
}

// Ranges: segment k whole or its first half, with their rules in order.
constexpr HandleRange Range(int k, bool half, std::initializer_list<PartnerRule> rules) {
    HandleRange h;
    h.Segment = static_cast<std::int8_t>(k);
    h.FirstHalf = half;
    for (const PartnerRule& r : rules) h.Rules[static_cast<std::size_t>(h.RuleCount++)] = r;
    return h;
}
constexpr HandleRange W(int k, std::initializer_list<PartnerRule> rules) { return Range(k, false, rules); }
constexpr HandleRange F(int k, std::initializer_list<PartnerRule> rules) { return Range(k, true, rules); }

constexpr TypeHandles Row(std::initializer_list<HandleRange> ranges) {
    TypeHandles t;
    for (const HandleRange& r : ranges) t.Ranges[static_cast<std::size_t>(t.Count++)] = r;
    return t;
}

constexpr Coord X = Coord::X, Y = Coord::Y, NX = Coord::MinusX, NY = Coord::MinusY;

// A half-turn about (cx, cy).
constexpr PartnerRule C(IndexFormula p, RuleLength cx, RuleLength cy) { return Turn(p, cx, cy, kHalfTurn); }

constexpr std::array<TypeHandles, 32> kTable = {{
    // 1  01: Quadrat TT
    Row({W(0, {Move(Rev(3), K(0), K(-100))})}),
    // 2  01: Quadrat TTTT
    Row({W(0, {MoveSlanted(Rev(3), K(0), K(-100))}),
         W(1, {Move(Rev(5), K(-100), K(0))})}),
    // 3  01: Parallelogramm TTTT (SlantOffset 50)
    Row({W(0, {MoveSlanted(Rev(3), K(0), K(-100))}),
         W(1, {Move(Rev(5), K(-100), K(0))})}),
    // 4  02: Sechseck 6xT
    Row({W(0, {Move(Rev(4), K(0), LH(0, -2))}),
         W(1, {Move(Rev(6), K(-150), LH(0, -1))}),
         W(2, {Move(Rev(8), K(-150), LH(0, 1))})}),
    // 5  15: Quadrat C4C4: (-x, -y), (100 - y, x), (y - 100, -x)
    Row({W(0, {Direct(Fwd(2), NX, K(0), NY, K(0)),
               Direct(Rev(2), NY, K(100), X, K(0)),
               Direct(Rev(4), Y, K(-100), NX, K(0))})}),
    // 6  15: Rhombus C3C3C3C3; segment 2 is turned from segment 1
    Row({W(0, {Turn(Rev(2), K(0), LH(50, -1), kThirdCw),
               Turn(Rev(4), K(-50), K(50), kSixthCcw),
               Turn(Fwd(2), K(-50), LH(50, -2), kSixthCw, Rev(2))})}),
    // 7  09: Sechseck 6xC3; segments 2 and 4 are turned from 1 and 5
    Row({W(0, {Turn(Rev(2), K(50), K(50), kThirdCw),
               Turn(Fwd(2), K(100), LH(50, -1), kThirdCw, Rev(2)),
               Turn(Rev(6), K(-50), K(50), kThirdCcw),
               Turn(Fwd(4), K(-100), LH(50, -1), kThirdCcw, Rev(6)),
               Move(Rev(4), K(0), LH(0, -2))})}),
    // 8  03: Dreieck CCC
    Row({W(0, {C(Rev(2), K(50), K(50))}),
         W(2, {C(Rev(6), K(100), LH(50, -1))}),
         W(4, {C(Rev(10), K(0), LH(50, -1))})}),
    // 9  04: Quadrat CCCC
    Row({F(0, {C(Rev(1), K(0), K(50))}),
         F(1, {C(Rev(3), K(50), K(0))}),
         F(2, {C(Rev(5), K(0), K(-50))}),
         F(3, {C(Rev(7), K(-50), K(0))})}),
    // 10 05: Parallelogramm TC (SlantOffset 50)
    Row({W(0, {MoveSlanted(Rev(3), K(0), K(-100))}),
         F(1, {C(Rev(3), K(75), K(0))}),
         F(3, {C(Rev(7), K(-25), K(0))})}),
    // 11 06: Fünfeck TCTCC
    Row({W(0, {Move(Rev(4), K(0), K(-100))}),
         F(1, {C(Rev(3), K(100), K(25))}),
         F(2, {C(Rev(5), K(100), K(-25))}),
         F(4, {C(Rev(9), K(-50), K(0))})}),
    // 12 07: Sechseck TCCTCC
    Row({W(0, {Move(Rev(4), K(0), LH(0, -2))}),
         F(1, {C(Rev(3), K(75), Sin60(50, -50))}),
         F(2, {C(Rev(5), K(75), Sin60(50, -150))}),
         F(4, {C(Rev(9), K(-75), Sin60(50, -150))}),
         F(5, {C(Rev(11), K(-75), Sin60(50, -50))})}),
    // 13 08: Rhombus C3C3C3
    Row({W(0, {Turn(Rev(2), K(0), LH(50, -1), kThirdCw)}),
         W(2, {Turn(Rev(6), K(-100), LH(50, -1), kThirdCw)})}),
    // 14 10: Dreieck CC3C3
    Row({W(0, {Turn(Rev(2), K(0), LH(50, -1), kThirdCw)}),
         W(2, {C(Rev(6), K(-50), LH(50, -1))})}),
    // 15 11: Dreieck CC6C6
    Row({W(0, {Turn(Rev(2), LH(-50, 1), K(0), kSixthCw)}),
         F(2, {C(Rev(5), K(-50), K(0))})}),
    // 16 12: Viereck C3C3C6C6
    Row({W(0, {Turn(Rev(2), LH(-50, 1), K(0), kSixthCw)}),
         W(2, {Turn(Rev(6), Tan30(-50, -50), K(0), kThirdCw)})}),
    // 17 13: Fünfeck CC3C3C6C6
    Row({W(0, {Turn(Rev(2), K(50), K(50), kSixthCw)}),
         F(2, {C(Rev(5), K(-25), kPentagonMidY)}),
         W(3, {Turn(Rev(8), Tan30(-50, -50), K(0), kThirdCw)})}),
    // 18 14: Dreieck CC4C4; centres 50 sin(π/2) - 50 etc. are exactly these
    Row({W(0, {Turn(Rev(2), K(0), K(0), kQuarterCw)}),
         F(2, {C(Rev(5), K(-50), K(0))})}),
    // 19 15: Quadrat C4C4C4C4
    Row({W(0, {Turn(Rev(2), K(50), K(50), kQuarterCw)}),
         W(2, {Turn(Rev(6), K(-50), K(-50), kQuarterCw)})}),
    // 20 16: Fünfeck CC4C4C4C4
    Row({W(0, {Turn(Rev(2), K(50), K(50), kQuarterCw)}),
         F(2, {C(Rev(5), K(0), K(-50))}),
         W(3, {Turn(Rev(8), K(-100), K(0), kQuarterCw)})}),
    // 21 17: Rhombus G1G1G2G2
    Row({W(0, {GlideV(Fwd(3), K(0), K(50))}),
         W(1, {GlideV(Fwd(1), K(100), K(50))})}),
    // 22 18: Sechseck TG1G1TG2G2
    Row({W(0, {Move(Rev(4), K(0), LH(0, -2))}),
         W(1, {GlideV(Fwd(1), K(75), LH(0, 1))}),
         W(4, {GlideV(Fwd(1), K(-75), LH(0, -1))})}),
    // 23 19: Quadrat TGTG
    Row({W(0, {Move(Rev(3), K(0), K(-100))}),
         W(1, {GlideH(Fwd(2), K(0), K(100))})}),
    // 24 20: Sechseck TG1G2TG1G2
    Row({W(0, {Move(Rev(4), K(0), LH(0, -2))}),
         W(1, {GlideH(Fwd(4), LH(50, -0.5), K(150))}),
         W(2, {GlideH(Fwd(2), LH(50, -1.5), K(150))})}),
    // 25 21: Dreieck CGG
    Row({W(0, {GlideV(Fwd(1), K(-25), LH(0, 1))}),
         W(2, {C(Rev(6), K(-50), LH(50, -1))})}),
    // 26 22: Rhombus CCGG
    Row({W(0, {GlideV(Fwd(1), K(-25), LH(0, 1))}),
         F(2, {C(Rev(5), K(-75), LH(50, -1.5))}),
         F(3, {C(Rev(7), K(-75), LH(50, -0.5))})}),
    // 27 23: Fünfeck TCTGG
    Row({W(0, {Move(Rev(3), K(0), K(-100))}),
         F(1, {C(Rev(3), K(50), K(0))}),
         W(3, {GlideV(Fwd(1), K(-75), K(-50))})}),
    // 28 24: Sechseck TCCTGG
    Row({W(0, {Move(Rev(4), K(0), LH(0, -2))}),
         W(1, {GlideV(Fwd(1), K(75), LH(0, 1))}),
         F(4, {C(Rev(9), K(-75), LH(50, -1.5))}),
         F(5, {C(Rev(11), K(-75), LH(50, -0.5))})}),
    // 29 25: Quadrat CGCG
    Row({F(0, {C(Rev(1), K(0), K(50))}),
         W(1, {GlideH(Fwd(2), K(0), K(100))}),
         F(2, {C(Rev(5), K(0), K(-50))})}),
    // 30 26: Quadrat G1G2G1G2
    Row({W(0, {GlideV(Fwd(2), K(0), K(100))}),
         W(1, {GlideH(Fwd(2), K(0), K(100))})}),
    // 31 27: Parellelogramm C2xG1G2
    Row({W(0, {GlideV(Fwd(2), K(25), LH(0, 1))}),
         W(1, {GlideH(Fwd(3), LH(50, -0.5), K(150))}),
         F(3, {C(Rev(7), K(-50), LH(50, -1))})}),
    // 32 28: Rechteck 2xCG1G2
    Row({F(0, {C(Rev(1), K(0), K(50))}),
         W(1, {GlideV(Fwd(2), K(100), K(100))}),
         W(2, {GlideH(Fwd(3), K(0), K(200))}),
         F(4, {C(Rev(9), K(0), K(-50))})}),
}};

}  // namespace

const TypeHandles& HandlesOf(int type) {
    if (type < 1 || type > 32) {
        static const TypeHandles kNone{};
        return kNone;
    }
    return kTable[static_cast<std::size_t>(type - 1)];
}

const HandleRange* RangeContaining(int type, std::int32_t index, std::int32_t N) {
    const TypeHandles& h = HandlesOf(type);
    for (int r = 0; r < h.Count; ++r) {
        const HandleRange& range = h.Ranges[static_cast<std::size_t>(r)];
        if (range.Contains(index, N)) return &range;
    }
    return nullptr;
}

bool IsSelectable(int type, std::int32_t index, std::int32_t N) {
    return RangeContaining(type, index, N) != nullptr;
}

long double EvaluateLength(const RuleLength& v, double rowHeight, double sin60) {
    Extended basis = 1;
    switch (v.On) {
        case Basis::One: basis = 1; break;
        case Basis::RowHeight: basis = rowHeight; break;
        case Basis::Sin60: basis = sin60; break;
        case Basis::TanPi6: basis = std::tan(kPi / 6); break;
        case Basis::PentagonMidY: {
            // the midpoint of the pentagon's segment 2, in the form the
            // corner list builds that segment's ends from
            const Extended c = std::cos(kPi / 6);
            basis = (50 - 100 * c) - (100 - 100 * c) / 10 * 5;
            break;
        }
    }
    if (v.On == Basis::One) return static_cast<Extended>(v.Const) + v.Coef;
    return static_cast<Extended>(v.Const) + static_cast<Extended>(v.Coef) * basis;
}

}  // namespace tilora
