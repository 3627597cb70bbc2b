// Per-type editing table: which outline points carry a handle (and so may be
// picked and dragged). One row per type; the handle drawing, the picking and
// the drag rules all read the same rows, so they can never disagree.
#pragma once

#include <array>
#include <cstdint>

namespace tilora {

// A range of interior points of one segment: the whole segment
// (k*S+1 .. k*S+N) or its first half (k*S+1 .. k*S+H).
struct HandleRange {
    std::int8_t Segment = 0;
    bool FirstHalf = false;

    std::int32_t First(std::int32_t S) const { return Segment * S + 1; }
    std::int32_t Last(std::int32_t N) const {
        const std::int32_t S = N + 1;
        return Segment * S + (FirstHalf ? N / 2 : N);
    }
    bool Contains(std::int32_t index, std::int32_t N) const {
        return index >= First(N + 1) && index <= Last(N);
    }
};

inline constexpr int kMaxHandleRanges = 5;

struct TypeHandles {
    int Count = 0;
    std::array<HandleRange, kMaxHandleRanges> Ranges{};
};

// Row of type t (1..32). Ranges are listed by increasing segment.
const TypeHandles& HandlesOf(int type);

// True if index is one of the type's selectable (handle) indices.
bool IsSelectable(int type, std::int32_t index, std::int32_t N);

// Calls fn(index) for every handle index of the type in increasing order.
template <class Fn>
void ForEachHandleIndex(int type, std::int32_t N, Fn&& fn) {
    const TypeHandles& h = HandlesOf(type);
    for (int r = 0; r < h.Count; ++r) {
        const HandleRange& range = h.Ranges[static_cast<std::size_t>(r)];
        for (std::int32_t i = range.First(N + 1); i <= range.Last(N); ++i) fn(i);
    }
}

}  // namespace tilora
