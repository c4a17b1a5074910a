// nw-seq export FILE.nwv1 song|pattern DEVICE OUT.mid [--render source]
//
// Decodes the project into the live project, makes the pattern phrases of
// every valid slot and the song phrases of every valid block, registers the
// blocks' tracks in the song sequence of a hub on an engine that does not
// run, and writes what the hub exports for DEVICE (0-7). With
// "--render source" pattern phrases keep their own notes (the test
// renderer); otherwise the framework's converter renders them.
#include "tools/nw-seq/ExportCommand.h"

#include <memory>

#include "model/ModelArchive.h"
#include "model/ModelManager.h"
#include "platform/audio/AudioDriver.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/AtomicFile.h"
#include "sequencer/StyleRenderer.h"
#include "sequencer/hub/SequenceManager.h"
#include "sequencer/testing/SourcePatternRenderer.h"

namespace nw::tools::seq {

namespace {

using namespace nw::sequencer;

// Stand-in for the hub's song-block playback set-up (which replaces it): a
// block's rebuilt events go into its track.
struct BlockEventsStandIn : SongPhraseDelegate {
    void songPhraseDidChangeSongEvents(SongPhrase& phrase, const EventList& events, std::int32_t) override {
        const auto& track = phrase.songTrack();
        track->SEQRemoveAllEventsOnMainThreadOnlyNotifyingToDelegate(false);
        if (!events.empty()) track->SEQInsertEventsOnMainThreadOnly(events, false);
    }
};

// What the pattern phrases ask of their delegate; an export needs nothing.
struct PhraseEventsIgnored : PatternPhraseDelegate {
    void patternPhraseDidChangeSongEvents(PatternPhrase&, const EventList&, std::int32_t) override {}
};

// Stand-in for the song-block layout (the hub's song-block work replaces
// it): a looping block repeats up to the next block of its part or the song
// end; any other block plays once.
double loopCountOfBlock(model::ModelManager& mm, int index) {
    const model::SongPhraseModel* b = mm.songPhraseModelAtIndex(index);
    if (!b->loopSwitch() || b->songPhLength() <= 0.0) return 1.0;
    double end = mm.commonModel().songLength();
    for (int i = 0; i < kSongPhraseCount; ++i) {
        const model::SongPhraseModel* o = mm.songPhraseModelAtIndex(i);
        if (i != index && o && o->isValid() && o->trackNumber() == b->trackNumber() &&
            o->startPosition() > b->startPosition() && o->startPosition() < end)
            end = o->startPosition();
    }
    return end > b->startPosition() ? (end - b->startPosition()) / b->songPhLength() : 1.0;
}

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
    const auto bytes = readInputFile(in, &error);
    if (!bytes) return failure(spec, error);
    model::registerModelArchiveClasses();
    foundation::ArchiveError archiveError = foundation::ArchiveError::None;
    auto project = model::unarchiveModelData<model::Project>(*bytes, &archiveError);
    if (!project) return failure(spec, "cannot decode " + in + ": " + foundation::toString(archiveError));

    dispatch::markMainThread();
    auto& mm = model::ModelManager::sharedManager();
    project->copyProject(mm.project());
    if (sourceRender) setStyleRenderer(std::make_shared<sequencer::testing::SourcePatternRenderer>());

    // An engine that never runs: the hub needs one to exist.
    MultiChannelAUPlayer::Dependencies engineDeps;
    engineDeps.driver = std::make_shared<platform::audio::OfflineDriver>();
    engineDeps.toneGenerator.create = [](const TgWaveConfig*) -> CKsynIF* { return nullptr; };
    engineDeps.machineName = "x86_64";
    MultiChannelAUPlayer engine(std::move(engineDeps));
    SequenceManager::Dependencies hubDeps;
    hubDeps.engine = &engine;
    hubDeps.startAudio = false;
    int status = 0;
    {
        SequenceManager hub(std::move(hubDeps));
        PhraseEventsIgnored phraseDelegate;
        BlockEventsStandIn blockDelegate;
        PhraseTablesStandIn& tables = hub.phraseTablesStandIn();
        for (int slot = 0; slot < kPatternPhraseCount; ++slot) {
            const model::PhraseModel* m = mm.phraseModelAtIndex(slot);
            if (m && m->isValid())
                tables.pattern[static_cast<std::size_t>(slot)] =
                    PatternPhrase::initWithPhraseIndex(slot, std::nullopt, &phraseDelegate);
        }
        for (int b = 0; b < kSongPhraseCount; ++b) {
            const model::SongPhraseModel* m = mm.songPhraseModelAtIndex(b);
            if (!m || !m->isValid()) continue;
            platform::audio::SequenceStatus read = 0;
            std::shared_ptr<SongPhrase> phrase = SongPhrase::initWithPhraseIndex(b, std::nullopt, &blockDelegate, &read);
            if (!phrase) continue;
            if (read != platform::audio::kSequenceNoErr) {
                status = failure(spec, in + ": song block " + std::to_string(b) + " does not read: " +
                                           platform::audio::sequenceStatusName(read));
                break;
            }
            phrase->updateSongEventsWithLoopCount(loopCountOfBlock(mm, b));
            tables.song[static_cast<std::size_t>(b)] = phrase;
            hub.renderCopies().setOwner(kSeqModeSong, b, phrase->songTrack().get(), kNoVoice);
            hub.addSongTrack(phrase->songTrack(), 0, kSeqModeSong);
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
    }
    dispatch::drainMainQueue();
    setStyleRenderer(nullptr);
    return status;
}

}  // namespace nw::tools::seq
