// The list of the export and cloud-conflict dialogs: rows 40 points high on
// a scroll view, a text on the left and an optional detail on the right,
// white on alternating dark grey and black, the selected row blue. A press
// on a row selects it and reports it. Main thread only.
#pragma once

#include <QString>
#include <functional>
#include <vector>

#include "app/controls/gestures/ScrollView.h"

namespace nw::app {

class ModalDialogTable : public ScrollView {
public:
    static constexpr int kRowHeight = 40;

    struct Row {
        QString text;
        QString detail;
    };

    ModalDialogTable(const QRect& frame, int fontPixels, QWidget* parent);

    void setRows(std::vector<Row> rows);
    int numberOfRows() const { return static_cast<int>(rows_.size()); }
    const std::vector<Row>& rows() const { return rows_; }

    // -1: none.
    int selectedRow() const { return selected_; }
    // Selects without reporting; `middle` scrolls the row to the middle.
    void selectRow(int row, bool middle);
    void setRowSelected(std::function<void(int row)> selected) { rowSelected_ = std::move(selected); }
    // The row under a point of the rows view, -1 for none.
    int rowAt(QPointF point) const;
    // Where the rows are drawn; a row's own controls go in here.
    QWidget* rowsView() const { return contentView(); }
    QRect rowRect(int row) const;

    // Row backgrounds as the platform's list cells have them.
    static QColor rowBackground(int row);
    static QColor selectedBackground() { return QColor::fromRgbF(0, 0.43f, 0.96f, 1); }

private:
    class Rows;
    void pressed(QPointF at);

    Rows* rowsWidget_;
    std::vector<Row> rows_;
    int selected_ = -1;
    int fontPixels_;
    std::function<void(int)> rowSelected_;
};

}  // namespace nw::app
