// Per-type editing table: which outline points carry a handle (and so may be
// picked and dragged), and which partner points follow a dragged point. One
// row per type, one entry per handle range, and the partner rules sit inside
// the range they belong to: the handle drawing, the picking and the drag
// rules all read the same rows, so they can never disagree.
#pragma once

#include <array>
#include <cstdint>

namespace tilora {

// An outline index given as M*S + Sign*d for the dragged index d and the
// segment stride S. Sign -1 runs through the partner segment backwards, +1
// in the same direction; {0, +1} is d itself.
struct IndexFormula {
    std::int8_t M = 0;
    std::int8_t Sign = 1;

    // Wide arithmetic: a loaded file may carry any stride.
    std::int64_t Of(std::int64_t S, std::int64_t d) const { return M * S + Sign * d; }
    bool IsDragged() const { return M == 0 && Sign == 1; }
};

// The quantity a length of the table is built on.
enum class Basis : std::uint8_t {
    One,            // the constant 1 (so the length is Const + Coef)
    RowHeight,      // LH = 100 sin 60°
    Sin60,          // sin 60°
    TanPi6,         // tan(π/6)
    PentagonMidY,   // (50 - 100 cos(π/6)) - (100 - 100 cos(π/6)) / 10 * 5
};

// A length in model units: Const + Coef * basis, evaluated in extended
// precision from the state's lattice constants at every drag step.
struct RuleLength {
    double Const = 0.0;
    double Coef = 0.0;
    Basis On = Basis::One;

    bool IsZero() const { return Const == 0.0 && Coef == 0.0; }
};

enum class PartnerKind : std::uint8_t {
    Direct,           // each coordinate is ±x or ±y of the source plus a length
    Rotate,           // RotatePoint about (A, B) by Angle
    GlideVertical,    // GlideVertical with a = A, s = B
    GlideHorizontal,  // GlideHorizontal with a = A, s = B
};

// Which source coordinate a direct formula starts from.
enum class Coord : std::uint8_t { X, Y, MinusX, MinusY };

// One partner of a dragged point: Outline[Partner] is recomputed from
// Outline[Source], which is the dragged point or a partner written by an
// earlier rule of the same range.
struct PartnerRule {
    IndexFormula Partner{};
    IndexFormula Source{};
    PartnerKind Kind = PartnerKind::Direct;
    // Direct: new x = XFrom + A (+ SlantOffset if AddSlant), new y = YFrom + B.
    Coord XFrom = Coord::X;
    Coord YFrom = Coord::Y;
    bool AddSlant = false;
    // Rotate: centre (A, B); glides: axis a = A, shift s = B; direct: offsets.
    RuleLength A{};
    RuleLength B{};
    double Angle = 0.0;  // Rotate only
};

inline constexpr int kMaxRulesPerRange = 5;

// A range of interior points of one segment: the whole segment
// (k*S+1 .. k*S+N) or its first half (k*S+1 .. k*S+N/2), with the partner
// rules that a drag of any of its points applies, in order.
struct HandleRange {
    std::int8_t Segment = 0;
    bool FirstHalf = false;
    std::int8_t RuleCount = 0;
    std::array<PartnerRule, kMaxRulesPerRange> Rules{};

    // The first and last index of the range for N points per segment (64-bit
    // so that no count read from a file can overflow).
    std::int64_t First(std::int32_t N) const { return Segment * (static_cast<std::int64_t>(N) + 1) + 1; }
    std::int64_t Last(std::int32_t N) const {
        return Segment * (static_cast<std::int64_t>(N) + 1) + (FirstHalf ? N / 2 : N);
    }
    bool Contains(std::int32_t index, std::int32_t N) const { return index >= First(N) && index <= Last(N); }
};

inline constexpr int kMaxHandleRanges = 5;

struct TypeHandles {
    int Count = 0;
    std::array<HandleRange, kMaxHandleRanges> Ranges{};
};

// Row of type t (1..32). Ranges are listed by increasing segment. An unknown
// type has no ranges.
const TypeHandles& HandlesOf(int type);

// The range of the type that contains index, or null.
const HandleRange* RangeContaining(int type, std::int32_t index, std::int32_t N);

// True if index is one of the type's selectable (handle) indices.
bool IsSelectable(int type, std::int32_t index, std::int32_t N);

// Value of a table length for the given lattice constants, in extended
// precision.
long double EvaluateLength(const RuleLength& v, double rowHeight, double sin60);

// Calls fn(index) for every handle index of the type in increasing order.
template <class Fn>
void ForEachHandleIndex(int type, std::int32_t N, Fn&& fn) {
    const TypeHandles& h = HandlesOf(type);
    for (int r = 0; r < h.Count; ++r) {
        const HandleRange& range = h.Ranges[static_cast<std::size_t>(r)];
        for (std::int64_t i = range.First(N); i <= range.Last(N); ++i) fn(static_cast<std::int32_t>(i));
    }
}

// The type's lowest handle index, or -1 if it has none.
inline std::int32_t FirstHandleIndex(int type, std::int32_t N) {
    std::int32_t first = -1;
    ForEachHandleIndex(type, N, [&](std::int32_t k) {
        if (first < 0) first = k;
    });
    return first;
}

}  // namespace tilora
