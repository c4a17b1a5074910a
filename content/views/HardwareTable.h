// One list of the hardware voice-list screen: rows 40 points high on a
// scroll view, white text on the alternating row background, the selected
// row red. Rows and selection come from the screen's browser; a tap on a row
// (a press and release on it without a drag) is handed to the browser.
// Main thread only.
#pragma once

#include <QColor>

#include "app/controls/gestures/ScrollView.h"

namespace nw::content::views {

class HardwareVoiceBrowser;

class HardwareTable : public app::ScrollView {
public:
    static constexpr int kRowHeight = 40;
    // The reuse identifier the platform's cells had; kept as the rows' name.
    static constexpr const char* kCellIdentifier = "hardwareViceCell";

    HardwareTable(int tag, HardwareVoiceBrowser& browser, int fontPixels, QWidget* parent);

    int tag() const { return tag_; }
    // Rows changed: size the content to them and redraw.
    void reloadData();
    // The selection changed: redraw.
    void selectionChanged();
    QRect rowRect(int row) const { return {0, row * kRowHeight, width(), kRowHeight}; }
    // The centre of a row in this widget's coordinates (for taps in tests).
    QPoint rowCenter(int row) const;

    static QColor selectedBackground() { return QColor::fromRgbF(0.784f, 0.078f, 0.0f); }

private:
    class Rows;
    void tapped(QPointF at);

    int tag_;
    HardwareVoiceBrowser& browser_;
    int fontPixels_;
    Rows* rows_;
};

}  // namespace nw::content::views
