// The observer's sound through the four roads a change can take: a setter,
// a paste of the part, an undo and a load of a saved project must give the
// tone generator the same bytes in the same order. Every change also
// reaches the view side, sound or not, except equal writes of a selection;
// and the rules the observer works out itself: the part colour on the
// grid, section categories and first chords, where a new song block's
// notes come from, the loop before it, one song redraw per tick, the cloud
// switch.
#include "ScreenOnHub.h"
#include "StoreFakes.h"
#include "model/PhraseModel.h"
#include "model/SectionModel.h"
#include "model/SongPhraseModel.h"
#include "model/TrackModel.h"
#include "model/UndoRedoManager.h"
#include "model/store/ClipboardManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace nw::mainscreen {
namespace {

using testing::Bytes;
using testing::ScreenOnHub;
using Messages = std::vector<Bytes>;

// The mix values differ from the 1, 2, 3 that each road's preparation writes, so bringing the mix
// back is a real change. They stay below 128, so each fits a 7-bit data byte unchanged. Being
// constexpr, they can stand in the braces of a byte vector without a narrowing error.
constexpr std::int64_t kPart = 3;
constexpr std::int64_t kVolume = 77, kPan = 20, kReverb = 99;

// Part 3's volume, pan and reverb-send controllers among what was received;
// a load and a paste send the part's other settings (and the load every
// part's voice) around them.
Messages volumePanReverbOfPart(const Messages& got, std::uint8_t channel) {
    Messages out;
    std::copy_if(got.begin(), got.end(), std::back_inserter(out), [&](const Bytes& m) {
        // The length test comes first, so the two index reads are in range for a message of any
        // size. Order and repeats are kept: a controller sent twice stays twice in the result and
        // fails the comparison with the expected three.
        return m.size() == 3 && m[0] == (0xB0 | channel) && (m[1] == 7 || m[1] == 10 || m[1] == 91);
    });
    return out;
}

// The order of the three calls matters: the setter road sends in this order, and that is the order
// the other roads are held to.
void setMix(model::TrackModel& part, std::int64_t volume, std::int64_t pan, std::int64_t reverb) {
    part.setVolume(volume);
    part.setPan(pan);
    part.setRevSend(reverb);
}

TEST(MainScreenModelObserver, SetterPasteUndoAndLoadSendThePartsMixAlike) {
    ScreenOnHub f;
    model::TrackModel& part = *f.mm.trackModelAtIndex(kPart);
    // The channel is asked from the common model instead of taken as the part's index, because it
    // follows the part's display row, which can differ from the index.
    const auto channel = static_cast<std::uint8_t>(f.mm.commonModel().channelOfTrackAtIndex(kPart));
    const Messages expected = {{static_cast<std::uint8_t>(0xB0 | channel), 7, kVolume},
                               {static_cast<std::uint8_t>(0xB0 | channel), 10, kPan},
                               {static_cast<std::uint8_t>(0xB0 | channel), 91, kReverb}};
    // A road is split in two so that the bytes of getting ready can be thrown away before the
    // bytes of the change are counted.
    struct Road {
        const char* name;
        std::function<void()> prepare;  // leaves part 3 away from the mix
        std::function<void()> change;   // brings the mix back
    };
    // The roads run in this order on one fixture and one part, so each preparation must set up all
    // it needs itself. An ASSERT inside one of these lambdas leaves only that lambda; the loop
    // below goes on with the road.
    const std::vector<Road> roads = {
        {"setter", [&] { setMix(part, 1, 2, 3); }, [&] { setMix(part, kVolume, kPan, kReverb); }},
        {"paste",
         [&] {
             setMix(part, kVolume, kPan, kReverb);
             // The copy has to be taken while the part still holds the mix; the setMix after it
             // then moves the part away, so the paste has something to bring back.
             ASSERT_TRUE(model::store::ClipboardManager::sharedManager().copyTrackToClipboard(kPart));
             setMix(part, 1, 2, 3);
         },
         [&] { ASSERT_TRUE(model::store::ClipboardManager::sharedManager().pasteTrackInIndex(kPart)); }},
        {"undo",
         [&] {
             model::UndoRedoManager& undo = model::UndoRedoManager::sharedManager();
             // The undo manager is shared, so steps left from before are dropped first. The state
             // is saved with the mix in place and the part changed after that, which makes the
             // single undo return to 77, 20, 99.
             undo.clear();
             setMix(part, kVolume, kPan, kReverb);
             ASSERT_TRUE(undo.saveWithMessage("mix", {model::UndoRedoManager::target(model::kUndoTrack, kPart)}));
             setMix(part, 1, 2, 3);
         },
         [&] { ASSERT_TRUE(model::UndoRedoManager::sharedManager().undo()); }},
        {"load",
         [&] {
             setMix(part, kVolume, kPan, kReverb);
             std::int32_t error = -1;
             ASSERT_TRUE(model::store::FileManager::saveProjectFileWithName(std::string("Mix"),
                                                                            model::kLocationDocuments, &error))
                 << error;
             // A new project takes the part away from the saved mix; the check on the volume in
             // the loop would stop the test if it left 77 in place.
             f.mm.newProject();
         },
         [&] {
             std::int32_t error = -1;
             ASSERT_TRUE(model::store::FileManager::loadProjectFileWithInfo(
                 model::makeProjectFileInfo("Mix", model::kLocationDocuments), &error))
                 << error;
             // Whatever the load left on the main queue runs here, so that its messages are in
             // before the loop collects them.
             dispatch::drainMainQueue();
         }},
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.name);
        road.prepare();
        // Collecting empties what was received so far. Without this the preparation's own 77, 20,
        // 99 would be counted along with the change's.
        f.received();
        ASSERT_NE(part.volume(), kVolume);
        road.change();
        EXPECT_EQ(volumePanReverbOfPart(f.received(), channel), expected);
        EXPECT_EQ(part.volume(), kVolume);
    }
}

TEST(MainScreenModelObserver, EveryObservedChangeReachesTheViewSideWithItsIndex) {
    ScreenOnHub f;
    // Drops what making the fixture logged, so the list below holds just the seven writes.
    f.view.calls.clear();
    f.mm.appModel().setCrTrack(4);
    f.mm.commonModel().setSoloTrack(2);
    f.mm.effectModel().setEfxChoPan(30);
    f.mm.trackModelAtIndex(5)->setTrackColor(2);
    f.mm.sectionModelAtIndex(7)->setCategory(3);
    f.mm.phraseModelAtIndex(30)->setPhraseLength(4.0);
    f.mm.songPhraseModelAtIndex(200)->setLoopSwitch(true);
    // Each entry is the model's kind, the key and, for models that come in numbers, the index.
    // App, common and effect exist once and carry none.
    const std::vector<std::string> expected = {"app crTrack",        "common soloTrack",      "effect efxChoPan",
                                               "track trackColor 5", "section category 7",    "phrase phraseLength 30",
                                               "songPhrase loopSwitch 200"};
    EXPECT_EQ(f.view.calls, expected);
}

TEST(MainScreenModelObserver, TheViewHearsAChangeBeforeItsMessageAndTheResetsAfterTheType) {
    ScreenOnHub f;
    f.view.calls.clear();
    f.mm.effectModel().setEfxRevTypeIndex(1);
    // Stops the test on a wrong count, since the lines below index up to 16: one call for the type
    // and one for each of the 16 parameters it resets.
    ASSERT_EQ(f.view.calls.size(), 17u);
    EXPECT_EQ(f.view.calls.front(), "effect efxRevTypeIndex");
    for (int n = 1; n <= 16; ++n) EXPECT_EQ(f.view.calls[static_cast<std::size_t>(n)], "effect efxRevParam" + std::to_string(n));
    const Messages got = f.received();
    ASSERT_EQ(got.size(), 17u);
    // Byte 6 is the low address: four header bytes F0 43 10 4C, then 02 01, then the address. The
    // type sits at 00 and parameter 16 at 15 hex.
    EXPECT_EQ(got[0][6], 0x00) << "the reverb type first";
    EXPECT_EQ(got[16][6], 0x15) << "reverb parameter 16 last";
}

TEST(MainScreenModelObserver, AnEqualWriteOfASelectionOrTheSoloReachesNoView) {
    ScreenOnHub f;
    model::AppModel& app = f.mm.appModel();
    model::TrackModel& part = *f.mm.trackModelAtIndex(2);
    // The second write proves that the silence of the first comes from the equal value and not
    // from a key nobody observes.
    struct Case {
        const char* key;
        std::function<void()> same, other;
    };
    const std::vector<Case> cases = {
        {"crTrack", [&] { app.setCrTrack(app.crTrack()); }, [&] { app.setCrTrack(app.crTrack() + 1); }},
        {"crSection", [&] { app.setCrSection(app.crSection()); }, [&] { app.setCrSection(app.crSection() + 1); }},
        {"crPhrase", [&] { app.setCrPhrase(app.crPhrase()); }, [&] { app.setCrPhrase(app.crPhrase() + 8); }},
        {"soloTrack", [&] { f.mm.commonModel().setSoloTrack(f.mm.commonModel().soloTrack()); },
         [&] { f.mm.commonModel().setSoloTrack(4); }},
        {"activePhrase", [&] { part.setActivePhrase(part.activePhrase()); }, [&] { part.setActivePhrase(10); }},
    };
    for (const Case& c : cases) {
        f.view.calls.clear();
        c.same();
        EXPECT_EQ(f.view.calls, std::vector<std::string>{}) << c.key << " written with its own value";
        c.other();
        EXPECT_FALSE(f.view.calls.empty()) << c.key << " changed";
    }
}

TEST(MainScreenModelObserver, PartColourMinusOnePaintsThePartsTwentySixCellsInTheColourOfItsIndex) {
    ScreenOnHub f;
    model::TrackModel& part = *f.mm.trackModelAtIndex(3);
    // Another colour first, so that -1 is a change. The tick after it uses up the redraw this
    // write asked for, and the counters are cleared only then, leaving the one draw counted below
    // to the -1 alone.
    part.setTrackColor(5);
    f.tickSongView();
    f.view.cellImages.clear();
    f.songDraws = 0;
    part.setTrackColor(-1);
    std::vector<std::pair<std::int64_t, std::int64_t>> expected;
    // Phrases are numbered section * 8 + part, so part 3 owns cells 3, 11, 19 and so on up to 3 +
    // 8 * 25 = 203. The second number is the colour, here the part's own index because -1 names
    // none.
    for (std::int64_t s = 0; s < 26; ++s) expected.emplace_back(3 + 8 * s, 3);
    EXPECT_EQ(f.view.cellImages, expected);
    f.tickSongView();
    EXPECT_EQ(f.songDraws, 1) << "the song view shows the colour too";
}

TEST(MainScreenModelObserver, ASectionsCategoryFollowsItsPhrasesOutsideALoad) {
    ScreenOnHub f;
    model::SectionModel& section = *f.mm.sectionModelAtIndex(5);
    // Phrase 41: section 5, part 1. The later 44 is part 4 of the same section, so the two
    // together show that the category depends on the whole section and not on one phrase.
    model::PhraseModel& phrase = *f.mm.phraseModelAtIndex(5 * 8 + 1);
    section.setCategory(6);
    phrase.setIsValid(true);
    EXPECT_EQ(section.category(), 0) << "a phrase added to an empty-marked section";
    f.mm.phraseModelAtIndex(5 * 8 + 4)->setIsValid(true);
    phrase.setIsValid(false);
    EXPECT_EQ(section.category(), 0) << "one phrase is left";
    f.mm.phraseModelAtIndex(5 * 8 + 4)->setIsValid(false);
    EXPECT_EQ(section.category(), 6) << "the last phrase cleared";
    // One engine call for each change of validity, in the order made; the category writes reach no
    // engine.
    EXPECT_EQ(f.engines.calls,
              (std::vector<std::string>{"createPatternPhrase 41", "createPatternPhrase 44", "clearPatternPhrase 41",
                                        "clearPatternPhrase 44"}));

    // A load that empties the section keeps the category the file has.
    section.setCategory(3);
    std::int32_t error = -1;
    ASSERT_TRUE(model::store::FileManager::saveProjectFileWithName(std::string("Empty"), model::kLocationDocuments,
                                                                   &error))
        << error;
    // The section gets a phrase for the load to clear and a category for it to overwrite. If the
    // rule ran during the load, clearing phrase 41 would leave 6 instead of the file's 3.
    phrase.setIsValid(true);
    section.setCategory(2);
    ASSERT_TRUE(model::store::FileManager::loadProjectFileWithInfo(
        model::makeProjectFileInfo("Empty", model::kLocationDocuments), &error))
        << error;
    EXPECT_FALSE(f.mm.phraseModelAtIndex(5 * 8 + 1)->isValid());
    EXPECT_EQ(f.mm.sectionModelAtIndex(5)->category(), 3);
}

TEST(MainScreenModelObserver, AnInvalidFirstChordSlotBecomesAValidCChordAtTimeZero) {
    ScreenOnHub f;
    // Every field is off from the valid chord, and onChord is left out altogether, so the test
    // also sees that the missing key is added as -1.
    const model::SectionChord invalid = {{"isValid", plist::Value(false)}, {"root", plist::Value(5)},
                                         {"type", plist::Value(3)},        {"isThru", plist::Value(true)},
                                         {"time", plist::Value(7)}};
    struct Road {
        const char* name;
        std::function<void(model::SectionModel&)> write;
    };
    const std::vector<Road> roads = {
        {"slot replaced", [&](model::SectionModel& s) { s.replaceObjectInSectionChordsAtIndex(0, invalid); }},
        {"list set",
         [&](model::SectionModel& s) {
             plist::Array chords = model::SectionModel::defaultSectionChords();
             chords[0] = invalid;
             s.setSectionChords(chords);
         }},
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.name);
        // Both roads write the same section. The first leaves a valid chord in slot 0, so the
        // second again starts from a valid slot and has to correct it anew.
        model::SectionModel& section = *f.mm.sectionModelAtIndex(4);
        f.view.calls.clear();
        road.write(section);
        const plist::Value& slot = section.sectionChords().at(0);
        ASSERT_NE(slot.asDictionary(), nullptr);
        EXPECT_EQ(slot.find("isValid")->boolValue(), true);
        EXPECT_EQ(slot.find("isThru")->boolValue(), false);
        EXPECT_EQ(slot.find("root")->integerValue(), 0);
        EXPECT_EQ(slot.find("type")->integerValue(), 0);
        ASSERT_NE(slot.find("onChord"), nullptr);
        EXPECT_EQ(slot.find("onChord")->integerValue(), -1);
        EXPECT_EQ(slot.find("time")->integerValue(), 0);
        // The correction happens before the view is told: one call in all, so the view never
        // redraws from the invalid slot.
        EXPECT_EQ(f.view.calls, std::vector<std::string>{"section sectionChords 4"}) << "the valid list only";
    }
}

TEST(MainScreenModelObserver, ABlockPastedFromTheClipboardsPhraseTakesItsSlotsAndVoiceByTheVoiceLink) {
    ScreenOnHub f;
    // Phrase 10, section 1 and part 2. Its voice is set before the copy, because the clipboard's
    // phrase is where the linked block's 0, 112, 40 must come from.
    model::PhraseModel& source = *f.mm.phraseModelAtIndex(1 * 8 + 2);
    source.setPhraseVceMSB(0);
    source.setPhraseVceLSB(112);
    source.setPhraseVcePgm(40);
    source.setIsValid(true);
    ASSERT_TRUE(model::store::ClipboardManager::sharedManager().copyPhraseToClipboard(1 * 8 + 2));
    f.view.songView = SongViewPasteState{};
    // This state is what makes a new block count as pasted. The looping-block test below sets
    // none, and its createSongPhrase calls carry no slots.
    f.view.songView->pasting = true;
    struct Case {
        bool voiceLink;
        std::int64_t msb, lsb, pgm;
    };
    // Without the voice link the block keeps -1 for all three voice numbers, meaning no voice of
    // its own; with it the block takes the clipboard phrase's voice.
    const std::vector<Case> cases = {{false, -1, -1, -1}, {true, 0, 112, 40}};
    // A fresh block for each case, so the second cannot show a voice left by the first. Starts are
    // 16 * 30 = 480 and 496, and a length of 4 keeps the two apart.
    std::int32_t blockIndex = 30;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.voiceLink ? "voice link on" : "voice link off");
        f.mm.trackModelAtIndex(2)->setVoiceLink(c.voiceLink);
        model::SongPhraseModel& block = *f.mm.songPhraseModelAtIndex(blockIndex);
        f.engines.calls.clear();
        f.view.blockInfos.clear();
        block.setTrackNumber(2);
        block.setStartPosition(16.0 * blockIndex);
        block.setSongPhLength(4.0);
        // Validity goes last: it is the write that creates the block's notes, and part, start and
        // length must be in place by then.
        block.setIsValid(true);
        ASSERT_FALSE(f.engines.calls.empty());
        EXPECT_EQ(f.engines.calls.front(), "createSongPhrase " + std::to_string(blockIndex) + " 208 27");
        EXPECT_EQ(block.voiceMSB(), c.msb);
        EXPECT_EQ(block.voiceLSB(), c.lsb);
        EXPECT_EQ(block.voicePgm(), c.pgm);
        EXPECT_EQ(f.view.blockInfos, std::vector<std::int64_t>{blockIndex});
        ++blockIndex;
    }
}

TEST(MainScreenModelObserver, AValidBlockAfterALoopingOneSetsItsLoopAgainAndAsksForItsNotes) {
    ScreenOnHub f;
    // Sets validity last, once part, start, length and loop are known, since that write is what
    // looks for the block before this one.
    auto place = [&](std::int32_t index, double start, bool loop) {
        model::SongPhraseModel& b = *f.mm.songPhraseModelAtIndex(index);
        b.setTrackNumber(1);
        b.setStartPosition(start);
        b.setSongPhLength(4.0);
        b.setLoopSwitch(loop);
        b.setIsValid(true);
    };
    place(40, 0.0, true);
    f.view.calls.clear();
    f.engines.calls.clear();
    place(41, 16.0, false);
    EXPECT_EQ(f.engines.calls, (std::vector<std::string>{"createSongPhrase 41", "requestEvents 40 144"}));
    // The count looks for block 40 by its index, because placing block 41 writes a loop switch of
    // its own. The switch was already on, so here a write of an equal value does reach the view,
    // unlike a selection's.
    EXPECT_EQ(std::count(f.view.calls.begin(), f.view.calls.end(), "songPhrase loopSwitch 40"), 1);
    EXPECT_TRUE(f.mm.songPhraseModelAtIndex(40)->loopSwitch());

    // Behind a block that does not loop nothing more happens.
    f.engines.calls.clear();
    // Block 40 still loops further back, but the nearest block before 42 is 41, which does not;
    // only that one counts.
    place(42, 32.0, false);
    EXPECT_EQ(f.engines.calls, std::vector<std::string>{"createSongPhrase 42"});
}

TEST(MainScreenModelObserver, FiftyBlockChangesInOneTickRedrawTheSongViewOnce) {
    ScreenOnHub f;
    f.addSongBlocks(50);
    f.tickSongView();
    EXPECT_EQ(f.songDraws, 1) << "fifty new blocks";
    // i / 8 is whole-number division, so blocks 0 to 7 go to 2.0, 8 to 15 to 10.0, and 48 and 49
    // to 50.0.
    for (std::int32_t i = 0; i < 50; ++i) f.mm.songPhraseModelAtIndex(i)->setStartPosition(8.0 * (i / 8) + 2.0);
    EXPECT_EQ(f.songDraws, 1) << "nothing is drawn inside the setters";
    f.tickSongView();
    f.tickSongView();
    EXPECT_EQ(f.songDraws, 2) << "fifty moves, then a tick with nothing new";
    // Block 100 was never made valid, so it is not on the song view and moving it asks for no
    // redraw.
    f.mm.songPhraseModelAtIndex(100)->setStartPosition(3.0);
    f.tickSongView();
    EXPECT_EQ(f.songDraws, 2) << "an empty block moved";
}

TEST(MainScreenModelObserver, TheCloudSwitchWithoutAnAccountWarnsAndStaysOn) {
    struct Case {
        const char* name;
        bool account;
        std::vector<std::string> dialogs;
        std::vector<bool> turns;
    };
    const std::vector<Case> cases = {
        {"no account", false, {"iCloudUnusableWarning"}, {}},
        {"an account", true, {}, {true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScreenOnHub f;
        auto cloud = std::make_shared<model::store::testing::FakeCloud>();
        cloud->account = c.account;
        // The file manager holds the cloud statically, beyond this fixture's life, so each case
        // puts nullptr back at its end.
        model::store::FileManager::setCloud(cloud);
        // Off first, so that the switch-on is a change; the turn this may report is cleared before
        // the part under test.
        f.mm.appModel().setICloudEnabled(false);
        f.view.cloudTurns.clear();
        f.mm.appModel().setICloudEnabled(true);
        EXPECT_EQ(f.view.dialogs, c.dialogs);
        EXPECT_EQ(f.view.cloudTurns, c.turns);
        EXPECT_TRUE(f.mm.appModel().iCloudEnabled()) << "the switch is not turned back";
        f.mm.appModel().setICloudEnabled(false);
        model::store::FileManager::setCloud(nullptr);
    }
}

TEST(MainScreenModelObserver, TheCloudSwitchGoingOffOffersTheCloudsProjects) {
    struct Case {
        const char* name;
        bool account;
        std::vector<std::string> projects;
        bool yes;
        std::vector<std::string> dialogs;
        std::vector<std::string> cloudCalls;
    };
    // The address is percent-encoded while the copy is logged under the decoded name: Song%201
    // becomes "Song 1".
    const std::string address = "file:///cloud/Documents/Song%201.nwv1";
    const std::vector<Case> cases = {
        {"nothing in the cloud", true, {}, true, {}, {}},
        {"taken", true, {address}, true, {"ProjectCopyConfirmation"}, {"copyToLocal Song 1.nwv1"}},
        {"declined", true, {address}, false, {"ProjectCopyConfirmation"}, {}},
        {"the copy fails", false, {address}, true, {"ProjectCopyConfirmation", "FileDownloadError"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScreenOnHub f;
        auto cloud = std::make_shared<model::store::testing::FakeCloud>();
        model::store::FileManager::setCloud(cloud);
        // The switch goes on before the case's account and projects are put in place, and the
        // lists are cleared after it, so only the switch-off is judged.
        f.mm.appModel().setICloudEnabled(true);
        cloud->account = c.account;
        cloud->projects = c.projects;
        f.view.dialogs.clear();
        f.view.cloudTurns.clear();
        // The answer must be ready before the write: the question is asked and answered inside the
        // setter, and the results are read right after it.
        f.view.confirmationAnswer = c.yes;
        f.mm.appModel().setICloudEnabled(false);
        // The cloud is turned off in every case, whether the copy was taken, declined or failed;
        // the answer decides only about the projects.
        EXPECT_EQ(f.view.cloudTurns, std::vector<bool>{false});
        EXPECT_EQ(f.view.dialogs, c.dialogs);
        EXPECT_EQ(cloud->calls, c.cloudCalls);
        model::store::FileManager::setCloud(nullptr);
    }
}

TEST(MainScreenModelObserver, BackgroundPlayAndAPartsInstrumentAppReachTheirEngines) {
    ScreenOnHub f;
    model::TrackModel& part = *f.mm.trackModelAtIndex(3);
    // A known start: background play off and no instrument app, written as 0xFFFFFFFF, so that the
    // first row of each kind is a change.
    f.mm.appModel().setIsBackgroundPlay(false);
    part.setInterAppAudioManufacturer(0xFFFFFFFFu);
    struct Case {
        const char* name;
        std::function<void()> set;
        std::vector<std::string> engines, views;
    };
    // The rows build on each other and must keep their order. Auto-disconnect is the inverse of
    // background play: on gives 0, off gives 1. The external instrument is released only on the
    // step from an app to none; writing none again still reaches the view with its key but starts
    // nothing else.
    const std::vector<Case> cases = {
        {"background play on", [&] { f.mm.appModel().setIsBackgroundPlay(true); }, {"autoDisconnect 0"},
         {"app isBackgroundPlay"}},
        {"background play off", [&] { f.mm.appModel().setIsBackgroundPlay(false); }, {"autoDisconnect 1"},
         {"app isBackgroundPlay"}},
        {"an instrument app on part 3", [&] { part.setInterAppAudioManufacturer(0x4D444120u); }, {},
         {"track interAppAudioManufacturer 3", "instrumentApp 3"}},
        {"another app", [&] { part.setInterAppAudioManufacturer(0x4D444121u); }, {},
         {"track interAppAudioManufacturer 3", "instrumentApp 3"}},
        {"none again", [&] { part.setInterAppAudioManufacturer(0xFFFFFFFFu); }, {"externalInstrument 3 0"},
         {"track interAppAudioManufacturer 3", "noInstrumentApp 3"}},
        {"none written again", [&] { part.setInterAppAudioManufacturer(0xFFFFFFFFu); }, {},
         {"track interAppAudioManufacturer 3"}},
    };
    for (const Case& c : cases) {
        f.engines.calls.clear();
        f.view.calls.clear();
        c.set();
        EXPECT_EQ(f.engines.calls, c.engines) << c.name;
        EXPECT_EQ(f.view.calls, c.views) << c.name;
    }
}

}  // namespace
}  // namespace nw::mainscreen
