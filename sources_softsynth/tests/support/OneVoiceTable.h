// One voice of one looped sine element at (0, 0, program) on the synthetic
// table, and the MIDI fixture that plays it on the first channel: the
// driver tests' common ground. Main thread (tests) only.
#pragma once

#include "sources_softsynth/WaveTableBuilder.h"
#include "sources_softsynth/keys/VoiceAssign.h"
#include "sources_softsynth/tests/support/TgMainFixture.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace nwtest {

// `edit` changes the element (its blocks start as DefaultBlocks) and the
// voice before they are added; it may add curves and sub-records to the
// builder it is given.
using OneVoiceEdit = std::function<void(nwtbl::WaveTableBuilder&, nwtbl::ElementSpec&, nwtbl::VoiceSpec&)>;
// The voice sits at bank MSB `msb` (127 for a drum kit on the drum channel).
std::vector<uint8_t> OneVoiceTable(int program, const OneVoiceEdit& edit, int msb = 0);

struct OneVoiceFixture : TgMidiFixture {
    // Selects `program` on the first channel.
    OneVoiceFixture(std::vector<uint8_t> table, int program);
    void on(int note = 60, int velocity = 100);
    void off(int note = 60, int velocity = 64);
    // The first channel key that sounds a note, or none; the one sounding `note`.
    CKEY_C* channel();
    const CKEY_C* channelOf(int note);
};

}  // namespace nwtest
