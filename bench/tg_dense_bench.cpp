// The tone generator on the dense General MIDI file (60 s, fifteen melodic
// channels asking 64 notes at once, drums on channel 10) at 44 100 Hz in
// 256-frame calls, through MIDI input, parts, keys, drivers and renderer;
// and fluidsynth on the same file with 32 voices, in the same run. Reports
// our CPU time, fluidsynth's child CPU time less a one-note file's (its
// start-up and SoundFont load), their ratio (goal: fluidsynth / ours >= 1.5),
// the mean and worst 256-frame call in CPU time (goal: worst <= 1.45 ms, a
// quarter of the call's 5.8 ms of sound), and the allocations and frees made
// while the file renders (goal: 0). The output buffers are sized and touched
// before the clock starts, so our time is the core's (MIDI input and Process)
// and the loop's, not the kernel's first touch of 25 MB of output. Skips,
// saying why, without the table, the file or fluidsynth.
#include "sources_softsynth/KsynIF.h"
#include "sources_softsynth/tests/support/RenderAllocCount.h"
#include "tools/nw-tgrender/MidiFileReader.h"
#include "tools/nw-tgrender/RenderLoop.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

const char* kSoundFont = "/usr/share/sounds/sf2/FluidR3_GM.sf2";

std::vector<uint8_t> readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

double cpuSeconds() {
    timespec t {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The calling thread's CPU time: a call's own work, not the time another
// process held the core meanwhile.
double threadCpuSeconds() {
    timespec t {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

double childCpuSeconds() {
    rusage u {};
    getrusage(RUSAGE_CHILDREN, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
}

// fluidsynth's CPU time on one file; negative when it failed.
double fluidCpu(const std::string& midi) {
    const std::string cmd = std::string("fluidsynth -ni -R 0 -C 0 -o synth.polyphony=32 -T raw -F /dev/null -r 44100 ") +
                            kSoundFont + " '" + midi + "' >/dev/null 2>&1";
    const double before = childCpuSeconds();
    if (std::system(cmd.c_str()) != 0) return -1.0;
    return childCpuSeconds() - before;
}

void BM_DenseGmFile(benchmark::State& state) {
    const std::string table = std::string(NW_RESOURCE_DIR) + "/Noteweave.tbl";
    const std::string dense = std::string(NW_BENCH_DATA_DIR) + "/tg-dense.mid";
    const std::string one = std::string(NW_BENCH_DATA_DIR) + "/tg-one-note.mid";
    std::vector<uint8_t> image = readAll(table);
    TgWaveConfig config;
    if (image.empty() || PrepareWaveTable(image.data(), image.size(), &config) != 0) {
        state.SkipWithError("no accepted Noteweave.tbl in the build's resources (package fluid-soundfont-gm)");
        return;
    }
    std::vector<nw::tgrender::TimedMessage> messages;
    std::string error;
    if (!nw::tgrender::ReadMidiFile(readAll(dense), &messages, &error)) {
        state.SkipWithError(("the dense file " + dense + ": " + error).c_str());
        return;
    }
    if (std::system("command -v fluidsynth >/dev/null 2>&1") != 0) {
        state.SkipWithError("fluidsynth is missing (package fluidsynth)");
        return;
    }
    double ours = 0, worst = 0, total = 0;
    long calls = 0;
    int allocations = 0;
    for (auto _ : state) {
        std::unique_ptr<CKsynIF> core(CreateTgCore(&config));
        core->SetSampleRate(44100.0f);
        nw::tgrender::SendStartupMessages(core.get());
        nw::tgrender::StereoBuffer out;
        const auto frames = static_cast<size_t>(nw::tgrender::RenderCapacity(messages, 44100));
        out.left.assign(frames, 0.0f);
        out.right.assign(frames, 0.0f);
        double start = 0;
        nw::tgrender::RenderOptions options;
        options.dry = true;  // effects off, as fluidsynth renders with reverb and chorus off
        options.observer = [&](bool before) {
            if (before) {
                start = threadCpuSeconds();
                return;
            }
            const double s = threadCpuSeconds() - start;
            worst = std::max(worst, s);
            total += s;
            ++calls;
        };
        nwtest::gRenderAllocs = 0;
        const double cpu0 = cpuSeconds();
        {
            nwtest::RenderingScope rendering;
            nw::tgrender::RenderMessages(core.get(), messages, 44100, &out, options);
        }
        ours = cpuSeconds() - cpu0;
        allocations = nwtest::gRenderAllocs.load();
        benchmark::DoNotOptimize(out.left.data());
    }
    const double fluid = fluidCpu(dense) - fluidCpu(one);
    state.counters["ours_cpu_s"] = ours;
    state.counters["fluidsynth_cpu_s"] = fluid;
    state.counters["ratio_fluid_over_ours"] = ours > 0 ? fluid / ours : 0;
    state.counters["mean_call_ms"] = calls ? total / calls * 1e3 : 0;
    state.counters["worst_call_ms"] = worst * 1e3;
    state.counters["allocations"] = allocations;
}
BENCHMARK(BM_DenseGmFile)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
