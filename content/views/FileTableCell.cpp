/*
 * Draws and handles one table row: a name label, a cloud button and a timer-driven spinner over a
 * background that shows alternation or selection. The label and spinner let the mouse through, so
 * presses on them reach the cell, which sorts each release into a tap, a swipe or nothing. The
 * owner receives the row number through onTap and onSwipe, so setRow must be called whenever a
 * cell is used for another row.
 */
#include "content/views/FileTableCell.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <cmath>
#include <cstdlib>

#include "app/controls/ControlImages.h"
#include "app/controls/views/ViewTags.h"
#include "app/shell/ViewHelpers.h"
#include "model/AppUtility.h"
#include "platform/dispatch/Dispatch.h"

namespace nw::content::views {

namespace {
constexpr double kSpinnerFrameSeconds = 1.0 / 12;
constexpr int kSpinnerSpokes = 12;
const QColor kSelectedBackground = QColor::fromRgbF(0, 0.43f, 0.96f, 1);
int iconSide() { return model::isPhone() ? 24 : 40; }
}  // namespace

// Starts hidden, and startAnimating does not show it: the user of the spinner controls visibility
// and animation separately.
FileRowSpinner::FileRowSpinner(QWidget* parent) : QWidget(parent) {
    app::setViewTag(this, kFileSpinnerTag);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hide();
}

FileRowSpinner::~FileRowSpinner() { stopAnimating(); }

// A second start is ignored, so there is never more than one timer. The timer block holds a
// QPointer because a tick may find the widget gone.
void FileRowSpinner::startAnimating() {
    if (timer_) return;
    QPointer<FileRowSpinner> self(this);
    timer_ = dispatch::scheduleTimer(dispatch::mainQueue(), kSpinnerFrameSeconds, true, [self](dispatch::Timer&) {
        if (!self) return;
        self->frame_ = (self->frame_ + 1) % kSpinnerSpokes;
        self->update();
    });
}

void FileRowSpinner::stopAnimating() {
    if (timer_) timer_->cancel();
    timer_.reset();
}

// Twelve spokes, the one at the current frame brightest.
void FileRowSpinner::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double r = std::min(width(), height()) / 2.0;
    p.translate(width() / 2.0, height() / 2.0);
    for (int i = 0; i < kSpinnerSpokes; ++i) {
        // Steps since the spoke was brightest. At frame 2, spoke 0 has age 2 and alpha 0.86, while
        // spoke 3 wraps to age 11 and alpha 0.23. Adding the spoke count keeps the remainder from
        // going negative.
        const int age = (frame_ - i + kSpinnerSpokes) % kSpinnerSpokes;
        QColor c(Qt::white);
        c.setAlphaF(1.0 - age * 0.07);
        p.setPen(QPen(c, std::max(1.5, r / 5), Qt::SolidLine, Qt::RoundCap));
        // Sine for x and minus cosine for y put spoke 0 at the top and run the spokes clockwise.
        const double a = i * 2 * M_PI / kSpinnerSpokes;
        p.drawLine(QPointF(std::sin(a) * r * 0.45, -std::cos(a) * r * 0.45),
                   QPointF(std::sin(a) * r * 0.9, -std::cos(a) * r * 0.9));
    }
}

FileTableCell::FileTableCell(QWidget* parent, int row) : QWidget(parent), row_(row) {
    setObjectName(kReuseIdentifier);
    label_ = new QLabel(this);
    app::setViewTag(label_, kFileNameLabelTag);
    label_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    label_->setStyleSheet("color: white; background: transparent;");
    label_->setAttribute(Qt::WA_TransparentForMouseEvents);
    cloud_ = new app::CustomButton(this);
    app::setViewTag(cloud_, kFileCloudIconTag);
    cloud_->setNormalImage(app::deviceImage("nw_iconbtn_cloud_off.png"), app::deviceImage("nw_iconbtn_cloud_on.png"));
    spinner_ = new FileRowSpinner(this);
    setRow(row);
}

void FileTableCell::setRow(int row) {
    row_ = row;
    app::setAlternatingCellBackground(this, row);
    update();
}

void FileTableCell::setSelected(bool selected) {
    selected_ = selected;
    update();
}

int FileTableCell::swipeDistance() { return model::isPhone() ? 30 : 60; }

void FileTableCell::layoutParts() {
    const int side = iconSide();
    cloud_->setGeometry(width() - side, (height() - side) / 2, side, side);
    const int spin = side * 2 / 3;
    spinner_->setGeometry(width() - side + (side - spin) / 2, (height() - spin) / 2, spin, spin);
    const int margin = model::isPhone() ? 6 : 12;
    // isHidden reads the icon's own flag, so the layout is right even before the table is on
    // screen. On a phone, a 300-point row with its icon leaves 300 - 24 - 12 = 264 points for the
    // label.
    const int right = cloud_->isHidden() ? width() : width() - side;
    label_->setGeometry(margin, 0, std::max(0, right - margin * 2), height());
}

void FileTableCell::resizeEvent(QResizeEvent*) { layoutParts(); }

void FileTableCell::paintEvent(QPaintEvent* e) {
    QWidget::paintEvent(e);
    if (!selected_) return;
    QPainter p(this);
    p.fillRect(rect(), kSelectedBackground);
}

void FileTableCell::mousePressEvent(QMouseEvent* e) {
    pressed_ = true;
    pressAt_ = e->position().toPoint();
}

void FileTableCell::mouseReleaseEvent(QMouseEvent* e) {
    if (!pressed_) return;
    pressed_ = false;
    const QPoint d = e->position().toPoint() - pressAt_;
    // A swipe counts in either direction if it stays within one row's height vertically. On a
    // phone, 30 points sideways is a swipe, under 8 is a tap, and 20 is neither.
    if (std::abs(d.x()) >= swipeDistance() && std::abs(d.y()) < height()) {
        if (onSwipe) onSwipe(row_);
    } else if (std::abs(d.x()) < 8 && std::abs(d.y()) < 8 && rect().contains(e->position().toPoint())) {
        if (onTap) onTap(row_);
    }
}

}  // namespace nw::content::views
