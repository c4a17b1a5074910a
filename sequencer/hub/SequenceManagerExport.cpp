// The hub's Standard MIDI File export: the song (the song sequence's tracks,
// their voices mapped for a target instrument and put back afterwards) and
// the pattern (the section chain strung together in a temporary sequence).
// Main thread.
#include <limits>

#include "model/ModelManager.h"
#include "sequencer/SequenceTool.h"
#include "sequencer/SequencerContents.h"
#include "sequencer/hub/SequenceManager.h"

namespace nw::sequencer {

namespace {

std::int32_t setupEventFlagForDevice(std::int32_t device) { return device == 0 ? 0 : device == 2 ? 3 : 2; }
bool isFormat0Device(std::int32_t device) { return device == 0 || device == 5; }

std::string partNameOfChannel(model::ModelManager& mm, std::uint8_t channel) {
    const std::int64_t part = mm.commonModel().trackIndexOfChannel(channel);
    const model::TrackModel* m = part >= 0 ? mm.trackModelAtIndex(static_cast<std::int32_t>(part)) : nullptr;
    return m && m->trackName() ? *m->trackName() : std::string();
}

struct SavedVoice {
    SongTrack* track;
    bool enabled;
    std::uint8_t msb, lsb, program;
};

}  // namespace

// The voice a track is exported with, packed: its own when its part links
// voices to phrases and it has one, else its part's.
std::uint32_t SequenceManager::exportVoiceOf(const SongTrack& track) const {
    const std::int64_t part = modelManager_->commonModel().trackIndexOfChannel(track.trackCh());
    const model::TrackModel* m = part >= 0 ? modelManager_->trackModelAtIndex(static_cast<std::int32_t>(part)) : nullptr;
    if (m && m->voiceLink() && track.isTrackVoiceEnabled())
        return packVoice(track.trackVoiceBankSelMSB(), track.trackVoiceBankSelLSB(), track.trackVoiceProgramNumber());
    if (m) return packVoice(m->trackVceMSB(), m->trackVceLSB(), m->trackVcePgm());
    return packVoice(0, 0, 0);
}

// The content database answers a packed voice (msb | lsb << 8 | program <<
// 16) with the device's packed voice, or a negative number for a voice its
// table does not hold, which keeps the voice as it is. Without a database the
// voice numbers are all 0.
void SequenceManager::mapExportVoice(SongTrack& track, std::uint32_t voice, std::int32_t device) {
    SequencerContents* c = contents_ ? contents_ : sequencerContents();
    const auto v = static_cast<std::int32_t>(voice == kNoVoice ? packVoice(0, 0, 0) : voice);
    std::int32_t mapped = c ? c->externalVoiceNumberOfDevice(device, v) : 0;
    if (mapped < 0) mapped = v;
    track.enableTrackVoiceBankSelectMsb(static_cast<std::uint8_t>(mapped & 0x7F),
                                        static_cast<std::uint8_t>((mapped >> 8) & 0x7F),
                                        static_cast<std::uint8_t>((mapped >> 16) & 0x7F));
    if (device == 2) track.setOctaveOffset(c ? c->octaveShiftForDevice(device, v) : 0);
}

std::optional<std::vector<std::uint8_t>> SequenceManager::songSmfDataWithDevice(std::int32_t device) {
    if (isPlaying() || isPreCount() || device < 0 || device > 7) return std::nullopt;
    std::vector<SavedVoice> saved;
    for (const SongTrackRef& t : songTrackArray_) {
        t->setTrackName(partNameOfChannel(*modelManager_, t->trackCh()));
        if (device == 0) continue;
        saved.push_back({t.get(), t->isTrackVoiceEnabled(), t->trackVoiceBankSelMSB(), t->trackVoiceBankSelLSB(),
                         t->trackVoiceProgramNumber()});
        mapExportVoice(*t, exportVoiceOf(*t), device);
    }
    const auto bpm = static_cast<float>(modelManager_->commonModel().tempo());
    std::vector<std::uint8_t> bytes = songSeq_->smfDataWithBpm(bpm, setupEventFlagForDevice(device), isFormat0Device(device));
    for (const SavedVoice& s : saved) {
        if (s.enabled) {
            s.track->enableTrackVoiceBankSelectMsb(s.msb, s.lsb, s.program);
        } else {
            s.track->disableTrackVoice();
        }
    }
    for (const SongTrackRef& t : songTrackArray_) {
        if (t->octaveOffset() != 0) t->setOctaveOffset(0);
    }
    if (bytes.empty()) return std::nullopt;
    return bytes;
}

std::optional<std::vector<std::uint8_t>> SequenceManager::patternSmfDataWithDevice(std::int32_t device) {
    if (isPlaying() || isPreCount() || device < 0 || device > 7) return std::nullopt;
    SongSeq sequence;
    // The project's time signature, as the pattern sequence holds it: the file
    // writes it, and the set-up measure before the music is one of its measures.
    const std::uint8_t denominator = pattSeq_->timeSignatureDenominator();
    std::uint8_t exponent = 0;
    while (exponent < 4 && (1u << exponent) < denominator) ++exponent;
    if (!sequence.setTimeSignatureWithNumerator(pattSeq_->timeSignatureNumerator(), exponent)) return std::nullopt;
    double offset = 0.0;  // beats
    for (const std::int32_t section : chainSections()) {
        for (int part = 0; part < kPartCount; ++part) {
            PatternPhrase* phrase = patternPhraseAtIndex(section * kPartCount + part);
            if (phrase == nullptr) continue;
            const std::optional<plist::Data> smf = phrase->smfDataOfPatternPhraseAtSectionIndex(section, false);
            if (!smf) continue;
            std::unique_ptr<MusicSequence> music;
            MusicTrack* musicTrack = nullptr;
            if (SequenceTool::newMusicSequence(&music, &musicTrack) != platform::audio::kSequenceNoErr)
                return std::nullopt;
            EventList events;
            if (SequenceTool::musicTrackFromSmfData(*musicTrack, std::vector<std::uint8_t>(smf->begin(), smf->end())) ==
                platform::audio::kSequenceNoErr) {
                musicTrack->moveEvents(0.0, std::numeric_limits<double>::max(), offset);
                SequenceTool::songEventsFromMusicTrack(events, *musicTrack);
            }
            if (SequenceTool::disposeMusicSequence(&music, musicTrack) != platform::audio::kSequenceNoErr)
                return std::nullopt;
            const SongTrack& source = *phrase->songTrack();
            auto track = std::make_shared<SongTrack>(events);
            track->setTrackCh(source.trackCh());
            track->setTransposeOffset(source.transposeOffset());
            track->setCanTrackLoop(source.canTrackLoop());
            track->setTrackName(partNameOfChannel(*modelManager_, source.trackCh()));
            if (source.isTrackVoiceEnabled())
                track->enableTrackVoiceBankSelectMsb(source.trackVoiceBankSelMSB(), source.trackVoiceBankSelLSB(),
                                                     source.trackVoiceProgramNumber());
            if (device != 0) mapExportVoice(*track, exportVoiceOf(*track), device);
            sequence.addTrack(track);
        }
        if (const model::SectionModel* s = modelManager_->sectionModelAtIndex(section)) offset += s->sectionLength();
    }
    const auto bpm = static_cast<float>(modelManager_->commonModel().tempo());
    std::vector<std::uint8_t> bytes = sequence.smfDataWithBpm(bpm, setupEventFlagForDevice(device), isFormat0Device(device));
    if (bytes.empty()) return std::nullopt;
    return bytes;
}

}  // namespace nw::sequencer
