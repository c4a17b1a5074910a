// nw-mkdemo OUT.nwv1: the demo project the app ships and loads on a first
// start, made at build time with the model's own API and archiver, so that it
// always decodes with the model it ships beside. 4/4 at 120 bpm; sections A
// and B; part 0 of A plays four measures of quarter notes C4 D4 E4 F4 G4 over
// and over at velocity 100, with a bass line in A and a phrase in B besides.
// The song holds section A's two phrases as blocks from the first measure, so
// play on the loaded project is heard: the file keeps no active phrase (a
// loaded part follows its song blocks until the user picks a phrase).
// Exit status 0, 2 for bad usage, otherwise 1 with one line on standard
// error (tools/common/Tool.h); the file is written atomically.
#include "model/ModelArchive.h"
#include "model/Project.h"
#include "platform/audio/sequence/MusicSequence.h"
#include "platform/foundation/AtomicFile.h"
#include "tools/common/Tool.h"

#include <memory>
#include <string>
#include <vector>

namespace {

using nw::model::Project;

constexpr nw::tools::ToolSpec kSpec{"nw-mkdemo", "nw-mkdemo OUT.nwv1",
                                    "  writes the demo project (4/4, 120 bpm, sections A and B) to OUT"};

constexpr double kBeatsPerMeasure = 4;
constexpr double kPhraseBeats = 4 * kBeatsPerMeasure;  // four measures
constexpr std::int64_t kFourFour = 17;                 // the time-signature table's 4/4

// One note per beat over the phrase, cycling through `keys`.
nw::plist::Data quarterNotes(const std::vector<int>& keys, int channel) {
    nw::platform::audio::MusicSequence seq;
    nw::platform::audio::MusicTrack* track = seq.newTrack();
    for (int beat = 0; beat < static_cast<int>(kPhraseBeats); ++beat) {
        nw::platform::audio::MidiNoteMessage note;
        note.channel = static_cast<std::uint8_t>(channel);
        note.note = static_cast<std::uint8_t>(keys[static_cast<std::size_t>(beat) % keys.size()]);
        note.velocity = 100;
        note.releaseVelocity = 0;
        note.duration = 0.9f;  // a short gap, so repeated keys strike again
        track->add(beat, note);
    }
    track->setLength(kPhraseBeats);
    std::vector<std::uint8_t> bytes;
    seq.smfData(bytes, 480);
    return nw::plist::Data(bytes.begin(), bytes.end());
}

// A song block on `part` from `beat` holding the notes of `phrase`, on the
// part's own voice (-1).
void songBlock(Project& project, std::size_t index, int part, double beat, const nw::model::PhraseModel& phrase) {
    nw::model::SongPhraseModel* block = project.songPhrase(index);
    block->setTrackNumber(part);
    block->setStartPosition(beat);
    block->setSongPhLength(phrase.phraseLength());
    block->setLoopSwitch(false);
    block->setSmfData(phrase.smfData());
    block->setVoiceMSB(-1);
    block->setVoiceLSB(-1);
    block->setVoicePgm(-1);
    block->setIsValid(true);
}

// A recorded phrase in slot section * 8 + part, on the part's own voice.
void recordPhrase(Project& project, int section, int part, const std::vector<int>& keys) {
    nw::model::PhraseModel* phrase = project.phrase(static_cast<std::size_t>(section * nw::model::kTrackCount + part));
    const nw::model::TrackModel* track = project.track(static_cast<std::size_t>(part));
    phrase->setIsValid(true);
    phrase->setPhraseName("Demo " + std::string(1, static_cast<char>('A' + section)) + std::to_string(part + 1));
    phrase->setPhraseLength(kPhraseBeats);
    phrase->setSmfData(quarterNotes(keys, part));
    phrase->setPhraseVceMSB(track->trackVceMSB());
    phrase->setPhraseVceLSB(track->trackVceLSB());
    phrase->setPhraseVcePgm(track->trackVcePgm());
    phrase->setSourceChordRoot(0);
    phrase->setSourceChordType(0);
}

std::shared_ptr<Project> demoProject() {
    auto project = std::make_shared<Project>();
    project->commonModel()->setTempo(120);
    for (std::size_t s : {0u, 1u}) {
        project->section(s)->setSectionLength(kPhraseBeats);
        project->section(s)->setTimeSignature(kFourFour);
        // A section with phrases has a category; 6 marks an empty one, and a
        // load would change it.
        project->section(s)->setCategory(0);
    }
    recordPhrase(*project, 0, 0, {60, 62, 64, 65, 67});
    recordPhrase(*project, 0, 1, {36, 43});
    recordPhrase(*project, 1, 0, {67, 65, 64, 62, 60});
    for (int part : {0, 1})
        songBlock(*project, static_cast<std::size_t>(part), part, 0, *project->phrase(static_cast<std::size_t>(part)));
    // Stamped as a save stamps it, so the load takes it as current.
    project->commonModel()->setFileVersion(std::string(nw::model::kProjectFileVersion));
    return project;
}

int run(const nw::tools::Args& a) {
    if (a.size() != 1) return nw::tools::usageError(kSpec, a.empty() ? "no output file" : "too many arguments");
    if (a[0].size() > 1 && a[0][0] == '-') return nw::tools::usageError(kSpec, "unknown option " + a[0]);
    nw::model::registerModelArchiveClasses();
    nw::foundation::ArchiveError archiveError = nw::foundation::ArchiveError::None;
    const auto bytes = nw::model::archivedModelData(demoProject(), &archiveError);
    if (!bytes) return nw::tools::failure(kSpec, "cannot archive " + a[0] + ": " + nw::foundation::toString(archiveError));
    std::string error;
    return nw::foundation::writeFileAtomically(a[0], *bytes, &error) ? 0 : nw::tools::failure(kSpec, error);
}

}  // namespace

int main(int argc, char** argv) { return nw::tools::runTool(kSpec, argc, argv, run); }
