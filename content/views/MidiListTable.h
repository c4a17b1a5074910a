// The table of the MIDI settings page: a black, vertically scrolling list of
// equal-height rows without separators, filled through its owner's callbacks
// on each reload. A row is a MidiListCell of one of three kinds (plain text,
// text with the input and output switches, the searching row with its
// spinner); a tapped row is selected (shown in the selection colour) and
// reported when selection is allowed. Main thread only.
#pragma once

#include <QScrollArea>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QLabel;
class QTimer;

namespace nw::app {
class CustomButton;
}

namespace nw::content::views {

// The white spinning indicator of the searching row.
class ActivityIndicator : public QWidget {
public:
    explicit ActivityIndicator(QWidget* parent = nullptr);
    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return animating_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QTimer* timer_;
    int step_ = 0;
    bool animating_ = false;
};

class MidiListCell : public QWidget {
public:
    // The reuse identifiers, one per kind of row.
    static constexpr const char* kButtonsIdentifier = "appConfigSystemMidiViewCellWithButtons";
    static constexpr const char* kTextIdentifier = "appConfigSystemMidiViewCell";
    static constexpr const char* kSearchingIdentifier = "appConfigSystemMidiViewSearchingCell";

    MidiListCell(const std::string& identifier, QWidget* parent);
    const std::string& identifier() const { return identifier_; }
    QLabel& textLabel() const { return *text_; }
    // Port rows only (nullptr otherwise).
    app::CustomButton* inputButton() const { return input_; }
    app::CustomButton* outputButton() const { return output_; }
    // The searching row only.
    ActivityIndicator* indicator() const { return indicator_; }
    bool isSelected() const { return selected_; }
    void setSelected(bool selected);
    // Run by a press and release inside the row (not on its switches).
    std::function<void()> tapped;

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::string identifier_;
    QLabel* text_;
    app::CustomButton* input_ = nullptr;
    app::CustomButton* output_ = nullptr;
    ActivityIndicator* indicator_ = nullptr;
    bool selected_ = false;
};

class MidiListTable : public QScrollArea {
public:
    MidiListTable(const QRect& frame, int rowHeight, QWidget* parent = nullptr);

    // The owner's answers, asked on each reload.
    std::function<std::int64_t()> numberOfRows;
    std::function<std::string(std::int64_t row)> identifierForRow;
    // Fills a fresh cell of the row's kind; the background is the
    // alternating one by the row (set before the callback).
    std::function<void(MidiListCell& cell, std::int64_t row)> configureCell;
    // A tap on a row while selection is allowed, after it was selected.
    std::function<void(std::int64_t row)> didSelectRow;

    // Rebuilds every row and clears the selection.
    void reloadData();
    void setAllowsSelection(bool allows) { allowsSelection_ = allows; }
    bool allowsSelection() const { return allowsSelection_; }
    // Shows the row selected (nothing for a row outside the table); tells nobody.
    void selectRow(std::int64_t row);
    std::optional<std::int64_t> selectedRow() const { return selected_; }
    std::int64_t rowCount() const { return static_cast<std::int64_t>(cells_.size()); }
    MidiListCell* cellForRow(std::int64_t row) const;
    // The row under a point of `widget`, or none.
    std::optional<std::int64_t> rowAtPoint(const QWidget* widget, QPoint point) const;
    int rowHeight() const { return rowHeight_; }
    // What a tap on the row does: selects and reports it when selection is allowed.
    void tapRow(std::int64_t row);

private:
    QWidget* content_;
    std::vector<MidiListCell*> cells_;
    std::optional<std::int64_t> selected_;
    int rowHeight_;
    bool allowsSelection_ = true;
};

}  // namespace nw::content::views
