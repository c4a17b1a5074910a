// The song-select button of the chord-assist screen, drawn by itself: a white
// rounded outline; in its large form (no song yet) the whole width with the
// title "AUDIO CHORD ASSIST" and the list icon, in its small form a short
// outline with the icon alone. Main thread only.
#pragma once

#include <QAbstractButton>
#include <QImage>
#include <QSizeF>

namespace nw::chordassist {

class ACAAudioSelectButton : public QAbstractButton {
public:
    static constexpr const char* kTitle = "AUDIO CHORD ASSIST";

    explicit ACAAudioSelectButton(QWidget* parent = nullptr);

    bool small() const { return small_; }
    // Redraws.
    void setSmall(bool small);

    // The outline drawn, in the button's coordinates.
    QRectF outlineRect() const;
    QPointF iconOrigin() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool small_ = false;
    QImage icon_;
    QSizeF iconSize_;  // as drawn on this device class
};

}  // namespace nw::chordassist
