// nw-beats, the online engine's beats and the pitch-class features against
// files made by independent tools: click tracks written by python, MIDI
// written by mido and rendered by fluidsynth, and Debian's aubiotrack as a
// peer on a groove.
#include "analysis/spectrum/CHpcp.h"

#include "platform/testing/Process.h"
#include "support/Oracles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <numeric>
#include <sstream>
#include <unistd.h>
#include <string>
#include <vector>

namespace {

using namespace nw::analysis::testing;
using nw::testing::runProcess;
using nw::testing::runPython;

// Writes 120 clicks, from 0.25 s to 59.75 s at half-second steps, to the path in argv[1]. Each is
// a 10 ms burst of 1 kHz that falls by a factor e every 87 samples, so its onset is sharp and the
// true beat times are known exactly.
const char* kClickScript = R"(
import math, struct, sys, wave
rate, seconds = 48000, 60
frames = [0] * (rate * seconds)
t = 0.25
while t < seconds:
    start = int(t * rate)
    for i in range(480):
        if start + i < len(frames):
            frames[start + i] = int(26000 * math.exp(-i / 87.0) * math.sin(2 * math.pi * 1000 * i / rate))
    t += 0.5
with wave.open(sys.argv[1], 'wb') as w:
    w.setnchannels(2)
    w.setsampwidth(2)
    w.setframerate(rate)
    # the right channel at half level: the harness mixes both
    w.writeframes(b''.join(struct.pack('<hh', s, s // 2) for s in frames))
)";

// Writes 120 beats of 0.5 s: kick and snare in turn, a hi-hat on each beat and half beat, and a
// bass note that changes every four beats. Events are collected at absolute ticks and must be
// sorted before they are turned into the delta times MIDI stores, or a delta could go negative.
// The end marker leaves a second for the last notes to ring.
const char* kGrooveScript = R"(
import sys, mido
tpb = 480
events = []  # (tick, message)
bass = [36, 36, 43, 41]
for beat in range(120):
    t = beat * tpb
    drum = 36 if beat % 2 == 0 else 38
    events.append((t, mido.Message('note_on', channel=9, note=drum, velocity=110)))
    events.append((t + 60, mido.Message('note_off', channel=9, note=drum, velocity=0)))
    for half in (0, tpb // 2):
        events.append((t + half, mido.Message('note_on', channel=9, note=42, velocity=70)))
        events.append((t + half + 40, mido.Message('note_off', channel=9, note=42, velocity=0)))
    note = bass[(beat // 4) % 4]
    events.append((t, mido.Message('note_on', channel=0, note=note, velocity=100)))
    events.append((t + tpb * 3 // 4, mido.Message('note_off', channel=0, note=note, velocity=0)))
events.sort(key=lambda e: (e[0], e[1].type == 'note_on'))
mid = mido.MidiFile(ticks_per_beat=tpb)
track = mido.MidiTrack()
mid.tracks.append(track)
track.append(mido.MetaMessage('set_tempo', tempo=500000, time=0))
track.append(mido.Message('program_change', channel=0, program=33, time=0))
last = 0
for tick, msg in events:
    track.append(msg.copy(time=tick - last))
    last = tick
track.append(mido.MetaMessage('end_of_track', time=tpb * 2))
mid.save(sys.argv[1])
)";

// Holds C, E and G together for 2880 ticks, which is six beats or 3 s. Times are deltas, so only
// the first note_off carries the wait and the other two follow at the same tick.
const char* kChordScript = R"(
import sys, mido
mid = mido.MidiFile(ticks_per_beat=480)
track = mido.MidiTrack()
mid.tracks.append(track)
track.append(mido.MetaMessage('set_tempo', tempo=500000, time=0))
track.append(mido.Message('program_change', channel=0, program=0, time=0))
for n in (60, 64, 67):
    track.append(mido.Message('note_on', channel=0, note=n, velocity=100, time=0))
for i, n in enumerate((60, 64, 67)):
    track.append(mido.Message('note_off', channel=0, note=n, velocity=0, time=2880 if i == 0 else 0))
mid.save(sys.argv[1])
)";

// Counts newline characters, so a last line without one would not be counted.
std::size_t parseLines(const std::string& text) {
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

// The times of the lines of `text` that start with `label` ("beat", "half").
std::vector<double> labelled(const std::string& text, const std::string& label) {
    std::vector<double> times;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        std::string head;
        double t;
        // A line counts only if it has a label followed by a number; other lines are passed over,
        // and text after the number is ignored.
        if (fields >> head >> t && head == label) times.push_back(t);
    }
    return times;
}

// Renders without MIDI input or a shell, at the 44100 Hz the feature test relies on. A failure is
// recorded but does not stop the test, so the caller has to check the result.
bool render(const std::string& midi, const std::string& wav) {
    const auto r = runProcess({"fluidsynth", "-ni", "-F", wav, "-r", "44100", kSoundFont, midi});
    if (r.exitCode != 0) ADD_FAILURE() << "fluidsynth: " << r.err;
    return r.exitCode == 0;
}

TEST(NwBeats, UsageAndErrors) {
    const auto help = runProcess({NW_BEATS_BIN, "--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("usage: nw-beats"), std::string::npos);
    for (const std::vector<std::string>& args : {std::vector<std::string>{NW_BEATS_BIN},
                                                 std::vector<std::string>{NW_BEATS_BIN, "a.wav", "b.wav"},
                                                 std::vector<std::string>{NW_BEATS_BIN, "--frames", "a.wav"}}) {
        // Wrong command lines end with 2, kept apart from the 1 used for files that cannot be
        // read; the usage goes to stderr and stdout stays empty.
        const auto r = runProcess(args);
        EXPECT_EQ(r.exitCode, 2) << args.size();
        EXPECT_NE(r.err.find("usage: nw-beats"), std::string::npos);
        EXPECT_TRUE(r.out.empty());
    }
    TempDir dir;
    const std::string missing = dir.path("missing.wav");
    const auto gone = runProcess({NW_BEATS_BIN, missing});
    EXPECT_EQ(gone.exitCode, 1);
    EXPECT_EQ(gone.err, "nw-beats: " + missing + ": No such file or directory\n");
    // An empty name gives the path of the folder itself.
    const std::string folder = dir.path("");
    const auto notFile = runProcess({NW_BEATS_BIN, folder});
    EXPECT_EQ(notFile.exitCode, 1);
    EXPECT_EQ(notFile.err, "nw-beats: " + folder + ": Is a directory\n");
    const std::string text = dir.path("notes.wav");
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // program starts.
    std::ofstream(text) << "not a sound file\n";
    const auto bad = runProcess({NW_BEATS_BIN, text});
    EXPECT_EQ(bad.exitCode, 1);
    // A match at position 0 means the message starts with program and path; the reason after it is
    // left open, but it must fit on one line.
    EXPECT_EQ(bad.err.rfind("nw-beats: " + text + ": ", 0), 0u) << bad.err;
    EXPECT_EQ(std::count(bad.err.begin(), bad.err.end(), '\n'), 1);
    EXPECT_TRUE(bad.out.empty());
    // Every write to /dev/full fails for lack of space, so even --help must notice that its output
    // was lost. The check skips systems without that device.
    if (::access("/dev/full", W_OK) == 0) {
        const auto full = runProcess({"/bin/sh", "-c", std::string(NW_BEATS_BIN) + " --help > /dev/full"});
        EXPECT_EQ(full.exitCode, 1);
    }
}

TEST(NwBeats, ClickTrackAt120Bpm) {
    NW_REQUIRE_ORACLES({}, {});
    TempDir dir;
    const std::string wav = dir.path("clicks.wav");
    const auto made = runPython(kClickScript, {wav});
    ASSERT_EQ(made.exitCode, 0) << made.err;
    const auto r = runProcess({NW_BEATS_BIN, wav});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto beats = labelled(r.out, "beat"), halves = labelled(r.out, "half");
    ASSERT_FALSE(beats.empty());
    // Together the two labels must account for all the output, which catches a line with an
    // unknown label or an unreadable time.
    EXPECT_EQ(beats.size() + halves.size(), parseLines(r.out)) << "every line is a beat or a half beat";
    EXPECT_TRUE(std::is_sorted(beats.begin(), beats.end()));
    // Four hops of 180 samples, about 16.3 ms.
    const double window = 4 * 180 / 44100.0;
    int clicks = 0, matched = 0;
    // Runs from 0.25 to 58.75, which is 118 clicks; the last two clicks of the track are not asked
    // for.
    for (double c = 0.25; c < 59.0; c += 0.5) {
        ++clicks;
        matched += std::any_of(beats.begin(), beats.end(), [&](double b) { return std::fabs(b - c) <= window; });
    }
    // Whole-number form of 95 percent: 118 * 95 = 11210, so at least 113 clicks need a beat.
    EXPECT_GE(matched * 100, clicks * 95) << matched << " of " << clicks;
    // The beats alone read 120 bpm; each half beat lies midway between clicks.
    EXPECT_NEAR(double(beats.size()), 120, 5.0);
    EXPECT_NEAR(double(halves.size()), 120, 5.0);
    // Clicks fall a quarter second off the half-second grid, so the points midway between them are
    // multiples of 0.5: a half beat at 10.01 leaves 0.01. The first five seconds are left out
    // while the tracker settles.
    for (double h : halves) {
        if (h < 5.0) continue;
        EXPECT_NEAR(std::fmod(h, 0.5), 0.0, window) << "half beat at " << h;
    }
}

TEST(OnlineEngine, ClickTrackBeatsThroughNwChords) {
    // The online engine as the bridge drives it, on the clicks python wrote
    // (48 kHz stereo, resampled by the reader): from the sixth second on,
    // every reported beat lies within 20 ms of a click and every click has
    // one.
    NW_REQUIRE_ORACLES({}, {});
    TempDir dir;
    const std::string wav = dir.path("clicks.wav");
    const auto made = runPython(kClickScript, {wav});
    ASSERT_EQ(made.exitCode, 0) << made.err;
    const auto r = runProcess({NW_CHORDS_BIN, "--type", "0", "--beats", wav});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::vector<double> beats;
    // The cut at 6.0 falls midway between the clicks at 5.75 and 6.25, so a beat close to a click
    // is never split off from it.
    for (double b : labelled(r.out, "beat"))
        if (b >= 6.0) beats.push_back(b);
    int matched = 0, clicks = 0;
    for (double b : beats) {
        // Signed distance from the nearest click: 6.26 gives 0.26 - 0.25 = 0.01 and 6.24 gives
        // -0.01, so early and late beats are judged alike.
        const double fromClick = std::fmod(b - 0.25 + 0.25, 0.5) - 0.25;
        EXPECT_LE(std::fabs(fromClick), 0.020) << "beat at " << b;
    }
    // Covers the 107 clicks from 6.25 to 59.25, of which one may go without a beat.
    for (double c = 6.25; c < 59.5; c += 0.5, ++clicks)
        matched += std::any_of(beats.begin(), beats.end(), [&](double b) { return std::fabs(b - c) <= 0.020; });
    EXPECT_GE(matched, clicks - 1) << matched << " of " << clicks;
}

TEST(NwBeats, GrooveRenderedByFluidsynthAgainstAubio) {
    NW_REQUIRE_ORACLES({"fluidsynth", "aubiotrack"}, {"mido"}, {kSoundFont});
    TempDir dir;
    const std::string mid = dir.path("groove.mid"), wav = dir.path("groove.wav");
    const auto made = runPython(kGrooveScript, {mid});
    ASSERT_EQ(made.exitCode, 0) << made.err;
    ASSERT_TRUE(render(mid, wav));

    std::vector<double> beats, withHalves;
    // The script puts beat k at 0.5 * k seconds, so the reference times come from the score and
    // not from another tracker.
    for (int k = 0; k < 120; ++k) {
        beats.push_back(0.5 * k);
        withHalves.push_back(0.5 * k);
        withHalves.push_back(0.5 * k + 0.25);
    }
    std::sort(withHalves.begin(), withHalves.end());
    // aubiotrack prints one unlabelled list that may follow either pulse, so it is given the
    // better of the two readings.
    auto score = [&](const std::vector<double>& found) {
        return std::max(fMeasure(found, beats, 0.07), fMeasure(found, withHalves, 0.07));
    };
    const auto ours = runProcess({NW_BEATS_BIN, wav});
    ASSERT_EQ(ours.exitCode, 0) << ours.err;
    const auto aubio = runProcess({"aubiotrack", "-i", wav});
    ASSERT_EQ(aubio.exitCode, 0) << aubio.err;
    // Our beats against the beats, or beats and half beats against both.
    const std::vector<double> ourBeats = labelled(ours.out, "beat");
    // The half beats are appended after all the beats, so the joined list has to be sorted back
    // into time order.
    std::vector<double> ourAll = ourBeats, ourHalves = labelled(ours.out, "half");
    ourAll.insert(ourAll.end(), ourHalves.begin(), ourHalves.end());
    std::sort(ourAll.begin(), ourAll.end());
    const double oursScore = std::max(fMeasure(ourBeats, beats, 0.07), fMeasure(ourAll, withHalves, 0.07));
    const double aubioScore = score(parseTimes(aubio.out));
    // The online engine (analysis type 0) through nw-chords: its beats are
    // the groove's beats, not the half beats between them.
    const auto online = runProcess({NW_CHORDS_BIN, "--type", "0", "--beats", wav});
    ASSERT_EQ(online.exitCode, 0) << online.err;
    std::vector<double> onlineBeats;
    // Both lists are cut at 6 s. Cutting only the found beats would count the twelve reference
    // beats before it as misses.
    for (double b : labelled(online.out, "beat"))
        if (b >= 6.0) onlineBeats.push_back(b);
    std::vector<double> laterBeats;
    for (double b : beats)
        if (b >= 6.0) laterBeats.push_back(b);
    const double onlineScore = fMeasure(onlineBeats, laterBeats, 0.07);
    // Prints the peer's score for comparison only; the limits below apply to our two results.
    std::printf("groove beat F-measure (70 ms): nw-beats %.3f, aubiotrack %.3f, online engine %.3f from 6 s\n",
                oursScore, aubioScore, onlineScore);
    EXPECT_GE(oursScore, 0.9);
    EXPECT_GE(onlineScore, 0.9);
}

TEST(PitchClassFeature, PianoTriadRenderedByFluidsynth) {
    NW_REQUIRE_ORACLES({"fluidsynth"}, {"mido"}, {kSoundFont});
    TempDir dir;
    const std::string mid = dir.path("chord.mid"), wav = dir.path("chord.wav");
    const auto made = runPython(kChordScript, {mid});
    ASSERT_EQ(made.exitCode, 0) << made.err;
    ASSERT_TRUE(render(mid, wav));
    int rate = 0;
    const auto mono = readMono(wav, &rate);
    // The start offset and the analyser's rate below both assume 44100 Hz, so any other rate must
    // stop the test here.
    ASSERT_EQ(rate, 44100);
    // The 16384 samples from here reach to about 0.87 s, well inside the 3 s for which the chord
    // is held.
    const std::size_t start = 22050;  // half a second into the chord
    ASSERT_GT(mono.size(), start + 16384);

    Hpcp::CHpcp hpcp(12, 6, "C0", 16384, 0, 10, 0, 44100, 48, 3, 0, true);
    hpcp.process(mono.data() + start, 16384);
    std::vector<float> f(26);
    // The last two entries are passed one by one, 25 before 24; the ranking below reads only 12 to
    // 23.
    Hpcp::CHpcp::convertToHpcpfeature<float>(f.data(), f[25], f[24], hpcp.featureData(Hpcp::CHpcp::kSemitonePower),
                                             6, 12, 72, true);
    std::vector<int> order(12);
    std::iota(order.begin(), order.end(), 0);
    // Sorts pitch-class numbers, not values, by falling strength in the second half of the
    // feature.
    std::sort(order.begin(), order.end(), [&](int a, int b) { return f[12 + a] > f[12 + b]; });
    std::vector<int> top(order.begin(), order.begin() + 3);
    // Back in numeric order, so it does not matter which of the three notes is loudest. Notes 60,
    // 64 and 67 modulo 12 are 0, 4 and 7.
    std::sort(top.begin(), top.end());
    EXPECT_EQ(top, (std::vector<int>{0, 4, 7}));
}

}  // namespace
