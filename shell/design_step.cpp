/*
 * Compares snapshots bit for bit and implements the undo step that switches between two of them.
 * SameSnapshot combines SameDesign, which checks the outline coordinates and the lattice doubles
 * with memcmp, with plain comparisons of the controls. DesignStep holds the before and after
 * snapshots and a callback that shows one of them. It skips only the redo that comes before its
 * first undo.
 */
#include "shell/design_step.hpp"

#include <cstring>

namespace tilora {

namespace {

// This compares the stored bits rather than using ==, so 0.0 and -0.0 differ and two NaNs with the
// same bits count as equal.
bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

bool SameDesign(const TileDesign& a, const TileDesign& b) {
    // Only a's outline length is walked, and b's outline is indexed with the same positions.
    for (std::size_t i = 0; i < a.Outline.size(); ++i)
        if (!SameBits(a.Outline[i].x, b.Outline[i].x) || !SameBits(a.Outline[i].y, b.Outline[i].y)) return false;
    const Lattice17& la = a.Type17Lattice;
    const Lattice17& lb = b.Type17Lattice;
    return a.TileType == b.TileType && a.LastPointIndex == b.LastPointIndex &&
           a.PointsPerSegment == b.PointsPerSegment && a.SegmentStride == b.SegmentStride &&
           a.TileColors == b.TileColors && a.SlantOffset == b.SlantOffset && SameBits(la.StepJX, lb.StepJX) &&
           SameBits(la.StepJY, lb.StepJY) && SameBits(la.StepIX, lb.StepIX) && SameBits(la.StepIY, lb.StepIY) &&
           SameBits(a.RowHeight, b.RowHeight) && SameBits(a.Sin60, b.Sin60) && a.Decorations == b.Decorations;
}

}  // namespace

bool SameSnapshot(const DesignSnapshot& a, const DesignSnapshot& b) {
    return SameDesign(a.Design, b.Design) && SameBits(a.DisplayScale, b.DisplayScale) &&
           a.DisplaySize == b.DisplaySize && a.Colouring == b.Colouring && a.ShowHandles == b.ShowHandles &&
           a.ShowBaseOutline == b.ShowBaseOutline && a.TypeRow == b.TypeRow &&
           a.ExampleNumber == b.ExampleNumber && a.FilePath == b.FilePath;
}

DesignStep::DesignStep(const QString& name, SnapshotPtr before, SnapshotPtr after, Show show)
    : QUndoCommand(name), m_before(std::move(before)), m_after(std::move(after)), m_show(std::move(show)) {}

void DesignStep::undo() {
    // Clearing the flag makes every redo after an undo show the after snapshot again.
    m_done = false;
    m_show(m_before);
}

void DesignStep::redo() {
    if (m_done) return;  // pushed after it happened
    m_show(m_after);
}

}  // namespace tilora
