/*
 * Keeps 26 section cells in step with the shared model and the sequencer. The cells are created
 * once, in section order, so an index into allSectionButtons_ is a section's index wherever its
 * cell stands; a reorder moves frames, not vector entries. update() refreshes layout, selection,
 * names and measure counts, while the play states have their own pass, which the constructor also
 * runs. A drag point goes to autoScroll_, which decides when the timer starts or stops, and each
 * tick then moves the content offset.
 */
#include "mainscreen/sectionstrip/SectionView.h"

#include <QPointer>
#include <cmath>

#include "app/controls/views/ViewTags.h"
#include "mainscreen/cells/CellTags.h"
#include "mainscreen/grid/GridLayout.h"
#include "mainscreen/sectionstrip/SectionButton.h"
#include "mainscreen/sectionstrip/SectionButtonParts.h"
#include "model/AppUtility.h"
#include "model/ModelManager.h"
#include "model/SectionModel.h"
#include "model/ViewStates.h"
#include "model/store/StoreUtility.h"
#include "platform/dispatch/Dispatch.h"
#include "sequencer/hub/SequenceManager.h"

namespace nw::mainscreen {

namespace {

constexpr int kPartCount = 8;

// Each value is rounded on its own, so the right edge may differ from the rounded true edge: x
// 10.4 and width 20.4 give 10 and 20, ending at 30, though 30.8 would round to 31.
QRect pointRect(const grid::CellRect& r) {
    return QRect(static_cast<int>(std::lround(r.x)), static_cast<int>(std::lround(r.y)),
                 static_cast<int>(std::lround(r.width)), static_cast<int>(std::lround(r.height)));
}

}  // namespace

SectionView::SectionView(const QRect& frame, bool forACAView, QWidget* parent)
    : ScrollView(parent), autoScroll_(grid::ScrollAxis::Horizontal, model::deviceClass()), forACA_(forACAView) {
    app::setViewTag(this, kViewTag);
    setGeometry(frame);
    const model::DeviceClass device = model::deviceClass();
    const grid::GridGeometry g = grid::gridGeometry(device);
    setContentSize(QSizeF(g.stripContent.width, g.stripContent.height));
    setContentOffset(QPointF(model::ViewStates::sharedInstance().sectionViewContentOffsetX(), 0));
    const grid::GridFrames frames = grid::initialGridFrames(device);
    for (std::int64_t s = 0; s < grid::kGridSectionCount; ++s) {
        auto* cell = new SectionButton(pointRect(frames.sections[static_cast<std::size_t>(s)]),
                                       static_cast<std::int32_t>(cells::sectionButtonTag(s)), forACAView,
                                       contentView());
        // Pushed in section order, which sectionButtonOfIndex() and the loops below rely on. The
        // vector holds plain pointers; the cells are built under contentView().
        allSectionButtons_.push_back(cell);
    }
    updateSectionPlayingState();
}

SectionView::~SectionView() {
    if (timer_) timer_->cancel();
}

void SectionView::update() {
    // Without a complete map the cells keep their present frames and letters, and the rest of the
    // refresh still runs.
    if (const auto positions = sectionstrip::modelSectionPositions()) updateLayoutWithSectionPositions(*positions);
    updateSelectedSection();
    model::ModelManager& mm = model::ModelManager::sharedManager();
    for (std::int64_t s = 0; s < grid::kGridSectionCount; ++s) {
        if (const model::SectionModel* section = mm.sectionModelAtIndex(static_cast<std::int32_t>(s)))
            allSectionButtons_[static_cast<std::size_t>(s)]->setSectionName(section->sectionName());
    }
    updateMeasureLabels();
}

void SectionView::updateLayoutWithSectionPositions(const std::vector<std::int64_t>& positions) {
    if (positions.size() != static_cast<std::size_t>(grid::kGridSectionCount)) return;
    const model::DeviceClass device = model::deviceClass();
    const std::int64_t dragged = model::draggedSectionIndex();
    const bool keepLetters = model::isDraggingSectionInPhraseView();
    for (std::int64_t s = 0; s < grid::kGridSectionCount; ++s) {
        SectionButton* cell = allSectionButtons_[static_cast<std::size_t>(s)];
        // positions[s] is the place of section s, not the section at place s: with positions[25]
        // == 4, cell 25 moves to the fifth place.
        cell->setGeometry(pointRect(grid::sectionCellFrame(device, positions[static_cast<std::size_t>(s)])));
        // A dragged index of -1 matches no cell, so all are shown.
        cell->setVisible(s != dragged);
        if (!keepLetters) cell->updateSectionIDLabelWithInfo(positions);
    }
}

void SectionView::updateSelectedSection() {
    const std::int64_t current = model::ModelManager::sharedManager().appModel().crSection();
    for (std::int64_t s = 0; s < grid::kGridSectionCount; ++s)
        allSectionButtons_[static_cast<std::size_t>(s)]->setSelected(s == current);
}

// Sets the state of at most two cells and leaves the others as they are. The order of the branches
// decides: a waiting start first, then running playback, then the section last played.
void SectionView::updateSectionPlayingState() {
    const std::int32_t waiting = model::store::patternPlaybackState(true);
    const std::int64_t playingSection = model::playingSectionIndex();
    const std::int64_t reservedSection = model::reservedSectionIndex();
    SectionButton* playing = sectionButtonOfIndex(playingSection);
    SectionButton* reserved = sectionButtonOfIndex(reservedSection);
    const bool sequencePlays = sequencer::SequenceManager::sharedManager().pattSeq()->isPlaying();
    // With the sequence running and both indexes at 4, this is passed over and the playing checks
    // below decide. With playing 4 and reserved 5, only cell 5 is set here.
    if (waiting == 1 && (!sequencePlays || playingSection != reservedSection)) {
        if (reserved) reserved->setState(2);
        return;
    }
    // A running sequence is not enough for state 3: if no part has a phrase index of 0 or more,
    // the playing section falls through to state 1.
    bool somePhrasePlays = false;
    for (std::int64_t part = 0; part < kPartCount; ++part)
        somePhrasePlays = somePhrasePlays || model::playingPhraseOfTrack(part) >= 0;
    if (sequencePlays && somePhrasePlays) {
        if (playing) playing->setState(3);
        // A different section waiting to start shows so as well.
        if (reserved && reserved != playing) reserved->setState(2);
        return;
    }
    if (playing) {
        playing->setState(1);
        playing->updateMeasureInfoLabelWithCurrentMeasure(0);
    }
}

void SectionView::updateMeasureLabels() {
    // Measure 0 leaves just the total on the label, so a cell that showed a position earlier loses
    // it before the playing one is written.
    for (SectionButton* cell : allSectionButtons_) cell->updateMeasureInfoLabelWithCurrentMeasure(0);
    if (model::store::patternPlaybackState(false) != 2) return;
    if (SectionButton* cell = sectionButtonOfIndex(model::playingSectionIndex())) {
        const sequencer::MeasBeat now = sequencer::SequenceManager::sharedManager().pattSeq()->currentMeasureAndBeat();
        // The sequencer counts measures from 0 and the label from 1. Without the added 1, the
        // first measure would look like no position at all.
        cell->updateMeasureInfoLabelWithCurrentMeasure(static_cast<std::int64_t>(now.meas) + 1);
    }
}

void SectionView::stopTouchAndHold() {
    if (SectionButton* cell = sectionButtonOfIndex(model::ModelManager::sharedManager().appModel().crSection()))
        cell->resetTouchAndHold();
}

void SectionView::updateAutoScrollStateWithPoint(QPointF pointInSuperview) {
    switch (autoScroll_.updateWithPoint(pointInSuperview.x(), geometry().x(), width())) {
        case grid::AutoScroll::TimerChange::Start: {
            // An earlier timer is cancelled before its pointer is replaced, so that two never tick
            // together.
            if (timer_) timer_->cancel();
            // The callback holds a QPointer, which turns null when the strip is destroyed, so a
            // late tick does nothing.
            QPointer<SectionView> self(this);
            timer_ = dispatch::scheduleTimer(dispatch::mainQueue(), grid::kAutoScrollTickSeconds, true,
                                             [self](dispatch::Timer&) {
                                                 if (self) self->onAutoScrollTimer();
                                             });
            break;
        }
        case grid::AutoScroll::TimerChange::Stop:
            if (timer_) timer_->cancel();
            // Reset as well as cancelled, because isAutoScrolling() tests the pointer.
            timer_.reset();
            break;
        case grid::AutoScroll::TimerChange::None: break;
    }
}

void SectionView::stopAutoScroll() {
    if (timer_) timer_->cancel();
    timer_.reset();
    // Here the strip ends the scroll itself, so autoScroll_ has to be told; in the Stop case above
    // the decision came from it.
    autoScroll_.stop();
}

void SectionView::onAutoScrollTimer() {
    const grid::AutoScroll::Tick tick = autoScroll_.onTimer(contentOffset().x(), contentSize().width(), width());
    // The offset is applied before stopTimer is looked at, so the last tick still moves the
    // content.
    setContentOffset(QPointF(tick.offset, contentOffset().y()));
    if (tick.stopTimer) {
        if (timer_) timer_->cancel();
        timer_.reset();
    }
}

SectionButton* SectionView::sectionButtonOfIndex(std::int64_t section) const {
    // Tested while still signed: -1, used for no section, would become a huge index after the
    // cast.
    if (section < 0 || section >= static_cast<std::int64_t>(allSectionButtons_.size())) return nullptr;
    return allSectionButtons_[static_cast<std::size_t>(section)];
}

}  // namespace nw::mainscreen
