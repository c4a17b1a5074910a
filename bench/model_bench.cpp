// The song model's hot paths: an observed setter on the live model (every
// control, paste and load goes through one per field), a project copy through
// the setters (a load or new project), and archiving a whole project (a save).
#include <benchmark/benchmark.h>

#include "model/ModelArchive.h"
#include "model/ModelManager.h"

using namespace nw::model;

namespace {

struct QuietDelegate : ModelManagerDelegate {
    std::int64_t seen = 0;
    void observeValueForKeyOfTrackModel(const std::string&, TrackModel&, std::int64_t index,
                                        const ModelChange&) override {
        seen += index;
    }
};

ModelManager& observedManager() {
    static ModelManager& mm = [] () -> ModelManager& {
        ModelManager& m = ModelManager::sharedManager();
        m.registerAllObservers();
        m.addDelegate(std::make_shared<QuietDelegate>());
        m.addDelegate(std::make_shared<QuietDelegate>());
        return m;
    }();
    return mm;
}

void BM_ObservedSetter(benchmark::State& state) {
    TrackModel* part = observedManager().trackModelAtIndex(3);
    std::int64_t v = 0;
    for (auto _ : state) part->setVolume(++v & 127);
}
BENCHMARK(BM_ObservedSetter);

void BM_CopyProjectIntoLive(benchmark::State& state) {
    ModelManager& mm = observedManager();
    Project fresh;
    for (auto _ : state) fresh.copyProject(mm.project());
}
BENCHMARK(BM_CopyProjectIntoLive)->Unit(benchmark::kMillisecond);

void BM_ArchiveProject(benchmark::State& state) {
    registerModelArchiveClasses();
    auto project = std::make_shared<Project>();
    for (auto _ : state) benchmark::DoNotOptimize(archivedModelData(project));
}
BENCHMARK(BM_ArchiveProject)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
