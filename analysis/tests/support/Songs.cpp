/*
 * Turns a song description into a WAV file and a list of the chord under each beat. The
 * description goes as JSON to an embedded python script, which writes both the MIDI file and the
 * truth from the same loop, so the two agree. The MIDI file is then rendered and normalised by
 * outside programs, and the truth is read back last. Chord codes must be among the script's
 * shapes, since any other code makes it fail.
 */
#include "analysis/tests/support/Songs.h"

#include "analysis/tests/support/Oracles.h"
#include "platform/testing/Process.h"

#include <fstream>
#include <sstream>

namespace nw::analysis::testing {

namespace {

// Arguments are the JSON, the MIDI path and the truth path. Two chords in a bar get 4 // 2 = 2
// beats each. place(0, 55) gives 60, the first C from 55 up. Bass root 0 starts at 24, below 28,
// so it is raised to 36. At equal ticks note-offs sort before note-ons, so a repeated pitch ends
// before it starts again. Events are collected at absolute ticks and become differences only after
// sorting, because a MIDI track stores the time since the previous event. The bass takes the
// channel after the chord instruments.
const char* kSongScript = R"(
import json, sys, mido
spec = json.loads(sys.argv[1])
tpb = 480
bpm = spec['bpm']
shapes = {0: [0, 4, 7], 8: [0, 3, 7], 19: [0, 4, 7, 10], 2: [0, 4, 7, 11], 10: [0, 3, 7, 10]}
events = []
def note(ch, t, n, v, length):
    events.append((t, 1, mido.Message('note_on', channel=ch, note=n, velocity=v)))
    events.append((t + length, 0, mido.Message('note_off', channel=ch, note=n, velocity=0)))
truth = []
def place(pc, low):  # the lowest note of pitch class pc from `low` up
    return low + (pc - low) % 12
prog = spec['progression']
for bar in range(spec['bars']):
    chords = prog[bar % len(prog)]
    span = 4 // len(chords)
    for i, (root, code) in enumerate(chords):
        start = (bar * 4 + i * span) * tpb
        length = span * tpb
        for b in range(span):
            truth.append(((bar * 4 + i * span + b) * 60.0 / bpm, root, code))
        tones = [root + iv for iv in shapes[code]]
        for ch, program in enumerate(spec['programs']):
            if program == 0:  # piano: the chord on every beat
                for b in range(span):
                    for t in tones:
                        note(ch, start + b * tpb, place(t, 55), 80, tpb - 40)
            elif program == 25:  # steel guitar: strummed down on every beat, six strings
                voicing = sorted(set([place(root, 40)] + [place(t, 52) for t in tones] + [place(t, 64) for t in tones[:2]]))
                for b in range(span):
                    for k, n in enumerate(voicing):
                        note(ch, start + b * tpb + 12 * k, n, 75, tpb - 60)
            else:  # strings: held over the chord
                for t in tones:
                    note(ch, start, place(t, 60), 70, length - 20)
        if spec['bass']:
            ch = len(spec['programs'])
            for b in range(span):
                n = 24 + (root % 12) + (7 if (i * span + b) % 4 == 2 else 0)  # C1 + root, the fifth on beat 3
                n = n + 12 if n < 28 else n - 12 if n > 43 else n  # E1 to G2
                note(ch, start + b * tpb, n, 100, tpb - 60)
if spec['drums']:
    for beat in range(spec['bars'] * 4):
        t = beat * tpb
        note(9, t, 36 if beat % 2 == 0 else 38, 100, 60)
        note(9, t, 42, 70, 40)
        note(9, t + tpb // 2, 42, 60, 40)
mid = mido.MidiFile(ticks_per_beat=tpb)
track = mido.MidiTrack()
mid.tracks.append(track)
track.append(mido.MetaMessage('set_tempo', tempo=mido.bpm2tempo(bpm)))
channels = spec['programs'] + ([33] if spec['bass'] else [])
for ch, program in enumerate(channels):
    track.append(mido.Message('program_change', channel=ch, program=program))
events.sort(key=lambda e: (e[0], e[1]))
now = 0
for t, _, msg in events:
    track.append(msg.copy(time=t - now))
    now = t
mid.save(sys.argv[2])
with open(sys.argv[3], 'w') as f:
    for t, root, code in truth:
        f.write('%.6f %d %d\n' % (t, root, code))
)";

}  // namespace

// These three lists match the parameters of missingOracles in order: programs, python modules,
// files.
std::vector<std::string> songPrograms() { return {"fluidsynth", "sox"}; }
std::vector<std::string> songModules() { return {"mido"}; }
std::vector<std::string> songFiles() { return {kSoundFont}; }

// Each stage runs only if the one before exited with 0, and the first failure is returned with
// that tool's error text. The .mid, .raw.wav and .truth files stay beside wavPath, so a path
// inside a temporary folder gets them cleaned up too.
std::string renderSong(const SongSpec& spec, const std::string& wavPath, std::vector<BeatTruth>* truth) {
    std::ostringstream json;
    // Only numbers and booleans enter the JSON, so nothing needs escaping. Booleans are spelled
    // out because a stream would print them as 1 and 0.
    json << "{\"bpm\":" << spec.bpm << ",\"bars\":" << spec.bars << ",\"bass\":" << (spec.bass ? "true" : "false")
         << ",\"drums\":" << (spec.drums ? "true" : "false") << ",\"programs\":[";
    for (std::size_t i = 0; i < spec.programs.size(); ++i) json << (i ? "," : "") << spec.programs[i];
    json << "],\"progression\":[";
    // Nested as bars, chords, then root and code: a bar of C major followed by a bar split between
    // A minor and G major becomes [[[0,0]],[[9,8],[7,0]]].
    for (std::size_t b = 0; b < spec.progression.size(); ++b) {
        json << (b ? "," : "") << "[";
        for (std::size_t c = 0; c < spec.progression[b].size(); ++c)
            json << (c ? "," : "") << "[" << spec.progression[b][c].root << "," << spec.progression[b][c].code << "]";
        json << "]";
    }
    json << "]}";
    const std::string mid = wavPath + ".mid", raw = wavPath + ".raw.wav", truthPath = wavPath + ".truth";
    const auto made = nw::testing::runPython(kSongScript, {json.str(), mid, truthPath});
    if (made.exitCode != 0) return "the song script failed: " + made.err;
    const auto rendered = nw::testing::runProcess({"fluidsynth", "-ni", "-F", raw, "-r", "44100", kSoundFont, mid});
    if (rendered.exitCode != 0) return "fluidsynth failed: " + rendered.err;
    const auto normalised = nw::testing::runProcess({"sox", raw, wavPath, "gain", "-n", "-1"});
    if (normalised.exitCode != 0) return "sox failed: " + normalised.err;
    // A null truth skips the reading. The caller's list is cleared only here, so a failed render
    // leaves it as it was.
    if (truth) {
        truth->clear();
        std::ifstream lines(truthPath);
        // One line per beat holds time, root and code; the loop stops at the first incomplete
        // triple.
        BeatTruth t{};
        while (lines >> t.time >> t.chord.root >> t.chord.code) truth->push_back(t);
    }
    return {};
}

}  // namespace nw::analysis::testing
