/*
 * Builds the eight part cells once and afterwards moves, hides and refills them from the shared
 * model. A cell's place in allTrackButtons_ is its part number whatever row it is shown in, so
 * lookups by part don't depend on the display order. update() pulls everything from the model,
 * while the narrower updaters refresh one aspect after a smaller change. During a drag,
 * autoScroll_ decides when to scroll and by how much; the code here owns the timer and applies the
 * offset.
 */
#include "mainscreen/partcolumn/TrackView.h"

#include <QPointer>

#include "app/controls/views/ViewTags.h"
#include "content/ContentsManager.h"
#include "mainscreen/cells/CellTags.h"
#include "mainscreen/cells/MuteSolo.h"
#include "mainscreen/grid/GridLayout.h"
#include "model/AppUtility.h"
#include "model/ModelManager.h"
#include "model/ViewStates.h"
#include "platform/dispatch/Dispatch.h"
#include "sequencer/audio/RemoteAU.h"

namespace nw::mainscreen {

namespace {

// The casts drop the fraction rather than round, so a width of 41.9 becomes 41.
QRect pointRect(const grid::CellRect& r) {
    return QRect(static_cast<int>(r.x), static_cast<int>(r.y), static_cast<int>(r.width), static_cast<int>(r.height));
}

model::ModelManager& models() { return model::ModelManager::sharedManager(); }

}  // namespace

TrackView::TrackView(const QRect& frame, QWidget* parent)
    : app::ScrollView(parent), autoScroll_(grid::ScrollAxis::Vertical, model::deviceClass()) {
    app::setViewTag(this, kViewTag);
    setGeometry(frame);
    setAttribute(Qt::WA_TranslucentBackground);
    const model::DeviceClass device = model::deviceClass();
    const grid::GridGeometry geometry = grid::gridGeometry(device);
    setContentSize(QSizeF(geometry.columnContent.width, geometry.columnContent.height));
    // The vertical offset comes from the saved view state, so a newly built column opens at the
    // stored position instead of at the top.
    setContentOffset(QPointF(0, model::ViewStates::sharedInstance().trackViewContentOffsetY()));
    const grid::GridFrames frames = grid::initialGridFrames(device);
    allTrackButtons_.reserve(cells::kCellPartCount);
    // Cells are pushed in part order, which is what makes the index equal to the part. They are
    // children of the content view, so they scroll with it and Qt deletes them with it; the vector
    // holds plain pointers.
    for (int part = 0; part < cells::kCellPartCount; ++part) {
        allTrackButtons_.push_back(new TrackButton(pointRect(frames.parts[static_cast<std::size_t>(part)]),
                                                   static_cast<std::int32_t>(cells::trackButtonTag(part)),
                                                   contentView()));
    }
}

TrackView::~TrackView() {
    if (autoScrollTimer_) autoScrollTimer_->cancel();
}

void TrackView::update() {
    model::ModelManager& mm = models();
    // Without a usable map the cells keep their rows and the rest of the refresh still runs.
    if (auto map = grid::positionMap(mm.commonModel().trackPositions(), cells::kCellPartCount))
        updateLayoutWithTrackPositions(*map);
    updateSelectedTrack();
    updateMuteSoloStates();
    for (int part = 0; part < cells::kCellPartCount; ++part) {
        const model::TrackModel* track = mm.trackModelAtIndex(part);
        TrackButton* button = allTrackButtons_[static_cast<std::size_t>(part)];
        if (!track) continue;
        const bool instrumentApp = model::isInterAppAudioTrack(*track);
        button->setUsingInstrumentApp(instrumentApp);
        button->setTrackName(track->trackName());
        button->setVoiceName(content::ContentsManager::sharedManager().voiceNameOfMSB(
                track->trackVceMSB(), track->trackVceLSB(), track->trackVcePgm()));
        button->setVoiceLinkEnabled(track->voiceLink());
        if (!instrumentApp) continue;
        // The three codes stored with the part together identify the app whose icon and name are
        // looked up.
        sequencer::AudioComponentDescription desc;
        desc.componentType = track->interAppAudioType();
        desc.componentSubType = track->interAppAudioSubType();
        desc.componentManufacturer = track->interAppAudioManufacturer();
        if (auto unit = sequencer::remoteAUFromDescription(desc)) {
            button->setInstrumentAppIcon(QImage(QString::fromStdString(unit->_image)),
                                         QString::fromStdString(unit->_name));
            button->setTransmitChannel(track->interAppAudioOutChannel());
        }
    }
}

// Index is the part, value is its row: {1, 0, 2, ...} puts part 0 in the second row and part 1 in
// the first. The size is checked first because the loop indexes all eight entries.
void TrackView::updateLayoutWithTrackPositions(const std::vector<std::int64_t>& positions) {
    if (positions.size() != static_cast<std::size_t>(cells::kCellPartCount)) return;
    const model::DeviceClass device = model::deviceClass();
    const std::int64_t dragged = model::draggedTrackIndex();
    const bool dragging = model::isDraggingTrack();
    plist::Array info;
    for (std::int64_t row : positions) info.emplace_back(static_cast<long long>(row));
    for (int part = 0; part < cells::kCellPartCount; ++part) {
        TrackButton* button = allTrackButtons_[static_cast<std::size_t>(part)];
        button->setGeometry(pointRect(grid::partCellFrame(device, positions[static_cast<std::size_t>(part)])));
        // A dragged index of -1 equals no part, so every cell is shown.
        button->setHidden(part == dragged);
        // Numbers stand still while a drag reorders the rows, so a layout pass after the drag has
        // ended is needed to renumber the cells.
        if (!dragging) button->updateTrackNumberLabelWithInfo(info);
    }
}

void TrackView::updateSelectedTrack() {
    const std::int64_t current = models().appModel().crTrack();
    for (int part = 0; part < cells::kCellPartCount; ++part)
        allTrackButtons_[static_cast<std::size_t>(part)]->setSelected(part == current);
}

void TrackView::updateMuteSoloStates() {
    model::ModelManager& mm = models();
    const std::int64_t solo = mm.commonModel().soloTrack();
    for (int part = 0; part < cells::kCellPartCount; ++part) {
        const model::TrackModel* track = mm.trackModelAtIndex(part);
        TrackButton* button = allTrackButtons_[static_cast<std::size_t>(part)];
        // A part without a track counts as having its mute switch off.
        button->setMute(cells::muteButtonShownOn(part, track && track->muteSwitch(), solo));
        button->setSolo(part == solo);
    }
}

// A hold makes its part current, so the current part's cell is the one being held.
void TrackView::stopTouchAndHold() {
    if (TrackButton* button = trackButtonOfIndex(models().appModel().crTrack())) button->resetTouchAndHold();
}

void TrackView::updateAutoScrollStateWithPoint(QPointF pointInSuperview) {
    switch (autoScroll_.updateWithPoint(pointInSuperview.y(), geometry().y(), height())) {
    case grid::AutoScroll::TimerChange::None: break;
    case grid::AutoScroll::TimerChange::Start: {
        // Cancelling any earlier timer first keeps two from scrolling at once.
        if (autoScrollTimer_) autoScrollTimer_->cancel();
        QPointer<TrackView> self(this);
        autoScrollTimer_ = dispatch::scheduleTimer(dispatch::mainQueue(), grid::kAutoScrollTickSeconds, true,
                                                   [self](dispatch::Timer&) {
                                                       if (self) self->onAutoScrollTimer();
                                                   });
        break;
    }
    case grid::AutoScroll::TimerChange::Stop:
        if (autoScrollTimer_) autoScrollTimer_->cancel();
        // The pointer is dropped as well as cancelled because autoScrollTimerRunning() tests it
        // for null.
        autoScrollTimer_.reset();
        break;
    }
}

void TrackView::stopAutoScroll() {
    if (autoScrollTimer_) autoScrollTimer_->cancel();
    autoScrollTimer_.reset();
    // Unlike the Stop case above, this stop doesn't originate in autoScroll_, so its state has to
    // be ended too.
    autoScroll_.stop();
}

void TrackView::onAutoScrollTimer() {
    const grid::AutoScroll::Tick tick = autoScroll_.onTimer(contentOffset().y(), contentSize().height(), height());
    // The offset is applied before the stop check, so the last tick's step still takes effect.
    setContentOffset(QPointF(contentOffset().x(), tick.offset));
    if (tick.stopTimer) {
        if (autoScrollTimer_) autoScrollTimer_->cancel();
        autoScrollTimer_.reset();
    }
}

// The range check lets callers pass the model's current part unchecked and test the result for
// null.
TrackButton* TrackView::trackButtonOfIndex(std::int64_t part) const {
    if (part < 0 || part >= cells::kCellPartCount) return nullptr;
    return allTrackButtons_[static_cast<std::size_t>(part)];
}

}  // namespace nw::mainscreen
