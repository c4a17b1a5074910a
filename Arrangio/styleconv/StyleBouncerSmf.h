// The MIDI file the bouncer renders into and reads KF maps from: builders and
// readers of the KF chord event (a sequencer-specific meta event), tempo and
// time-signature events, tests of event kinds, and the change of a file's
// resolution with re-timing of every event.
#pragma once

#include "Arrangio/styleconv/MapText.h"
#include "Arrangio/styleconv/Smf.h"

namespace Arrangio::styleconv {

class CStyleBouncerSmf : public CSmf {
public:
    ~CStyleBouncerSmf() override = default;

    // From twelve-tone roots 0..12 (12: none) and a bass root 0..12 or 127.
    static Result createKFChordEvent(std::uint64_t tick, std::uint8_t root, std::uint8_t type, std::uint8_t bassRoot,
                                     std::uint8_t bassType, CEvnt*& event);
    // From spelled roots (letter 1..8, accidental -1..1; a bass letter of 127 is none).
    static Result createKFChordEvent(std::uint64_t tick, int letter, int accidental, std::uint8_t type, int bassLetter,
                                     int bassAccidental, std::uint8_t bassType, CEvnt*& event);
    static Result createTempoEvent(std::uint64_t tick, std::uint32_t bpm, CEvnt*& event);
    static Result createTempoEvent(std::uint64_t tick, std::size_t length, const std::uint8_t* bytes, CEvnt*& event);
    static Result createTimeSignatureEvent(std::uint64_t tick, std::uint8_t numerator, std::uint8_t exponent,
                                           CEvnt*& event);

    static Result isShortEvent(const CEvnt* event, bool& answer);
    static Result isSpecifiedMetaEvent(const CEvnt* event, std::uint8_t metaType, bool& answer);
    static Result isTempoEvent(const CEvnt* event, bool& answer) { return isSpecifiedMetaEvent(event, 0x51, answer); }
    static Result isTimeSignatureEvent(const CEvnt* event, bool& answer) {
        return isSpecifiedMetaEvent(event, 0x58, answer);
    }
    static Result getKFChordInfo(const CEvnt* event, bool& isChord, BounceChord& chord, BounceChord& bass);
    static Result getTempoInfo(const CEvnt* event, std::uint32_t& bpm);
    static Result getTimeSignatureInfo(const CEvnt* event, std::uint8_t& numerator, std::uint8_t& exponent);

    static Result changeResolution(CSmf* file, std::uint16_t division);
    Result changeResolution(std::uint16_t division) { return changeResolution(this, division); }
};

}  // namespace Arrangio::styleconv
