// SequenceTool: the track and song-event conversions, the duplicate-note
// correction, length, transpose and channel, and repeating a track.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "sequencer/SequenceTool.h"

namespace audio = nw::platform::audio;
using nw::sequencer::SequenceTool;
using nw::sequencer::SongEventRef;
namespace seq = nw::sequencer;

namespace {

SongEventRef note(std::uint32_t tick, std::uint8_t key, std::uint16_t gate) {
    return seq::makeEvent<seq::SongEventNoteOn>(tick, key, 100, gate);
}

// The cast is unchecked, so the caller must already know that the event is a note.
const seq::SongEventNoteOn& asNote(const SongEventRef& e) { return static_cast<const seq::SongEventNoteOn&>(*e); }

}  // namespace

TEST(SequenceTool, TrackToSongEvents) {
    audio::MusicTrack t;
    // At 240 ticks a beat, 0.3 beats is tick 72 and a duration of 0.25 beats is a gate of 60
    // ticks.
    t.add(0.3, audio::MidiNoteMessage{3, 64, 90, 0, 0.25f});
    t.add(1.0, audio::MidiChannelMessage{0xB3, 0, 1});     // bank select MSB: dropped
    t.add(1.0, audio::MidiChannelMessage{0xB3, 32, 2});    // bank select LSB: dropped
    t.add(1.0, audio::MidiChannelMessage{0xB3, 7, 100});
    t.add(1.5, audio::MidiChannelMessage{0xE3, 0x11, 0x42});
    t.add(2.0, audio::MidiChannelMessage{0xC3, 5, 0});     // program change: dropped
    t.add(2.0, audio::SysexEvent{0xF0, {0x7E, 0xF7}});    // dropped
    t.add(3.0, audio::MidiNoteMessage{0, 60, 80, 0, 300.0f});  // 72000 ticks: clamped
    // The event already in the list must go. Of the eight track events four are dropped, so a size
    // of 4 also shows that the old one was not kept.
    std::vector<SongEventRef> events{note(0, 1, 1)};
    ASSERT_EQ(SequenceTool::songEventsFromMusicTrack(events, t), 0);
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[0]->eventType(), seq::kSongEventNoteOn);
    EXPECT_EQ(events[0]->positionTick(), 72u);
    EXPECT_EQ(asNote(events[0]).gateTimeTickLength(), 60);
    EXPECT_EQ(asNote(events[0]).note(), 64);
    EXPECT_EQ(events[1]->eventType(), seq::kSongEventControlChange);
    EXPECT_EQ(static_cast<const seq::SongEventControlChange&>(*events[1]).number(), 7);
    const auto& bend = static_cast<const seq::SongEventPitchBend&>(*events[2]);
    EXPECT_EQ(bend.positionTick(), 360u);
    EXPECT_EQ(bend.lsb(), 0x11);
    EXPECT_EQ(bend.msb(), 0x42);
    // The gate is a 16-bit number. Without the clamp 72000 would wrap round to 6464 and turn a
    // very long note into a short one.
    EXPECT_EQ(asNote(events[3]).gateTimeTickLength(), 65535);
}

TEST(SequenceTool, CorrectingDuplicateNotes) {
    struct Case {
        const char* what;
        std::vector<std::pair<std::uint32_t, std::uint16_t>> notes;  // key 60: tick, gate
        std::vector<std::pair<std::uint32_t, std::uint16_t>> kept;
    };
    // A note must end at least one tick before the next one of the same key begins. In the first
    // case the note reaches tick 240, where the next one starts, so its gate becomes 239. In the
    // second the cut would leave a gate of 0, so the note is removed. Of two notes on one tick a
    // single one stays.
    const Case cases[] = {
        {"next at the end", {{0, 240}, {240, 240}}, {{0, 239}, {240, 240}}},
        {"next one tick later", {{0, 240}, {1, 240}}, {{1, 240}}},
        {"same tick: the shorter goes", {{0, 120}, {0, 240}}, {{0, 240}}},
        {"same tick, same length: the first goes", {{0, 240}, {0, 240}}, {{0, 240}}},
        {"apart", {{0, 100}, {240, 100}}, {{0, 100}, {240, 100}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<SongEventRef> events;
        for (auto [tick, gate] : c.notes) events.push_back(note(tick, 60, gate));
        // Overlaps all the key 60 notes in time, so it would be cut or dropped if keys were not
        // compared.
        events.push_back(note(0, 61, 960));  // another key is never touched
        const auto out = SequenceTool::arrayByCorrectingDuplicateNoteOnFromSongEvents(events);
        std::vector<std::pair<std::uint32_t, std::uint16_t>> kept;
        for (const auto& e : out)
            if (asNote(e).note() == 60) kept.emplace_back(e->positionTick(), asNote(e).gateTimeTickLength());
        EXPECT_EQ(kept, c.kept);
        // The key 61 note went in last and is still last although its tick is 0, so the result
        // keeps the order of the input.
        EXPECT_EQ(asNote(out.back()).gateTimeTickLength(), 960);
    }
}

TEST(SequenceTool, SongEventsToTrackReplacesTheContents) {
    audio::MusicTrack t;
    t.add(9.0, audio::MidiChannelMessage{0xB0, 1, 1});  // replaced
    std::vector<SongEventRef> events{note(60, 64, 120), seq::makeEvent<seq::SongEventControlChange>(60, 7, 90),
                                     seq::makeEvent<seq::SongEventPitchBend>(240, 0x40, 0x05),
                                     seq::makeEvent<seq::SongEventProgramChange>(480, 12)};
    ASSERT_EQ(SequenceTool::musicTrackFromSongEvents(t, events), 0);
    ASSERT_EQ(t.eventCount(), 4u);
    const auto& e = t.events();
    // Tick 60 of 240 is beat 0.25, and the gate of 120 below is half a beat.
    EXPECT_DOUBLE_EQ(e[0].beat, 0.25);
    EXPECT_EQ(e[0].note()->channel, 0);
    EXPECT_EQ(e[0].note()->note, 64);
    EXPECT_FLOAT_EQ(e[0].note()->duration, 0.5f);
    EXPECT_EQ(e[1].channelMessage()->status, 0xB0);
    EXPECT_EQ(e[1].channelMessage()->data2, 90);
    EXPECT_DOUBLE_EQ(e[2].beat, 1.0);
    EXPECT_EQ(e[2].channelMessage()->status, 0xE0);
    EXPECT_EQ(e[2].channelMessage()->data1, 0x05);  // LSB first, as on the wire
    EXPECT_EQ(e[2].channelMessage()->data2, 0x40);
    // A program change is written here, but the conversion from a track to events drops it, so a
    // round trip does not bring it back.
    EXPECT_EQ(e[3].channelMessage()->status, 0xC0);
    EXPECT_EQ(e[3].channelMessage()->data1, 12);
}

TEST(SequenceTool, LengthTransposeAndChannel) {
    audio::MusicSequence s;
    audio::MusicTrack* t = s.newTrack();
    t->add(0.0, audio::MidiNoteMessage{0, 120, 100, 0, 1.0f});
    t->add(1.0, audio::MidiChannelMessage{0xB0, 7, 100});
    t->add(2.0, audio::MidiNoteMessage{0, 5, 100, 0, 1.0f});
    t->add(3.0, audio::MidiNoteMessage{0, 60, 100, 0, 2.0f});
    t->add(4.0, audio::MidiNoteMessage{0, 61, 100, 0, 1.0f});
    s.tempoTrack().add(0.0, audio::ExtendedTempoEvent{100.0});
    // The cut works in two ways: the note at beat 3 lasts 2 beats and is shortened to 1 so that it
    // ends at beat 4, while the note that starts at beat 4 is removed. An event exactly at the new
    // length is already outside.
    ASSERT_EQ(SequenceTool::setSequenceLength(4.0, &s), 0);
    ASSERT_EQ(t->eventCount(), 4u);  // the note at 4 is gone
    EXPECT_FLOAT_EQ(t->events()[3].note()->duration, 1.0f);
    EXPECT_DOUBLE_EQ(t->length(), 4.0);
    // A NaN or negative length is refused before anything changes; the event count below is still
    // 4.
    EXPECT_EQ(SequenceTool::setSequenceLength(std::nan(""), &s), audio::kSequenceErrParameter);
    EXPECT_EQ(SequenceTool::setSequenceLength(-1.0, &s), audio::kSequenceErrParameter);
    EXPECT_EQ(t->eventCount(), 4u);

    ASSERT_EQ(SequenceTool::setSequenceTranspose(12, &s), 0);
    // 120 + 12 = 132 is held at 127, the highest MIDI key.
    EXPECT_EQ(t->events()[0].note()->note, 127);
    ASSERT_EQ(SequenceTool::setSequenceTranspose(-24, &s), 0);
    // The earlier shift made this key 17, and 17 - 24 is held at 0. Clamping is not undone by a
    // later shift: the first note goes from 127 to 103, where 120 + 12 - 24 would be 108.
    EXPECT_EQ(t->events()[2].note()->note, 0);
    EXPECT_EQ(t->events()[0].note()->note, 103);

    ASSERT_EQ(SequenceTool::setSequenceChannel(9, &s), 0);
    EXPECT_EQ(t->events()[0].note()->channel, 9);
    // Only the low four bits of the status change, so the message is still a control change.
    EXPECT_EQ(t->events()[1].channelMessage()->status, 0xB9);
    ASSERT_EQ(SequenceTool::setSequenceTempo(90, &s), 0);
    EXPECT_DOUBLE_EQ(s.tempoTrack().events()[0].tempo()->bpm, 90.0);
}

TEST(SequenceTool, RepeatingATrack) {
    audio::MusicTrack source;
    for (int b = 0; b < 4; ++b) source.add(b, audio::MidiNoteMessage{0, static_cast<std::uint8_t>(60 + b), 100, 0, 0.5f});
    source.add(1.0, audio::MetaEvent{0x06, {'x'}});  // not a note or channel message: never copied
    struct Case {
        double length, offset, count;
        std::vector<double> beats;
    };
    const double inf = std::numeric_limits<double>::infinity();
    // `count` is in passes over the source and may be a fraction. With 2.5 passes of 4 beats from
    // beat 8, two full passes fill beats 8 to 15 and the half pass adds 16 and 17. Zero, negative,
    // NaN and infinite values copy nothing and still answer 0. From 4090 three passes would run to
    // 4101, but copying ends before beat 4096.
    const Case cases[] = {
        {4, 8, 2.5, {8, 9, 10, 11, 12, 13, 14, 15, 16, 17}},
        {4, 8, 0.5, {8, 9}},
        {4, 8, 0, {}},
        {4, 8, -1, {}},
        {0, 8, 2, {}},
        {std::nan(""), 8, 2, {}},
        {4, 8, inf, {}},
        {-4, 8, 2, {}},
        {4, 4090, 3, {4090, 4091, 4092, 4093, 4094, 4095}},  // nothing past the track bound
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.length << " " << c.offset << " " << c.count);
        audio::MusicTrack dest;
        ASSERT_EQ(SequenceTool::copyMusicTrack(source, c.length, dest, c.offset, c.count), 0);
        std::vector<double> beats;
        for (const auto& e : dest.events()) beats.push_back(e.beat);
        EXPECT_EQ(beats, c.beats);
    }
    // A huge count ends at the track bound; a source shorter than a tick is not repeated.
    audio::MusicTrack dest;
    ASSERT_EQ(SequenceTool::copyMusicTrack(source, 4, dest, 0, 1e18), 0);
    // One note a beat from beat 0 up to the bound gives 4096 notes, the last at beat 4095.
    EXPECT_EQ(dest.eventCount(), 4096u);
    EXPECT_DOUBLE_EQ(dest.events().back().beat, 4095.0);
    audio::MusicTrack none;
    // This length is half a tick. Repeating it up to the bound would take 4096 * 480 = 1,966,080
    // passes, so such a source is left out altogether.
    ASSERT_EQ(SequenceTool::copyMusicTrack(source, 1.0 / 480, none, 0, 1e18), 0);
    EXPECT_EQ(none.eventCount(), 0u);
}

TEST(SequenceTool, TrackFromSmfDataReplacesOnlyAfterALoad) {
    audio::MusicTrack t;
    t.add(1.0, audio::MidiChannelMessage{0xB0, 7, 1});
    const std::vector<std::uint8_t> broken{'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 2, 0, 1, 0, 96};
    EXPECT_EQ(SequenceTool::musicTrackFromSmfData(t, broken), audio::kSequenceErrFormatUnsupported);
    audio::MusicSequence src;
    src.newTrack()->add(0.5, audio::MidiNoteMessage{0, 62, 90, 0, 1.0f});
    // Starts earlier than the note in the first track, so reading the wrong track or merging the
    // two would show in the checks on key and beat.
    src.newTrack()->add(0.0, audio::MidiNoteMessage{0, 70, 90, 0, 1.0f});
    std::vector<std::uint8_t> bytes;
    ASSERT_EQ(src.smfData(bytes), 0);
    // The refused load above has left the old event in place. The count is 1 after the good load
    // as well, so it is key 62 that proves the replacement.
    EXPECT_EQ(t.eventCount(), 1u);
    ASSERT_EQ(SequenceTool::musicTrackFromSmfData(t, bytes), 0);
    ASSERT_EQ(t.eventCount(), 1u);
    EXPECT_EQ(t.events()[0].note()->note, 62);  // the file's first music track
    EXPECT_DOUBLE_EQ(t.events()[0].beat, 0.5);
}
