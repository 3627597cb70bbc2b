// The window's undo history: everything one step can change, as a snapshot,
// and the step that switches between the snapshot before and after it.
#pragma once

#include <QString>
#include <QUndoCommand>
#include <functional>
#include <memory>

#include "model/design.hpp"

namespace tilora {

// What the window shows and edits: the design and every control that
// belongs to it. Two snapshots that compare equal give the same frame.
struct DesignSnapshot {
    TileDesign Design;
    double DisplayScale = 1.0;
    int DisplaySize = 5;
    int Colouring = 1;
    bool ShowHandles = true;
    bool ShowBaseOutline = true;
    int TypeRow = 0;        // the selected entry of the type list
    int ExampleNumber = 1;  // what the "Beispiele" spin edit shows
    QString FilePath;       // the file the design belongs to; empty: "Unbenannt"
};

// Bit for bit equal designs (so that a step that changes only the sign of a
// zero still counts) and equal controls.
bool SameSnapshot(const DesignSnapshot& a, const DesignSnapshot& b);

using SnapshotPtr = std::shared_ptr<DesignSnapshot>;

// One undoable step of the window: undo shows the snapshot before it, redo
// the snapshot after it. The step is pushed when it has already happened, so
// the first redo (QUndoStack::push calls it) does nothing. Neighbouring steps
// share their snapshots.
class DesignStep final : public QUndoCommand {
public:
    using Show = std::function<void(const SnapshotPtr&)>;
    DesignStep(const QString& name, SnapshotPtr before, SnapshotPtr after, Show show);

    void undo() override;
    void redo() override;

    const SnapshotPtr& before() const { return m_before; }
    const SnapshotPtr& after() const { return m_after; }

private:
    SnapshotPtr m_before;
    SnapshotPtr m_after;
    Show m_show;
    bool m_done = true;
};

}  // namespace tilora
