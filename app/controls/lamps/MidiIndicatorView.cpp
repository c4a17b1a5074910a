/*
 * Draws the two lamps as labels stacked in one view and lets the lamp logic switch them through a
 * callback that shows or hides the matching label. The labels are built before the logic, so a
 * callback finds both in place.
 */
#include "app/controls/lamps/MidiIndicatorView.h"

#include <QPixmap>

#include "app/controls/ControlImages.h"
#include "model/AppUtility.h"

namespace nw::app {

namespace {

// The label takes its size from the picture and starts hidden, which is the dark state; its parent
// deletes it.
QLabel* lampView(QWidget* parent, const char* image, int top) {
    auto* v = new QLabel(parent);
    QImage img = deviceImage(image);
    v->setPixmap(QPixmap::fromImage(img));
    v->setGeometry(0, top, img.width(), img.height());
    v->setAttribute(Qt::WA_TransparentForMouseEvents);
    v->hide();
    return v;
}

}  // namespace

MidiIndicatorView::MidiIndicatorView(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    inputLEDView_ = lampView(this, "nw_ledin_on.png", 0);
    outputLEDView_ = lampView(this, "nw_ledout_on.png", model::isPhone() ? 12 : 16);
    lamps_ = std::make_unique<controls::MidiIndicatorLamps>([this](controls::MidiIndicatorLamps::Lamp l, bool on) {
        (l == controls::MidiIndicatorLamps::Lamp::Input ? inputLEDView_ : outputLEDView_)->setVisible(on);
    });
}

// The lamps go first: their timer stops before the image views do.
MidiIndicatorView::~MidiIndicatorView() { lamps_.reset(); }

}  // namespace nw::app
