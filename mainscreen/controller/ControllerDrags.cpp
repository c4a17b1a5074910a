/*
 * Turns touch notifications into three drags: reordering the sections, reordering the parts, and
 * dropping a section onto the song view. A drag runs from began through moved to released, and the
 * floating picture marks it as running: without one, moves and releases of a drop are ignored.
 * While the finger moves, new orders are only previewed in the layouts; the model changes on
 * release, after an undo step. The two section drags share one picture, one point and the dragged
 * index, so they cannot run at the same time. Each drag ends in a reset that clears this shared
 * state.
 */
#include "mainscreen/controller/ControllerDrags.h"

#include <QColor>

#include "mainscreen/controller/ControllerParts.h"
#include "mainscreen/drag/DragOrder.h"
#include "mainscreen/drag/DragRules.h"
#include "mainscreen/partcolumn/TrackButton.h"
#include "mainscreen/partcolumn/TrackView.h"
#include "mainscreen/phrasegrid/PhraseView.h"
#include "mainscreen/places/MainViewIndex.h"
#include "mainscreen/sectionstrip/SectionButton.h"
#include "mainscreen/sectionstrip/SectionView.h"
#include "model/AppModel.h"
#include "model/AppUtility.h"
#include "model/CommonModel.h"
#include "model/ModelManager.h"
#include "model/UndoRedoManager.h"
#include "model/ViewStates.h"
#include "platform/foundation/NotificationCenter.h"
#include "timeline/SongView.h"

namespace nw::mainscreen {

namespace {

model::ModelManager& models() { return model::ModelManager::sharedManager(); }
model::CommonModel& common() { return models().commonModel(); }

std::int64_t selectedView() { return model::ViewStates::sharedInstance().selectedView(); }

// A model position list as plain numbers (an entry that is no integer reads -1).
std::vector<std::int64_t> positionsOf(const plist::Array& list) {
    // The result keeps the list's length, so an unreadable entry does not shift the ones after it:
    // 2, a non-integer and 0 give 2, -1, 0.
    std::vector<std::int64_t> out;
    out.reserve(list.size());
    for (const plist::Value& v : list) out.push_back(v.integerValue().value_or(-1));
    return out;
}

// A widget's frame in the coordinates of `in`.
QRectF frameIn(QWidget* in, const QWidget* view) {
    // mapTo works only towards an ancestor, so a view elsewhere in the widget tree goes through
    // global coordinates instead.
    const QPoint origin = in->isAncestorOf(view) ? view->mapTo(in, QPoint(0, 0))
                                                 : in->mapFromGlobal(view->mapToGlobal(QPoint(0, 0)));
    return QRectF(origin, QSizeF(view->size()));
}

drag::DragPoint dragPoint(QPointF p) { return {p.x(), p.y()}; }

// The cell's picture: the widget drawn into an image of its size.
QImage snapshotOf(QWidget* button) { return button->grab().toImage(); }

// The undo step comes before the change, because it has to hold the old order. Both orders live in
// the common model, so the one target covers sections and parts.
void saveOrder(drag::DragItem item, const drag::ReleaseOutcome& outcome) {
    model::UndoRedoManager::sharedManager().saveWithMessage(outcome.undoMessage,
                                                            {model::UndoRedoManager::target(model::kUndoCommon, 0)});
    if (item == drag::DragItem::Section)
        common().setSectionPositions(drag::positionArray(outcome.order));
    else
        common().setTrackPositions(drag::positionArray(outcome.order));
}

}  // namespace

// The observers capture this object, so their tokens are kept for the destructor to remove them.
ControllerDrags::ControllerDrags(ControllerParts& parts) : parts_(parts) {
    auto& center = foundation::NotificationCenter::defaultCenter();
    tokens_.push_back(center.addObserver(kSectionMove, [this](const foundation::Notification& n) {
        sectionMoveNotificationDidReceive(n);
    }));
    tokens_.push_back(center.addObserver(kSectionDragAndDrop, [this](const foundation::Notification& n) {
        dragAndDropNotificationDidReceive(n);
    }));
    tokens_.push_back(center.addObserver(kTrackMove, [this](const foundation::Notification& n) {
        trackMoveNotificationDidReceive(n);
    }));
}

// The observers go first, so that no notification reaches an object that is being taken down. The
// pictures are children of the background and may have been deleted with it; the guarded pointers
// then read null and nothing is deleted twice.
ControllerDrags::~ControllerDrags() {
    for (int token : tokens_) foundation::NotificationCenter::defaultCenter().removeObserver(token);
    if (sectionImageView_) delete sectionImageView_.data();
    if (trackImageView_) delete trackImageView_.data();
}

// Gives a touch only if the notification has a sender and all four entries in the right types. The
// handlers drop anything else without changing a drag in progress.
std::optional<ControllerDrags::Touch> ControllerDrags::touchOf(const foundation::Notification& notice) {
    const auto value = [&](const char* key) -> const plist::Value* {
        const auto it = notice.userInfo.find(key);
        return it == notice.userInfo.end() ? nullptr : &it->second;
    };
    const plist::Value* tag = value("tag");
    const plist::Value* state = value("state");
    const plist::Value* x = value("x");
    const plist::Value* y = value("y");
    if (!notice.object || !tag || !state || !x || !y) return std::nullopt;
    // The tag and the state have to be integers and the coordinates reals. They are checked here,
    // so the dereferences below cannot meet an empty value.
    if (!tag->asInteger() || !state->asInteger() || !x->asReal() || !y->asReal()) return std::nullopt;
    return Touch{*tag->asInteger(), *state->asInteger(), QPointF(*x->asReal(), *y->asReal())};
}

// The handlers convert touches and frames to this widget's coordinates. When it is missing they
// tell handlesDrag so and do not go on without it.
QWidget* ControllerDrags::background() const { return parts_.widgetAt(kMainViewBackground, true); }

// ---- pictures ----

void ControllerDrags::createImageOfSection(QWidget* button, QWidget* onView, QPointF point) {
    // A picture that already exists is kept, so a second call during a drag neither replaces nor
    // leaks it.
    if (sectionImageView_ || !button || !onView) return;
    // The image and the button's size are kept apart from the picture: over the song view the
    // picture can become a plain bar, and turning it back needs both.
    sectionImage_ = snapshotOf(button);
    sectionButtonSize_ = QSizeF(button->size());
    // The picture belongs to the view it is laid on, and the guarded member follows its deletion.
    auto* picture = new DragPictureView(sectionImage_, sectionButtonSize_, onView);
    picture->setFrame(drag::pictureFrameAtPoint(button->width(), button->height(), dragPoint(point)));
    picture->setOpacity(drag::kDragPictureAlpha);
    picture->show();
    picture->raise();
    sectionImageView_ = picture;
}

// Works like the section picture but keeps no copy of the image, since a dragged part does not
// turn into a marker.
void ControllerDrags::createImageOfTrack(QWidget* button, QWidget* onView, QPointF point) {
    if (trackImageView_ || !button || !onView) return;
    auto* picture = new DragPictureView(snapshotOf(button), QSizeF(button->size()), onView);
    picture->setFrame(drag::pictureFrameAtPoint(button->width(), button->height(), dragPoint(point)));
    picture->setOpacity(drag::kDragPictureAlpha);
    picture->show();
    picture->raise();
    trackImageView_ = picture;
}

// ---- sections on the phrase view ----

void ControllerDrags::updateSectionPositionsWithSectionView(SectionView* sectionView, PhraseView* phraseView) {
    // Works from the stored touch point, not from a new touch, so it can be repeated after the
    // strip has scrolled under a resting finger. It does nothing until the model reports a section
    // drag on the phrase view.
    QWidget* bg = background();
    if (!sectionView || !bg || !model::isDraggingSectionInPhraseView()) return;
    const QRectF strip = frameIn(bg, sectionView);
    const bool inside = strip.contains(movingSectionPoint_);
    // The scroll offset is part of the sum, because the cell under an unmoved finger changes as
    // the strip scrolls.
    const std::int64_t target = drag::sectionTargetPosition(movingSectionPoint_.x(), strip.x(),
                                                            sectionView->contentOffset().x(),
                                                            sectionView->contentSize().width());
    // An empty preview means there is no new order to show, so the animation under way is left
    // alone.
    const std::optional<drag::MovePreview> preview = sectionMove_.move(inside, target, common().sectionPositions());
    if (!preview) return;
    const std::vector<std::int64_t> order = preview->order;
    std::vector<app::ScrollView*> views{sectionView};
    if (phraseView) views.push_back(phraseView);
    // The animation outlives this call, so it holds its own copy of the order and guarded pointers
    // to the views, which may be deleted before it ends.
    QPointer<SectionView> s(sectionView);
    QPointer<PhraseView> p(phraseView);
    animation_.animateLayout(views, [s, p, order] {
        if (s) s->updateLayoutWithSectionPositions(order);
        if (p) p->updateLayoutWithSectionPositionsTrackPositions(&order, nullptr);
    });
}

void ControllerDrags::sectionMoveNotificationDidReceive(const foundation::Notification& notice) {
    const std::optional<Touch> touch = touchOf(notice);
    QWidget* bg = background();
    // A malformed touch, a missing background or a selected view that does not take this drag ends
    // here, before any state changes.
    if (!touch || !drag::handlesDrag(drag::DragKind::SectionMove, selectedView(), bg != nullptr)) return;
    auto* strip = parts_.widget<SectionView>(kMainViewSection, true);
    if (!strip) return;
    auto* grid = parts_.widget<PhraseView>(kMainViewPhrase, true);
    // Stored in the background's coordinates, which the picture and the strip's frame use too, so
    // the three can be compared directly.
    movingSectionPoint_ = bg->mapFromGlobal(touch->global);
    const QRectF stripFrame = frameIn(bg, strip);
    const bool inside = stripFrame.contains(movingSectionPoint_);
    // Lays the cells out by the order in the model. It runs when a drag begins and again when a
    // release saves nothing, which takes back the previews.
    const auto restore = [&] {
        strip->updateLayoutWithSectionPositions(positionsOf(common().sectionPositions()));
        if (grid) grid->updateLayoutWithSectionPositionsTrackPositions(nullptr, nullptr);
    };
    switch (drag::dragPhaseOfGestureState(touch->state)) {
    case drag::DragPhase::Began: {
        // One drag at a time: a second finger's beginning is ignored while a picture is up.
        if (sectionImageView_) return;
        SectionButton* button = strip->sectionButtonOfIndex(drag::sectionIndexOfTag(touch->tag));
        // The picture is made only once the button is found and the move has accepted the tag.
        // Otherwise no picture exists, and the moves that follow are ignored.
        if (!button || !sectionMove_.begin(touch->tag, common().sectionPositions())) return;
        createImageOfSection(button, bg, movingSectionPoint_);
        // Set before the layout runs. It also opens the way for the later previews, which check
        // the model for a running drag.
        model::setDraggedSectionIndex(sectionMove_.draggedIndex());
        restore();
        return;
    }
    case drag::DragPhase::Moved: {
        if (!sectionImageView_) return;
        // The picture keeps its size and only its position is worked out anew, from the point and,
        // depending on whether it is inside, the strip's top edge.
        const drag::DragRect f = sectionImageView_->frame();
        sectionImageView_->setFrame(drag::sectionPictureFrame(f.width, f.height, dragPoint(movingSectionPoint_),
                                                              inside, stripFrame.y()));
        // The auto-scroll is brought up to date before the preview reads the strip's offset.
        strip->updateAutoScrollStateWithPoint(movingSectionPoint_);
        updateSectionPositionsWithSectionView(strip, grid);
        return;
    }
    case drag::DragPhase::Released: {
        // Stopped first, so that the offset stands still while the final position is worked out.
        strip->stopAutoScroll();
        const std::int64_t target = drag::sectionTargetPosition(movingSectionPoint_.x(), stripFrame.x(),
                                                                strip->contentOffset().x(),
                                                                strip->contentSize().width());
        // Has to come before the reset below, which clears the move that this result is drawn
        // from.
        const drag::ReleaseOutcome outcome = sectionMove_.release(inside, target, common().sectionPositions());
        // The drag state is cleared before the order is saved, so that the layouts set off by the
        // model change no longer find a drag in progress.
        resetTouchAndHoldOfSection();
        if (outcome.save)
            saveOrder(drag::DragItem::Section, outcome);  // the model's observer lays the views out
        else
            restore();
        return;
    }
    }
}

// ---- parts ----

void ControllerDrags::updateTrackPositionsWithTrackView(TrackView* trackView, PhraseView* phraseView,
                                                        timeline::SongView* songView) {
    // The same as for the sections but along y, with the song view as a third view that follows
    // the preview.
    QWidget* bg = background();
    if (!trackView || !bg || !model::isDraggingTrack()) return;
    const QRectF strip = frameIn(bg, trackView);
    const bool inside = strip.contains(movingTrackPoint_);
    const std::int64_t target = drag::trackTargetPosition(movingTrackPoint_.y(), strip.y(),
                                                          trackView->contentOffset().y(),
                                                          trackView->contentSize().height());
    const std::optional<drag::MovePreview> preview = trackMove_.move(inside, target, common().trackPositions());
    if (!preview) return;
    const std::vector<std::int64_t> order = preview->order;
    // Given to the song view before it redraws below, so that its rows are drawn in the previewed
    // order and not in the model's.
    if (songView) songView->setTemporaryTrackPositions(order);
    std::vector<app::ScrollView*> views{trackView};
    if (phraseView) views.push_back(phraseView);
    QPointer<TrackView> t(trackView);
    QPointer<PhraseView> p(phraseView);
    animation_.animateLayout(views, [t, p, order] {
        if (t) t->updateLayoutWithTrackPositions(order);
        if (p) p->updateLayoutWithSectionPositionsTrackPositions(nullptr, &order);
    });
    // The song view is not part of the animation: it is redrawn once in the new order, and its
    // mute states are brought in line with the rows.
    if (songView) {
        songView->drawData();
        songView->updateAllSongMuteStates();
    }
}

void ControllerDrags::trackMoveNotificationDidReceive(const foundation::Notification& notice) {
    const std::optional<Touch> touch = touchOf(notice);
    QWidget* bg = background();
    // The same gate as for the sections. Past it only the part strip is required; the phrase grid
    // and the song view may each be absent and are then left out.
    if (!touch || !drag::handlesDrag(drag::DragKind::TrackMove, selectedView(), bg != nullptr)) return;
    auto* strip = parts_.widget<TrackView>(kMainViewTrack, true);
    if (!strip) return;
    auto* grid = parts_.widget<PhraseView>(kMainViewPhrase, true);
    auto* song = parts_.widget<timeline::SongView>(kMainViewSong, true);
    movingTrackPoint_ = bg->mapFromGlobal(touch->global);
    const QRectF stripFrame = frameIn(bg, strip);
    const bool inside = stripFrame.contains(movingTrackPoint_);
    // Besides the two layouts the song view is drawn again, since a preview may have changed its
    // rows.
    const auto restore = [&] {
        strip->updateLayoutWithTrackPositions(positionsOf(common().trackPositions()));
        if (grid) grid->updateLayoutWithSectionPositionsTrackPositions(nullptr, nullptr);
        if (song) {
            song->drawData();
            song->updateAllSongMuteStates();
        }
    };
    switch (drag::dragPhaseOfGestureState(touch->state)) {
    case drag::DragPhase::Began: {
        if (trackImageView_) return;
        TrackButton* button = strip->trackButtonOfIndex(drag::trackIndexOfTag(touch->tag));
        // As with the sections, a refused beginning leaves no picture, and that is what makes the
        // later moves do nothing.
        if (!button || !trackMove_.begin(touch->tag, common().trackPositions())) return;
        createImageOfTrack(button, bg, movingTrackPoint_);
        model::setDraggedTrackIndex(trackMove_.draggedIndex());
        restore();
        return;
    }
    case drag::DragPhase::Moved: {
        if (!trackImageView_) return;
        const drag::DragRect f = trackImageView_->frame();
        trackImageView_->setFrame(
                drag::trackPictureFrame(f.width, f.height, dragPoint(movingTrackPoint_), inside, stripFrame.x()));
        strip->updateAutoScrollStateWithPoint(movingTrackPoint_);
        updateTrackPositionsWithTrackView(strip, grid, song);
        return;
    }
    case drag::DragPhase::Released: {
        // The order matters here too: stop the scrolling, read the offset, take the result, and
        // reset only then.
        strip->stopAutoScroll();
        const std::int64_t target = drag::trackTargetPosition(movingTrackPoint_.y(), stripFrame.y(),
                                                              strip->contentOffset().y(),
                                                              strip->contentSize().height());
        const drag::ReleaseOutcome outcome = trackMove_.release(inside, target, common().trackPositions());
        // Also takes the temporary order away from the song view, so that the redraw after it, by
        // the observers or by restore, follows the model.
        resetTouchAndHoldOfTrack();
        if (outcome.save) {
            saveOrder(drag::DragItem::Track, outcome);
            // Everything that follows the current part (its channel among it)
            // is refreshed by the observers.
            model::AppModel& app = models().appModel();
            app.setCrTrack(app.crTrack());
        } else {
            restore();
        }
        return;
    }
    }
}

// ---- a section onto the song view ----

void ControllerDrags::dragAndDropNotificationDidReceive(const foundation::Notification& notice) {
    const std::optional<Touch> touch = touchOf(notice);
    QWidget* bg = background();
    if (!touch || !drag::handlesDrag(drag::DragKind::SectionDrop, selectedView(), bg != nullptr)) return;
    auto* song = parts_.widget<timeline::SongView>(kMainViewSong, true);
    if (!song) return;
    movingSectionPoint_ = bg->mapFromGlobal(touch->global);
    const QRectF songFrame = frameIn(bg, song);
    const bool inside = songFrame.contains(movingSectionPoint_);
    // Relative to the song view's top left corner: with the view at (100, 80), a touch at (150,
    // 200) becomes (50, 120).
    const QPointF inSong = movingSectionPoint_ - songFrame.topLeft();
    const drag::DragPhase phase = drag::dragPhaseOfGestureState(touch->state);
    // Runs in every phase, before the tests for a picture, so a release passes 0 even if no drag
    // had begun.
    song->updateAutoScrollStateWithPoint(inSong.toPoint(), phase == drag::DragPhase::Released ? 0 : 1);
    const std::int64_t section = drag::sectionIndexOfTag(touch->tag);
    switch (phase) {
    case drag::DragPhase::Began: {
        // The index comes from the tag and is checked against the number of section positions
        // before the strip is asked for a button.
        if (sectionImageView_ || section < 0 || section >= drag::kSectionPositionCount) return;
        auto* strip = parts_.widget<SectionView>(kMainViewSection, true);
        SectionButton* button = strip ? strip->sectionButtonOfIndex(section) : nullptr;
        if (!button) return;
        createImageOfSection(button, bg, movingSectionPoint_);
        // A drop leaves the section order alone, so unlike the reordering it does not start a
        // section move and only records the index.
        model::setDraggedSectionIndex(section);
        return;
    }
    case drag::DragPhase::Released: {
        if (!sectionImageView_) return;
        // Whether the finger is inside the song view and whether chain play is on decide between
        // the chain menu, new song blocks and giving the drag up.
        switch (drag::sectionDropAction(inside, common().chainPlay())) {
        case drag::SectionDropAction::ShowChainMenu:
            song->showSectionChainDropMenuAtPoint(inSong.toPoint());
            resetTouchAndHoldOfSection();
            return;
        case drag::SectionDropAction::CreateSongBlocks:
            // The flag is up just for the duration of the call, so the song view can tell blocks
            // made by a drop from others.
            song->setDroppingSection(true);
            song->createSongPhrasesFromSectionAtIndex(section, inSong.x());
            song->setDroppingSection(false);
            resetTouchAndHoldOfSection();
            return;
        case drag::SectionDropAction::FadeOut: {
            QPointer<DragPictureView> picture(sectionImageView_);
            // Fades from the current opacity, because a picture that has become a bar is fully
            // opaque while a normal one is not. The picture and the dragged index stay until the
            // fade is over.
            const double from = picture->opacity();
            animation_.animate(
                    [picture, from](double t) {
                        // The opacity falls in a straight line: from 0.8 it is 0.4 halfway and 0
                        // at the end.
                        if (picture) picture->setOpacity(from * (1 - t));
                    },
                    [this, picture](bool) {
                        // A new drag may have begun since.
                        if (picture && picture == sectionImageView_) resetTouchAndHoldOfSection();
                    });
            return;
        }
        }
        return;
    }
    case drag::DragPhase::Moved: {
        if (!sectionImageView_) return;
        QPointer<DragPictureView> picture(sectionImageView_);
        const drag::DragRect f = picture->frame();
        picture->setFrame(drag::sectionPictureFrame(f.width, f.height, dragPoint(movingSectionPoint_), inside,
                                                    songFrame.y()));
        // Decides from the position, the current size and what the picture shows now whether it
        // has to turn into the insertion bar, turn back, or stay as it is.
        const drag::DropMarkerStep step =
                drag::dropMarkerStep(inside, f.width, picture->showsImage(), sectionButtonSize_.width(),
                                     sectionButtonSize_.height(), songFrame.height());
        // Undoes all three things the finished bar had changed: the missing image, the white
        // background and the full opacity. It happens before the scale grows back, so the growing
        // picture shows the section again.
        if (step.restoreImage) {
            picture->setImage(sectionImage_);
            picture->setBackground(Qt::transparent);
            picture->setOpacity(drag::kDragPictureAlpha);
        }
        if (step.change == drag::DropMarkerChange::None) return;
        // Starts from the scale shown at this moment, so that turning round halfway does not make
        // the picture jump.
        const drag::DropMarkerScale from = picture->shownScale();
        const drag::DropMarkerScale to = step.change == drag::DropMarkerChange::ToMarker ? step.scale
                                                                                          : drag::DropMarkerScale{};
        const bool toMarker = step.change == drag::DropMarkerChange::ToMarker;
        // The old animation is stopped first; otherwise two of them would write the scale in turn.
        if (markerAnimation_) markerAnimation_->stop();
        // The goal is set at once while the shown scale catches up.
        picture->setTargetScale(to);
        markerAnimation_ = animation_.animate(
                [picture, from, to](double t) {
                    // A straight line in each direction: from 1 to 0.1 across, the scale is 0.55
                    // halfway.
                    if (picture)
                        picture->setShownScale({from.across + (to.across - from.across) * t,
                                                from.down + (to.down - from.down) * t});
                },
                [picture, toMarker](bool finished) {
                    // An animation cut short, or one going back to full size, keeps the image; the
                    // picture becomes a bar only after a shrink has run to its end.
                    if (!picture || !toMarker || !finished) return;
                    // A solid bar where the section goes.
                    picture->setImage(QImage());
                    picture->setBackground(Qt::white);
                    picture->setOpacity(1.0);
                });
        return;
    }
    }
}

// ---- the end of a drag ----

void ControllerDrags::resetTouchAndHoldOfSection() {
    // The layouts that follow put the cells where the model says.
    animation_.stopSlides();
    // The kept image goes too, so no later drag can show the cell of an earlier one.
    sectionImage_ = QImage();
    // The guarded pointer reads null if the background has already deleted the picture. Clearing
    // it lets the next drag begin.
    if (sectionImageView_) delete sectionImageView_.data();
    sectionImageView_ = nullptr;
    sectionMove_.reset();
    // -1 stands for no dragged section.
    model::setDraggedSectionIndex(-1);
}

// Follows the section reset and adds the song view's temporary order. It is also called after a
// release that saves nothing, so it may not rely on a changed model.
void ControllerDrags::resetTouchAndHoldOfTrack() {
    animation_.stopSlides();
    if (trackImageView_) delete trackImageView_.data();
    trackImageView_ = nullptr;
    trackMove_.reset();
    model::setDraggedTrackIndex(-1);
    // Without this the song view would go on drawing its rows in the last previewed order.
    if (auto* song = parts_.widget<timeline::SongView>(kMainViewSong, false)) song->setTemporaryTrackPositions(std::nullopt);
}

}  // namespace nw::mainscreen
