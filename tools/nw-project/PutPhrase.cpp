/*
 * Converts the bytes of a MIDI file into phrase data and stores such data in a project's phrase
 * slot. phraseFromMidiFile merges the tracks into one, rounds the length up to whole measures and
 * serialises the result; on failure it returns nullopt and writes the reason through error, which
 * must not be null.
 */
#include "tools/nw-project/PutPhrase.h"

#include <cmath>

#include "platform/audio/sequence/MusicSequence.h"

namespace nw::tools::project {

namespace audio = platform::audio;

std::optional<PhraseData> phraseFromMidiFile(const std::vector<std::uint8_t>& bytes, double measureBeats,
                                             std::string* error) {
    audio::MusicSequence file;
    const audio::SequenceStatus status = file.loadSmfData(bytes);
    if (status != audio::kSequenceNoErr) {
        *error = std::string("not a readable MIDI file (") + audio::sequenceStatusName(status) + ")";
        return std::nullopt;
    }
    audio::MusicSequence phrase;
    // Carried over whole, since the loop below keeps only notes and channel messages.
    phrase.tempoTrack() = file.tempoTrack();
    audio::MusicTrack* music = phrase.newTrack();
    bool anyNote = false;
    for (std::size_t i = 0; i < file.trackCount(); ++i) {
        std::vector<audio::MusicEvent> events;
        for (const audio::MusicEvent& e : file.trackAtIndex(i)->events()) {
            if (!e.note() && !e.channelMessage()) continue;  // names, markers and SysEx are not the part's
            anyNote = anyNote || e.note() != nullptr;
            events.push_back(e);
        }
        music->addEvents(std::move(events));
    }
    if (!anyNote) {
        *error = "holds no note";
        return std::nullopt;
    }
    // With 4-beat measures, an end at 16.5 gives 4.125 and so 5 measures, 20 beats. The small
    // subtraction stops rounding noise just above 16 from adding a measure; the minimum is one.
    const double measures = std::max(1.0, std::ceil(music->lastEventEnd() / measureBeats - 1e-9));
    PhraseData out;
    out.lengthBeats = measures * measureBeats;
    music->setLength(out.lengthBeats);
    if (phrase.smfData(out.smf, 480) != audio::kSequenceNoErr) {
        *error = "cannot be written as phrase data";
        return std::nullopt;
    }
    return out;
}

void putPhrase(model::Project& project, int section, int part, const PhraseData& data, const std::string& name) {
    // Eight parts per section: section 1, part 2 is slot 10. Both must name an existing slot, as
    // the pointer is dereferenced directly.
    model::PhraseModel& p = *project.phrase(static_cast<std::size_t>(part + section * 8));
    p.clear();
    p.setPhraseName(name);
    p.setPhraseLength(data.lengthBeats);
    p.setSmfData(plist::Data(data.smf.begin(), data.smf.end()));
    p.setIsValid(true);
}

}  // namespace nw::tools::project
