// The hub's MIDI file export, read back with python3-mido: voices mapped for
// a target device through the content database and put back afterwards,
// nothing while playing, and the pattern chain laid end to end.
#include <gtest/gtest.h>

#include <sstream>

#include "model/ModelManager.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/testing/Bytes.h"
#include "platform/testing/Process.h"
#include "sequencer/EventPool.h"
#include "sequencer/SequencerContents.h"
#include "sequencer/testing/SourcePatternRenderer.h"
#include "support/ExportProjectFixture.h"
#include "support/HubFixture.h"
#include "support/MidoReading.h"

namespace nw::sequencer {
namespace {

using test::HubFixture;

// Lines "track N", "name X", "ch note key tick", "ch cc n v tick", "ch pgm p tick"; first "type T".
std::vector<std::string> readWithMido(const std::vector<std::uint8_t>& smf, const std::filesystem::path& dir) {
    // The name is fixed, so a second export in the same directory replaces the first. That is fine
    // because the lines are read before this returns.
    const auto path = dir / "export.mid";
    nw::testing::writeFile(path, smf);
    return test::midoChannelLines(path);
}

// Compares the whole line, tick included, so "3 pgm 20 0" matches only at tick 0.
bool has(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}
// A line that starts with `prefix`.
bool hasPrefix(const std::vector<std::string>& lines, const std::string& prefix) {
    // rfind with position 0 can match only at the start of the line. Callers end a prefix with a
    // space so that "2 pgm 12 " does not match program 120.
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
}

// Device d maps program p to p + d, bank 1/2; octave shift +1 for program 10, -1 otherwise.
struct VoiceTable : SequencerContents {
    std::int32_t styleSection(const std::string&) override { return 0; }
    std::optional<std::string> styleFilePathWithFileName(const std::string&) override { return std::nullopt; }
    // The program sits in bits 16 to 22 of a packed voice. Program 10 on device 2 becomes program
    // 12 in bank 1/2.
    std::int32_t externalVoiceNumberOfDevice(std::int32_t device, std::int32_t voice) override {
        return static_cast<std::int32_t>(packVoice(1, 2, ((voice >> 16) & 0x7F) + device));
    }
    // The shift is looked up with the voice before mapping: the test expects program 10 to go up
    // an octave on device 2, while its mapped program 12 would go down.
    std::int32_t octaveShiftForDevice(std::int32_t, std::int32_t voice) override {
        return ((voice >> 16) & 0x7F) == 10 ? 1 : -1;
    }
};

// A hub with two song tracks that differ in where their voice comes from: linked, on channel 2,
// has a voice of its own, and plain, on channel 3, has its track voice disabled, so the export has
// to use the part's. The project is reset on the way in and out because the model manager is
// shared with other tests.
struct ExportHub : HubFixture {
    model::ModelManager& mm = model::ModelManager::sharedManager();
    VoiceTable table;
    SongTrackRef linked = std::make_shared<SongTrack>(), plain = std::make_shared<SongTrack>();
    ExportHub() {
        mm.newProject();
        mm.commonModel().setTempo(120);
        model::TrackModel* p2 = mm.trackModelAtIndex(2);
        p2->setVoiceLink(true);
        p2->setTrackName(std::string("Bass"));
        model::TrackModel* p3 = mm.trackModelAtIndex(3);
        p3->setVoiceLink(false);
        p3->setTrackName(std::nullopt);
        p3->setTrackVceMSB(0), p3->setTrackVceLSB(0), p3->setTrackVcePgm(20);
        for (auto [t, ch] : {std::pair{linked, 2}, std::pair{plain, 3}}) {
            t->setTrackCh(static_cast<std::uint8_t>(ch));
            // Tick 240 is beat 1 here; the exported file has 480 ticks a beat, so the tests look
            // for the note at 480.
            EXPECT_TRUE(t->SEQInsertEventOnMainThreadOnly(makeEvent<SongEventNoteOn>(240, 60, 100, 120), false));
            EXPECT_TRUE(hub->addSongTrack(t, 0, kSeqModeSong));
        }
        linked->enableTrackVoiceBankSelectMsb(0, 0, 10);
        plain->disableTrackVoice();
    }
    ~ExportHub() { mm.newProject(); }
};

TEST(HubExport, SongVoicesAreMappedForTheDeviceAndPutBackAfterwards) {
    NW_REQUIRE_PYTHON("mido");
    ExportHub f;
    // An aliasing shared_ptr with an empty owner: it points at the table but never deletes it,
    // since the table is a member of f.
    setSequencerContents(std::shared_ptr<SequencerContents>(std::shared_ptr<void>(), &f.table));
    const auto d0 = f.hub->songSmfDataWithDevice(0);
    ASSERT_TRUE(d0);
    const auto l0 = readWithMido(*d0, f.home.tmp());
    EXPECT_EQ(l0.front(), "type 0");
    EXPECT_TRUE(has(l0, "2 note 60 480"));
    EXPECT_TRUE(has(l0, "3 note 60 480"));
    EXPECT_FALSE(has(l0, "3 pgm 20 0"));  // no set-up events for device 0

    const auto d2 = f.hub->songSmfDataWithDevice(2);
    ASSERT_TRUE(d2);
    const auto l2 = readWithMido(*d2, f.home.tmp());
    EXPECT_EQ(l2.front(), "type 1");
    EXPECT_TRUE(has(l2, "name 'Bass'"));
    EXPECT_EQ(std::count_if(l2.begin(), l2.end(), [](const std::string& l) { return l.rfind("name ", 0) == 0; }), 1)
        << "a part without a name gives an empty track name";
    EXPECT_TRUE(hasPrefix(l2, "2 pgm 12 ")) << "the linked track's own voice, mapped";
    EXPECT_TRUE(hasPrefix(l2, "3 pgm 22 ")) << "the part's voice, mapped";
    EXPECT_TRUE(hasPrefix(l2, "2 cc 0 1 ") && hasPrefix(l2, "2 cc 32 2 "));
    // Key 60 moves up to 72 for program 10 and down to 48 for program 20.
    EXPECT_TRUE(hasPrefix(l2, "2 note 72 ") && hasPrefix(l2, "3 note 48 ")) << "octave shifts";
    // Afterwards the tracks play as before.
    EXPECT_TRUE(f.linked->isTrackVoiceEnabled());
    EXPECT_EQ(f.linked->trackVoiceProgramNumber(), 10);
    EXPECT_FALSE(f.plain->isTrackVoiceEnabled());
    EXPECT_EQ(f.linked->octaveOffset(), 0);
    EXPECT_EQ(f.plain->octaveOffset(), 0);
    setSequencerContents(nullptr);

    // Without a content database every voice maps to 0/0/0.
    const auto d1 = f.hub->songSmfDataWithDevice(1);
    ASSERT_TRUE(d1);
    const auto l1 = readWithMido(*d1, f.home.tmp());
    EXPECT_TRUE(hasPrefix(l1, "2 pgm 0 ") && hasPrefix(l1, "3 pgm 0 "));
    EXPECT_EQ(f.linked->trackVoiceProgramNumber(), 10);
}

TEST(HubExport, NothingWhilePlayingOrCountingIn) {
    ExportHub f;
    f.hub->startWithPreCountMeasure(1);
    // Two cycles are only a few ticks, far less than the measure of count-in, so the hub is still
    // busy when both exports are refused.
    f.cycles(2);
    EXPECT_TRUE(f.hub->isPreCount() || f.hub->isPlaying());
    EXPECT_FALSE(f.hub->songSmfDataWithDevice(0));
    EXPECT_FALSE(f.hub->patternSmfDataWithDevice(0));
    f.hub->stop();
    // The export is tried again only after some cycles have run since the stop.
    f.cycles(3);
    EXPECT_TRUE(f.hub->songSmfDataWithDevice(0));
}

TEST(HubExport, APatternChainOfEightAndFourBeatsPlacesTheSecondFromBeatEight) {
    NW_REQUIRE_PYTHON("mido");
    HubFixture f;
    auto& mm = model::ModelManager::sharedManager();
    test::buildExportProject();
    mm.sectionModelAtIndex(0)->setSectionLength(8.0);
    mm.sectionModelAtIndex(1)->setSectionLength(4.0);
    mm.phraseModelAtIndex(0)->setPhraseLength(8.0);
    const auto a = test::notePerBeatSmf(60, 8, 0);
    mm.phraseModelAtIndex(0)->setSmfData(plist::Data(a.begin(), a.end()));
    // A section owns eight consecutive phrases, so index 8 is the first phrase of section 1.
    mm.phraseModelAtIndex(8)->setPhraseLength(4.0);
    const auto b = test::notePerBeatSmf(80, 4, 0);
    mm.phraseModelAtIndex(8)->setSmfData(plist::Data(b.begin(), b.end()));
    setStyleRenderer(std::make_shared<testing::SourcePatternRenderer>());
    for (int slot : {0, 8}) ASSERT_TRUE(f.hub->createPatternPhraseAtIndex(slot, std::nullopt));
    EXPECT_EQ(f.hub->chainSections(), (std::vector<std::int32_t>{0, 1}));
    const auto smf = f.hub->patternSmfDataWithDevice(0);
    // The renderer is a global setting, so it is cleared as soon as the export is done and before
    // an assertion can leave the test.
    setStyleRenderer(nullptr);
    ASSERT_TRUE(smf);
    const auto lines = readWithMido(*smf, f.home.tmp());
    std::vector<std::string> notes;
    for (const auto& l : lines)
        if (l.rfind("0 note ", 0) == 0) notes.push_back(l.substr(7));
    std::vector<std::string> expected;
    for (int i = 0; i < 8; ++i) expected.push_back(std::to_string(60 + i) + " " + std::to_string(480 * i));
    // The second section starts after the eight beats of the first, so its key 80 is due at 480 *
    // 8 = 3840.
    for (int i = 0; i < 4; ++i) expected.push_back(std::to_string(80 + i) + " " + std::to_string(480 * (8 + i)));
    EXPECT_EQ(notes, expected);
    mm.newProject();
}

TEST(HubExport, TheChainEndsAtTheFirstEmptySectionAfterANonEmptyOne) {
    HubFixture f;
    auto& mm = model::ModelManager::sharedManager();
    mm.newProject();
    // Display order: position p holds section order[p].
    const std::vector<int> order = {5, 3, 7, 2, 9};
    plist::Array positions = mm.commonModel().sectionPositions();
    // Gives all sections a position from 20 to 25 first, so those not named in order sort behind
    // the five that are.
    for (std::size_t i = 0; i < positions.size(); ++i) positions[i] = plist::Value(static_cast<int>(20 + i % 6));
    // The model stores a position for each section, the inverse of order: order[0] = 5 becomes
    // positions[5] = 0.
    for (std::size_t p = 0; p < order.size(); ++p) positions[static_cast<std::size_t>(order[p])] = plist::Value(static_cast<int>(p));
    mm.commonModel().setSectionPositions(positions);
    // One valid phrase, here the second of its section, is enough to make a section count as
    // non-empty.
    for (int section : {3, 7, 9}) mm.phraseModelAtIndex(section * 8 + 1)->setIsValid(true);
    // 5 empty before the first: passed over; 3, 7; 2 empty ends it (9 is not reached).
    EXPECT_EQ(f.hub->chainSections(), (std::vector<std::int32_t>{3, 7}));
    mm.newProject();
}

}  // namespace
}  // namespace nw::sequencer
