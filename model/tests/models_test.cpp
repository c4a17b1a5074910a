// Defaults, reset and copy of the model classes: every copy and reset goes
// through the setters, so an observer on the target hears each field.
#include "model/AppModel.h"
#include "model/CommonModel.h"
#include "model/EffectModel.h"
#include "model/PhraseModel.h"
#include "model/SectionModel.h"
#include "model/SongPhraseModel.h"
#include "model/TrackModel.h"

#include <gtest/gtest.h>

namespace nw::model {
namespace {

// Logs every key path reported on the models it watches.
struct KeyLog : ModelObserver {
    std::vector<std::string> keys;
    void observeValueForKeyPath(const std::string& keyPath, Model&, const ModelChange&, const std::string*) override {
        keys.push_back(keyPath);
    }
    template <class M>
    void watch(M& m) {
        for (const auto& f : M::fields()) m.addObserver(this, f.keyPath);
    }
};

template <class M>
std::vector<std::string> keyPaths(bool archivedOnly) {
    std::vector<std::string> out;
    for (const auto& f : M::fields())
        if (!archivedOnly || f.archived()) out.push_back(f.keyPath);
    return out;
}

TEST(Models, FieldCountsMatchTheirTables) {
    EXPECT_EQ(keyPaths<AppModel>(true).size(), 30u);
    EXPECT_EQ(keyPaths<AppModel>(false).size(), 38u);
    EXPECT_EQ(keyPaths<CommonModel>(false).size(), 16u);
    EXPECT_EQ(keyPaths<SectionModel>(false).size(), 6u);
    EXPECT_EQ(keyPaths<TrackModel>(true).size(), 33u);
    EXPECT_EQ(keyPaths<TrackModel>(false).size(), 35u);
    EXPECT_EQ(keyPaths<PhraseModel>(false).size(), 26u);
    EXPECT_EQ(keyPaths<SongPhraseModel>(false).size(), 9u);
    EXPECT_EQ(keyPaths<EffectModel>(false).size(), 60u);
}

TEST(Models, Defaults) {
    AppModel app;
    EXPECT_TRUE(app.localMidi());
    EXPECT_TRUE(app.metroRecSw());
    EXPECT_EQ(app.recTempo(), 5);
    EXPECT_EQ(app.newSectionLength(), 32.0);
    EXPECT_FLOAT_EQ(app.acaAudioVolume(), 0.5f);
    EXPECT_TRUE(app.midiPortMaps().empty());

    CommonModel common;
    EXPECT_EQ(common.tempo(), 120);
    EXPECT_EQ(common.commonTimeSig(), 17);
    EXPECT_EQ(common.fileVersion(), std::nullopt);
    EXPECT_EQ(common.sectionPositions(), CommonModel::identityPositions(26));
    EXPECT_EQ(common.trackPositions(), CommonModel::identityPositions(8));
    EXPECT_EQ(common.masterTune(), 1024);

    SectionModel section;
    ASSERT_EQ(section.sectionChords().size(), 128u);
    EXPECT_EQ(section.sectionChords()[0].find("isValid")->integerValue(), 1);
    EXPECT_EQ(section.sectionChords()[1].find("isValid")->integerValue(), 0);
    EXPECT_EQ(section.sectionChords()[127].find("time")->integerValue(), 127);
    EXPECT_EQ(section.sectionChords()[5].find("onChord"), nullptr);
    EXPECT_EQ(section.category(), 6);

    TrackModel track;
    EXPECT_TRUE(track.monoPoly());
    EXPECT_EQ(track.revSend(), 40);
    EXPECT_EQ(track.interAppAudioManufacturer(), 0xFFFFFFFFu);
    EXPECT_EQ(track.activePhrase(), -1);
    EXPECT_TRUE(track.isPlayable());

    PhraseModel phrase;
    EXPECT_EQ(phrase.phraseName(), "new phrase");
    EXPECT_EQ(phrase.remixPosition(), plist::Array(16, plist::Value(true)));
    EXPECT_EQ(phrase.remix2Variation(), -1);
    EXPECT_EQ(phrase.chordHighKey(), 7);

    SongPhraseModel block;
    EXPECT_EQ(block.trackNumber(), -1);
    EXPECT_EQ(block.songPhLength(), 16.0);
    EXPECT_EQ(block.voicePgm(), -1);
}

TEST(Models, CopyGoesThroughTheTargetsSettersInTableOrder) {
    TrackModel src, dst;
    src.setVibratoDepth(80);
    src.setInterAppAudioManufacturer(0xFFFFFFFE);
    dst.setActivePhrase(12);
    dst.setIsPlayable(false);
    KeyLog log;
    log.watch(dst);
    src.copyModel(dst);
    // The 33 archived fields in table order; the two transient ones are not copied.
    const std::vector<std::string> trackOrder{
        "trackName",      "muteSwitch",        "voiceLink",          "trackVceMSB",          "trackVceLSB",
        "trackVcePgm",    "volume",            "pan",                "varDry",               "varSend",
        "choSend",        "revSend",           "filterCutoff",       "filterReso",           "aegAttack",
        "aegDecay",       "aegRelease",        "vibratoRate",        "vibratoDepth",         "vibratoDelay",
        "portamentSwitch", "portamentTime",    "monoPoly",           "pitchBendRange",       "inputChannel",
        "outputChannel",  "internalSwitch",    "externalSwitch",     "trackColor",           "interAppAudioType",
        "interAppAudioSubType", "interAppAudioManufacturer", "interAppAudioOutChannel"};
    EXPECT_EQ(log.keys, trackOrder);
    EXPECT_EQ(dst.vibratoDepth(), 80);
    EXPECT_EQ(dst.interAppAudioManufacturer(), 0xFFFFFFFEu);
    EXPECT_EQ(dst.activePhrase(), 12);  // transient: kept
    EXPECT_FALSE(dst.isPlayable());

    CommonModel c1, c2;
    KeyLog commonLog;
    commonLog.watch(c2);
    c1.setTempo(90);
    c1.copyModel(c2);
    const std::vector<std::string> commonOrder{"tempo",       "commonTimeSig",    "soloTrack",      "songLoopSw",
                                               "songLoopA",   "songLoopB",        "songLength",     "songQuantize",
                                               "defaultScreen", "fileVersion",    "sectionPositions", "trackPositions",
                                               "masterVolume", "noteShift",       "masterTune",     "chainPlay"};
    EXPECT_EQ(commonLog.keys, commonOrder);
    EXPECT_EQ(c2.tempo(), 90);

    EffectModel e1, e2;
    KeyLog effectLog;
    effectLog.watch(e2);
    e1.setEfxRevParam16(7);
    e1.copyModel(e2);
    // The 60 values in table order: returns, then each block's type, its
    // routing and its 16 parameters.
    std::vector<std::string> effectOrder{"efxReturnVar", "efxReturnCho", "efxReturnRev",
                                         "efxVarTypeIndex", "efxVarPan", "efxVarToCho", "efxVarToRev"};
    for (int i = 1; i <= 16; ++i) effectOrder.push_back("efxVarParam" + std::to_string(i));
    effectOrder.insert(effectOrder.end(), {"efxChoTypeIndex", "efxChoPan", "efxChoToRev"});
    for (int i = 1; i <= 16; ++i) effectOrder.push_back("efxChoParam" + std::to_string(i));
    effectOrder.insert(effectOrder.end(), {"efxRevTypeIndex", "efxRevPan"});
    for (int i = 1; i <= 16; ++i) effectOrder.push_back("efxRevParam" + std::to_string(i));
    EXPECT_EQ(effectLog.keys, effectOrder);
    EXPECT_EQ(e2.efxRevParam16(), 7);
}

TEST(Models, AppModelCopyResetsTheTargetsSelection) {
    AppModel src, dst;
    src.setMetroVolume(3);
    src.setCrSection(9);
    dst.setCrSection(5);
    dst.setActiveSection(26);
    dst.setIsReceivingF8(true);
    KeyLog log;
    log.watch(dst);
    src.copyModel(dst);
    EXPECT_EQ(log.keys.size(), 38u);  // 30 copied, then the 8 transient ones reset
    EXPECT_EQ(log.keys[29], "acaAudioVolume");
    EXPECT_EQ(log.keys[30], "crTrack");
    EXPECT_EQ(dst.metroVolume(), 3);
    EXPECT_EQ(dst.crSection(), 0);
    EXPECT_EQ(dst.activeSection(), 0);
    EXPECT_FALSE(dst.isReceivingF8());
}

TEST(Models, ClearKeepsListsInPlaceWithoutReporting) {
    AppModel app;
    app.setMidiPortMaps(plist::Array{plist::Dictionary{{"name", "x"}}});
    app.setClockOut(true);
    KeyLog appLog;
    appLog.watch(app);
    app.clear();
    EXPECT_TRUE(app.midiPortMaps().empty());
    EXPECT_FALSE(app.clockOut());
    EXPECT_EQ(std::count(appLog.keys.begin(), appLog.keys.end(), "midiPortMaps"), 0);
    EXPECT_EQ(appLog.keys.size(), 37u);

    SectionModel section;
    section.setSectionLength(64);
    section.replaceObjectInSectionChordsAtIndex(3, SectionChord{{"isValid", true}});
    const plist::Value* before = section.sectionChords().data();
    KeyLog sectionLog;
    sectionLog.watch(section);
    section.clear();
    EXPECT_EQ(section.sectionChords(), SectionModel::defaultSectionChords());
    EXPECT_EQ(section.sectionLength(), 16.0);
    EXPECT_EQ(section.sectionChords().data(), before);  // same storage, refilled
    EXPECT_EQ((std::vector<std::string>{"sectionName", "sectionLength", "timeSignature", "category", "version"}),
              sectionLog.keys);

    PhraseModel phrase;
    plist::Array partly(16, plist::Value(true));
    partly[3] = false;
    phrase.setRemixPosition(partly);
    phrase.setTranspose(5);
    KeyLog phraseLog;
    phraseLog.watch(phrase);
    phrase.clear();
    EXPECT_EQ(phrase.remixPosition(), PhraseModel::defaultRemixPosition());
    EXPECT_EQ(phrase.transpose(), 0);
    EXPECT_EQ(phraseLog.keys.size(), 24u);
    EXPECT_EQ(std::count(phraseLog.keys.begin(), phraseLog.keys.end(), "remixPosition"), 0);
}

TEST(Models, SectionCopySharesNoSlotWithItsSource) {
    SectionModel src, dst;
    src.setSectionName(std::string("Verse"));
    src.copyModel(dst);
    ASSERT_TRUE(dst.replaceObjectInSectionChordsAtIndex(0, SectionChord{{"isValid", true}, {"root", 4}}));
    EXPECT_EQ(src.sectionChords()[0], plist::Value(defaultSectionChord(0)));
    EXPECT_EQ(dst.sectionName(), "Verse");
    EXPECT_FALSE(dst.replaceObjectInSectionChordsAtIndex(128, {}));
}

TEST(Models, CommonModelChannels) {
    CommonModel c;
    EXPECT_EQ(c.channelOfTrackAtIndex(8), -1);
    EXPECT_EQ(c.channelOfTrackAtIndex(-1), -1);
    plist::Array swapped = CommonModel::identityPositions(8);
    std::swap(swapped[0], swapped[1]);
    c.setTrackPositions(swapped);
    EXPECT_EQ(c.channelOfTrackAtIndex(0), 1);
    EXPECT_EQ(c.trackIndexOfChannel(0), 1);
    EXPECT_EQ(c.trackIndexOfChannel(8), -1);
    // A short list from a damaged file answers -1 instead of reading past it.
    c.setTrackPositions(plist::Array{plist::Value(3)});
    EXPECT_EQ(c.channelOfTrackAtIndex(0), 3);
    EXPECT_EQ(c.channelOfTrackAtIndex(5), -1);
}

TEST(Models, SettersReportEvenWhenTheValueIsUnchanged) {
    CommonModel c;
    KeyLog log;
    log.watch(c);
    c.setTempo(120);
    c.setTempo(120);
    EXPECT_EQ(log.keys, (std::vector<std::string>{"tempo", "tempo"}));
}

TEST(Models, PhraseRemixDefaultsOnlyForItsTwoLists) {
    PhraseModel p;
    p.addDefaultRemixPosition(0);
    EXPECT_EQ(p.remixPosition().size(), 32u);
    p.addDefaultRemixPosition(2);
    EXPECT_EQ(p.remix2Position().size(), 16u);
}

}  // namespace
}  // namespace nw::model
