// The project store on a full project (every phrase and song block holding
// 4 KB of MIDI data): the working-copy autosave, and the four start-up load
// stages that restore it. Goal: 150 ms each in the optimised build.
#include "model/ModelArchive.h"
#include "model/ModelManager.h"
#include "model/store/FileManager.h"
#include "platform/foundation/Paths.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <random>

#include <unistd.h>

namespace {

using nw::model::ModelManager;
using nw::model::store::FileManager;

// Every voice is listed, so the full project passes the check.
struct AllVoices : nw::model::ContentCatalog {
    bool containsVoiceWithMSB(std::int64_t, std::int64_t, std::int64_t) const override { return true; }
    bool containsStyleFileName(const std::string&) const override { return true; }
};

// The benchmark's own home, removed when the program ends.
struct BenchHome {
    std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("nw-store-bench-" + std::to_string(::getpid()));
    ~BenchHome() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

void setUpFullProject() {
    static bool done = false;
    if (done) return;
    done = true;
    static BenchHome benchHome;
    const auto& home = benchHome.path;
    ::setenv("NOTEWEAVE_HOME", home.c_str(), 1);
    nw::foundation::ensureHomeLayout();
    ModelManager& mm = ModelManager::sharedManager();
    mm.setContentCatalog(std::make_shared<AllVoices>());
    FileManager::installModelHooks();
    std::mt19937 rng(7);
    auto data = [&] {
        nw::plist::Data d(4096);
        for (auto& b : d) b = static_cast<std::uint8_t>(rng());
        return d;
    };
    for (auto& p : mm.project().phraseModelArray()) {
        p->setIsValid(true);
        p->setSmfData(data());
    }
    for (auto& b : mm.project().songPhraseModelArray()) {
        b->setIsValid(true);
        b->setSmfData(data());
    }
}

void OverwriteActiveProject(benchmark::State& state) {
    setUpFullProject();
    for (auto _ : state) {
        if (!FileManager::overwriteActiveProject()) state.SkipWithError("the working copy could not be written");
    }
}
BENCHMARK(OverwriteActiveProject)->Unit(benchmark::kMillisecond);

void LoadStages(benchmark::State& state) {
    setUpFullProject();
    if (!FileManager::overwriteActiveProject()) state.SkipWithError("the working copy could not be written");
    ModelManager& mm = ModelManager::sharedManager();
    for (auto _ : state) {
        if (!mm.loadActiveProject_Step1()) {
            state.SkipWithError("the working copy was refused");
            break;
        }
        mm.loadActiveProject_Step2();
        mm.loadActiveProject_Step3();
        mm.loadActiveProject_Step4();
    }
}
BENCHMARK(LoadStages)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
