#include "app/controls/console/ConsoleView.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

namespace nw::app {

namespace {
ConsoleView* g_view = nullptr;  // main thread

// "Courier" where installed, else the system's fixed-width font, at `size` points.
QFont consoleFont(double size) {
    QFont font("Courier");
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    if (!QFontInfo(font).fixedPitch()) font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSizeF(size);
    return font;
}
}  // namespace

ConsoleView* ConsoleView::create(const QRect& frame, QWidget* parent) {
    if (g_view != nullptr) return nullptr;
    return new ConsoleView(frame, parent);
}

ConsoleView* ConsoleView::sharedView() { return g_view; }

ConsoleView::ConsoleView(const QRect& frame, QWidget* parent)
    : QWidget(parent),
      layout_(frame.width(), frame.height(), 1, 1) {
    g_view = this;
    setMinimumSize(static_cast<int>(ConsoleLayout::kMinSide), static_cast<int>(ConsoleLayout::kMinSide));
    setGeometry(frame);
    initConsole();
    instrument::LinkConsole::setShared(this);
}

ConsoleView::~ConsoleView() {
    if (instrument::LinkConsole::shared() == this) instrument::LinkConsole::setShared(nullptr);
    if (g_view == this) g_view = nullptr;
}

void ConsoleView::initConsole() {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFontSize(kDefaultFontSize);
    scaleMark_ = new QWidget(this);
    scaleMark_->setAutoFillBackground(true);
    QPalette green = scaleMark_->palette();
    green.setColor(QPalette::Window, Qt::green);
    scaleMark_->setPalette(green);
    scaleMark_->setGeometry(width() - kScaleMarkSide, height() - kScaleMarkSide, kScaleMarkSide, kScaleMarkSide);
    scaleMark_->setAttribute(Qt::WA_TransparentForMouseEvents);
    write("Console Initialized.\n");
}

void ConsoleView::setFontSize(double size) {
    fontSize_ = size;
    font_ = consoleFont(size);
    setFont(font_);
    const QFontMetricsF metrics(font_);
    fontPixSize_ = QSizeF(metrics.horizontalAdvance(QStringLiteral("W")), metrics.height());
    layout_.setCellSize(fontPixSize_.width(), fontPixSize_.height());
}

void ConsoleView::write(const std::string& text) {
    layout_.write(text);
    update();
}

void ConsoleView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    painter.setPen(Qt::white);
    painter.setFont(font_);
    const double ascent = QFontMetricsF(font_).ascent();
    for (const ConsoleGlyph& g : layout_.glyphs()) {
        painter.drawText(QPointF(g.at.x, g.at.y + ascent), QString::fromStdString(g.character));
    }
}

void ConsoleView::resizeEvent(QResizeEvent*) {
    layout_.setSize(width(), height());
    if (scaleMark_ != nullptr) scaleMark_->move(width() - kScaleMarkSide, height() - kScaleMarkSide);
    update();
}

void ConsoleView::mousePressEvent(QMouseEvent* event) {
    touchesBeganPoint_ = event->position();
    isScaling_ = layout_.beginsResize({event->position().x(), event->position().y()});
}

void ConsoleView::mouseMoveEvent(QMouseEvent* event) {
    const QPointF at = event->position();
    if (isScaling_) {
        // The corner follows the pointer; each side stays at least 100 points.
        resize(static_cast<int>(std::max(at.x(), ConsoleLayout::kMinSide)),
               static_cast<int>(std::max(at.y(), ConsoleLayout::kMinSide)));
        return;
    }
    move(pos() + (at - touchesBeganPoint_).toPoint());
}

void ConsoleView::mouseReleaseEvent(QMouseEvent*) { isScaling_ = false; }

}  // namespace nw::app
