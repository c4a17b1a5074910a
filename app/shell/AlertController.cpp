/*
 * Builds the alert's widgets at presentation and takes them down when an action is chosen. The
 * actions collected beforehand become buttons in the same order, so one index names both an action
 * and its button. Clicks and Escape both end in choose(), which uses presented_ to let just one
 * choice through.
 */
#include "app/shell/AlertController.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace nw::app {

namespace {
constexpr int kBoxWidth = 270;
}

AlertController::AlertController(std::string title, std::string message, Style style)
    : title_(std::move(title)), message_(std::move(message)), style_(style) {
    setObjectName("alertController");
    setFocusPolicy(Qt::StrongFocus);
    hide();
}

AlertController::~AlertController() = default;

void AlertController::addAction(AlertAction action) { actions_.push_back(std::move(action)); }

QPushButton* AlertController::buttonOfAction(std::size_t index) const {
    return index < buttons_.size() ? buttons_[index] : nullptr;
}

// A second call while the alert is up, or a null host, changes nothing. setParent() hides the
// widget, so show() has to follow it, and the box is laid out before it is first seen.
void AlertController::presentOn(QWidget* host) {
    if (presented_ || !host) return;
    presented_ = true;
    setParent(host);
    box_ = new QWidget(this);
    box_->setObjectName("alertBox");
    box_->setAutoFillBackground(true);
    QPalette palette = box_->palette();
    palette.setColor(QPalette::Window, QColor(242, 242, 242));
    palette.setColor(QPalette::WindowText, Qt::black);
    box_->setPalette(palette);
    auto* column = new QVBoxLayout(box_);
    auto* titleLabel = new QLabel(QString::fromStdString(title_), box_);
    titleLabel->setObjectName("alertTitle");
    QFont bold = titleLabel->font();
    bold.setBold(true);
    titleLabel->setFont(bold);
    titleLabel->setAlignment(Qt::AlignCenter);
    titleLabel->setWordWrap(true);
    auto* messageLabel = new QLabel(QString::fromStdString(message_), box_);
    messageLabel->setObjectName("alertMessage");
    messageLabel->setAlignment(Qt::AlignCenter);
    messageLabel->setWordWrap(true);
    column->addWidget(titleLabel);
    column->addWidget(messageLabel);
    auto* row = new QHBoxLayout;
    for (std::size_t i = 0; i < actions_.size(); ++i) {
        auto* button = new QPushButton(QString::fromStdString(actions_[i].title), box_);
        // i is captured by value, so each button keeps its own action's index after the loop has
        // moved on.
        connect(button, &QPushButton::clicked, this, [this, i] { choose(i); });
        buttons_.push_back(button);
        row->addWidget(button);
    }
    column->addLayout(row);
    layOut();
    show();
    raise();
    setFocus(Qt::OtherFocusReason);
}

void AlertController::layOut() {
    if (!parentWidget()) return;
    setGeometry(parentWidget()->rect());
    if (!box_) return;
    // Keeps 10 points free on each side of a narrow host: 320 wide gives a 270 box at x = 25, 200
    // gives 180 at x = 10. The inner max keeps the width at least 1.
    const int width = std::min(kBoxWidth, std::max(1, this->width() - 20));
    // The wrapped labels make the height depend on the width; the size hint serves when the layout
    // gives no positive height for it.
    const int height = box_->layout()->heightForWidth(width) > 0 ? box_->layout()->heightForWidth(width)
                                                                 : box_->sizeHint().height();
    box_->setGeometry((this->width() - width) / 2, (this->height() - height) / 2, width, height);
}

void AlertController::resizeEvent(QResizeEvent*) { layOut(); }

void AlertController::paintEvent(QPaintEvent*) {
    // The screen behind is dimmed and takes no touches while the alert is up.
    QPainter p(this);
    p.fillRect(rect(), QColor(0, 0, 0, 100));
}

void AlertController::keyPressEvent(QKeyEvent* event) {
    if (event->key() != Qt::Key_Escape) {
        QWidget::keyPressEvent(event);
        return;
    }
    // The first cancel-style action wins. Without one, Escape leaves the alert up.
    for (std::size_t i = 0; i < actions_.size(); ++i) {
        if (actions_[i].style == AlertAction::Style::Cancel) {
            choose(i);
            return;
        }
    }
}

void AlertController::choose(std::size_t index) {
    if (!presented_ || index >= actions_.size()) return;
    // Cleared first, so another click or key arriving before the deferred deletion is refused
    // above.
    presented_ = false;
    // The handler runs after the alert is off screen, as a chosen action does;
    // it may open another alert.
    std::function<void()> handler = actions_[index].handler;
    hide();
    // Deletion waits for the event loop, because this call may come from a child button's own
    // clicked signal.
    deleteLater();
    if (handler) handler();
}

}  // namespace nw::app
