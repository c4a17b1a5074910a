// nw-seq export FILE.nwv1 song|pattern DEVICE OUT.mid [--render source]
//
// Loads the project the way nw-seq play does (ProjectLoading.h) into a hub
// on an engine that does not run, and writes what the hub exports for
// DEVICE (0-7). With "--render source" pattern phrases keep their own notes
// (the test renderer); otherwise the framework's converter renders them.
#include "tools/nw-seq/ExportCommand.h"

#include <memory>
#include <optional>

#include "platform/audio/AudioDriver.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/AtomicFile.h"
#include "sequencer/hub/SequenceManager.h"
#include "sequencer/testing/SourcePatternRenderer.h"
#include "tools/nw-seq/ProjectLoading.h"

namespace nw::tools::seq {

namespace {

using namespace nw::sequencer;

// The first song block whose data the hub could not read, with the reader's
// status: an export without it would be missing music.
struct BlockFailures : SequenceManagerDelegate {
    std::optional<std::int64_t> block;
    std::int32_t status = 0;
    void sequenceManagerReceiveControlChange(SequenceManager&, std::uint8_t, std::uint8_t, std::uint8_t) override {}
    void sequenceManagerReceivePitchBend(SequenceManager&, std::uint8_t, std::uint8_t, std::uint8_t) override {}
    bool respondsToDidFailWithErrorPhraseIndex() const override { return true; }
    void sequenceManagerDidFailWithErrorPhraseIndex(SequenceManager&, std::int32_t error, SeqMode mode,
                                                    std::int64_t index) override {
        if (mode != kSeqModeSong || block) return;
        block = index;
        status = error;
    }
};

}  // namespace

int runExport(const ToolSpec& spec, const Args& args) {
    Args a = args;
    bool sourceRender = false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i] != "--render") continue;
        if (i + 1 >= a.size() || a[i + 1] != "source") return usageError(spec, "--render takes 'source'");
        sourceRender = true;
        a.erase(a.begin() + static_cast<std::ptrdiff_t>(i), a.begin() + static_cast<std::ptrdiff_t>(i) + 2);
        break;
    }
    for (const auto& s : a) {
        if (s.size() > 1 && s[0] == '-') return usageError(spec, "unknown option '" + s + "'");
    }
    if (a.size() != 4) return usageError(spec, "export takes FILE song|pattern DEVICE OUT");
    const std::string& in = a[0];
    const std::string& what = a[1];
    const std::string& out = a[3];
    if (what != "song" && what != "pattern") return usageError(spec, "export what: 'song' or 'pattern', not '" + what + "'");
    const std::optional<long> device = parseInteger(a[2], 0, 7);
    if (!device) return usageError(spec, "DEVICE is 0 to 7, not '" + a[2] + "'");

    std::string error;
    const auto project = readProjectFile(in, &error);
    if (!project) return failure(spec, error);

    dispatch::markMainThread();
    // An engine that never runs: the hub needs one to exist.
    MultiChannelAUPlayer::Dependencies engineDeps;
    engineDeps.driver = std::make_shared<platform::audio::OfflineDriver>();
    engineDeps.toneGenerator.create = [](const TgWaveConfig*) -> CKsynIF* { return nullptr; };
    engineDeps.machineName = "x86_64";
    MultiChannelAUPlayer engine(std::move(engineDeps));
    SequenceManager::Dependencies hubDeps;
    hubDeps.engine = &engine;
    hubDeps.startAudio = false;
    if (sourceRender) hubDeps.renderer = std::make_shared<sequencer::testing::SourcePatternRenderer>();
    int status = 0;
    {
        SequenceManager hub(std::move(hubDeps));
        BlockFailures failures;
        hub.setDelegate(&failures);
        loadProjectIntoHub(*project, hub);
        if (failures.block) {
            status = failure(spec, in + ": song block " + std::to_string(*failures.block) + " does not read: " +
                                       platform::audio::sequenceStatusName(failures.status));
        }
        if (status == 0) {
            const auto smf = what == "song" ? hub.songSmfDataWithDevice(static_cast<std::int32_t>(*device))
                                            : hub.patternSmfDataWithDevice(static_cast<std::int32_t>(*device));
            if (!smf) {
                status = failure(spec, "cannot export the " + what + " of " + in);
            } else if (!foundation::writeFileAtomically(out, *smf, &error)) {
                status = failure(spec, error);
            }
        }
        dispatch::drainMainQueue();
        hub.setDelegate(nullptr);
    }
    dispatch::drainMainQueue();
    return status;
}

}  // namespace nw::tools::seq
