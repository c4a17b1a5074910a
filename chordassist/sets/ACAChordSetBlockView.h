// One chord-set block of the chord-assist screen: the number of its chord
// set, its image for the four states, the range and length labels, the tap
// that fills an empty block or selects or plays a set one, the touch and hold
// the screen turns into a drag, and the edit menu (cut, copy, paste, delete)
// through the app's clipboard. The block changes only the record's chord-set
// dictionary and tells its delegate; the screen draws ranges, plays, drags
// and writes the record. Main thread only.
#pragma once

#include <QImage>
#include <QLabel>
#include <QPointF>
#include <QRect>
#include <QWidget>
#include <cstdint>
#include <string>
#include <vector>

#include "app/controls/views/TouchEventDetectableView.h"
#include "chordassist/sets/ChordSetBlockLogic.h"
#include "platform/foundation/PropertyList.h"

namespace nw::app {
class GestureRecognizer;
class TapGestureRecognizer;
class LongPressGestureRecognizer;
}  // namespace nw::app

namespace nw::chordassist {

class ACAChordSetBlockView;

// Every method is required.
class ACAChordSetBlockViewDelegate {
public:
    virtual ~ACAChordSetBlockViewDelegate() = default;
    // The song's record, changed in place by the block; nullptr without a song.
    virtual plist::Dictionary* analyzedDataForChordSetBlockView(ACAChordSetBlockView& block) = 0;
    // The measure at the song's playback position, negative when none.
    virtual std::int64_t measureIndexAtPlaybackPosition() = 0;
    virtual void didCreateAtIndex(ACAChordSetBlockView& block, std::int64_t index) = 0;
    virtual void didUpdatedAtIndex(ACAChordSetBlockView& block, std::int64_t index) = 0;
    virtual void didDeleteAtIndex(ACAChordSetBlockView& block, std::int64_t index) = 0;
    // nullptr clears the selection.
    virtual void chordSetBlockDidSelect(ACAChordSetBlockView* block) = 0;
    virtual void chordSetBlockDidTapToStartPlayback(ACAChordSetBlockView& block) = 0;
    // Every change of the touch-and-hold recogniser of a set block.
    virtual void didTouchAndHold(ACAChordSetBlockView& block, app::GestureRecognizer& recognizer) = 0;
};

class ACAChordSetBlockView : public QWidget {
public:
    // The frame's size is taken from the "none" image; `index` 0..25.
    ACAChordSetBlockView(const QRect& frame, std::int64_t index, QWidget* parent = nullptr);
    ~ACAChordSetBlockView() override;

    std::int64_t index() const { return index_; }
    ACAChordSetBlockViewDelegate* delegate() const { return delegate_; }
    void setDelegate(ACAChordSetBlockViewDelegate* delegate) { delegate_ = delegate; }

    ChordSetBlockState state() const { return state_; }
    void setState(ChordSetBlockState state);
    // State 1 or 0 from the chord set's "enabled", then both labels.
    void update();
    void updateRangeLabel();
    void updateLengthLabel();
    // With `chordSet`, or the block's own when null and the state is not 0.
    void updateAccessibilityLabelWithChordSetData(const plist::Dictionary* chordSet);
    std::string accessibilityLabelText() const { return accessibilityLabel_; }

    // Cancels a touch and hold in progress.
    void resetTouchAndHold();

    // The edit menu.
    bool isMenuVisible() const;
    void showMenuAtPoint(QPointF point);
    void hideMenu();
    std::vector<app::MenuItem> menuItems() const;
    bool canPerformAction(const std::string& action) const;
    void cutMenuDidSelect();
    void copyMenuDidSelect();
    void pasteMenuDidSelect();
    void deleteMenuDidSelect();

    // The recognisers' actions, callable by the screen's tests.
    void viewDidTap(QPointF point);
    void viewDidTouchAndHold(app::GestureRecognizer& recognizer);

    QLabel* numberLabel() const { return numberLabel_; }
    QLabel* rangeLabel() const { return rangeLabel_; }
    QLabel* lengthLabel() const { return lengthLabel_; }
    app::TapGestureRecognizer* tapGestureRecognizer() const { return tap_; }
    app::LongPressGestureRecognizer* longPressGestureRecognizer() const { return longPress_; }
    // The image of the current state.
    const QImage& stateImage() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    plist::Dictionary* record() const;
    plist::Dictionary* chordSet() const;

    std::int64_t index_;
    ChordSetBlockState state_ = kChordSetBlockStateEmpty;
    ACAChordSetBlockViewDelegate* delegate_ = nullptr;  // not owned
    QImage imageDisabled_, imageEnabled_, imageSelected_, imagePlaying_;
    QLabel* numberLabel_;
    QLabel* rangeLabel_;
    QLabel* lengthLabel_;
    app::TapGestureRecognizer* tap_;
    app::LongPressGestureRecognizer* longPress_;
    std::string accessibilityLabel_;
};

}  // namespace nw::chordassist
