// nw-chords [--type 0|1|2] [--tempo-type -1|0|1] [--beats] IN: runs the audio
// file IN through the analysis bridge (44100 Hz, budget 15 MB, blocks of
// 18000 samples, as the app's analysis queue feeds it) and prints
//   chord SECONDS BEAT ROOT:TYPE[/BASS]   per reported chord
//   beat SECONDS INDEX, bar SECONDS BEAT BAR   with --beats
//   tempo BPM                              last
// Non-finite samples are fed as silence and counted on standard error.
#include "analysis/ChordVocabulary.h"
#include "analysis/bridge/HarvaIOSWrapper.h"
#include "tools/common/Tool.h"
#include "tools/nw-beats/AudioReader.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

namespace {

// Samples per addData call, about 0.41 s at 44100 Hz; only the last block may be shorter.
constexpr std::size_t kFeedBlock = 18000;

constexpr nw::tools::ToolSpec kSpec{
    "nw-chords", "nw-chords [--type 0|1|2] [--tempo-type -1|0|1] [--beats] IN",
    "Prints the chords (chord SECONDS BEAT LABEL), with --beats the beats\n"
    "(beat SECONDS INDEX) and bar lines (bar SECONDS BEAT BAR), and last the\n"
    "tempo (tempo BPM) that the audio analysis finds in the file IN.\n"
    "  --type        0 online, 1 offline, 2 semi-offline (default)\n"
    "  --tempo-type  1 double, 0 normal (default), -1 half tempo"};

int fail(const std::string& what, const std::string& reason) { return nw::tools::failure(kSpec, what + ": " + reason); }

// Compares with the exact decimal form, so "01", "+1" or "1x" is refused. On failure *value is
// left as it was.
bool parseChoice(const char* text, std::initializer_list<int> allowed, int* value) {
    for (int a : allowed)
        if (std::to_string(a) == text) {
            *value = a;
            return true;
        }
    return false;
}

// One record for the three kinds of callback. For a chord a, b and c are root, type and bass; for
// a beat a is the tatum, for a bar its number.
struct Event {
    int kind;  // 0 chord, 1 beat, 2 bar
    int beat;
    int a, b, c;
};

std::string label(int root, int type, int bass) {
    // Wraps any integer into 0 to 11, negatives included: -1 gives (-1 + 12) % 12 = 11.
    auto name = [](int pc) { return std::string(harva::rootNames[static_cast<std::size_t>(((pc % 12) + 12) % 12)]); };
    std::string text = name(root) + ":";
    // A type outside the name table is printed as its number rather than used as an index.
    text += type >= 0 && type < static_cast<int>(harva::chordTypeNames.size())
                ? std::string(harva::chordTypeNames[static_cast<std::size_t>(type)])
                : std::to_string(type);
    // The bass is left out when it is negative or the same as the root.
    if (bass >= 0 && bass != root) text += "/" + name(bass);
    return text;
}

int run(const nw::tools::Args& args) {
    int type = 2, tempoType = 0;
    bool beats = false;
    std::string path;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--type" || arg == "--tempo-type") {
            if (i + 1 >= args.size()) return nw::tools::usageError(kSpec, arg + " needs a value");
            // Stepping over the value here keeps "-1" after --tempo-type from being taken for an
            // unknown option.
            const std::string& value = args[++i];
            const bool ok = arg == "--type" ? parseChoice(value.c_str(), {0, 1, 2}, &type)
                                            : parseChoice(value.c_str(), {-1, 0, 1}, &tempoType);
            if (!ok) return nw::tools::usageError(kSpec, "bad " + arg + " " + value);
        } else if (arg == "--beats") {
            beats = true;
        } else if (!arg.empty() && arg[0] == '-') {
            return nw::tools::usageError(kSpec, "unknown option " + arg);
        } else if (path.empty()) {
            path = arg;
        } else {
            return nw::tools::usageError(kSpec, "one input file only");
        }
    }
    if (path.empty()) return nw::tools::usageError(kSpec, "no input file");

    HarvaIOSWrapper bridge;
    // Events are stored and printed only after the analysis ends, because their times come from
    // the tatum array read then. It also means a failed run prints no partial result.
    std::vector<Event> events;
    // Stays 0, and is printed as 0.00, if the finish callback never reports a tempo.
    double tempo = 0.0;
    bridge.setChordUpdate([&](int beat, int root, int chordType, int bass, int, double, HarvaIOSWrapper&) {
        events.push_back(Event{0, beat, root, chordType, bass});
    });
    bridge.setBeatUpdate([&](int beat, int tatum, double, HarvaIOSWrapper&) {
        events.push_back(Event{1, beat, tatum, 0, 0});
    });
    bridge.setBarlineUpdate([&](int beat, int bar, double, HarvaIOSWrapper&) {
        events.push_back(Event{2, beat, bar, 0, 0});
    });
    bridge.setDidFinishAnalysis([&](double bpm, int, HarvaIOSWrapper&) { tempo = bpm; });
    // 44100 must agree with the rate streamMono delivers.
    if (!bridge.setUpAnalysisWithSampleFreq(44100, type, tempoType, 0, 15))
        return fail(path, "the analysis model did not load");

    std::vector<float> block;
    block.reserve(kFeedBlock);
    long long nonFinite = 0;
    // The sink returns nothing and so cannot stop the reader. Once this is set it ignores further
    // samples, and the failure is reported after the read.
    bool engineFailed = false;
    auto flush = [&] {
        if (!block.empty() && !bridge.addData(block.data(), static_cast<unsigned>(block.size()))) engineFailed = true;
        block.clear();
    };
    std::string reason;
    try {
        const bool read = nwtools::streamMono(
            path,
            [&](const float* samples, std::size_t n) {
                // Whole runs at a time: a call per sample was a few per cent
                // of the tool's time.
                for (std::size_t i = 0; i < n && !engineFailed;) {
                    // block is never full here, because a full one is flushed at once, so take is
                    // at least 1 and the loop advances. With chunks of 4096, four fill 16384; the
                    // fifth gives 1616 to complete the block and its other 2480 start the next.
                    const std::size_t take = std::min(n - i, kFeedBlock - block.size());
                    for (std::size_t j = i; j < i + take; ++j) nonFinite += std::isfinite(samples[j]) ? 0 : 1;
                    block.insert(block.end(), samples + i, samples + i + take);
                    i += take;
                    if (block.size() == kFeedBlock) flush();
                }
            },
            reason);
        if (!read) return fail(path, reason);
        // Sends the unfinished last block, which must reach the bridge before endOfData.
        flush();
        if (engineFailed) return fail(path, "the analysis failed while reading");
        if (!bridge.endOfData()) return fail(path, "the analysis failed at the end of the data");
    } catch (const std::exception& e) {
        return fail(path, e.what());
    }
    // A note only: the results are still printed and the exit code stays 0.
    if (nonFinite > 0) std::fprintf(stderr, "nw-chords: %s: %lld non-finite samples fed as 0\n", path.c_str(), nonFinite);

    const int tatums = static_cast<int>(bridge.tatumArray().size());
    // An index outside the tatum array gets time 0 instead of a lookup.
    auto seconds = [&](int beat) { return beat >= 0 && beat < tatums ? bridge.timeFromTatum(beat) : 0.0; };
    // Printed in the order the callbacks came, not sorted by time. Beats and bars are recorded in
    // any case and dropped here without --beats.
    for (const Event& e : events) {
        if (e.kind == 0)
            std::printf("chord %.3f %d %s\n", seconds(e.beat), e.beat, label(e.a, e.b, e.c).c_str());
        else if (e.kind == 1 && beats)
            std::printf("beat %.3f %d\n", seconds(e.beat), e.beat);
        else if (e.kind == 2 && beats)
            std::printf("bar %.3f %d %d\n", seconds(e.beat), e.beat, e.a);
    }
    std::printf("tempo %.2f\n", tempo);
    return 0;
}

}  // namespace

int main(int argc, char** argv) { return nw::tools::runTool(kSpec, argc, argv, run); }
