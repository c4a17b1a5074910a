// SongPhrase: a block's events laid out on the song time line (looped to the
// song's end), its song track, storing events back (moving and growing the
// block), the stored file read by python3-mido, and a block whose data does
// not read.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "model/ModelManager.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/testing/Bytes.h"
#include "platform/testing/Process.h"
#include "platform/testing/TestHome.h"
#include "sequencer/SongPhrase.h"

namespace nw::sequencer {
namespace {

namespace audio = platform::audio;

// Keeps only the latest layout, since the ticks are replaced on each call, while the call count
// shows whether the delegate was reached at all.
struct Recorder : SongPhraseDelegate {
    void songPhraseDidChangeSongEvents(SongPhrase&, const EventList& events, std::int32_t trackNumber) override {
        ticks.clear();
        for (const auto& e : events) ticks.push_back(e->positionTick());
        part = trackNumber;
        ++calls;
    }
    std::vector<std::uint32_t> ticks;
    std::int32_t part = -1;
    int calls = 0;
};

// One half-beat note per beat, rising from 60, so each event's tick tells which beat it came from.
plist::Data blockFile(int notes) {
    audio::MusicSequence s;
    audio::MusicTrack* t = s.newTrack();
    for (int b = 0; b < notes; ++b) t->add(b, audio::MidiNoteMessage{0, static_cast<std::uint8_t>(60 + b), 100, 0, 0.5f});
    std::vector<std::uint8_t> out;
    EXPECT_EQ(s.smfData(out), 0);
    return plist::Data(out.begin(), out.end());
}

class SongPhraseTest : public ::testing::Test {
protected:
    void SetUp() override {
        dispatch::markMainThread();
        // The model manager is shared by the whole process, so block 5 is cleared here before use
        // and again in TearDown.
        block = mm.songPhraseModelAtIndex(5);
        ASSERT_NE(block, nullptr);
        block->clear();
        block->setIsValid(true);
        block->setTrackNumber(2);
        block->setStartPosition(8.0);
        block->setSongPhLength(4.0);
        block->setLoopSwitch(true);
        block->setSmfData(blockFile(4));
        mm.commonModel().setSongLength(18.0);
    }
    void TearDown() override { block->clear(); }

    model::ModelManager& mm = model::ModelManager::sharedManager();
    model::SongPhraseModel* block = nullptr;
    Recorder rec;
};

TEST_F(SongPhraseTest, ALoopedBlockPlaysToTheSongsEnd) {
    // Starting from 1 proves that success really writes 0.
    audio::SequenceStatus status = 1;
    auto phrase = SongPhrase::initWithPhraseIndex(5, std::nullopt, &rec, &status);
    ASSERT_NE(phrase, nullptr);
    EXPECT_EQ(status, 0);
    // At 240 ticks per beat the block starts at 8 * 240 = 1920 and the song ends at 18 * 240 =
    // 4320. Copies begin on beats 8, 12 and 16; the third is cut after two notes, which leaves ten
    // notes and a range of 10 beats, or 2400 ticks.
    EXPECT_EQ(rec.ticks, (std::vector<std::uint32_t>{1920, 2160, 2400, 2640, 2880, 3120, 3360, 3600, 3840, 4080}));
    EXPECT_EQ(rec.part, 2);
    EXPECT_EQ(phrase->songTrack()->trackBlockRange(), (TrackBlockRange{1920, 2400}));
    EXPECT_EQ(phrase->songTrack()->trackCh(), mm.commonModel().channelOfTrackAtIndex(2));
    EXPECT_EQ(phrase->songTrack()->trackName(), "SongBlock No.5");

    block->setLoopSwitch(false);
    auto once = SongPhrase::initWithPhraseIndex(5, std::nullopt, &rec);
    ASSERT_NE(once, nullptr);
    EXPECT_EQ(rec.ticks, (std::vector<std::uint32_t>{1920, 2160, 2400, 2640}));
    EXPECT_EQ(once->songTrack()->trackBlockRange(), (TrackBlockRange{1920, 960}));

    // Lengths that are not usable give no copies and no range, not a hang.
    for (double length : {0.0, -4.0, std::nan("")}) {
        // Looping was switched off above and must be on again here: repeating by a length of zero
        // would never reach the song's end, and NaN fails every ordered comparison.
        block->setLoopSwitch(true);
        block->setSongPhLength(length);
        auto odd = SongPhrase::initWithPhraseIndex(5, std::nullopt, &rec);
        ASSERT_NE(odd, nullptr);
        EXPECT_TRUE(rec.ticks.empty()) << length;
        EXPECT_EQ(odd->songTrack()->trackBlockRange().length, 0u) << length;
    }
}

TEST_F(SongPhraseTest, StoringWithResizeMovesAndGrowsTheBlock) {
    struct Case {
        const char* what;
        double start, length;
        std::vector<std::pair<std::uint32_t, std::uint16_t>> notes;  // tick, gate
        double newStart, newLength;
    };
    // In the first case tick 1700 is beat 7.08, so the start moves down to the whole beat 7; the
    // end stays at beat 12, which makes the length 5. The last case shows that a block is not
    // shortened to fit its events.
    const Case cases[] = {
        {"events from before the block", 8, 4, {{1700, 100}, {2000, 100}}, 7, 5},
        {"events spanning 1000 ticks in a 2-beat block", 8, 2, {{1920, 100}, {2820, 100}}, 8, 4},
        {"a longer block keeps its length", 8, 6, {{1920, 100}, {2820, 100}}, 8, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Storing changes the block itself, so each case sets its own start and length before
        // creating the phrase.
        block->setStartPosition(c.start);
        block->setSongPhLength(c.length);
        auto phrase = SongPhrase::initWithPhraseIndex(5, std::nullopt, &rec);
        ASSERT_NE(phrase, nullptr);
        EventList events;
        for (auto [tick, gate] : c.notes) events.push_back(makeEvent<SongEventNoteOn>(tick, 64, 100, gate));
        ASSERT_EQ(phrase->storeSongEvents(events, true), 0);
        EXPECT_DOUBLE_EQ(block->startPosition(), c.newStart);
        EXPECT_DOUBLE_EQ(block->songPhLength(), c.newLength);
        // The phrase's own track has to follow the resized block: beats 7 and 5 become ticks 1680
        // and 1200.
        EXPECT_EQ(phrase->songTrack()->trackBlockRange(),
                  (TrackBlockRange{static_cast<std::uint64_t>(c.newStart * 240), static_cast<std::uint64_t>(c.newLength * 240)}));
    }
}

TEST_F(SongPhraseTest, StoredDataReadsInMidoRelativeToTheBlock) {
    NW_REQUIRE_PYTHON("mido");
    auto phrase = SongPhrase::initWithPhraseIndex(5, std::nullopt, &rec);
    ASSERT_NE(phrase, nullptr);
    EventList events{makeEvent<SongEventNoteOn>(1920, 62, 90, 240), makeEvent<SongEventControlChange>(2040, 7, 99),
                     makeEvent<SongEventNoteOn>(2160, 65, 80, 120)};
    ASSERT_EQ(phrase->storeSongEvents(events, false), 0);
    ASSERT_TRUE(block->smfData().has_value());
    nw::testing::TestHome home;
    const auto path = home.tmp() / "block.mid";
    nw::testing::writeFile(path, std::vector<std::uint8_t>(block->smfData()->begin(), block->smfData()->end()));
    const auto r = nw::testing::runPython(R"(
import sys, mido
f = mido.MidiFile(sys.argv[1])
print(f.type, f.ticks_per_beat, len(f.tracks))
t = 0
for m in f.tracks[1]:
    t += m.time
    if m.type == 'note_on' and m.velocity > 0: print('note', m.note, m.velocity, t)
    if m.type == 'note_off': print('off', m.note, t)
    if m.type == 'control_change': print('control', m.control, m.value, t)
)", {path.string()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // Times are stored relative to the block's start and doubled to 480 per beat: the controller
    // at 2040 becomes (2040 - 1920) * 2 = 240. At 480 the first note's off comes before the next
    // note's on.
    EXPECT_EQ(r.out, "1 480 2\nnote 62 90 0\ncontrol 7 99 240\noff 62 480\nnote 65 80 480\noff 65 720\n");
    // Three events, not five: a note counts once here, although the file holds an on and an off
    // for it.
    EXPECT_EQ(phrase->originalTrack().eventCount(), 3u);
    EXPECT_DOUBLE_EQ(phrase->originalTrack().events()[0].beat, 0.0);

    // Storing an empty list removes the block's data altogether instead of leaving a file without
    // events.
    ASSERT_EQ(phrase->storeSongEvents({}, false), 0);
    EXPECT_FALSE(block->smfData().has_value());
}

TEST_F(SongPhraseTest, ABlockWhoseDataDoesNotReadGivesNothingAndItsStatus) {
    plist::Data broken = blockFile(4);
    broken.resize(broken.size() - 3);  // the last track is cut
    block->setSmfData(broken);
    audio::SequenceStatus status = 0;
    EXPECT_EQ(SongPhrase::initWithPhraseIndex(5, std::nullopt, &rec, &status), nullptr);
    EXPECT_EQ(status, audio::kSequenceErrChunkPastData);
    // A failed read leaves the stored bytes as they were, and the delegate hears nothing.
    EXPECT_EQ(block->smfData(), broken);
    EXPECT_EQ(rec.calls, 0);
}

}  // namespace
}  // namespace nw::sequencer
