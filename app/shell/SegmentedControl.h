// A row of segments, one selected at a time, in place of the platform's
// segmented control: titles, the tint colours, title colours, background and
// divider images per state, and a border, all readable back; drawn with
// QPainter. A click on another segment selects it and performs the action.
// Main thread only.
#pragma once

#include <QColor>
#include <QImage>
#include <QWidget>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace nw::app {

class SegmentedControl : public QWidget {
public:
    enum class State { Normal = 0, Selected = 4 };  // the platform's control-state values
    static constexpr int kNoSegment = -1;

    explicit SegmentedControl(std::vector<std::string> items, QWidget* parent = nullptr);

    int numberOfSegments() const { return static_cast<int>(items_.size()); }
    const std::string& titleForSegmentAtIndex(int index) const;
    int selectedSegmentIndex() const { return selected_; }
    // Out of range: no segment selected. Does not perform the action.
    void setSelectedSegmentIndex(int index);

    // The platform's default tint is its system blue.
    QColor tintColor() const { return tint_; }
    void setTintColor(const QColor& color);
    QColor selectedSegmentTintColor() const { return selectedTint_; }
    void setSelectedSegmentTintColor(const QColor& color);
    // Invalid until set; the drawing then takes the tint colour (selected) or black.
    QColor titleColor(State state) const;
    void setTitleColor(const QColor& color, State state);
    QImage backgroundImage(State state) const;
    void setBackgroundImage(const QImage& image, State state);
    QImage dividerImage(State left, State right) const;
    void setDividerImage(const QImage& image, State left, State right);
    QColor borderColor() const { return borderColor_; }
    void setBorderColor(const QColor& color);
    int borderWidth() const { return borderWidth_; }
    void setBorderWidth(int width);

    // Told after a click changed the selection.
    void setValueChangedAction(std::function<void(SegmentedControl&)> action) { action_ = std::move(action); }

    // The segment under `x`, kNoSegment outside.
    int segmentAt(int x) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QRect segmentRect(int index) const;

    std::vector<std::string> items_;
    int selected_ = kNoSegment;
    QColor tint_{0, 122, 255};
    QColor selectedTint_{255, 255, 255};
    std::map<State, QColor> titleColors_;
    std::map<State, QImage> backgrounds_;
    std::map<std::pair<State, State>, QImage> dividers_;
    QColor borderColor_{Qt::transparent};
    int borderWidth_ = 0;
    std::function<void(SegmentedControl&)> action_;
};

}  // namespace nw::app
