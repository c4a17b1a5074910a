#include "app/controls/console/ConsoleLayout.h"

#include <algorithm>
#include <cmath>

namespace nw::app {

namespace {

std::vector<std::string> pieces(const std::string& text) {
    std::vector<std::string> out(1);
    for (char c : text) {
        if (c == '\n') {
            out.emplace_back();
        } else {
            out.back().push_back(c);
        }
    }
    return out;
}

// The UTF-8 characters of a piece, each whole.
std::vector<std::string> characters(const std::string& piece) {
    std::vector<std::string> out;
    for (unsigned char c : piece) {
        if ((c & 0xC0) == 0x80 && !out.empty()) {
            out.back().push_back(static_cast<char>(c));
        } else {
            out.emplace_back(1, static_cast<char>(c));
        }
    }
    return out;
}

}  // namespace

ConsoleLayout::ConsoleLayout(double width, double height, double cellWidth, double cellHeight)
    : width_(std::max(width, kMinSide)), height_(std::max(height, kMinSide)),
      cellWidth_(std::max(cellWidth, 1.0)), cellHeight_(std::max(cellHeight, 1.0)) {}

void ConsoleLayout::newLine() {
    cursor_.x = 0;
    cursor_.y += cellHeight_;
}

void ConsoleLayout::scrollUp(double dy) {
    cursor_.y -= dy;
    for (ConsoleGlyph& g : glyphs_) g.at.y -= dy;
    // What scrolled wholly out of the top is gone from the image.
    std::erase_if(glyphs_, [](const ConsoleGlyph& g) { return g.at.y < 0; });
}

void ConsoleLayout::write(const std::string& text) {
    const std::vector<std::string> parts = pieces(text);
    double lines = 0;
    for (const std::string& p : parts) {
        lines += std::floor(static_cast<double>(characters(p).size()) * cellWidth_ / width_) + 1;
    }
    if (cursor_.y + lines * cellHeight_ > height_) scrollUp(lines * cellHeight_);
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) newLine();
        for (std::string& c : characters(parts[i])) {
            if (cursor_.x + cellWidth_ > width_) newLine();
            glyphs_.push_back({std::move(c), cursor_});
            cursor_.x += cellWidth_;
        }
    }
}

void ConsoleLayout::setSize(double width, double height) {
    width_ = std::max(width, kMinSide);
    height_ = std::max(height, kMinSide);
    const double lastWholeLine = std::floor(height_ / cellHeight_) * cellHeight_;
    if (cursor_.y >= lastWholeLine) {
        scrollUp(cursor_.y - lastWholeLine + cellHeight_);
    }
}

void ConsoleLayout::setCellSize(double cellWidth, double cellHeight) {
    cellWidth_ = std::max(cellWidth, 1.0);
    cellHeight_ = std::max(cellHeight, 1.0);
}

bool ConsoleLayout::beginsResize(ConsolePoint touch) const {
    return touch.x >= width_ - kResizeCorner && touch.y >= height_ - kResizeCorner && touch.x <= width_ &&
           touch.y <= height_;
}

}  // namespace nw::app
