// Observation of the live models through ModelManager: two recording
// delegates stand in for the main screen and the sequencer hub.
#include "RecordingDelegate.h"

#include <gtest/gtest.h>

namespace nw::model {
namespace {

using Log = std::vector<std::string>;

class Observation : public ::testing::Test {
protected:
    void SetUp() override {
        static bool registered = false;  // the app registers once per run
        if (!registered) mm.registerAllObservers();
        registered = true;
        mm.enableObserving();
        mm.newProject();  // a known starting point, before any delegate listens
        screen = std::make_shared<testing::RecordingDelegate>("screen", log);
        hub = std::make_shared<testing::RecordingDelegate>("hub", log);
        mm.addDelegate(screen);
        mm.addDelegate(hub);
    }
    void TearDown() override {
        mm.removeDelegate(screen.get());
        mm.removeDelegate(hub.get());
        mm.enableObserving();
    }

    ModelManager& mm = ModelManager::sharedManager();
    std::shared_ptr<Log> log = std::make_shared<Log>();
    std::shared_ptr<testing::RecordingDelegate> screen, hub;
};

TEST_F(Observation, TempoMarksEditedFirstThenScreenBeforeHub) {
    mm.commonModel().setTempo(132);
    EXPECT_EQ(*log, (Log{"screen app isEditing NO->YES", "hub app isEditing NO->YES", "screen common tempo 120->132",
                         "hub common tempo 120->132"}));
    EXPECT_TRUE(mm.appModel().isEditing());
    log->clear();
    // Marked again at every edit, even though it is YES already.
    mm.commonModel().setTempo(132);
    EXPECT_EQ(log->size(), 4u);
    EXPECT_EQ((*log)[0], "screen app isEditing YES->YES");
}

TEST_F(Observation, KeysThatDoNotMarkTheProjectEdited) {
    mm.trackModelAtIndex(3)->setActivePhrase(19);
    mm.trackModelAtIndex(3)->setIsPlayable(false);
    mm.commonModel().setFileVersion(std::string("2.0.0"));
    mm.appModel().setMetroVolume(50);
    EXPECT_EQ(*log, (Log{"screen track[3] activePhrase -1->19", "hub track[3] activePhrase -1->19",
                         "screen track[3] isPlayable YES->NO", "hub track[3] isPlayable YES->NO",
                         "screen common fileVersion nil->\"2.0.0\"", "hub common fileVersion nil->\"2.0.0\"",
                         "screen app metroVolume 100->50", "hub app metroVolume 100->50"}));
    EXPECT_FALSE(mm.appModel().isEditing());
}

TEST_F(Observation, SettingIsEditingItselfIsReportedOnce) {
    mm.appModel().setIsEditing(true);
    EXPECT_EQ(*log, (Log{"screen app isEditing NO->YES", "hub app isEditing NO->YES"}));
}

TEST_F(Observation, UnobservedKeysAndExtraSlotsReachNobody) {
    mm.sectionModelAtIndex(2)->setTimeSignature(16);
    mm.phraseModelAtIndex(4)->setPhraseVersion(1);
    mm.appModel().setActiveFileInfo(plist::Dictionary{{"fileName", "x"}});
    mm.appModel().setICloudAccessible(true);
    mm.appModel().setVoiceWaveUpdatable(true);
    mm.phraseModelAtIndex(208)->setTranspose(3);
    mm.sectionModelAtIndex(26)->setSectionLength(8);
    mm.sectionModelAtIndex(27)->setSectionLength(8);
    mm.trackModelAtIndex(8)->setVolume(3);
    mm.copiedSongPhraseModels().push_back(std::make_shared<SongPhraseModel>());
    mm.songPhraseModelAtIndex(256)->setIsValid(true);
    // A registration asked for an extra slot is refused.
    mm.addObserverToPhraseModelAtIndex(208, "transpose");
    mm.phraseModelAtIndex(208)->setTranspose(4);
    EXPECT_TRUE(log->empty());
    EXPECT_FALSE(mm.appModel().isEditing());
}

TEST_F(Observation, EveryClassReportsWithItsSlotIndex) {
    mm.effectModel().setEfxChoParam3(1);
    mm.sectionModelAtIndex(25)->setSectionLength(8);
    mm.phraseModelAtIndex(207)->setTranspose(2);
    mm.songPhraseModelAtIndex(255)->setTrackNumber(4);
    mm.trackModelAtIndex(7)->setPan(0);
    Log expected;
    for (const char* line : {"effect efxChoParam3 77->1", "section[25] sectionLength 32->8",
                             "phrase[207] transpose 0->2", "block[255] trackNumber -1->4", "track[7] pan 64->0"}) {
        if (expected.empty()) {
            expected.push_back("screen app isEditing NO->YES");
            expected.push_back("hub app isEditing NO->YES");
        } else {
            expected.push_back("screen app isEditing YES->YES");
            expected.push_back("hub app isEditing YES->YES");
        }
        expected.push_back(std::string("screen ") + line);
        expected.push_back(std::string("hub ") + line);
    }
    EXPECT_EQ(*log, expected);
}

TEST_F(Observation, ChordSlotReplacementIsOneReplacementChange) {
    SectionModel* s = mm.sectionModelAtIndex(1);
    mm.disableObserving();
    ASSERT_TRUE(s->replaceObjectInSectionChordsAtIndex(4, SectionChord{{"isValid", true}, {"root", 2}, {"time", 4}}));
    EXPECT_TRUE(log->empty());
    EXPECT_TRUE(mm.appModel().isEditing());  // silenced delegates, still marked
    mm.enableObserving();
    ASSERT_TRUE(s->replaceObjectInSectionChordsAtIndex(5, SectionChord{{"isValid", true}}));
    EXPECT_EQ(*log, (Log{"screen app isEditing YES->YES", "hub app isEditing YES->YES",
                         "screen section[1] sectionChords [1]->[1] kind 4 at 5",
                         "hub section[1] sectionChords [1]->[1] kind 4 at 5"}));
}

TEST_F(Observation, PhraseCopyHidesTheInvalidationAndReportsValidLast) {
    PhraseModel source;
    source.setIsValid(true);
    source.setPhraseName(std::string("Bass"));
    mm.phraseModelAtIndex(9)->setIsValid(true);
    mm.removeDelegate(hub.get());
    log->clear();

    source.copyModel(*mm.phraseModelAtIndex(9));

    std::vector<std::string> keys;
    for (const std::string& line : *log) {
        if (line.rfind("screen phrase[9] ", 0) == 0) keys.push_back(line.substr(17, line.find(' ', 17) - 17));
        else EXPECT_EQ(line.rfind("screen app isEditing", 0), 0u) << line;
    }
    // Every other field in table order (the version is not observed), then
    // the one change of isValid once the copy is complete.
    const Log expected{"phraseFile",      "smfData",        "phraseName",      "category",          "transpose",
                       "playMode",        "phraseLength",   "remixType",       "remixVariation",    "remixPosition",
                       "remix2Type",      "remix2Variation", "remix2Position", "phraseVceMSB",      "phraseVceLSB",
                       "phraseVcePgm",    "chordType",      "chordRetrigger",  "chordHighKey",      "chordHighLimit",
                       "chordLowLimit",   "sourceChordIsThru", "sourceChordRoot", "sourceChordType", "isValid"};
    EXPECT_EQ(keys, expected);
    EXPECT_EQ(log->back(), "screen phrase[9] isValid NO->YES");
    EXPECT_EQ(std::count(log->begin(), log->end(), "screen phrase[9] isValid YES->NO"), 0);
    EXPECT_TRUE(mm.isObserving());
}

TEST_F(Observation, PhraseCopyKeepsDelegatesSilentWhenTheCallerSilencedThem) {
    PhraseModel source;
    mm.disableObserving();
    source.copyModel(*mm.phraseModelAtIndex(3));
    EXPECT_FALSE(mm.isObserving());
    EXPECT_TRUE(log->empty());
}

TEST_F(Observation, SongBlockCopyReportsInvalidationFirst) {
    SongPhraseModel source;
    source.setIsValid(true);
    source.setTrackNumber(3);
    mm.songPhraseModelAtIndex(10)->setIsValid(true);
    mm.removeDelegate(hub.get());
    log->clear();

    source.copyModel(*mm.songPhraseModelAtIndex(10));

    Log lines;
    for (const std::string& line : *log)
        if (line.rfind("screen block[10] ", 0) == 0) lines.push_back(line.substr(17));
    EXPECT_EQ(lines, (Log{"isValid YES->NO", "trackNumber -1->3", "startPosition 0->0", "songPhLength 16->16",
                          "loopSwitch NO->NO", "smfData nil->nil", "voiceMSB -1->-1", "voiceLSB -1->-1",
                          "voicePgm -1->-1", "isValid NO->YES"}));
}

TEST_F(Observation, DelegatesHearOnlyTheMethodsTheyImplement) {
    struct PhraseOnly : ModelManagerDelegate {
        int calls = 0;
        void observeValueForKeyOfPhraseModel(const std::string&, PhraseModel&, std::int64_t,
                                             const ModelChange&) override {
            ++calls;
        }
    };
    auto only = std::make_shared<PhraseOnly>();
    mm.addDelegate(only);
    mm.addDelegate(only);  // twice: hears every phrase change twice
    mm.commonModel().setTempo(60);
    mm.trackModelAtIndex(0)->setVolume(1);
    mm.phraseModelAtIndex(0)->setCategory(2);
    EXPECT_EQ(only->calls, 2);
    mm.removeDelegate(only.get());
    mm.phraseModelAtIndex(0)->setCategory(3);
    EXPECT_EQ(only->calls, 2);
}

TEST_F(Observation, SilencedDelegatesStillMarkTheProjectEdited) {
    mm.disableObserving();
    mm.disableObserving();
    mm.phraseModelAtIndex(1)->setTranspose(1);
    EXPECT_TRUE(log->empty());
    EXPECT_TRUE(mm.appModel().isEditing());
    mm.enableObserving();  // one enable ends any number of disables
    mm.phraseModelAtIndex(1)->setTranspose(2);
    EXPECT_EQ(log->size(), 4u);
}

TEST_F(Observation, NewProjectNeverMarksEditedButIsHeard) {
    mm.phraseModelAtIndex(0)->setIsValid(true);
    log->clear();
    mm.newProject();
    EXPECT_FALSE(mm.appModel().isEditing());
    EXPECT_EQ(std::count(log->begin(), log->end(), "screen app isEditing NO->YES"), 0);
    EXPECT_NE(std::find(log->begin(), log->end(), "screen phrase[0] isValid NO->NO"), log->end());
    EXPECT_EQ(log->back(), "hub app isEditing YES->NO");
}

TEST_F(Observation, DelegateThatRemovesItselfWhileTold) {
    struct Leaver : ModelManagerDelegate {
        int calls = 0;
        void observeValueForKeyOfCommonModel(const std::string&, CommonModel&, const ModelChange&) override {
            ++calls;
            ModelManager::sharedManager().removeDelegate(this);
        }
    };
    auto leaver = std::make_shared<Leaver>();
    mm.addDelegate(leaver);
    mm.commonModel().setNoteShift(1);
    mm.commonModel().setNoteShift(2);
    EXPECT_EQ(leaver->calls, 1);
}

TEST_F(Observation, RegistrationCoversEveryLiveModelOnce) {
    mm.unregisterAllObservers();
    mm.commonModel().setTempo(1);
    mm.songPhraseModelAtIndex(0)->setLoopSwitch(true);
    EXPECT_TRUE(log->empty());
    mm.registerAllObservers();
    for (int i = 0; i < 256; ++i) mm.songPhraseModelAtIndex(i)->setLoopSwitch(true);
    EXPECT_EQ(std::count_if(log->begin(), log->end(),
                            [](const std::string& l) { return l.find(" loopSwitch ") != std::string::npos; }),
              512);
    EXPECT_EQ(ModelManager::observedKeyPaths(ModelClass::AppModel).size(), 35u);
    EXPECT_EQ(ModelManager::observedKeyPaths(ModelClass::CommonModel).size(), 16u);
    EXPECT_EQ(ModelManager::observedKeyPaths(ModelClass::EffectModel).size(), 60u);
    EXPECT_EQ(ModelManager::observedKeyPaths(ModelClass::TrackModel).size(), 35u);
    EXPECT_EQ(ModelManager::observedKeyPaths(ModelClass::SectionModel),
              (Log{"sectionName", "sectionChords", "sectionLength", "category", "version"}));
    EXPECT_EQ(ModelManager::observedKeyPaths(ModelClass::PhraseModel).size(), 25u);
    EXPECT_EQ(ModelManager::observedKeyPaths(ModelClass::SongPhraseModel).size(), 9u);
}

}  // namespace
}  // namespace nw::model
