// The recording panel's performance ribbon: a pitch-bend lane that springs
// back to the centre when let go and a modulation lane that stays where it
// was left, both drawn with QPainter and moved by a finger or from outside
// (received controllers). A finger's touch, move and release go to the
// owner. Main thread only.
#pragma once

#include <QWidget>
#include <cstdint>
#include <functional>
#include <optional>

namespace nw::panels {

class RecRibbon : public QWidget {
public:
    enum class Lane { PitchBend, Modulation };

    explicit RecRibbon(const QRect& frame, QWidget* parent = nullptr);

    // Shows a value; tells nobody.
    void setPitchBend(std::int32_t value);  // 0..16383
    void setModulation(std::uint8_t value);  // 0..127
    std::int32_t pitchBend() const { return pitchBend_; }
    std::uint8_t modulation() const { return modulation_; }

    void setOnTouch(std::function<void(Lane)> f) { onTouch_ = std::move(f); }
    void setOnMove(std::function<void(Lane)> f) { onMove_ = std::move(f); }
    void setOnRelease(std::function<void(Lane)> f) { onRelease_ = std::move(f); }
    // Lets go of a held lane without a release (the panel's gestures reset);
    // the pitch bend still returns to the centre.
    void cancelTouch();

    QRect laneRect(Lane lane) const;
    bool holding() const { return held_.has_value(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void moveTo(Lane lane, double y);

    std::int32_t pitchBend_;
    std::uint8_t modulation_ = 0;
    std::optional<Lane> held_;
    std::function<void(Lane)> onTouch_, onMove_, onRelease_;
};

}  // namespace nw::panels
