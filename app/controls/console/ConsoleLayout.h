// The text layout of the instrument link's debug console, without widgets:
// fixed-width character cells placed at a cursor, wrapped at the last whole
// cell of a line, older text scrolled up when new lines would pass the bottom,
// the view's size kept at 100 points or more, and the bottom right corner that
// starts a resize. The console view draws the cells it holds. Main thread.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace nw::app {

struct ConsolePoint {
    double x = 0;
    double y = 0;
};

// One character (UTF-8) at its cell's top left corner.
struct ConsoleGlyph {
    std::string character;
    ConsolePoint at;
};

class ConsoleLayout {
public:
    static constexpr double kMinSide = 100;
    // A touch this close to the bottom right corner resizes instead of dragging.
    static constexpr double kResizeCorner = 50;

    ConsoleLayout(double width, double height, double cellWidth, double cellHeight);

    // Lays the text out from the cursor: "\n" starts a new line, a character
    // that would pass the right edge goes to the next line.
    void write(const std::string& text);
    // The size, each side at least 100 points; the cursor is brought back to
    // the last whole line when it fell below it.
    void setSize(double width, double height);
    bool beginsResize(ConsolePoint touch) const;
    // A new font's cell: text written from now on takes it (at least 1 point each way).
    void setCellSize(double cellWidth, double cellHeight);

    const std::vector<ConsoleGlyph>& glyphs() const { return glyphs_; }
    ConsolePoint cursorPos() const { return cursor_; }
    double cellWidth() const { return cellWidth_; }
    double cellHeight() const { return cellHeight_; }
    double width() const { return width_; }
    double height() const { return height_; }

private:
    void newLine();
    void scrollUp(double dy);

    double width_;
    double height_;
    double cellWidth_;
    double cellHeight_;
    ConsolePoint cursor_;
    std::vector<ConsoleGlyph> glyphs_;
};

}  // namespace nw::app
