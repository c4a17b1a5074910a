// The whole analysis pipeline on a four-minute rendered song (read, mix to
// mono, bridge type 2, end of data), beside Debian's `aubio beat` on the same
// file (wall clock, best of three): counters aubio_s and x_aubio (our time
// over aubio's). And the two tools as a user runs them, in the same run:
// `nw-chords --beats` (chords, beats and bars) against `aubiotrack` (aubio's
// C beat tracker, beats alone), each a whole process whose CPU time (user +
// system, from wait4) is the best of three, taken in turns so that a load on
// the machine falls on both alike; goal: nw-chords / aubiotrack <= 1.0. The
// song is made once into the build tree with mido, fluidsynth and sox.
#include <benchmark/benchmark.h>

#include "analysis/bridge/HarvaIOSWrapper.h"
#include "tools/nw-beats/AudioReader.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

const char* kScript = R"(
import sys, mido
tpb, bpm, bars = 480, 124, 128
prog = [(0, (0, 4, 7)), (9, (0, 3, 7, 10)), (5, (0, 4, 7, 11)), (7, (0, 4, 7, 10))]
ev = []
def note(ch, t, n, v, l):
    ev.append((t, 1, mido.Message('note_on', channel=ch, note=n, velocity=v)))
    ev.append((t + l, 0, mido.Message('note_off', channel=ch, note=n, velocity=0)))
for bar in range(bars):
    root, shape = prog[bar % 4]
    for b in range(4):
        t = (bar * 4 + b) * tpb
        for iv in shape:
            note(0, t, 60 + (root + iv) % 12, 80, tpb - 40)
        note(1, t, 36 + root + (7 if b == 2 else 0) - (12 if root + (7 if b == 2 else 0) > 7 else 0), 100, tpb - 60)
        note(9, t, 36 if b % 2 == 0 else 38, 100, 60)
        note(9, t + tpb // 2, 42, 60, 40)
mid = mido.MidiFile(ticks_per_beat=tpb)
tr = mido.MidiTrack(); mid.tracks.append(tr)
tr.append(mido.MetaMessage('set_tempo', tempo=mido.bpm2tempo(bpm)))
tr.append(mido.Message('program_change', channel=0, program=0))
tr.append(mido.Message('program_change', channel=1, program=33))
ev.sort(key=lambda e: (e[0], e[1]))
now = 0
for t, _, m in ev:
    tr.append(m.copy(time=t - now)); now = t
mid.save(sys.argv[1])
)";

// The song's path, made on first use; empty when a tool is missing.
std::string song() {
    const std::string dir = NW_BENCH_DATA_DIR;
    const std::string wav = dir + "/analysis-song-4min.wav";
    if (std::filesystem::exists(wav)) return wav;
    std::filesystem::create_directories(dir);
    const std::string script = dir + "/song.py", mid = dir + "/song.mid", raw = dir + "/song-raw.wav";
    std::ofstream(script) << kScript;
    const std::string command = "/usr/bin/python3 " + script + " " + mid + " && fluidsynth -ni -F " + raw +
                                " -r 44100 /usr/share/sounds/sf2/FluidR3_GM.sf2 " + mid +
                                " >/dev/null 2>&1 && sox " + raw + " " + wav + ".tmp.wav gain -n -1 && mv " + wav +
                                ".tmp.wav " + wav;
    return std::system(command.c_str()) == 0 ? wav : std::string();
}

double seconds(const std::chrono::steady_clock::time_point& since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

double aubioSeconds(const std::string& wav) {
    double best = 1e9;
    for (int i = 0; i < 3; ++i) {
        const auto start = std::chrono::steady_clock::now();
        if (std::system(("aubio beat " + wav + " > /dev/null 2>&1").c_str()) != 0) return 0.0;
        best = std::min(best, seconds(start));
    }
    return best;
}

extern "C" char** environ;

// The CPU time (user + system) of one run of `argv` with its output sent to
// /dev/null; negative when it could not run or failed.
double processCpuSeconds(const std::vector<std::string>& argv) {
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return -1.0;
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1.0;
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

bool analyse(const std::string& wav) {
    HarvaIOSWrapper bridge;
    if (!bridge.setUpAnalysisWithSampleFreq(44100, 2, 0, 0, 15)) return false;
    std::vector<float> block;
    block.reserve(18000);
    bool ok = true;
    std::string reason;
    ok = nwtools::streamMono(
        wav,
        [&](const float* s, std::size_t n) {
            for (std::size_t i = 0; i < n; ++i) {
                block.push_back(s[i]);
                if (block.size() == 18000) {
                    ok = bridge.addData(block.data(), 18000) && ok;
                    block.clear();
                }
            }
        },
        reason) && ok;
    if (!block.empty()) ok = bridge.addData(block.data(), static_cast<unsigned>(block.size())) && ok;
    return bridge.endOfData() && ok;
}

void BM_WholeSongAgainstAubio(benchmark::State& state) {
    const std::string wav = song();
    if (wav.empty()) {
        state.SkipWithError("the song could not be made (python3-mido, fluidsynth, sox)");
        return;
    }
    const double aubio = aubioSeconds(wav);
    double ours = 1e9;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (!analyse(wav)) {
            state.SkipWithError("the analysis failed");
            return;
        }
        ours = std::min(ours, seconds(start));
    }
    state.counters["ours_s"] = ours;
    state.counters["aubio_s"] = aubio;
    state.counters["x_aubio"] = aubio > 0.0 ? ours / aubio : 0.0;
}
BENCHMARK(BM_WholeSongAgainstAubio)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_NwChordsAgainstAubiotrack(benchmark::State& state) {
    const std::string wav = song();
    if (wav.empty()) {
        state.SkipWithError("the song could not be made (python3-mido, fluidsynth, sox)");
        return;
    }
    double ours = 1e9, aubio = 1e9;
    for (auto _ : state) {
        for (int run = 0; run < 3; ++run) {
            const double a = processCpuSeconds({NW_CHORDS_BIN, "--beats", wav});
            const double b = processCpuSeconds({"aubiotrack", "-i", wav});
            if (a < 0.0 || b < 0.0) {
                state.SkipWithError(a < 0.0 ? "nw-chords failed on the song" : "aubiotrack is missing (package aubio-tools)");
                return;
            }
            ours = std::min(ours, a);
            aubio = std::min(aubio, b);
        }
    }
    state.counters["nw_chords_cpu_s"] = ours;
    state.counters["aubiotrack_cpu_s"] = aubio;
    state.counters["ratio_ours_over_aubio"] = ours / aubio;  // goal <= 1.0
}
BENCHMARK(BM_NwChordsAgainstAubiotrack)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
