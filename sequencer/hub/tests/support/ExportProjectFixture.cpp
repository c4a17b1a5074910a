/*
 * Fills the shared model manager with a small fixed project and, when given a path, saves it to a
 * file. buildExportProject starts a new project, sets tempo, lengths and sections, then has phrase
 * and block fill one slot each with MIDI data generated by notePerBeatSmf. The live project is the
 * only state, so whatever it held before is replaced. Archiving comes last because it reads that
 * same project.
 */
#include "support/ExportProjectFixture.h"

#include "model/ModelArchive.h"
#include "model/ModelManager.h"
#include "platform/audio/sequence/MusicSequence.h"

namespace nw::sequencer::test {

// Keys rise by one per beat and are cut to 8 bits, so firstKey + count - 1 has to stay within 127;
// 60 with 16 notes ends at 75.
std::vector<std::uint8_t> notePerBeatSmf(int firstKey, int count, int channel, double gateBeats) {
    platform::audio::MusicSequence seq;
    platform::audio::MusicTrack* t = seq.newTrack();
    for (int i = 0; i < count; ++i) {
        platform::audio::MidiNoteMessage n;
        n.channel = static_cast<std::uint8_t>(channel);
        n.note = static_cast<std::uint8_t>(firstKey + i);
        n.velocity = 100;
        n.releaseVelocity = 0;
        n.duration = static_cast<float>(gateBeats);
        t->add(i, n);
    }
    // The length is set explicitly because the last note ends early: with 16 notes and a gate of
    // 0.5 it stops at beat 15.5, not 16.
    t->setLength(count);
    std::vector<std::uint8_t> bytes;
    seq.smfData(bytes, 480);
    return bytes;
}

namespace {

plist::Data data(const std::vector<std::uint8_t>& b) { return plist::Data(b.begin(), b.end()); }

void phrase(model::ModelManager& mm, int slot, int firstKey) {
    model::PhraseModel* p = mm.phraseModelAtIndex(slot);
    p->setIsValid(true);
    p->setPhraseLength(16.0);
    p->setSourceChordRoot(0);
    p->setSourceChordType(0);
    // Slots 0 and 8 both give channel 0.
    p->setSmfData(data(notePerBeatSmf(firstKey, 16, slot % 8)));
}

void block(model::ModelManager& mm, int index, int part, double start, double length, bool loop, int firstKey) {
    model::SongPhraseModel* b = mm.songPhraseModelAtIndex(index);
    b->setIsValid(true);
    b->setTrackNumber(part);
    b->setStartPosition(start);
    b->setSongPhLength(length);
    b->setLoopSwitch(loop);
    // One note per beat of the block: length 4 from key 30 gives keys 30 to 33.
    b->setSmfData(data(notePerBeatSmf(firstKey, static_cast<int>(length), part)));
}

}  // namespace

bool buildExportProject(const std::filesystem::path& path) {
    model::registerModelArchiveClasses();
    auto& mm = model::ModelManager::sharedManager();
    mm.newProject();
    auto& common = mm.commonModel();
    common.setTempo(120);
    common.setSongLength(32.0);
    for (int s : {0, 1}) {
        model::SectionModel* section = mm.sectionModelAtIndex(s);
        section->setSectionLength(16.0);
        section->setTimeSignature(17);
    }
    phrase(mm, 0, 60);
    phrase(mm, 8, 80);
    block(mm, 0, 2, 0.0, 8.0, false, 40);
    block(mm, 1, 2, 8.0, 8.0, false, 50);
    block(mm, 2, 3, 4.0, 4.0, true, 30);
    // Parts 2 and 3 play programs 1 and 81 (bank 0/0).
    for (const auto& [part, program] : {std::pair{2, 1}, std::pair{3, 81}}) {
        model::TrackModel* m = mm.trackModelAtIndex(part);
        m->setTrackVceMSB(0), m->setTrackVceLSB(0), m->setTrackVcePgm(program);
    }
    // Without a path the live model is the whole result.
    if (path.empty()) return true;
    // The live project is the model manager's: archived through a pointer that owns nothing.
    return model::archiveModelFile(std::shared_ptr<const foundation::Archivable>(std::shared_ptr<void>(), &mm.project()),
                                   path);
}

}  // namespace nw::sequencer::test
