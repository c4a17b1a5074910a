/*
 * Keeps a five-piece thumb and a scroll view in step, in both directions. From the target,
 * update() derives a position and size, ScrollbarLayout spreads them over the pieces, and the
 * result is kept for hit tests. From the finger, viewDidSlide() settles where the thumb is gripped
 * and scrollTo() turns the touch into a content offset. scrollTo() moves only the target: the
 * thumb follows at the next update().
 */
#include "app/controls/scroll/Scrollbar.h"

#include "app/controls/ControlImages.h"
#include "app/controls/gestures/SlideGestureRecognizer.h"
#include "model/AppUtility.h"

namespace nw::app {

Scrollbar::Scrollbar(const QRect& frame, ScrollView* target, bool vertical, QWidget* parent)
    : QWidget(parent), vertical_(vertical), target_(target) {
    setGeometry(frame);
    setAttribute(Qt::WA_NoSystemBackground);
    const char* names[5] = {"nw_scrollbar_hor_left.png", "nw_scrollbar_hor_parts.png", "nw_scrollbar_hor_center.png",
                            "nw_scrollbar_hor_parts.png", "nw_scrollbar_hor_right.png"};
    const char* verticalNames[5] = {"nw_scrollbar_ver_top.png", "nw_scrollbar_ver_parts.png",
                                    "nw_scrollbar_ver_center.png", "nw_scrollbar_ver_parts.png",
                                    "nw_scrollbar_ver_bottom.png"};
    double at = 0;
    for (int i = 0; i < 5; ++i) {
        const QImage image = deviceImage(vertical ? verticalNames[i] : names[i]);
        auto* piece = new QLabel(this);
        piece->setPixmap(QPixmap::fromImage(image));
        piece->setScaledContents(true);
        // At creation the pieces lie end to end from the origin at their own sizes.
        piece->setGeometry(vertical ? QRect(0, static_cast<int>(at), image.width(), image.height())
                                    : QRect(static_cast<int>(at), 0, image.width(), image.height()));
        at += vertical ? image.height() : image.width();
        pieces_[static_cast<std::size_t>(i)] = piece;
        const double length = vertical ? image.height() : image.width();
        // The edges and the centre keep their image lengths, which together form the shortest
        // thumb. Pieces 1 and 3 are not recorded because the layout computes their length. All
        // three must be known before the update() that ends the constructor.
        if (i == 0) layout_.firstEdge = length;
        if (i == 2) layout_.centre = length;
        if (i == 4) layout_.secondEdge = length;
    }
    setAccessibleName(model::isJapaneseLanguage() ? QString::fromUtf8("スクロールバー") : QStringLiteral("Scroll Bar"));
    slide_ = attachOneFingerSlide(this, [this] { viewDidSlide(); });
    update();
}

double Scrollbar::contentLength() const {
    if (!target_) return 0;
    return vertical_ ? target_->contentSize().height() : target_->contentSize().width();
}

double Scrollbar::frameLength() const {
    if (!target_) return 0;
    return vertical_ ? target_->height() : target_->width();
}

// The plain proportion, before any enlargement to the minimum length; the position actually drawn
// is in barPosition_.
double Scrollbar::barPosition() const {
    if (!target_) return 0;
    const QPointF o = target_->contentOffset();
    return ScrollbarLayout::barPosition(backgroundSize(), vertical_ ? o.y() : o.x(), contentLength());
}

// Without a target both lengths are 0, which gives a thumb as long as the bar.
double Scrollbar::barSize() const { return ScrollbarLayout::barSize(backgroundSize(), frameLength(), contentLength()); }

void Scrollbar::update() { updateWithPosition(barPosition(), barSize()); }

void Scrollbar::updateWithPosition(double position, double size) {
    const auto thumb = layout_.layout(position, size, backgroundSize());
    for (std::size_t i = 0; i < 5; ++i) {
        QLabel* piece = pieces_[i];
        const int start = static_cast<int>(std::lround(thumb.start[i]));
        const int length = static_cast<int>(std::lround(thumb.length[i]));
        if (vertical_)
            piece->setGeometry(0, start, piece->width(), length);
        else
            piece->setGeometry(start, 0, length, piece->height());
    }
    barPosition_ = thumb.position;
    barSize_ = thumb.size;
    // Must be the qualified call: the class's own update() leads back into this method and would
    // recurse without end.
    QWidget::update();
}

void Scrollbar::scrollTo(double t) {
    if (!target_) return;
    // A length given by setScrollViewContentSize() replaces the target's for touches only, and 0
    // means none was given. With 5000 on a bar of 500, a touch at 300 gripped at 50 asks for 250 /
    // 500 x 5000 = 2500.
    const double length = scrollViewContentSize_ != 0 ? scrollViewContentSize_ : contentLength();
    const double offset = ScrollbarLayout::offsetForTouch(t, barOffset_, backgroundSize(), length, frameLength());
    const QPointF now = target_->contentOffset();
    target_->setContentOffset(vertical_ ? QPointF(now.x(), offset) : QPointF(offset, now.y()));
}

void Scrollbar::viewDidSlide() {
    if (slide_->allTouches().empty()) return;
    const QPointF at = slide_->allTouches().front()->locationIn(this);
    const double t = vertical_ ? at.y() : at.x();
    switch (slide_->state()) {
    case GestureState::Began:
        // Tested against the thumb as last laid out. A press on it only notes the grip and scrolls
        // nothing: gripped at 50 and moved to 150, content of 2500 on a bar of 500 goes to 100 /
        // 500 x 2500 = 500.
        if (barPosition_ <= t && t <= barPosition_ + barSize_) {
            barOffset_ = t - barPosition_;
        } else {
            // The grip is set before scrollTo(), which reads it, and then holds for the rest of
            // the drag.
            barOffset_ = barSize_ / 2;
            scrollTo(t);
        }
        break;
    case GestureState::Changed:
        scrollTo(t);
        break;
    default:
        break;
    }
}

}  // namespace nw::app
