#include "content/views/ManualViewController.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLocale>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfPageNavigator>
#include <QPdfView>
#include <QScrollBar>
#include <QTransform>
#include <QVBoxLayout>
#include <algorithm>

#include "app/shell/AppDelegate.h"
#include "model/AppUtility.h"

namespace nw::content::views {

namespace {
constexpr int kCloseButtonSide = 30;
int closeButtonInset() { return model::isPhone() ? 6 : 12; }
}  // namespace

// ---- ManualCloseButton ----

ManualCloseButton::ManualCloseButton(QWidget* parent) : QAbstractButton(parent) {
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
}

void ManualCloseButton::setButtonColor(const QColor& color) {
    buttonColor_ = color;
    QWidget::update();
}

QPainterPath ManualCloseButton::badgePath(const QRectF& bounds) {
    const double r = std::min(bounds.width(), bounds.height()) / 2.0;
    const double cx = bounds.center().x(), cy = bounds.center().y();
    const double t = r / 3.0, g = t / 2.0;
    QPainterPath path;
    path.setFillRule(Qt::OddEvenFill);
    path.addRect(QRectF(cx - g, cy - r + 5, t, 2 * r - 10));     // the vertical bar
    path.addRect(QRectF(cx - r + 5, cy - g, r - g - 5, t));      // the left arm
    path.addRect(QRectF(cx + g, cy - g, r - g - 5, t));          // the right arm
    path.addEllipse(QPointF(cx, cy), r, r);
    // Turned by 45 degrees about the centre, the cross runs diagonally.
    QTransform turn;
    turn.translate(cx, cy);
    turn.rotate(45);
    turn.translate(-cx, -cy);
    return turn.map(path);
}

void ManualCloseButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = rect();
    painter.setClipPath(badgePath(bounds));
    const double r = std::min(bounds.width(), bounds.height()) / 2.0;
    QPainterPath circle;
    circle.addEllipse(bounds.center(), r, r);
    painter.fillPath(circle, buttonColor_);
}

// ---- ManualViewController ----

// Keeps the close button in the top right corner as the view changes size,
// follows the size of the root the view is laid over, and takes Escape as
// the accessibility escape.
class ManualViewController::ViewEvents : public QObject {
public:
    explicit ViewEvents(ManualViewController& owner) : QObject(nullptr), owner_(owner) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == owner_.view_ && event->type() == QEvent::Resize) owner_.layoutCloseButton();
        if (watched == owner_.view_ && event->type() == QEvent::KeyPress &&
            static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
            return owner_.accessibilityPerformEscape();
        if (owner_.view_ && watched == owner_.view_->parentWidget() && event->type() == QEvent::Resize)
            owner_.view_->setGeometry(owner_.view_->parentWidget()->rect());
        return false;
    }

private:
    ManualViewController& owner_;
};

std::unique_ptr<ManualViewController> ManualViewController::create(const QString& pdfFilePath,
                                                                   const QColor& closeButtonColor) {
    if (pdfFilePath.isEmpty()) return nullptr;
    return std::unique_ptr<ManualViewController>(new ManualViewController(pdfFilePath, closeButtonColor));
}

ManualViewController::ManualViewController(const QString& pdfFilePath, const QColor& closeButtonColor)
    : pdfFilePath_(pdfFilePath), closeButtonColor_(closeButtonColor), events_(std::make_unique<ViewEvents>(*this)) {}

ManualViewController::~ManualViewController() {
    if (view_) {
        if (auto* root = view_->parentWidget()) root->removeEventFilter(events_.get());
        delete view_.data();
    }
}

QWidget* ManualViewController::view() {
    if (!view_) loadView();
    return view_;
}

QPdfView* ManualViewController::pdfView() const { return view_ ? pdfView_ : nullptr; }
QPdfDocument* ManualViewController::document() const { return view_ ? document_ : nullptr; }
ManualCloseButton* ManualViewController::closeButton() const { return view_ ? closeButton_ : nullptr; }

void ManualViewController::loadView() {
    view_ = new QWidget;
    view_->setObjectName("ManualView");
    view_->setAutoFillBackground(true);
    QPalette palette = view_->palette();
    palette.setColor(QPalette::Window, Qt::white);
    view_->setPalette(palette);
    view_->setFocusPolicy(Qt::StrongFocus);
    view_->installEventFilter(events_.get());

    // The PDF view fills the view and follows its size in every direction.
    auto* layout = new QVBoxLayout(view_);
    layout->setContentsMargins(0, 0, 0, 0);
    document_ = new QPdfDocument(view_);
    pdfView_ = new QPdfView(view_);
    pdfView_->setDocument(document_);
    pdfView_->setPageMode(QPdfView::PageMode::MultiPage);
    pdfView_->setZoomMode(QPdfView::ZoomMode::FitToWidth);
    layout->addWidget(pdfView_);

    closeButton_ = new ManualCloseButton(view_);
    closeButton_->resize(kCloseButtonSide, kCloseButtonSide);
    closeButton_->setButtonColor(closeButtonColor_);
    closeButton_->setAccessibleName("Close");
    closeButton_->setLocale(QLocale(QLocale::English, QLocale::UnitedStates));  // spoken as "en-US"
    QObject::connect(closeButton_, &QAbstractButton::clicked, [this] { closeButtonDidTap(); });
    layoutCloseButton();
    loadDocument();
}

void ManualViewController::layoutCloseButton() {
    if (!view_) return;
    const int inset = closeButtonInset();
    closeButton_->move(view_->width() - inset - kCloseButtonSide, inset);
    closeButton_->raise();
}

void ManualViewController::loadDocument() {
    document_->close();
    document_->load(pdfFilePath_);
    pdfView_->pageNavigator()->jump(0, QPointF(0, 0), 0);
    pdfView_->verticalScrollBar()->setValue(0);
    pdfView_->horizontalScrollBar()->setValue(0);
}

// The viewer is a full-screen overlay of the key window's root, as every
// pop-up of the app is. It keeps no orientation of its own: the handheld
// app's viewer allows only the two landscape orientations, and a desktop
// window has no counterpart of turning the device, so nothing here stands
// for that rule.
void ManualViewController::show() {
    auto* window = app::AppDelegate::getKeyWindow();
    if (!window) return;
    QWidget* root = window->rootView();
    QWidget* v = view();
    if (v->parentWidget() != root) {
        if (auto* old = v->parentWidget()) old->removeEventFilter(events_.get());
        v->setParent(root);
        root->installEventFilter(events_.get());
    }
    v->setGeometry(root->rect());
    layoutCloseButton();
    // Each opening starts at the beginning of the document.
    loadDocument();
    v->show();
    v->raise();
    v->setFocus();
    showing_ = true;
}

void ManualViewController::hide() {
    if (view_) view_->hide();
    showing_ = false;
}

bool ManualViewController::accessibilityPerformEscape() {
    hide();
    return true;
}

int ManualViewController::currentPage() const {
    return view_ ? pdfView_->pageNavigator()->currentPage() : 0;
}

}  // namespace nw::content::views
