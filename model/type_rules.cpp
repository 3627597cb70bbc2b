/*
 * Holds, for each of the 32 tile types, which outline points can be dragged and how a drag moves
 * their partner points. A type's row lists handle ranges, each a whole segment or its first half.
 * Each range carries partner rules that place another outline point from the dragged one by a
 * shift, a turn about a centre or a glide. The constexpr helpers below only assemble that table.
 * HandlesOf, RangeContaining and IsSelectable look a point up in it, and EvaluateLength turns a
 * rule's length into a number from the rowHeight and sin60 it is given.
 */
#include "model/type_rules.hpp"

#include <cmath>
#include <initializer_list>

#include "model/numerics.hpp"

namespace tilora {

namespace {


// The turning angles as double constants.
constexpr double kHalfTurn = static_cast<double>(kPi);
// Each angle is formed from kPi in extended precision and rounded to double once, so -kPi / 2 is
// divided before rounding rather than after.
constexpr double kQuarterCw = static_cast<double>(-kPi / 2);
constexpr double kSixthCcw = static_cast<double>(kPi / 3);
constexpr double kSixthCw = static_cast<double>(-kPi / 3);
constexpr double kThirdCcw = static_cast<double>(2 * kPi / 3);
constexpr double kThirdCw = static_cast<double>(-2 * kPi / 3);

// Lengths.
constexpr RuleLength Units(double c) { return RuleLength{c, 0.0, Basis::One}; }
// The lengths are Const + Coef times a basis, e.g. UnitsAndRowHeights(0, -2) is minus two row
// heights and Units(-100) is the bare constant, since Coef stays 0.
constexpr RuleLength UnitsAndRowHeights(double c, double k) { return RuleLength{c, k, Basis::RowHeight}; }
constexpr RuleLength UnitsAndSin60(double c, double k) { return RuleLength{c, k, Basis::Sin60}; }
constexpr RuleLength UnitsAndTan30(double c, double k) { return RuleLength{c, k, Basis::TanPi6}; }
// Has no constant part: its whole value is the basis that EvaluateLength computes for
// PentagonMidY.
constexpr RuleLength kPentagonMidY{0.0, 1.0, Basis::PentagonMidY};

// Partner indices: m*S - d (through segment m - 1 backwards) and m*S + d
// (the same direction).
constexpr IndexFormula Backwards(int m) { return IndexFormula{static_cast<std::int8_t>(m), -1}; }
// With stride S and dragged index d, Backwards(3) names 3 * S - d and Forwards(2) names 2 * S + d.
// For S = 10 and d = 4 they give 26 and 24.
constexpr IndexFormula Forwards(int m) { return IndexFormula{static_cast<std::int8_t>(m), 1}; }
// The dragged point itself: 0 * S + d.
constexpr IndexFormula kDragged{0, 1};

// Rules.
constexpr PartnerRule Direct(IndexFormula p, Coord xf, RuleLength dx, Coord yf, RuleLength dy, bool slant = false) {
    // The partner's x is taken from coordinate xf of the dragged point plus dx, and its y from
    // coordinate yf plus dy. AddSlant also adds the design's SlantOffset. Choosing Y or MinusX
    // lets one rule swap or negate coordinates, as type 5 does.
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
    // Type 1 drags point d of segment 0 and puts point 3 * S - d at (x, y - 100).
    return Direct(p, Coord::X, dx, Coord::Y, dy);
}
// (x + dx + SlantOffset, y + dy)
constexpr PartnerRule MoveSlanted(IndexFormula p, RuleLength dx, RuleLength dy) {
    // Used by the slanted types, whose rows are shifted sideways by SlantOffset.
    return Direct(p, Coord::X, dx, Coord::Y, dy, true);
}
// Turns the source point about (cx, cy) by angle. The source defaults to the dragged point, but
// type 6 and type 7 pass a partner placed by an earlier rule of the same range. Such a rule must
// follow the rule that writes its source.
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
// No Source is set here, so the rule keeps PartnerRule's default. A and B carry the two lengths
// that the glide is built from.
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
    // Copies the rules into the fixed Rules array in the order written, counting them in
    // RuleCount. Rules run in this order.
    HandleRange h;
    h.Segment = static_cast<std::int8_t>(k);
    h.FirstHalf = half;
    for (const PartnerRule& r : rules) h.Rules[static_cast<std::size_t>(h.RuleCount++)] = r;
    return h;
}
// With FirstHalf set, only the first half of segment k is draggable. The half-turn types use this,
// because their turn maps the other half onto it.
constexpr HandleRange WholeSegment(int k, std::initializer_list<PartnerRule> rules) { return Range(k, false, rules); }
constexpr HandleRange FirstHalfOfSegment(int k, std::initializer_list<PartnerRule> rules) { return Range(k, true, rules); }

// Stores the ranges in the order written. RangeContaining returns the first range that contains an
// index, so this order decides which range wins.
constexpr TypeHandles TypeRow(std::initializer_list<HandleRange> ranges) {
    TypeHandles t;
    for (const HandleRange& r : ranges) t.Ranges[static_cast<std::size_t>(t.Count++)] = r;
    return t;
}

// Short names for the table: NX and NY take the negated coordinate.
constexpr Coord X = Coord::X, Y = Coord::Y, NX = Coord::MinusX, NY = Coord::MinusY;

// A half-turn about (cx, cy).
constexpr PartnerRule HalfTurn(IndexFormula p, RuleLength cx, RuleLength cy) { return Turn(p, cx, cy, kHalfTurn); }

// Row t - 1 holds type t, matching the type-number order of TileTypes().
constexpr std::array<TypeHandles, 32> kTable = {{
    // 1  01: Quadrat TT
    TypeRow({WholeSegment(0, {Move(Backwards(3), Units(0), Units(-100))})}),
    // 2  01: Quadrat TTTT
    TypeRow({WholeSegment(0, {MoveSlanted(Backwards(3), Units(0), Units(-100))}),
         WholeSegment(1, {Move(Backwards(5), Units(-100), Units(0))})}),
    // 3  01: Parallelogramm TTTT (SlantOffset 50)
    TypeRow({WholeSegment(0, {MoveSlanted(Backwards(3), Units(0), Units(-100))}),
         WholeSegment(1, {Move(Backwards(5), Units(-100), Units(0))})}),
    // 4  02: Sechseck 6xT
    TypeRow({WholeSegment(0, {Move(Backwards(4), Units(0), UnitsAndRowHeights(0, -2))}),
         WholeSegment(1, {Move(Backwards(6), Units(-150), UnitsAndRowHeights(0, -1))}),
         WholeSegment(2, {Move(Backwards(8), Units(-150), UnitsAndRowHeights(0, 1))})}),
    // 5  15: Quadrat C4C4: (-x, -y), (100 - y, x), (y - 100, -x)
    TypeRow({WholeSegment(0, {Direct(Forwards(2), NX, Units(0), NY, Units(0)),
               Direct(Backwards(2), NY, Units(100), X, Units(0)),
               Direct(Backwards(4), Y, Units(-100), NX, Units(0))})}),
    // 6  15: Rhombus C3C3C3C3; segment 2 is turned from segment 1
    TypeRow({WholeSegment(0, {Turn(Backwards(2), Units(0), UnitsAndRowHeights(50, -1), kThirdCw),
               Turn(Backwards(4), Units(-50), Units(50), kSixthCcw),
               Turn(Forwards(2), Units(-50), UnitsAndRowHeights(50, -2), kSixthCw, Backwards(2))})}),
    // 7  09: Sechseck 6xC3; segments 2 and 4 are turned from 1 and 5
    TypeRow({WholeSegment(0, {Turn(Backwards(2), Units(50), Units(50), kThirdCw),
               Turn(Forwards(2), Units(100), UnitsAndRowHeights(50, -1), kThirdCw, Backwards(2)),
               Turn(Backwards(6), Units(-50), Units(50), kThirdCcw),
               Turn(Forwards(4), Units(-100), UnitsAndRowHeights(50, -1), kThirdCcw, Backwards(6)),
               Move(Backwards(4), Units(0), UnitsAndRowHeights(0, -2))})}),
    // 8  03: Dreieck CCC
    TypeRow({WholeSegment(0, {HalfTurn(Backwards(2), Units(50), Units(50))}),
         WholeSegment(2, {HalfTurn(Backwards(6), Units(100), UnitsAndRowHeights(50, -1))}),
         WholeSegment(4, {HalfTurn(Backwards(10), Units(0), UnitsAndRowHeights(50, -1))})}),
    // 9  04: Quadrat CCCC
    TypeRow({FirstHalfOfSegment(0, {HalfTurn(Backwards(1), Units(0), Units(50))}),
         FirstHalfOfSegment(1, {HalfTurn(Backwards(3), Units(50), Units(0))}),
         FirstHalfOfSegment(2, {HalfTurn(Backwards(5), Units(0), Units(-50))}),
         FirstHalfOfSegment(3, {HalfTurn(Backwards(7), Units(-50), Units(0))})}),
    // 10 05: Parallelogramm TC (SlantOffset 50)
    TypeRow({WholeSegment(0, {MoveSlanted(Backwards(3), Units(0), Units(-100))}),
         FirstHalfOfSegment(1, {HalfTurn(Backwards(3), Units(75), Units(0))}),
         FirstHalfOfSegment(3, {HalfTurn(Backwards(7), Units(-25), Units(0))})}),
    // 11 06: Fünfeck TCTCC
    TypeRow({WholeSegment(0, {Move(Backwards(4), Units(0), Units(-100))}),
         FirstHalfOfSegment(1, {HalfTurn(Backwards(3), Units(100), Units(25))}),
         FirstHalfOfSegment(2, {HalfTurn(Backwards(5), Units(100), Units(-25))}),
         FirstHalfOfSegment(4, {HalfTurn(Backwards(9), Units(-50), Units(0))})}),
    // 12 07: Sechseck TCCTCC
    TypeRow({WholeSegment(0, {Move(Backwards(4), Units(0), UnitsAndRowHeights(0, -2))}),
         FirstHalfOfSegment(1, {HalfTurn(Backwards(3), Units(75), UnitsAndSin60(50, -50))}),
         FirstHalfOfSegment(2, {HalfTurn(Backwards(5), Units(75), UnitsAndSin60(50, -150))}),
         FirstHalfOfSegment(4, {HalfTurn(Backwards(9), Units(-75), UnitsAndSin60(50, -150))}),
         FirstHalfOfSegment(5, {HalfTurn(Backwards(11), Units(-75), UnitsAndSin60(50, -50))})}),
    // 13 08: Rhombus C3C3C3
    TypeRow({WholeSegment(0, {Turn(Backwards(2), Units(0), UnitsAndRowHeights(50, -1), kThirdCw)}),
         WholeSegment(2, {Turn(Backwards(6), Units(-100), UnitsAndRowHeights(50, -1), kThirdCw)})}),
    // 14 10: Dreieck CC3C3
    TypeRow({WholeSegment(0, {Turn(Backwards(2), Units(0), UnitsAndRowHeights(50, -1), kThirdCw)}),
         WholeSegment(2, {HalfTurn(Backwards(6), Units(-50), UnitsAndRowHeights(50, -1))})}),
    // 15 11: Dreieck CC6C6
    TypeRow({WholeSegment(0, {Turn(Backwards(2), UnitsAndRowHeights(-50, 1), Units(0), kSixthCw)}),
         FirstHalfOfSegment(2, {HalfTurn(Backwards(5), Units(-50), Units(0))})}),
    // 16 12: Viereck C3C3C6C6
    TypeRow({WholeSegment(0, {Turn(Backwards(2), UnitsAndRowHeights(-50, 1), Units(0), kSixthCw)}),
         WholeSegment(2, {Turn(Backwards(6), UnitsAndTan30(-50, -50), Units(0), kThirdCw)})}),
    // 17 13: Fünfeck CC3C3C6C6
    TypeRow({WholeSegment(0, {Turn(Backwards(2), Units(50), Units(50), kSixthCw)}),
         FirstHalfOfSegment(2, {HalfTurn(Backwards(5), Units(-25), kPentagonMidY)}),
         WholeSegment(3, {Turn(Backwards(8), UnitsAndTan30(-50, -50), Units(0), kThirdCw)})}),
    // 18 14: Dreieck CC4C4; centres 50 sin(π/2) - 50 etc. are exactly these
    TypeRow({WholeSegment(0, {Turn(Backwards(2), Units(0), Units(0), kQuarterCw)}),
         FirstHalfOfSegment(2, {HalfTurn(Backwards(5), Units(-50), Units(0))})}),
    // 19 15: Quadrat C4C4C4C4
    TypeRow({WholeSegment(0, {Turn(Backwards(2), Units(50), Units(50), kQuarterCw)}),
         WholeSegment(2, {Turn(Backwards(6), Units(-50), Units(-50), kQuarterCw)})}),
    // 20 16: Fünfeck CC4C4C4C4
    TypeRow({WholeSegment(0, {Turn(Backwards(2), Units(50), Units(50), kQuarterCw)}),
         FirstHalfOfSegment(2, {HalfTurn(Backwards(5), Units(0), Units(-50))}),
         WholeSegment(3, {Turn(Backwards(8), Units(-100), Units(0), kQuarterCw)})}),
    // 21 17: Rhombus G1G1G2G2
    TypeRow({WholeSegment(0, {GlideV(Forwards(3), Units(0), Units(50))}),
         WholeSegment(1, {GlideV(Forwards(1), Units(100), Units(50))})}),
    // 22 18: Sechseck TG1G1TG2G2
    TypeRow({WholeSegment(0, {Move(Backwards(4), Units(0), UnitsAndRowHeights(0, -2))}),
         WholeSegment(1, {GlideV(Forwards(1), Units(75), UnitsAndRowHeights(0, 1))}),
         WholeSegment(4, {GlideV(Forwards(1), Units(-75), UnitsAndRowHeights(0, -1))})}),
    // 23 19: Quadrat TGTG
    TypeRow({WholeSegment(0, {Move(Backwards(3), Units(0), Units(-100))}),
         WholeSegment(1, {GlideH(Forwards(2), Units(0), Units(100))})}),
    // 24 20: Sechseck TG1G2TG1G2
    TypeRow({WholeSegment(0, {Move(Backwards(4), Units(0), UnitsAndRowHeights(0, -2))}),
         WholeSegment(1, {GlideH(Forwards(4), UnitsAndRowHeights(50, -0.5), Units(150))}),
         WholeSegment(2, {GlideH(Forwards(2), UnitsAndRowHeights(50, -1.5), Units(150))})}),
    // 25 21: Dreieck CGG
    TypeRow({WholeSegment(0, {GlideV(Forwards(1), Units(-25), UnitsAndRowHeights(0, 1))}),
         WholeSegment(2, {HalfTurn(Backwards(6), Units(-50), UnitsAndRowHeights(50, -1))})}),
    // 26 22: Rhombus CCGG
    TypeRow({WholeSegment(0, {GlideV(Forwards(1), Units(-25), UnitsAndRowHeights(0, 1))}),
         FirstHalfOfSegment(2, {HalfTurn(Backwards(5), Units(-75), UnitsAndRowHeights(50, -1.5))}),
         FirstHalfOfSegment(3, {HalfTurn(Backwards(7), Units(-75), UnitsAndRowHeights(50, -0.5))})}),
    // 27 23: Fünfeck TCTGG
    TypeRow({WholeSegment(0, {Move(Backwards(3), Units(0), Units(-100))}),
         FirstHalfOfSegment(1, {HalfTurn(Backwards(3), Units(50), Units(0))}),
         WholeSegment(3, {GlideV(Forwards(1), Units(-75), Units(-50))})}),
    // 28 24: Sechseck TCCTGG
    TypeRow({WholeSegment(0, {Move(Backwards(4), Units(0), UnitsAndRowHeights(0, -2))}),
         WholeSegment(1, {GlideV(Forwards(1), Units(75), UnitsAndRowHeights(0, 1))}),
         FirstHalfOfSegment(4, {HalfTurn(Backwards(9), Units(-75), UnitsAndRowHeights(50, -1.5))}),
         FirstHalfOfSegment(5, {HalfTurn(Backwards(11), Units(-75), UnitsAndRowHeights(50, -0.5))})}),
    // 29 25: Quadrat CGCG
    TypeRow({FirstHalfOfSegment(0, {HalfTurn(Backwards(1), Units(0), Units(50))}),
         WholeSegment(1, {GlideH(Forwards(2), Units(0), Units(100))}),
         FirstHalfOfSegment(2, {HalfTurn(Backwards(5), Units(0), Units(-50))})}),
    // 30 26: Quadrat G1G2G1G2
    TypeRow({WholeSegment(0, {GlideV(Forwards(2), Units(0), Units(100))}),
         WholeSegment(1, {GlideH(Forwards(2), Units(0), Units(100))})}),
    // 31 27: Parellelogramm C2xG1G2
    TypeRow({WholeSegment(0, {GlideV(Forwards(2), Units(25), UnitsAndRowHeights(0, 1))}),
         WholeSegment(1, {GlideH(Forwards(3), UnitsAndRowHeights(50, -0.5), Units(150))}),
         FirstHalfOfSegment(3, {HalfTurn(Backwards(7), Units(-50), UnitsAndRowHeights(50, -1))})}),
    // 32 28: Rechteck 2xCG1G2
    TypeRow({FirstHalfOfSegment(0, {HalfTurn(Backwards(1), Units(0), Units(50))}),
         WholeSegment(1, {GlideV(Forwards(2), Units(100), Units(100))}),
         WholeSegment(2, {GlideH(Forwards(3), Units(0), Units(200))}),
         FirstHalfOfSegment(4, {HalfTurn(Backwards(9), Units(0), Units(-50))})}),
}};

}  // namespace

// Any type outside 1..32, including type 0 before a type is chosen, gets an empty row. Its Count
// of 0 makes every lookup fail rather than index past the table.
const TypeHandles& HandlesOf(int type) {
    if (type < 1 || type > 32) {
        static const TypeHandles kNone{};
        return kNone;
    }
    return kTable[static_cast<std::size_t>(type - 1)];
}

// Tries the type's ranges in table order and returns the first one whose Contains accepts index,
// with N passed through unchanged. It returns null when none does.
const HandleRange* RangeContaining(int type, std::int32_t index, std::int32_t N) {
    const TypeHandles& h = HandlesOf(type);
    for (int r = 0; r < h.Count; ++r) {
        const HandleRange& range = h.Ranges[static_cast<std::size_t>(r)];
        if (range.Contains(index, N)) return &range;
    }
    return nullptr;
}

// A point is selectable exactly when some range of its type contains it. For an unknown type that
// is never the case.
bool IsSelectable(int type, std::int32_t index, std::int32_t N) {
    return RangeContaining(type, index, N) != nullptr;
}

// The result stays in extended precision. The rounding to double happens only where the caller
// stores it.
long double EvaluateLength(const RuleLength& v, double rowHeight, double sin60) {
    Extended basis = 1;
    switch (v.On) {
        case Basis::One: basis = 1; break;
        case Basis::RowHeight: basis = rowHeight; break;
        case Basis::Sin60: basis = sin60; break;
        // Computed here in extended precision rather than taken as a stored constant.
        case Basis::TanPi6: basis = std::tan(kPi / 6); break;
        case Basis::PentagonMidY: {
            // the midpoint of the pentagon's segment 2, in the form the
            // corner list builds that segment's ends from
            const Extended c = std::cos(kPi / 6);
            // Keeps the subtraction order and the divide-by-10-then-times-5 of the corner list, so
            // the last bits match the corner points. With c ≈ 0.8660 this is about -36.60 - 13.40
            // / 10 * 5 ≈ -43.30.
            basis = (50 - 100 * c) - (100 - 100 * c) / 10 * 5;
            break;
        }
    }
    // For Units, Coef is 0, so this is just Const widened to extended. No basis multiplication is
    // involved.
    if (v.On == Basis::One) return static_cast<Extended>(v.Const) + v.Coef;
    // For example, UnitsAndRowHeights(50, -1.5) with rowHeight ≈ 86.60 gives 50 - 129.90 ≈ -79.90.
    return static_cast<Extended>(v.Const) + static_cast<Extended>(v.Coef) * basis;
}

}  // namespace tilora
