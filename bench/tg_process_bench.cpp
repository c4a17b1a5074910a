// nw-tgrender against fluidsynth as whole processes, in one run, each
// process's own user + system CPU time and peak resident memory read from
// wait4 (the kernel's count for that child). The dense file (60 s, 64 notes
// asked for at every moment): goal, fluidsynth's CPU / ours >= 1.5, start-up
// and the table's load included. The same music for ten minutes, both writing
// a WAV file: goal, our peak memory / fluidsynth's <= 1.3. fluidsynth runs as
// the tone generator is compared with it everywhere: reverb and chorus off,
// 32 voices, 44 100 Hz; ours --dry. Skips, saying why, without the table,
// the files or fluidsynth. Nothing here asserts a time; read the counters.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

const char* kSoundFont = "/usr/share/sounds/sf2/FluidR3_GM.sf2";

struct Usage {
    bool ok = false;
    double cpuSeconds = 0;
    double peakMb = 0;
};

// Runs argv with its output to /dev/null; the child's own CPU time and peak
// resident set.
Usage run(const std::vector<std::string>& argv) {
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    Usage u;
    const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return u;
    int status = 0;
    rusage r {};
    if (wait4(pid, &status, 0, &r) != pid) return u;
    u.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    u.cpuSeconds = static_cast<double>(r.ru_utime.tv_sec + r.ru_stime.tv_sec) +
                   static_cast<double>(r.ru_utime.tv_usec + r.ru_stime.tv_usec) * 1e-6;
    u.peakMb = static_cast<double>(r.ru_maxrss) / 1024.0;  // kilobytes on Linux
    return u;
}

std::vector<std::string> ours(const std::string& midi, const std::string& wav) {
    return {NW_TGRENDER_BIN, midi, wav, "--dry"};
}
std::vector<std::string> fluidsynth(const std::string& midi, const std::string& wav) {
    return {"fluidsynth", "-ni", "-R", "0", "-C", "0", "-o", "synth.polyphony=32", "-r", "44100",
            "-F", wav, kSoundFont, midi};
}

// Empty when the table, the files and fluidsynth are there; else why not.
std::string missing(const std::vector<std::string>& files) {
    if (!fs::exists(fs::path(NW_RESOURCE_DIR) / "Noteweave.tbl"))
        return "no Noteweave.tbl in the build's resources (package fluid-soundfont-gm)";
    for (const std::string& f : files)
        if (!fs::exists(f)) return "missing " + f;
    if (std::system("command -v fluidsynth >/dev/null 2>&1") != 0) return "fluidsynth is missing (package fluidsynth)";
    return {};
}

void BM_WholeProcessCpuOnTheDenseFile(benchmark::State& state) {
    const std::string dense = std::string(NW_BENCH_DATA_DIR) + "/tg-dense.mid";
    if (const std::string why = missing({dense, kSoundFont}); !why.empty()) {
        state.SkipWithError(why.c_str());
        return;
    }
    Usage a, b;
    for (auto _ : state) {
        a = run(ours(dense, "/dev/null"));
        b = run(fluidsynth(dense, "/dev/null"));
    }
    if (!a.ok || !b.ok) {
        state.SkipWithError(!a.ok ? "nw-tgrender failed" : "fluidsynth failed");
        return;
    }
    state.counters["ours_cpu_s"] = a.cpuSeconds;
    state.counters["fluidsynth_cpu_s"] = b.cpuSeconds;
    state.counters["ratio_fluid_over_ours"] = a.cpuSeconds > 0 ? b.cpuSeconds / a.cpuSeconds : 0;  // goal >= 1.5
}
BENCHMARK(BM_WholeProcessCpuOnTheDenseFile)->Iterations(1)->Unit(benchmark::kSecond);

void BM_PeakMemoryOfATenMinuteRender(benchmark::State& state) {
    const std::string ten = std::string(NW_BENCH_DATA_DIR) + "/tg-ten-minutes.mid";
    if (const std::string why = missing({ten, kSoundFont}); !why.empty()) {
        state.SkipWithError(why.c_str());
        return;
    }
    // Real files, so that a writer that holds its output shows it.
    const fs::path dir = fs::temp_directory_path() / ("nw-tg-process-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    Usage a, b;
    for (auto _ : state) {
        a = run(ours(ten, (dir / "ours.wav").string()));
        b = run(fluidsynth(ten, (dir / "fluidsynth.wav").string()));
    }
    fs::remove_all(dir);
    if (!a.ok || !b.ok) {
        state.SkipWithError(!a.ok ? "nw-tgrender failed" : "fluidsynth failed");
        return;
    }
    state.counters["ours_peak_mb"] = a.peakMb;
    state.counters["fluidsynth_peak_mb"] = b.peakMb;
    state.counters["ratio_ours_over_fluid"] = b.peakMb > 0 ? a.peakMb / b.peakMb : 0;  // goal <= 1.3
    state.counters["ours_cpu_s"] = a.cpuSeconds;
    state.counters["fluidsynth_cpu_s"] = b.cpuSeconds;
}
BENCHMARK(BM_PeakMemoryOfATenMinuteRender)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
