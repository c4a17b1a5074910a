/*
 * Builds one PhraseButton for each phrase frame of the grid layout and keeps them in a list
 * indexed by part + section x 8. That order is fixed after construction: a new display order
 * changes only the cells' geometry, not their index, tag or phrase. A refresh runs the layout pass
 * first, then reads the models, the store and the sequencer and pushes the results into the cells,
 * which do not observe those sources themselves. The lookup by phrase index relies on the same
 * fixed order.
 */
#include "mainscreen/phrasegrid/PhraseView.h"

#include <cmath>

#include "app/controls/views/ViewTags.h"
#include "mainscreen/cells/CellTags.h"
#include "mainscreen/grid/GridLayout.h"
#include "mainscreen/phrasegrid/PhraseButton.h"
#include "mainscreen/phrasegrid/PhraseCellState.h"
#include "model/AppUtility.h"
#include "model/CommonModel.h"
#include "model/ModelManager.h"
#include "model/PhraseModel.h"
#include "model/TrackModel.h"
#include "model/ViewStates.h"
#include "model/store/StoreUtility.h"
#include "sequencer/hub/SequenceManager.h"

namespace nw::mainscreen {

namespace {

QRect pointRect(const grid::CellRect& r) {
    return QRect(static_cast<int>(std::lround(r.x)), static_cast<int>(std::lround(r.y)),
                 static_cast<int>(std::lround(r.width)), static_cast<int>(std::lround(r.height)));
}

model::ModelManager& models() { return model::ModelManager::sharedManager(); }

}  // namespace

PhraseView::PhraseView(const QRect& frame, QWidget* parent) : app::ScrollView(parent) {
    setGeometry(frame);
    app::setViewTag(this, kViewTag);
    const model::DeviceClass device = model::deviceClass();
    const grid::GridGeometry g = grid::gridGeometry(device);
    setContentSize(QSizeF(g.gridContent.width, g.gridContent.height));
    const model::ViewStates& states = model::ViewStates::sharedInstance();
    setContentOffset(QPointF(states.sectionViewContentOffsetX(), states.trackViewContentOffsetY()));

    // Section by section, parts 0 to 7 within each: index = part + section x 8.
    const grid::GridFrames frames = grid::initialGridFrames(device);
    allPhraseButtons_.reserve(frames.phrases.size());
    for (std::size_t phrase = 0; phrase < frames.phrases.size(); ++phrase) {
        // The tag carries the phrase index into the cell, so the frames must arrive in the index
        // order.
        const auto tag = static_cast<std::int32_t>(cells::phraseButtonTag(static_cast<std::int64_t>(phrase)));
        allPhraseButtons_.push_back(new PhraseButton(pointRect(frames.phrases[phrase]), tag, contentView()));
    }
}

void PhraseView::update() {
    updateLayoutWithSectionPositionsTrackPositions(nullptr, nullptr);
    model::ModelManager& mm = models();
    const std::int64_t crPhrase = mm.appModel().crPhrase();
    // Read once, so that all cells of one refresh agree on whether the sequence plays.
    const bool sequencePlays = sequencer::SequenceManager::sharedManager().pattSeq()->isPlaying();
    for (std::int32_t part = 0; part < cells::kCellPartCount; ++part) {
        const model::TrackModel* track = mm.trackModelAtIndex(part);
        // The cells of a part without a track model keep their former look.
        if (!track) continue;
        // A track colour of -1 means none is set, and the part number stands in: part 3 then uses
        // colour 3.
        const std::int64_t color = track->trackColor() == -1 ? part : track->trackColor();
        const std::int64_t playing = model::playingPhraseOfTrack(part);
        const std::int32_t trackState = model::store::trackPlaybackState(part, true);
        for (std::int64_t section = 0; section < cells::kCellSectionCount; ++section) {
            const std::int64_t p = model::phraseIndexOfTrack(part, section);
            PhraseButton* button = allPhraseButtons_[static_cast<std::size_t>(p)];
            const model::PhraseModel* phrase = mm.phraseModelAtIndex(static_cast<std::int32_t>(p));
            PhraseCellFacts facts;
            facts.slotValid = phrase && phrase->isValid();
            facts.sequencePlays = sequencePlays;
            facts.stillPlayingOnPart = playing == p;
            facts.activePhrase = track->activePhrase() == p;
            facts.trackState = trackState;
            button->setSelected(p == crPhrase);
            button->updateImagesWithTrackColorIndex(color);
            // The state goes in before the name, because setPhraseName builds the accessibility
            // label from the state the cell has at that moment.
            button->setState(phraseCellState(facts));
            // The conditional yields a temporary, which the const reference keeps alive to the end
            // of the loop body.
            const auto& name = phrase ? phrase->phraseName() : model::OptString{};
            button->setPhraseName(name ? QString::fromStdString(*name) : QString());
            button->updateMeasureLabel();
            button->updateLockIcons();
        }
    }
}

void PhraseView::updateLayoutWithSectionPositionsTrackPositions(const std::vector<std::int64_t>* sections,
                                                                const std::vector<std::int64_t>* parts) {
    const model::CommonModel& common = models().commonModel();
    // Declared outside the two blocks below because sections and parts may point into them until
    // the loops end.
    std::optional<std::vector<std::int64_t>> modelSections, modelParts;
    if (!sections) {
        modelSections = grid::positionMap(common.sectionPositions(), cells::kCellSectionCount);
        sections = modelSections ? &*modelSections : nullptr;
    }
    if (!parts) {
        modelParts = grid::positionMap(common.trackPositions(), cells::kCellPartCount);
        parts = modelParts ? &*modelParts : nullptr;
    }
    // A missing map or one of the wrong length leaves all cells where they were, rather than
    // moving some of them.
    if (!sections || !parts || sections->size() != static_cast<std::size_t>(cells::kCellSectionCount) ||
        parts->size() != static_cast<std::size_t>(cells::kCellPartCount))
        return;
    const model::DeviceClass device = model::deviceClass();
    for (std::size_t section = 0; section < sections->size(); ++section)
        for (std::size_t part = 0; part < parts->size(); ++part)
            allPhraseButtons_[part + section * parts->size()]->setGeometry(
                pointRect(grid::phraseCellFrame(device, (*sections)[section], (*parts)[part])));
}

void PhraseView::updateMeasureLabels() {
    for (PhraseButton* button : allPhraseButtons_) button->updateMeasureLabel();
}

PhraseButton* PhraseView::phraseButtonOfIndex(std::int64_t phrase) const {
    // Negative values are refused before the cast to an unsigned index, which would turn them into
    // huge ones.
    if (phrase < 0 || phrase >= static_cast<std::int64_t>(allPhraseButtons_.size())) return nullptr;
    return allPhraseButtons_[static_cast<std::size_t>(phrase)];
}

}  // namespace nw::mainscreen
