// The store on the real sequencer hub and the offline engine: what the two
// load hooks queue for the tone generator and the ports, the phrase and
// block objects a load leaves in the hub, and the helpers that ask the hub
// for pattern playback, reload phrases and walk section chains.
#include "StoreOnHub.h"
#include "model/AppUtility.h"
#include "model/store/StoreUtility.h"
#include "sequencer/SongEvent.h"
#include "sequencer/testing/SourcePatternRenderer.h"
#include "support/ExportProjectFixture.h"

#include <gtest/gtest.h>

namespace nw::model::store {
namespace {

using sequencer::test::Bytes;
using sequencer::test::drainQueue;
using sequencer::test::Queued;
using testing::StoreOnHub;

// Compared with Queued::options as a whole, so a message meant for the tone generator alone, which
// carries 1, does not match it.
constexpr std::uint8_t kEverywhere = 7;  // tone generator and external ports

// The fixture observes the live model only while it lives: an edit after it
// marks nothing, so the store's other tests in this process see the model
// unobserved, as they set it up.
TEST(StoreOnHub, LeavesNoObserverBehind) {
    // The shared model outlives the inner scope, so the same object can be edited with the fixture
    // alive and again after it is gone.
    ModelManager& mm = ModelManager::sharedManager();
    {
        StoreOnHub f;
        f.mm.commonModel().setTempo(131);
        EXPECT_TRUE(f.mm.appModel().isEditing()) << "observed while the fixture lives";
    }
    // The tempo edit inside the scope left the flag set. Without this reset the last expectation
    // would fail even with no observer left.
    mm.appModel().setIsEditing(false);
    mm.commonModel().setTempo(133);
    mm.trackModelAtIndex(2)->setTrackVcePgm(5);
    EXPECT_FALSE(mm.appModel().isEditing());
    // The tempo and program set above would otherwise stay in the shared model for whichever test
    // runs next.
    mm.newProject();
}

TEST(StoreOnHub, TheLoadHooksQueueSilenceThenThePartVoicesOnTheMainThreadQueue) {
    StoreOnHub f;
    std::vector<Queued> expected;
    // Controllers 0x78 (all sound off) and 0x79 (reset all controllers) go to all 16 channels, not
    // just the eight parts. That makes 32 messages, so the part voices begin at index 32.
    for (std::uint8_t ch = 0; ch < 16; ++ch) {
        expected.push_back({Bytes{static_cast<std::uint8_t>(0xB0 | ch), 0x78, 0}, kEverywhere});
        expected.push_back({Bytes{static_cast<std::uint8_t>(0xB0 | ch), 0x79, 0}, kEverywhere});
    }
    // Three messages per part, with the part number as channel: bank select high, bank select low,
    // program change. The order matters because a bank select takes effect with the next program
    // change. 8 parts give 24 messages, 56 in all with the silence.
    for (std::uint8_t part = 0; part < 8; ++part) {
        const DefaultVoice& v = kDefaultPartVoices[part];
        const auto cc = static_cast<std::uint8_t>(0xB0 | part);
        expected.push_back({Bytes{cc, 0, static_cast<std::uint8_t>(v.msb)}, kEverywhere});
        expected.push_back({Bytes{cc, 0x20, static_cast<std::uint8_t>(v.lsb)}, kEverywhere});
        expected.push_back({Bytes{static_cast<std::uint8_t>(0xC0 | part), static_cast<std::uint8_t>(v.program)},
                            kEverywhere});
    }
    // An object and a started sequence that the load must stop and clear.
    f.mm.phraseModelAtIndex(9)->setIsValid(true);
    ASSERT_TRUE(f.hub->createPatternPhraseAtIndex(9, std::nullopt));
    const sequencer::SongTrackRef nine = f.hub->patternPhraseAtIndex(9)->songTrack();
    ASSERT_TRUE(f.hub->pattSeq()->setEvents({std::make_shared<sequencer::SongEventNoteOn>(0, 60, 100, 120)}, nine));
    ASSERT_TRUE(f.hub->songSeq()->setTimeSignatureWithNumerator(3, 2));
    // Guards the zero undo counts at the end: with nothing to undo before the load, they would
    // hold even if the load cleared nothing.
    ASSERT_GT(f.hub->pattSeq()->availableUndoCount() + f.hub->songSeq()->availableUndoCount(), 0u);
    f.hub->setBpm(120);
    f.hub->start();
    f.playTo(480);
    ASSERT_TRUE(f.hub->isPlaying());
    // Throws away what the setup and the playback queued, so that the next drain returns the
    // load's messages alone.
    drainQueue(*f.engine, 0);

    std::int32_t error = -1;
    ASSERT_TRUE(FileManager::createNewProjectWithError(&error));
    EXPECT_FALSE(f.hub->isPlaying());
    EXPECT_EQ(f.hub->songSeq()->seqPositionTick(), 0u);
    // Comparing whole vectors checks order, count and destinations at once; one extra or missing
    // message fails the test.
    EXPECT_EQ(drainQueue(*f.engine, 0), expected);
    // The expected list is built from kDefaultPartVoices, so a wrong table could agree with
    // itself. These literal bytes pin it: 32 is part 0's first bank select, 34 its program change,
    // and the last entry is part 7's program change, 0xC0 | 7 = 0xC7.
    EXPECT_EQ(expected[32].message, (Bytes{0xB0, 0x00, 0x7F}));
    EXPECT_EQ(expected[34].message, (Bytes{0xC0, 0x1B}));
    EXPECT_EQ(expected.back().message, (Bytes{0xC7, 0x3E}));
    EXPECT_EQ(f.hub->patternPhraseAtIndex(9), nullptr) << "the old project's phrase object went";
    EXPECT_EQ(f.hub->pattSeq()->availableUndoCount(), 0u);
    EXPECT_EQ(f.hub->songSeq()->availableUndoCount(), 0u);
}

TEST(StoreOnHub, NewWaveDataRenewsTheToneGeneratorBeforeTheLoad) {
    // The false turn is the control: the same load must then keep the core and queue no start-up
    // messages. Each turn builds its own fixture.
    for (const bool updatable : {false, true}) {
        SCOPED_TRACE(updatable);
        StoreOnHub f;
        // Kept only to compare addresses after the load; it is not dereferenced, since the core it
        // points to may be gone by then.
        const sequencer::test::TestCore* before = f.cores.last;
        f.mm.appModel().setVoiceWaveUpdatable(updatable);
        std::int32_t error = -1;
        ASSERT_TRUE(FileManager::createNewProjectWithError(&error));
        EXPECT_EQ(f.cores.last != before, updatable);
        // Holds in both turns. In the true turn it shows that the load used up the request, so a
        // following load would not renew the core again.
        EXPECT_FALSE(f.mm.appModel().voiceWaveUpdatable());
        // The new core's start-up messages, to it alone, between the silence
        // and the part voices.
        const std::vector<Queued> queued = drainQueue(*f.engine, 0);
        // 56 is 32 messages of silence plus 24 for the part voices; a renewed core adds its 4
        // start-up messages.
        ASSERT_EQ(queued.size(), updatable ? 60u : 56u);
        std::size_t toneGeneratorOnly = 0;
        for (const Queued& q : queued) toneGeneratorOnly += q.options == 1;
        EXPECT_EQ(toneGeneratorOnly, updatable ? 4u : 0u);
        if (updatable) {
            // Index 32 is the first place after the silence, so a start-up message here shows that
            // the new core is set up before the part voices reach it.
            EXPECT_EQ(queued[32].options, 1);
        }
    }
}

TEST(StoreOnHub, ALoadLeavesAnObjectForEveryValidPhraseAndBlockAndPutsThePartsOnTheirBlocks) {
    StoreOnHub f;
    const auto path = *FileManager::projectFilePathWithName(std::string("Played"), kLocationDocuments);
    ASSERT_TRUE(sequencer::test::buildExportProject(path));
    // The live project now holds the fixture; a load starts from an empty one
    // whose objects must all be replaced.
    f.mm.newProject();
    // Slot 9 gets a phrase and an object that the loaded project does not have. The load has to
    // remove them, which the {9, false} row below checks.
    f.mm.phraseModelAtIndex(9)->setIsValid(true);
    ASSERT_TRUE(f.hub->createPatternPhraseAtIndex(9, std::nullopt));
    // The setup edits were observed and may have set the flag; cleared here, it can tell below
    // whether the load itself marks an edit.
    f.mm.appModel().setIsEditing(false);
    // A part left on a pattern phrase goes over to its song blocks.
    f.mm.trackModelAtIndex(2)->setActivePhrase(2);
    std::int32_t error = -1;
    ASSERT_TRUE(FileManager::loadProjectFileWithInfo(makeProjectFileInfo("Played", kLocationDocuments), &error))
        << error;
    // Work still waiting on the main queue has to run before the results are read.
    dispatch::drainMainQueue();
    EXPECT_EQ(f.mm.project().section(0)->category(), 0) << "a section with phrases leaves category 6";
    EXPECT_FALSE(f.mm.appModel().isEditing()) << "with the model observed, the load still marks nothing";
    struct Slot {
        int index;
        bool object;
    };
    // A phrase index is section * 8 + part, so 0 and 8 are part 0 of sections 0 and 1, while 1 and
    // 9 are part 1 of the same sections.
    for (const Slot s : {Slot{0, true}, Slot{8, true}, Slot{1, false}, Slot{9, false}})
        EXPECT_EQ(f.hub->patternPhraseAtIndex(s.index) != nullptr, s.object) << "slot " << s.index;
    for (const Slot b : {Slot{0, true}, Slot{1, true}, Slot{2, true}, Slot{3, false}}) {
        const sequencer::SongPhrase* block = f.hub->songPhraseAtIndex(b.index);
        ASSERT_EQ(block != nullptr, b.object) << "block " << b.index;
        if (block) {
            // An object alone is not enough: its track must also be registered with the song
            // sequence.
            EXPECT_TRUE(f.hub->isRegistered(block->songTrack().get(), sequencer::kSeqModeSong)) << "block " << b.index;
        }
    }
    EXPECT_EQ(f.mm.trackModelAtIndex(2)->activePhrase(), -1);
    // Loading again keeps one object per slot (none made twice).
    const sequencer::PatternPhrase* before = f.hub->patternPhraseAtIndex(0);
    HubStoreSequencer(f.hub.get()).updateAndEnableSongTracks({0, 1, 2, 3, 4, 5, 6, 7});
    EXPECT_EQ(f.hub->patternPhraseAtIndex(0), before);
}

TEST(StoreOnHub, PlaybackStatesFollowTheActivePhrasesTracks) {
    StoreOnHub f;
    // All three slots lie in section 0, so slot and part number are the same here.
    for (const int slot : {2, 3, 4}) {
        f.mm.phraseModelAtIndex(slot)->setIsValid(true);
        ASSERT_TRUE(f.hub->createPatternPhraseAtIndex(slot, std::nullopt));
    }
    // Part 3 is left out on purpose. The setup then covers three kinds of part: 2 is active and
    // playable, 3 has an object but no active phrase, 4 is active but not playable.
    f.hub->enablePatternPhrasePlaybackAtIndexArray({2, 4}, 0, false);
    f.mm.trackModelAtIndex(4)->setIsPlayable(false);
    ASSERT_EQ(f.mm.trackModelAtIndex(2)->activePhrase(), 2);
    ASSERT_EQ(f.mm.trackModelAtIndex(4)->activePhrase(), 4);
    ASSERT_LT(f.mm.trackModelAtIndex(3)->activePhrase(), 0);
    struct Case {
        const char* when;
        std::int64_t part;
        bool force;
        std::int32_t state;
    };
    const auto check = [](const std::vector<Case>& cases) {
        for (const Case& c : cases) EXPECT_EQ(trackPlaybackState(c.part, c.force), c.state) << c.when << " part " << c.part;
    };
    // While the sequence stands, an enabled track already counts as playing.
    check({{"stopped", 2, false, 0}, {"stopped, forced", 2, true, 2}, {"stopped, forced", 3, true, 0},
           {"stopped, forced", 4, true, 0}});
    // Part 2 alone decides the overall state, since it is the one part both active and playable.
    EXPECT_EQ(patternPlaybackState(false), 0);
    EXPECT_EQ(patternPlaybackState(true), 2);
    f.hub->setBpm(120);
    f.hub->start();
    f.playTo(480);
    check({{"playing", 2, false, 2}, {"playing: no active phrase", 3, false, 0},
           {"playing: not playable", 4, false, 0}, {"playing: outside the parts", 8, false, 0}});
    EXPECT_EQ(patternPlaybackState(false), 2);
    struct Current {
        std::int64_t crPhrase;
        std::int32_t state;
    };
    // Phrase 10 is part 2 in section 1 (1 * 8 + 2). Part 2 is playing, but phrase 2, so 10 counts
    // as stopped; phrase 3 is not active on its part.
    for (const Current c : {Current{2, 2}, Current{10, 0}, Current{3, 0}}) {
        f.mm.appModel().setCrPhrase(c.crPhrase);
        EXPECT_EQ(currentPhrasePlaybackState(), c.state) << "current phrase " << c.crPhrase;
    }
    stopAllPatternPhrases();
    f.cycles(1);
    dispatch::drainMainQueue();
    // At once, not waiting for the next measure.
    EXPECT_EQ(f.hub->patternPhraseAtIndex(2)->songTrack()->trackState(), sequencer::kTrackStateStopped);
    EXPECT_EQ(trackPlaybackState(2, false), 0);
    // Playback had reached 480 and ran one more cycle, so a position still below 960 shows that
    // the track did not stop merely because the sequence ran on.
    EXPECT_LT(f.hub->pattSeq()->seqPositionTick(), 960u);
}

// Keeps one inner list per report, so that one report of eight phrases can be told from eight
// reports of one phrase.
struct Finished : sequencer::SequenceManagerDelegate {
    std::vector<std::vector<std::int32_t>> finished;
    void sequenceManagerReceiveControlChange(sequencer::SequenceManager&, std::uint8_t, std::uint8_t,
                                             std::uint8_t) override {}
    void sequenceManagerReceivePitchBend(sequencer::SequenceManager&, std::uint8_t, std::uint8_t, std::uint8_t) override {}
    bool respondsToDidFinishUpdatingPatternPhrase() const override { return true; }
    void sequenceManagerDidFinishUpdatingPatternPhraseAtIndexArray(sequencer::SequenceManager&,
                                                                   const std::vector<std::int32_t>& s) override {
        finished.push_back(s);
    }
};

// Records the phrase indices in the order heard and ignores changes to other keys.
struct ValidityHeard : ModelManagerDelegate {
    std::vector<std::int64_t> phrases;
    void observeValueForKeyOfPhraseModel(const std::string& key, PhraseModel&, std::int64_t index,
                                         const ModelChange&) override {
        if (key == "isValid") phrases.push_back(index);
    }
};

TEST(StoreOnHub, ReloadsRenderForTheActiveSectionAndRestartOnlyWhenNothingPlays) {
    auto renderer = std::make_shared<sequencer::testing::SourcePatternRenderer>();
    StoreOnHub f(renderer);
    Finished reports;
    // The hub gets a plain pointer to a local that is destroyed before the fixture, so the
    // delegate is cleared again at the end of the test.
    f.hub->setDelegate(&reports);
    for (const int slot : {0, 8, 9}) f.mm.phraseModelAtIndex(slot)->setIsValid(true);
    for (const int slot : {0, 8, 9}) ASSERT_TRUE(f.hub->createPatternPhraseAtIndex(slot, std::nullopt));
    f.mm.appModel().setActiveSection(0);
    // The order matters: work that the renderer posts to the main queue while finishing would stay
    // there if the queue were drained first.
    const auto settle = [&] {
        renderer->waitForAsync();
        dispatch::drainMainQueue();
    };

    reloadPatternPhrase(0);
    settle();
    EXPECT_EQ(reports.finished, (std::vector<std::vector<std::int32_t>>{{0}}));
    EXPECT_TRUE(f.hub->isRegistered(f.hub->patternPhraseAtIndex(0)->songTrack().get(), sequencer::kSeqModePattern));
    EXPECT_TRUE(f.hub->isRestartOfPattern()) << "nothing played: the reload restarts";

    f.hub->setBpm(120);
    f.hub->start();
    f.playTo(480);
    ASSERT_EQ(patternPlaybackState(false), 2);
    // The first reload left the restart flag set. It must be down before the second reload, or the
    // check after it would prove nothing.
    ASSERT_FALSE(f.hub->isRestartOfPattern());
    reloadPatternPhrase(0);
    settle();
    EXPECT_FALSE(f.hub->isRestartOfPattern()) << "a playing pattern is not restarted";

    // Part 1's phrase of section 1 is its active phrase: its observers hear
    // it valid again; part 0's is valid but not active, part 2's not valid.
    f.hub->enablePatternPhrasePlaybackAtIndex(9, 1, false);
    auto heard = std::make_shared<ValidityHeard>();
    f.mm.addDelegate(heard);
    // Drops the reports of the two single reloads, leaving only what the section reload sends.
    reports.finished.clear();
    reloadSectionPhrases(1);
    settle();
    f.mm.removeDelegate(heard.get());
    EXPECT_EQ(heard->phrases, (std::vector<std::int64_t>{9}));
    // One report names all eight slots of section 1, 1 * 8 + 0 to 1 * 8 + 7, including those
    // without a valid phrase.
    EXPECT_EQ(reports.finished, (std::vector<std::vector<std::int32_t>>{{8, 9, 10, 11, 12, 13, 14, 15}}));
    EXPECT_EQ(f.mm.appModel().activeSection(), 1);
    EXPECT_TRUE(f.hub->isRestartOfPattern());
    f.hub->setDelegate(nullptr);
}

TEST(StoreOnHub, ASectionsChainRunsInDisplayOrderAndAnUnchainedSectionIsItsOwn) {
    StoreOnHub f;
    // Display order 0, 7, 2, 3, 4 ...: sections 0, 7 and 2 hold phrases, 3
    // is empty, 4 stands alone behind it.
    plist::Array positions(kSectionCount);
    // The array is indexed by section and holds its display position. Sections 1 and 7 swap
    // places; the others keep their own number.
    for (int s = 0; s < kSectionCount; ++s) positions[s] = plist::Value(s == 7 ? 1 : s == 1 ? 7 : s);
    f.mm.commonModel().setSectionPositions(positions);
    // One valid phrase, here part 1's, is enough for a section to count as filled: slots 1, 57, 17
    // and 33.
    for (const int s : {0, 7, 2, 4}) f.mm.phraseModelAtIndex(static_cast<std::int32_t>(s * 8 + 1))->setIsValid(true);
    struct Case {
        std::int64_t section;
        std::vector<std::int32_t> chain;
    };
    // Any member yields the whole chain from its first section on. Empty section 25 yields itself,
    // while 26 and -1, outside the sections, yield an empty chain.
    for (const Case& c : {Case{0, {0, 7, 2}}, Case{7, {0, 7, 2}}, Case{2, {0, 7, 2}}, Case{4, {4}}, Case{25, {25}},
                          Case{26, {}}, Case{-1, {}}})
        EXPECT_EQ(sectionChainOfSection(c.section), c.chain) << "section " << c.section;
}

}  // namespace
}  // namespace nw::model::store
