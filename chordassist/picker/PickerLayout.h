// The song picker's sizes in points, tablet or phone, and the colours its
// painter shares. Main thread only (reads the device class).
#pragma once

#include <QColor>

namespace nw::chordassist {

struct PickerLayout {
    int menuWidth, gap, barHeight, menuRowHeight, panelHeight, stripHeight;
    int buttonWidth, buttonHeight, buttonRadius, reanalyzeTop, stopTop;
    int rowHeight, headerHeight, sectionHeaderHeight, indexWidth;
    int artwork, iconSize, titleFont, artistFont, errorFont, tempoWidth, groupFont, menuFont, allFont, stripFont;

    static PickerLayout current();  // for the device class now in use
};

inline const QColor kPickerBlue(20, 100, 250);           // red 0.08, green 0.39, blue 0.98
inline const QColor kPickerSelected(0, 110, 245);        // red 0, green 0.43, blue 0.96
inline const QColor kPickerPanelGrey(153, 153, 153);     // grey 0.6
inline const QColor kPickerHighlight(230, 230, 230);     // grey 0.9

}  // namespace nw::chordassist
