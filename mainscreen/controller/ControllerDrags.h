// Dragging section and part cells: a hold on a cell picks it up as a
// half-transparent picture on the background (place 0) that follows the
// finger. Over the section strip (phrase view) and the part strip (phrase
// or song view) the strips and the grid preview the new order, and letting
// go writes sectionPositions / trackPositions with one undo step; a section
// let go over the song view becomes song blocks there, or opens the song
// view's chain drop menu while chain play is on.
//
// The cells post "section_move", "section_drag_and_drop" and "track_move"
// with themselves as the object and "tag", "state" (1 began, 2 changed,
// 3 ended, 4 cancelled) and the touch's global "x" and "y" in the user
// information; a notification without them, or with values of another
// type, is ignored. The cell is found again by its tag. Observed from
// creation until the controller goes. Main thread only.
#pragma once

#include <QImage>
#include <QPointF>
#include <QPointer>
#include <cstdint>
#include <optional>
#include <vector>

#include "mainscreen/controller/DragAnimation.h"
#include "mainscreen/controller/DragPictureView.h"
#include "mainscreen/drag/StripMove.h"

namespace nw::foundation {
struct Notification;
}
namespace nw::timeline {
class SongView;
}

namespace nw::mainscreen {

class ControllerParts;
class PhraseView;
class SectionView;
class TrackView;

class ControllerDrags {
public:
    static constexpr const char* kSectionMove = "section_move";
    static constexpr const char* kSectionDragAndDrop = "section_drag_and_drop";
    static constexpr const char* kTrackMove = "track_move";

    explicit ControllerDrags(ControllerParts& parts);
    ~ControllerDrags();
    ControllerDrags(const ControllerDrags&) = delete;
    ControllerDrags& operator=(const ControllerDrags&) = delete;

    void dragAndDropNotificationDidReceive(const foundation::Notification& notice);
    void sectionMoveNotificationDidReceive(const foundation::Notification& notice);
    void trackMoveNotificationDidReceive(const foundation::Notification& notice);

    // A picture of the cell centred on the point in `onView`, at alpha 0.5;
    // nothing while a picture of that kind exists.
    void createImageOfSection(QWidget* button, QWidget* onView, QPointF point);
    void createImageOfTrack(QWidget* button, QWidget* onView, QPointF point);

    // The preview of the order for the last finger position.
    void updateSectionPositionsWithSectionView(SectionView* sectionView, PhraseView* phraseView);
    void updateTrackPositionsWithTrackView(TrackView* trackView, PhraseView* phraseView, timeline::SongView* songView);

    // The end of a drag (also on a switch of the main screen's views).
    void resetTouchAndHoldOfSection();
    void resetTouchAndHoldOfTrack();

    // The animations (their duration can be set; tests set 0 or finish them).
    DragAnimation& animation() { return animation_; }
    // The floating pictures, nullptr while none is dragged (tests, screenshots).
    DragPictureView* sectionImageView() const { return sectionImageView_; }
    DragPictureView* trackImageView() const { return trackImageView_; }
    std::int64_t movingSectionPosition() const { return sectionMove_.shownPosition(); }
    std::int64_t movingTrackPosition() const { return trackMove_.shownPosition(); }

private:
    struct Touch {
        std::int64_t tag;
        std::int64_t state;
        QPointF global;
    };
    static std::optional<Touch> touchOf(const foundation::Notification& notice);
    QWidget* background() const;

    ControllerParts& parts_;
    std::vector<int> tokens_;
    DragAnimation animation_;
    drag::StripMove sectionMove_{drag::DragItem::Section};
    drag::StripMove trackMove_{drag::DragItem::Track};
    QImage sectionImage_;
    QPointer<DragPictureView> sectionImageView_;
    QPointer<DragPictureView> trackImageView_;
    QPointF movingSectionPoint_;
    QPointF movingTrackPoint_;
    // The size of the section cell picked up (the drop marker's unscaled size).
    QSizeF sectionButtonSize_;
    // The picture's squeeze into the drop marker or back, while it runs: a
    // new one stops it where it is.
    QPointer<QVariantAnimation> markerAnimation_;
};

}  // namespace nw::mainscreen
