// The instrument link's debug console on screen: a movable, resizable view
// showing the link's progress lines in white on black in a fixed-width font
// ("Courier" where installed). At most one exists; it registers itself as the
// shared console when made and unregisters when it goes. The text layout is
// ConsoleLayout's; this class draws it and handles the pointer.
//
// Threads: main thread only; other threads write through
// instrument::LinkConsole::writeOnMainThread.
#pragma once

#include <QWidget>
#include <string>

#include "app/controls/console/ConsoleLayout.h"
#include "instrument/LinkConsole.h"

namespace nw::app {

class ConsoleView : public QWidget, public instrument::LinkConsole {
public:
    static constexpr double kDefaultFontSize = 14;
    static constexpr int kScaleMarkSide = 30;

    // A console with this frame, or nullptr when one exists already. The
    // parent, when given, owns it.
    static ConsoleView* create(const QRect& frame, QWidget* parent = nullptr);
    // The console that was created, or nullptr.
    static ConsoleView* sharedView();
    ~ConsoleView() override;
    ConsoleView(const ConsoleView&) = delete;
    ConsoleView& operator=(const ConsoleView&) = delete;

    // Lays out and draws the text at the cursor ("\n" starts a line).
    void write(const std::string& text) override;
    void setFontSize(double size);
    double fontSize() const { return fontSize_; }
    // The character cell: the size of "W" in the console font.
    QSizeF fontPixSize() const { return fontPixSize_; }
    const ConsoleLayout& consoleLayout() const { return layout_; }
    // The resize handle in the bottom right corner.
    const QWidget* scaleMark() const { return scaleMark_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    ConsoleView(const QRect& frame, QWidget* parent);
    void initConsole();

    ConsoleLayout layout_;
    QFont font_;
    QSizeF fontPixSize_;
    double fontSize_ = 0;
    QPointF touchesBeganPoint_;
    bool isScaling_ = false;
    QWidget* scaleMark_ = nullptr;
};

}  // namespace nw::app
