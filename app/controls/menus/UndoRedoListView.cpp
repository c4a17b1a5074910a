/*
 * Fills a table inside a balloon with one row for each undo or redo message and turns a tapped row
 * into a run of manager steps. The constructor and show both call reload, so the rows match the
 * manager's stack at each opening. rowChosen counts on that, since it passes on only how many
 * steps to take, not which ones.
 */
#include "app/controls/menus/UndoRedoListView.h"

#include "model/UndoRedoManager.h"

namespace nw::app {

UndoRedoListView::UndoRedoListView(QPointF origin, const QImage& image, bool forUndo)
    : BalloonView(origin, image), forUndo_(forUndo), table_(new QListWidget()) {
    addSubview(table_);
    const QSize b = balloon()->size();
    // A margin of 8 on each side: a balloon 300 by 200 gives a table 284 by 184, and one under 16
    // gives zero, not a negative size.
    table_->setGeometry(8, 8, std::max(0, b.width() - 16), std::max(0, b.height() - 16));
    table_->setStyleSheet(QStringLiteral(
        "QListWidget { background: black; color: white; border: none; }"
        "QListWidget::item:selected { background: rgb(0, 110, 245); }"));
    QObject::connect(table_, &QListWidget::itemClicked, table_,
                     [this](QListWidgetItem* item) { rowChosen(table_->row(item)); });
    reload();
}

void UndoRedoListView::reload() {
    table_->clear();
    auto& manager = model::UndoRedoManager::sharedManager();
    const auto messages = forUndo_ ? manager.undoMessages() : manager.redoMessages();
    const QString prefix = forUndo_ ? QStringLiteral("Undo ") : QStringLiteral("Redo ");
    for (std::size_t i = 0; i < messages.size(); ++i) {
        auto* item = new QListWidgetItem(prefix + QString::fromStdString(messages[i]), table_);
        item->setSizeHint(QSize(0, kRowHeight));
        // Alternate rows dark grey and black, as the app's lists do.
        item->setBackground(i % 2 ? QColor::fromRgbF(0.2f, 0.2f, 0.2f) : QColor(Qt::black));
    }
}

bool UndoRedoListView::show() {
    reload();
    return BalloonView::show();
}

void UndoRedoListView::rowChosen(int row) {
    if (row < 0 || row >= table_->count()) return;
    auto& manager = model::UndoRedoManager::sharedManager();
    for (int i = 0; i <= row; ++i) {
        // Stops at the first step that fails; the steps already done stay done.
        if (!(forUndo_ ? manager.undo() : manager.redo())) break;
    }
    hide();
}

}  // namespace nw::app
