// Standard MIDI File export of a sequence's tracks: SongToSMFConverter builds
// a music sequence with a tempo track, an optional set-up track and one track
// per MIDI channel and writes it as format 1 at 480 ticks per quarter note;
// SmfFormatOneToZero merges such a file into format 0.
//
// Threads: main thread (allocates); the sequence exported is stopped.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/audio/sequence/MusicSequence.h"
#include "sequencer/SongTrack.h"

namespace nw::sequencer {

// Option bits of SongToSMFConverter.
inline constexpr std::int32_t kSmfSetupSystemOn = 1;   // a set-up track with QV System On; voices at beat 3
inline constexpr std::int32_t kSmfSetupVoices = 2;     // bank select and program at each channel track's start

class SongToSMFConverter {
public:
    explicit SongToSMFConverter(std::int32_t setupEventFlag = 0);

    // A tempo meta event at tick / 240 beats; a tempo of 0 or less (or not a
    // number) writes none, one too slow for the 3-byte field writes its largest value.
    void setTempo(float bpm, std::uint32_t tick);
    // Ignored when either is 0.
    void setTimeSignatureNumerator(std::uint8_t numerator, std::uint8_t denominatorExp, std::uint32_t tick);
    platform::audio::MusicTrack& musicTrackOfChannel(std::uint8_t channel);
    void addTrack(const SongTrack& track);
    // The file (format 1, 480 ticks per quarter note), or nothing when writing fails.
    std::optional<std::vector<std::uint8_t>> smfData() const;

    double positionOfQVOn() const { return 0.0; }
    double positionOfBankSelectAndProgramChange() const { return (setupEventFlag_ & kSmfSetupSystemOn) ? 3.0 : 0.0; }
    double setupEventLength() const;
    double startOffsetPosition() const;

private:
    std::int32_t setupEventFlag_;
    std::unique_ptr<platform::audio::MusicSequence> musicSeq_;
    std::array<platform::audio::MusicTrack*, 16> musicTracks_{};
    platform::audio::MusicTrack* sysExTrack_ = nullptr;
    std::uint8_t timeSigNumerator_ = 0;
    std::uint8_t timeSigDenominatorExp_ = 0;
};

class SmfFormatOneToZero {
public:
    // Nothing when checkFormat refuses the data.
    static std::optional<SmfFormatOneToZero> initWithSMF(const std::vector<std::uint8_t>& data);
    // "MThd", header length 6, format 1, a track count above 0 and "MTrk" right after the header.
    static bool checkFormat(const std::vector<std::uint8_t>& data, std::uint16_t* numberOfTracks = nullptr);
    // The format 0 file, or nothing for a file that ends inside an event, a
    // track without end-of-track, a variable-length number of over 4 bytes, a
    // data byte with no status before it, or times beyond 32 bits.
    std::optional<std::vector<std::uint8_t>> convert() const;

    // Bytes of the variable-length number at `bytes` (at most `available`),
    // 1 to 4, or 5 when the fourth byte still has its continuation bit; 0 when
    // the data ends first.
    static int decode(const std::uint8_t* bytes, std::size_t available, std::uint32_t* value);
    // Writes `value` (at most 0x0FFFFFFF) to `out` (4 bytes) and gives its
    // length, or 0 and nothing for larger values.
    static int encode(std::uint8_t* out, std::uint32_t value);

private:
    SmfFormatOneToZero() = default;
    std::vector<std::uint8_t> oneSMF_;
    std::uint16_t numberOfTracks_ = 0;
};

}  // namespace nw::sequencer
