// Building the export sequence from song tracks.
#include "sequencer/SongToSMFConverter.h"

#include <cmath>

namespace nw::sequencer {

namespace audio = platform::audio;

namespace {

// A name as plain ASCII: characters outside it are dropped.
std::vector<std::uint8_t> asciiName(const std::string& name) {
    std::vector<std::uint8_t> out;
    // The unsigned type matters: bytes of 0x80 and above would be negative in a signed char. A
    // name with nothing left comes back empty, and addTrack then writes no name event.
    for (unsigned char c : name)
        if (c >= 0x20 && c < 0x7F) out.push_back(c);
    return out;
}

}  // namespace

SongToSMFConverter::SongToSMFConverter(std::int32_t setupEventFlag)
    : setupEventFlag_(setupEventFlag), musicSeq_(std::make_unique<audio::MusicSequence>()) {
    // Created here, the set-up track precedes the channel tracks, which are made on first use.
    if (setupEventFlag_ & kSmfSetupSystemOn) {
        sysExTrack_ = musicSeq_->newTrack();
        sysExTrack_->add(positionOfQVOn(), audio::SysexEvent{0xF0, {0x43, 0x10, 0x4C, 0x00, 0x00, 0x7E, 0x00, 0xF7}});
    }
}

void SongToSMFConverter::setTempo(float bpm, std::uint32_t tick) {
    if (!(bpm > 0.0f) || !std::isfinite(bpm)) return;
    // Microseconds per quarter note, rounded down: 120 bpm gives 500000, or 0x07A120, written as
    // 07 A1 20. At 3.5 bpm the result, 17142857, no longer fits three bytes and becomes 0xFFFFFF.
    const double us = std::floor(60.0 / static_cast<double>(bpm) * 1000000.0);
    const std::uint32_t v = us >= 16777215.0 ? 0xFFFFFF : static_cast<std::uint32_t>(us);
    musicSeq_->tempoTrack().add(tick / 240.0, audio::MetaEvent{0x51, {static_cast<std::uint8_t>(v >> 16),
                                                                      static_cast<std::uint8_t>(v >> 8),
                                                                      static_cast<std::uint8_t>(v)}});
}

void SongToSMFConverter::setTimeSignatureNumerator(std::uint8_t numerator, std::uint8_t denominatorExp,
                                                   std::uint32_t tick) {
    if (numerator == 0 || denominatorExp == 0) return;
    // The last signature set also decides the measure length used by startOffsetPosition, so it
    // has to be set before tracks are added; without one the music is not moved behind the set-up
    // events.
    timeSigNumerator_ = numerator;
    timeSigDenominatorExp_ = denominatorExp;
    const double clocks = std::floor(std::ldexp(1.0, denominatorExp) * 0.25 * 24.0);
    const auto clocksPerClick = static_cast<std::uint8_t>(std::min(clocks, 255.0));
    musicSeq_->tempoTrack().add(tick / 240.0, audio::MetaEvent{0x58, {numerator, denominatorExp, clocksPerClick, 8}});
}

double SongToSMFConverter::setupEventLength() const {
    double length = 0.0;
    if (setupEventFlag_ & kSmfSetupSystemOn) length += 3.0;
    if (setupEventFlag_ & kSmfSetupVoices) length += 1.0;
    return length;
}

double SongToSMFConverter::startOffsetPosition() const {
    const double setup = setupEventLength();
    if (setup <= 0.0 || timeSigNumerator_ == 0) return 0.0;
    // The measure in quarter notes, with the set-up rounded up to whole measures so that the music
    // begins on a bar line. With both options the set-up takes 4 beats: in 4/4 the offset is 4, in
    // 3/4 it is 6, and in 6/8, where a measure is 6 / 2 = 3 beats, it is also 6.
    const double measure = timeSigNumerator_ / std::ldexp(1.0, timeSigDenominatorExp_ - 2);
    return std::ceil(setup / measure) * measure;
}

audio::MusicTrack& SongToSMFConverter::musicTrackOfChannel(std::uint8_t channel) {
    audio::MusicTrack*& t = musicTracks_[channel & 0x0F];
    // The music sequence owns the track; the array only remembers it.
    if (t == nullptr) t = musicSeq_->newTrack();
    return *t;
}

void SongToSMFConverter::addTrack(const SongTrack& track) {
    const double offset = startOffsetPosition();
    // Name, voice and length come from the song track that first opens a channel. Later song
    // tracks on that channel only add their events to the same music track.
    if (track.isTrackChEnabled() && musicTracks_[track.trackCh() & 0x0F] == nullptr) {
        const std::uint8_t ch = track.trackCh() & 0x0F;
        audio::MusicTrack& t = musicTrackOfChannel(ch);
        if (auto name = asciiName(track.trackName()); !name.empty()) t.add(0.0, audio::MetaEvent{0x03, std::move(name)});
        if ((setupEventFlag_ & kSmfSetupVoices) && track.isTrackVoiceEnabled()) {
            const double at = positionOfBankSelectAndProgramChange();
            // Bank select takes effect with the next program change in MIDI, so both bank bytes
            // are added before the program.
            t.add(at, audio::MidiChannelMessage{static_cast<std::uint8_t>(0xB0 | ch), 0x00, track.trackVoiceBankSelMSB()});
            t.add(at, audio::MidiChannelMessage{static_cast<std::uint8_t>(0xB0 | ch), 0x20, track.trackVoiceBankSelLSB()});
            t.add(at, audio::MidiChannelMessage{static_cast<std::uint8_t>(0xC0 | ch), track.trackVoiceProgramNumber(), 0});
        }
        if (track.SEQIsLoopOn()) t.setLength(track.loopEndPositionTick() / 240.0 + offset);
    }
    for (const SongEvent* e = track.SEQTopEvent(); e != nullptr; e = e->nextEvent()) {
        if (e->eventType() == kSongEventChainEnd) break;
        if (e->isMarker()) continue;  // the loop start
        // Song positions count 240 ticks per beat: tick 480 with an offset of 4 lands on beat 6.
        const double at = e->positionTick() / 240.0 + offset;
        const std::uint8_t ch = e->availableCh() & 0x0F;
        switch (e->eventType()) {
        case kSongEventNoteOn: {
            const auto& n = static_cast<const SongEventNoteOn&>(*e);
            // The sum is formed in 64 bits so that large offsets cannot overflow before folding.
            // Transpose -3, octave 1 and note 60 give 69.
            const auto note = static_cast<std::uint8_t>(foldNoteIntoRange(
                std::int64_t{track.transposeOffset()} + 12 * std::int64_t{track.octaveOffset()} + n.note()));
            musicTrackOfChannel(ch).add(at, audio::MidiNoteMessage{ch, note, n.velocity(), 0,
                                                                   static_cast<float>(n.gateTimeTickLength() / 240.0)});
            break;
        }
        case kSongEventControlChange: {
            const auto& c = static_cast<const SongEventControlChange&>(*e);
            musicTrackOfChannel(ch).add(at, audio::MidiChannelMessage{static_cast<std::uint8_t>(0xB0 | ch), c.number(), c.value()});
            break;
        }
        case kSongEventPitchBend: {
            const auto& p = static_cast<const SongEventPitchBend&>(*e);
            musicTrackOfChannel(ch).add(at, audio::MidiChannelMessage{static_cast<std::uint8_t>(0xE0 | ch), p.lsb(), p.msb()});
            break;
        }
        default: break;  // program changes and markers are not exported
        }
    }
}

std::optional<std::vector<std::uint8_t>> SongToSMFConverter::smfData() const {
    std::vector<std::uint8_t> out;
    // At 480 ticks per beat each song tick is exactly two file ticks, so no position is rounded.
    if (musicSeq_->smfData(out, 480) != audio::kSequenceNoErr) return std::nullopt;
    return out;
}

}  // namespace nw::sequencer
