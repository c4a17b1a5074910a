// The undo (or redo) list: a balloon with 40-point rows "Undo <message>" or
// "Redo <message>" from the undo manager, newest step first; choosing row n
// performs n + 1 steps and closes the balloon. Main thread only.
#pragma once

#include <QListWidget>

#include "app/controls/menus/BalloonView.h"

namespace nw::app {

class UndoRedoListView : public BalloonView {
public:
    static constexpr int kRowHeight = 40;
    UndoRedoListView(QPointF origin, const QImage& image, bool forUndo);
    bool forUndo() const { return forUndo_; }
    // Refills the rows from the undo manager (also done by show).
    void reload();
    bool show();
    void rowChosen(int row);
    QListWidget* tableView() const { return table_; }

private:
    bool forUndo_;
    QListWidget* table_;
};

}  // namespace nw::app
