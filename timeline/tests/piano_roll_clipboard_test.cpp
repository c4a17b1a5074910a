// The record the piano roll fills, as the project clipboard reads it: bends
// pasted over the lane the roll shows replace the lane's bends in that range
// on the real hub (over the offline engine), and one undo brings them back.
#include "timeline/PianoRollView.h"

#include <gtest/gtest.h>

#include "app/shell/testing/WidgetTestApp.h"
#include "model/ModelManager.h"
#include "model/PhraseModel.h"
#include "model/store/ClipboardManager.h"
#include "sequencer/PatternPhrase.h"
#include "sequencer/SongSeq.h"
#include "support/HubFixture.h"

namespace nw::timeline {
namespace {

std::vector<std::uint32_t> ticks(const sequencer::EventList& list) {
    std::vector<std::uint32_t> out;
    for (const auto& e : list) out.push_back(e->positionTick());
    return out;
}

class PianoRollClipboard : public app::testing::WidgetTest {};

TEST_F(PianoRollClipboard, BendsPasteOverTheLaneTheRollShows) {
    PianoRollView roll;  // made before the fixture's own test bundle replaces the build's
    sequencer::test::HubFixture f;
    sequencer::SequenceManager::setSharedManagerForTesting(f.hub.get());
    model::store::ClipboardManager& clip = model::store::ClipboardManager::sharedManager();
    clip.clear();
    model::ModelManager::sharedManager().phraseModelAtIndex(4)->setIsValid(true);
    ASSERT_TRUE(f.hub->createPatternPhraseAtIndex(4, std::nullopt));
    const sequencer::SongTrackRef track = f.hub->patternPhraseAtIndex(4)->songTrack();
    const sequencer::SongSeqRef& seq = f.hub->pattSeq();
    const auto bends = [&] {
        return seq->eventsOfEventType(sequencer::kSongEventPitchBend, track).value_or(sequencer::EventList{});
    };
    ASSERT_TRUE(seq->setEvents({std::make_shared<sequencer::SongEventPitchBend>(3840, std::uint16_t{100}),
                                std::make_shared<sequencer::SongEventPitchBend>(4000, std::uint16_t{200}),
                                std::make_shared<sequencer::SongEventPitchBend>(9000, std::uint16_t{300})},
                               track));

    // The sequencer's report of the phrase's bends.
    roll.setEvents(bends(), sequencer::kSongEventPitchBend, sequencer::kSeqModePattern, 4);
    ASSERT_EQ(roll.viewInfo().targetPBCCEvents.size(), 3u);
    EXPECT_EQ(roll.viewInfo().mode, 0);
    EXPECT_EQ(roll.viewInfo().modelIndex, 4);

    ASSERT_TRUE(clip.copyMidiEvents({std::make_shared<sequencer::SongEventPitchBend>(0, std::uint16_t{8192}),
                                     std::make_shared<sequencer::SongEventPitchBend>(480, std::uint16_t{9000})},
                                    model::store::kClipboardPitchBend, 0));
    const std::uint32_t undos = seq->availableUndoCount();
    ASSERT_TRUE(clip.pasteMidiEvents(model::store::kClipboardPitchBend, 3840, &roll.viewInfo()));
    EXPECT_EQ(ticks(bends()), (std::vector<std::uint32_t>{3840, 4320, 9000}));
    EXPECT_EQ(seq->availableUndoCount(), undos + 1);
    ASSERT_TRUE(seq->seqUndo());
    EXPECT_EQ(ticks(bends()), (std::vector<std::uint32_t>{3840, 4000, 9000}));
    clip.clear();
    sequencer::SequenceManager::setSharedManagerForTesting(nullptr);
}

}  // namespace
}  // namespace nw::timeline
