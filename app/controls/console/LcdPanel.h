// The LCD face both value steppers share: the decrement and increment images
// (shown while that side steps) and the value label between them, each found
// by its tag. Main thread only.
#pragma once

#include <QLabel>
#include <QWidget>

namespace nw::app {

struct LcdPanel {
    QLabel* decrement = nullptr;
    QLabel* increment = nullptr;
    QLabel* label = nullptr;

    // `labelInset` is the gap between an image and the label on a tablet and
    // on a phone.
    static LcdPanel build(QWidget* on, int labelTag, int incrementTag, int decrementTag, double tabletInset,
                          double phoneInset);
    void showSide(int area);  // 0 decrement, 2 increment, else none
};

}  // namespace nw::app
