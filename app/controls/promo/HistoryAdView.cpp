/*
 * Draws a pop-up that dims the view it covers and shows a black box with a title, a header
 * picture, a link button and a round close button. showOnView puts it over a view and keeps the
 * completion. The close button, Escape and the link all end in finish, which passes true for the
 * first two and false for the link, then hides the pop-up. Once shown, hiding also schedules its
 * deletion, so a plain pointer to it must not be used later. Sizes come in two sets, chosen by
 * isPhone.
 */
#include "app/controls/promo/HistoryAdView.h"

#include <QDesktopServices>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QTransform>
#include <algorithm>

#include "app/controls/ControlImages.h"
#include "app/shell/Accessibility.h"
#include "app/shell/Localization.h"
#include "model/AppUtility.h"
#include "platform/foundation/UserDefaults.h"

namespace nw::app {

namespace {

QFont boldFont(int pixels) {
    QFont f;
    f.setBold(true);
    f.setPixelSize(pixels);
    return f;
}

}  // namespace

// ---- HistoryAdViewCloseButton ----

HistoryAdViewCloseButton::HistoryAdViewCloseButton(QWidget* parent) : QAbstractButton(parent) {
    setAttribute(Qt::WA_TranslucentBackground);
    // The button draws only a shape and has no text, so a screen reader needs this name.
    setAccessibleName(QString::fromUtf8(model::isJapaneseLanguage() ? "クローズ" : "Close"));
}

void HistoryAdViewCloseButton::paintEvent(QPaintEvent*) {
    const QRectF b = rect();
    const double r = std::min(b.width(), b.height()) / 2;
    const QPointF c = b.center();
    // The clip: the circle, less (even-odd) a vertical bar through the centre
    // from 5 points inside the top to 5 inside the bottom and two horizontal
    // bars from 5 points inside the sides to it, all r/3 wide, turned by 45
    // degrees about the centre.
    const double w = r / 3;
    QPainterPath circle;
    circle.addEllipse(c, r, r);
    QPainterPath bars;
    bars.addRect(QRectF(c.x() - w / 2, c.y() - r + 5, w, 2 * r - 10));
    // The horizontal bar comes in two halves that stop at the vertical one: under the even-odd
    // rule an overlap would be filled again and leave a dot in the middle of the cross. With a
    // button 44 wide, r is 22 and w about 7.3, so the vertical bar is 34 long and each half about
    // 13.3.
    bars.addRect(QRectF(c.x() - r + 5, c.y() - w / 2, r - 5 - w / 2, w));
    bars.addRect(QRectF(c.x() + w / 2, c.y() - w / 2, r - 5 - w / 2, w));
    QTransform turn;
    turn.translate(c.x(), c.y());
    turn.rotate(45);
    turn.translate(-c.x(), -c.y());
    QPainterPath clip = turn.map(circle);
    clip.addPath(turn.map(bars));
    clip.setFillRule(Qt::OddEvenFill);

    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The cross is a hole in the clip, so the box behind shows through it and only the rest of the
    // circle takes the brush.
    p.setClipPath(clip);
    p.setPen(Qt::NoPen);
    p.setBrush(isDown() ? QColor(128, 128, 128) : QColor(255, 255, 255));
    p.drawEllipse(c, r, r);
}

// ---- HistoryAdView ----

HistoryAdView::HistoryAdView(OpenURL openURL) : openURL_(std::move(openURL)) {
    // After this openURL_ is not empty, so linkButtonDidTap calls it without a check.
    if (!openURL_) openURL_ = [](const QUrl& url) { QDesktopServices::openUrl(url); };
    const bool phone = model::isPhone();
    setFocusPolicy(Qt::StrongFocus);

    box_ = new QWidget(this);
    box_->setObjectName("HistoryAdBox");
    box_->setAttribute(Qt::WA_StyledBackground);
    // The name selector keeps the border and the radius on the box itself; a bare rule would reach
    // its child widgets too.
    box_->setStyleSheet(QString("#HistoryAdBox { background: black; border: %1px solid white; border-radius: %2px; }")
                            .arg(phone ? 2 : 4)
                            .arg(phone ? 10 : 20));
    box_->resize(phone ? QSize(445, 209) : QSize(890, 418));

    title_ = new QLabel(QString::fromStdString(localizedString("HistoryAdTitle")), box_);
    title_->setFont(boldFont(phone ? 18 : 36));
    title_->setStyleSheet("color: white; background: transparent");
    title_->setAlignment(Qt::AlignCenter);
    title_->setWordWrap(true);

    const QImage header = deviceImage("header_history.png");
    header_ = new QLabel(box_);
    header_->setPixmap(QPixmap::fromImage(header));
    header_->setScaledContents(true);
    header_->resize(phone ? QSize(378, 70) : header.size());

    close_ = new HistoryAdViewCloseButton(box_);
    close_->resize(phone ? QSize(22, 22) : QSize(44, 44));
    close_->move(phone ? QPoint(414, 8) : QPoint(828, 16));
    // Measured once the box and the button have their first size and place; right() is the last
    // column inside the button, hence the extra 1. On a tablet 890 - 871 - 1 = 18, and eventFilter
    // gets back 890 - 18 - 44 = 828.
    closeRightGap_ = box_->width() - close_->geometry().right() - 1;
    box_->installEventFilter(this);
    connect(close_, &QAbstractButton::clicked, this, [this] { closeButtonDidTap(); });

    link_ = new QPushButton(QString::fromStdString(localizedString("HistoryAdButtonTitle")), box_);
    link_->setFont(boldFont(phone ? 14 : 24));
    link_->setStyleSheet(QString("QPushButton { color: white; border: none; border-radius: %1px;"
                                 " background: rgb(31, 172, 255); }")
                             .arg(phone ? 4 : 8));
    link_->resize(phone ? QSize(122, 34) : QSize(210, 56));
    connect(link_, &QPushButton::clicked, this, [this] { linkButtonDidTap(); });
    layOut();
}

void HistoryAdView::layOut() {
    const bool phone = model::isPhone();
    // In a view 1024 by 768 the tablet box lands at (67, 175). The close button is not placed
    // here, as eventFilter moves it when the box changes size.
    box_->move((width() - box_->width()) / 2, (height() - box_->height()) / 2);
    title_->setGeometry(0, phone ? 10 : 30, box_->width(), phone ? 44 : 86);
    header_->move((box_->width() - header_->width()) / 2, (box_->height() - header_->height()) / 2);
    link_->move((box_->width() - link_->width()) / 2, phone ? 162 : 330);
}

void HistoryAdView::resizeEvent(QResizeEvent*) { layOut(); }

// The close button keeps its distance to the box's right and top edges when
// the box is resized.
bool HistoryAdView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == box_ && event->type() == QEvent::Resize)
        close_->move(box_->width() - closeRightGap_ - close_->width(), close_->y());
    return QWidget::eventFilter(watched, event);
}

void HistoryAdView::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(), QColor(0, 0, 0, 128));
}

void HistoryAdView::showOnView(QWidget* view, std::function<void(bool closed)> completion) {
    // Without a view nothing is shown, and the completion is neither kept nor called.
    if (!view) return;
    completion_ = std::move(completion);
    setParent(view);
    setGeometry(view->rect());
    layOut();  // a view not yet on screen hears its resize only when shown
    raise();
    onView_ = true;
    // setParent leaves a widget hidden, so it has to be shown again here; the focus then lets
    // keyPressEvent hear Escape.
    QWidget::show();
    setFocus();
}

// Called on its own, this drops the completion without running it. The deletion waits for the
// event loop, so a button whose click led here still exists while its signal returns.
void HistoryAdView::hide() {
    completion_ = nullptr;
    QWidget::hide();
    // Taken off its view it is gone, as a shown dialog is.
    if (std::exchange(onView_, false)) deleteLater();
    Accessibility::postScreenChanged(nullptr);
}

// The completion leaves its slot before it runs: a completion that shows the
// pop-up again keeps its new one, and a second tap hears nothing.
void HistoryAdView::finish(bool closed) {
    auto completion = std::exchange(completion_, nullptr);
    if (completion) completion(closed);
    hide();
}

void HistoryAdView::closeButtonDidTap() { finish(true); }

bool HistoryAdView::accessibilityPerformEscape() {
    finish(true);
    return true;
}

void HistoryAdView::linkButtonDidTap() {
    const char* key = model::isJapaneseLanguage() ? kJapaneseWebAddressKey : kWebAddressKey;
    const auto address = foundation::UserDefaults::standardUserDefaults().stringForKey(key);
    // A missing or empty address opens nothing, yet the pop-up still closes and reports false.
    if (address && !address->empty()) openURL_(QUrl(QString::fromStdString(*address)));
    finish(false);
}

void HistoryAdView::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        accessibilityPerformEscape();
        event->accept();
        return;
    }
    // Other keys go to the base class, which leaves them unaccepted so that they pass on to the
    // parent.
    QWidget::keyPressEvent(event);
}

}  // namespace nw::app
