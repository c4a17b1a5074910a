// PatternPhrase: pattern types by chord type, the chords a section sends to
// the shared converter, rendering through SourcePatternRenderer (which hands
// back the phrase's own pattern), the two remixes, storing events back (read
// with python3-mido), transposed export, and the content database's defaults.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "Arrangio/StyleToSMFConverter.h"
#include "model/ModelManager.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/testing/Bytes.h"
#include "platform/testing/Process.h"
#include "platform/testing/TestHome.h"
#include "sequencer/PatternPhrase.h"
#include "sequencer/SequenceTool.h"
#include "sequencer/SequencerContents.h"
#include "sequencer/testing/SourcePatternRenderer.h"

namespace nw::sequencer {
namespace {

namespace audio = platform::audio;

// Holds the notes of the latest report only, while `calls` counts every report. That lets a test
// tell a report without notes from no report at all.
struct Recorder : PatternPhraseDelegate {
    void patternPhraseDidChangeSongEvents(PatternPhrase&, const EventList& events, std::int32_t index) override {
        notes.clear();
        for (const auto& e : events)
            if (e->eventType() == kSongEventNoteOn)
                notes.emplace_back(e->positionTick(), static_cast<const SongEventNoteOn&>(*e).note());
        phraseIndex = index;
        ++calls;
    }
    std::vector<std::pair<std::uint32_t, int>> notes;  // tick, key
    std::int32_t phraseIndex = -1;
    int calls = 0;
};

// A phrase file: `beats` notes, one per beat (or 16 steps of a quarter beat
// when `steps`), key 60 + i, in a format-1 file at 480 ticks.
plist::Data phraseFile(int count, double every) {
    audio::MusicSequence s;
    s.tempoTrack().add(0.0, audio::ExtendedTempoEvent{120.0});
    audio::MusicTrack* t = s.newTrack();
    // Each note lasts half the distance to the next, so notes never touch: steps of 0.25 beats
    // sound for 0.125.
    for (int i = 0; i < count; ++i)
        t->add(i * every, audio::MidiNoteMessage{0, static_cast<std::uint8_t>(60 + i), 100, 0, static_cast<float>(every / 2)});
    std::vector<std::uint8_t> out;
    // EXPECT and not ASSERT, because a fatal assertion needs a function that returns void.
    EXPECT_EQ(s.smfData(out), 0);
    return plist::Data(out.begin(), out.end());
}

// The models belong to a shared manager and the style renderer is set for the whole process, so
// state would leak from test to test. SetUp brings phrase 3 and section 0 into a known state, and
// TearDown takes the renderer out and clears both models again.
class PatternPhraseTest : public ::testing::Test {
protected:
    void SetUp() override {
        dispatch::markMainThread();
        phrase = mm.phraseModelAtIndex(kIndex);
        section = mm.sectionModelAtIndex(0);
        ASSERT_NE(phrase, nullptr);
        ASSERT_NE(section, nullptr);
        // Clearing comes before the setters, or it could wipe the validity and length that the
        // tests rely on.
        phrase->clear();
        phrase->setIsValid(true);
        phrase->setPhraseLength(4.0);
        section->clear();
        section->setSectionLength(4.0);
        mm.commonModel().setCommonTimeSig(17);
        setStyleRenderer(renderer);
    }
    void TearDown() override {
        setStyleRenderer(nullptr);
        phrase->clear();
        section->clear();
    }
    // Sixteen steps of a quarter beat are 60 ticks apart, from tick 0 to tick 900.
    std::vector<std::pair<std::uint32_t, int>> expectedSteps(const std::function<int(int)>& key) {
        std::vector<std::pair<std::uint32_t, int>> v;
        for (int s = 0; s < 16; ++s) v.emplace_back(s * 60, key(s));
        return v;
    }

    static constexpr std::int32_t kIndex = 3;  // part 3 of section 0
    model::ModelManager& mm = model::ModelManager::sharedManager();
    model::PhraseModel* phrase = nullptr;
    model::SectionModel* section = nullptr;
    // Kept here as well as in the global slot, so tests can read what the renderer was given.
    std::shared_ptr<testing::SourcePatternRenderer> renderer = std::make_shared<testing::SourcePatternRenderer>();
    Recorder rec;
};

TEST(PatternPhraseTypes, ByChordType) {
    const std::pair<int, std::int32_t> cases[] = {{0, 0x000101}, {1, 0x010101}, {2, 0x000201}, {3, 0x010201},
                                                  {4, 0x008102}, {5, 0x010001}, {6, 0x000001}, {9, 0x010001}};
    for (auto [type, pattern] : cases) EXPECT_EQ(PatternPhrase::patternTypeForChordType(type), pattern) << type;
}

TEST_F(PatternPhraseTest, ChordsOfASectionReachTheSharedConverterAsDirectCallsWould) {
    // Takes out the renderer that SetUp installed; this test looks at the shared converter itself.
    setStyleRenderer(nullptr);
    section->setSectionLength(16.0);
    auto chord = [](int root, int type, double time, bool thru = false, int bass = -1) {
        plist::Dictionary d{{"isValid", plist::Value(1)}, {"root", plist::Value(root)}, {"type", plist::Value(type)},
                            {"isThru", plist::Value(thru)}, {"time", plist::Value(time)}};
        // The key is left out when no bass note is given, so such a chord has no "onChord" entry
        // at all.
        if (bass >= 0) d["onChord"] = plist::Value(bass);
        return plist::Value(d);
    };
    // Three of the five chords arrive. The one at beat 20 lies past the 16-beat section. The one
    // at beat 12 would fit but does not arrive either; it stands behind the late one in the list,
    // so the order of the list matters.
    plist::Array chords{chord(0, 0, 0), chord(2, 5, 4, true), chord(5, 1, 8, false, 7), chord(9, 0, 20), chord(4, 0, 12)};
    section->setSectionChords(chords);
    auto pp = PatternPhrase::initWithPhraseIndex(kIndex, std::nullopt, &rec);
    ASSERT_NE(pp, nullptr);
    auto& shared = Arrangio::StyleToSMFConverter::sharedInstance();
    shared.resetAllParameters();
    pp->setChordPropertiesAtSectionIndex(0);
    // Copied before the next reset. The converter is one shared object, so both routes have to
    // start from cleared parameters, and the first result must outlive the second reset.
    const auto viaPhrase = shared.chordDict();
    shared.resetAllParameters();
    shared.setChordRootAtTime(0, 0, 0);
    // Beats become ticks at 240 a beat, so beat 4 is 960 and beat 8 is 1920. This chord has type 5
    // in the section, but with isThru set it arrives as type 34.
    shared.setChordRootAtTime(2, 34, 960);
    // Here the bass note 7 from "onChord" goes in between the type and the time.
    shared.setChordRootAtTime(5, 1, 7, 1920);
    EXPECT_EQ(viaPhrase, shared.chordDict());
    EXPECT_EQ(viaPhrase.size(), 3u);
}

TEST_F(PatternPhraseTest, RendersThePhrasesOwnPatternCutToItsLength) {
    phrase->setSmfData(phraseFile(8, 1.0));  // 8 beats, phrase length 4
    auto pp = PatternPhrase::initWithPhraseIndex(kIndex, std::nullopt, &rec);
    ASSERT_NE(pp, nullptr);
    ASSERT_NE(pp->styleData(), nullptr);
    EXPECT_EQ(pp->lastReadStatus(), 0);
    audio::MusicTrack track;
    ASSERT_EQ(pp->playTrackFromStyleDataAtSectionIndex(track, 0), 0);
    // The file counts 480 ticks a beat but events are reported at 240, so beat 1 is tick 240. The
    // notes at beats 4 to 7 lie beyond the phrase length and are gone.
    EXPECT_EQ(rec.notes, (std::vector<std::pair<std::uint32_t, int>>{{0, 60}, {240, 61}, {480, 62}, {720, 63}}));
    EXPECT_EQ(rec.phraseIndex, kIndex);
    EXPECT_EQ(renderer->timeDivision, 240);
    EXPECT_EQ(renderer->measures, 1);
    EXPECT_EQ(renderer->section, 0);  // no content database: section 0
    // The pattern is handed over under the phrase index written as text.
    EXPECT_EQ(renderer->addedKeys, std::vector<std::string>{"3"});
    EXPECT_EQ(pp->songTrack()->trackName(), "PattPhrs 3");
}

TEST_F(PatternPhraseTest, Remixes) {
    phrase->setSmfData(phraseFile(16, 0.25));
    struct Case {
        const char* what;
        int type1, variation1, type2, variation2;
        std::function<int(int)> key;
    };
    // Variation -1 switches a remix off, whatever its type. The third case proves the chaining:
    // the first remix turns each step into key 60, so moving steps afterwards changes nothing. Had
    // the second remix read the source pattern, step 1 would still be 61.
    const Case cases[] = {
        {"first remix only", 0, 1, 0, -1, [](int s) { return s < 10 ? 60 + s : 52 + s; }},
        {"both", 0, 1, 15, 0, [](int) { return 60; }},
        {"the second remixes the first's result", 15, 0, 0, 1, [](int) { return 60; }},
        {"neither", 0, -1, 0, -1, [](int s) { return 60 + s; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        phrase->setRemixType(c.type1);
        phrase->setRemixVariation(c.variation1);
        phrase->setRemix2Type(c.type2);
        phrase->setRemix2Variation(c.variation2);
        // Made anew after the settings change, so no case depends on an existing object noticing
        // them.
        auto pp = PatternPhrase::initWithPhraseIndex(kIndex, std::nullopt, &rec);
        ASSERT_NE(pp, nullptr);
        audio::MusicTrack track;
        ASSERT_EQ(pp->playTrackFromStyleDataAtSectionIndex(track, 0), 0);
        EXPECT_EQ(rec.notes, expectedSteps(c.key));
    }
}

TEST_F(PatternPhraseTest, NoDataAndNoPathRenderNothing) {
    // SetUp cleared the phrase, so there is nothing to render. That is no error: the call answers
    // 0, but it starts no conversion and sends the delegate nothing.
    auto pp = PatternPhrase::initWithPhraseIndex(kIndex, std::nullopt, &rec);
    ASSERT_NE(pp, nullptr);
    EXPECT_EQ(pp->styleData(), nullptr);
    audio::MusicTrack track;
    EXPECT_EQ(pp->playTrackFromStyleDataAtSectionIndex(track, 0), 0);
    EXPECT_EQ(rec.calls, 0);
    EXPECT_EQ(renderer->conversions, 0);
}

TEST_F(PatternPhraseTest, StoringEventsWritesTheFileAndRebuildsTheStyle) {
    NW_REQUIRE_PYTHON("mido");
    auto pp = PatternPhrase::initWithPhraseIndex(kIndex, std::nullopt, &rec);
    ASSERT_NE(pp, nullptr);
    EventList events{makeEvent<SongEventNoteOn>(0, 60, 100, 120), makeEvent<SongEventNoteOn>(240, 64, 90, 120)};
    ASSERT_EQ(pp->storeSongEvents(events), 0);
    // Fatal on purpose, since the optional is dereferenced below.
    ASSERT_TRUE(phrase->smfData().has_value());
    EXPECT_NE(pp->styleData(), nullptr);
    nw::testing::TestHome home;
    const auto path = home.tmp() / "phrase.mid";
    nw::testing::writeFile(path, std::vector<std::uint8_t>(phrase->smfData()->begin(), phrase->smfData()->end()));
    // A separate parser reads the file back. Track 0 of the format-1 file holds no notes of the
    // phrase, so the script reads track 1. The times in the messages are deltas, which it adds up
    // to absolute ticks.
    const auto r = nw::testing::runPython(R"(
import sys, mido
f = mido.MidiFile(sys.argv[1])
print(f.type, f.ticks_per_beat)
t = 0
for m in f.tracks[1]:
    t += m.time
    if m.type == 'note_on' and m.velocity > 0: print(m.note, t)
)", {path.string()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // The second event was stored at tick 240 of 240 a beat, which is beat 1 and so tick 480 in
    // the file.
    EXPECT_EQ(r.out, "1 480\n60 0\n64 480\n");

    // An empty list removes the stored data and the style; it does not store a file without notes.
    ASSERT_EQ(pp->storeSongEvents({}), 0);
    EXPECT_FALSE(phrase->smfData().has_value());
    EXPECT_EQ(pp->styleData(), nullptr);
}

TEST_F(PatternPhraseTest, TransposedExport) {
    phrase->setSmfData(phraseFile(4, 1.0));
    phrase->setTranspose(3);
    auto pp = PatternPhrase::initWithPhraseIndex(kIndex, std::nullopt, &rec);
    ASSERT_NE(pp, nullptr);
    // Both exports come from the same object, the transposed one first. The second still gives 60
    // to 63, so transposing must work on a copy and leave the kept pattern alone.
    for (bool transpose : {true, false}) {
        const auto smf = pp->smfDataOfPatternPhraseAtSectionIndex(0, transpose);
        ASSERT_TRUE(smf.has_value());
        audio::MusicSequence s;
        ASSERT_EQ(s.loadSmfData(*smf), 0);
        std::vector<int> keys;
        for (const auto& e : s.trackAtIndex(0)->events())
            if (e.note()) keys.push_back(e.note()->note);
        EXPECT_EQ(keys, transpose ? (std::vector<int>{63, 64, 65, 66}) : (std::vector<int>{60, 61, 62, 63}));
    }
}

TEST(SourcePatternRendererAsync, ABatchRunsOnItsOwnThreadUnlessCancelled) {
    testing::SourcePatternRenderer r;
    const auto style = std::make_shared<const std::vector<std::uint8_t>>(
        nw::testing::hexBytes("4D546864 00000006 0000 0001 01E0 4D54726B 00000004 00FF2F00 43415344 00000000"));
    // Atomic because the block runs on another thread. `ranOn` and `got` are plain variables and
    // may be read only once waitForAsync has returned.
    std::atomic<int> calls{0};
    std::thread::id ranOn;
    std::size_t got = 0;
    r.readyForConvertCancellingPreviouseConvert(false);
    r.addStyle(style, "7");
    r.convertToSmfOutputUsingBlockAsynchronously([&](StyleDictionary d) {
        ranOn = std::this_thread::get_id();
        got = d.count("7") ? d.at("7")->size() : 0;
        ++calls;
    });
    r.waitForAsync();
    EXPECT_EQ(calls.load(), 1);
    EXPECT_NE(ranOn, std::this_thread::get_id());
    EXPECT_EQ(got, 26u);  // header and track chunk, without the style's own chunk
    // Holding the batch back makes the order certain: it is cancelled before it can start. Without
    // the hold it might finish first, and the count would then be 2 on some runs.
    r.holdAsync();
    r.addStyle(style, "7");
    r.convertToSmfOutputUsingBlockAsynchronously([&](StyleDictionary) { ++calls; });
    r.readyForConvertCancellingPreviouseConvert(true);
    r.releaseAsync();
    r.waitForAsync();
    EXPECT_EQ(calls.load(), 1);
}

TEST(SequencerContentsDefaults, MissingAndSet) {
    // No table is set at this point, so these are the defaults: 0 for numbers and no value for the
    // path.
    EXPECT_EQ(contentsStyleSection(std::string("x.mid")), 0);
    EXPECT_FALSE(contentsStyleFilePath("x.mid").has_value());
    EXPECT_EQ(contentsExternalVoiceNumber(1, 2), 0);
    EXPECT_EQ(contentsOctaveShift(1, 2), 0);
    struct Table : SequencerContents {
        // The answers are built from the arguments, so a swap would show: device 2 with voice 5
        // gives 205, the other way round 502.
        std::int32_t styleSection(const std::string& f) override { return f == "fill.mid" ? 6 : 0; }
        std::optional<std::string> styleFilePathWithFileName(const std::string& f) override { return "/styles/" + f; }
        std::int32_t externalVoiceNumberOfDevice(std::int32_t d, std::int32_t v) override { return d * 100 + v; }
        std::int32_t octaveShiftForDevice(std::int32_t d, std::int32_t) override { return d == 1 ? -1 : 0; }
    };
    setSequencerContents(std::make_shared<Table>());
    EXPECT_EQ(contentsStyleSection(std::string("fill.mid")), 6);
    // Without a file name the answer is 0 even though a table is set.
    EXPECT_EQ(contentsStyleSection(std::nullopt), 0);
    EXPECT_EQ(contentsStyleFilePath("a.sty"), "/styles/a.sty");
    EXPECT_EQ(contentsExternalVoiceNumber(2, 5), 205);
    EXPECT_EQ(contentsOctaveShift(1, 0), -1);
    // The table is set for the whole process. Left in place it would also answer in later tests,
    // and the rendering test above counts on there being none.
    setSequencerContents(nullptr);
}

}  // namespace
}  // namespace nw::sequencer
