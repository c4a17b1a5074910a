// Stand-in for the channel drivers' wave set-up and key-on, for the
// renderer's own unit tests: turns a wave record of a prepared table into the
// voice record's wave block, and fills a record that plays it at full level,
// centred, route 0, with the filter open and the envelope at its fastest. The
// running system fills records through the channel drivers (drivers/); these
// tests move over to keying notes through them and this file then goes.
#pragma once

#include "sources_softsynth/KsynIF.h"
#include "sources_softsynth/renderer/VtgChnl.h"

#include <cstdint>

namespace nwtest {

ksyn::spcm::svtg::VtgWave WaveSetupStandIn(const uint8_t* waveRecord, const uint8_t* waveData);
void PlainRecordStandIn(ksyn::spcm::svtg::VtgChnl* rec);
// PlainRecordStandIn with a 16-bit wave of `len` samples at `data` (a loop,
// or a one-shot with `oneShot`).
void LoopRecordStandIn(ksyn::spcm::svtg::VtgChnl* rec, const int16_t* data, int32_t len, bool oneShot = false);
// The base pitch of `note` on a wave record in cents: note - root key, the
// coarse and fine indexes, and the sample rate against 44 100 Hz.
int WavePitchCents(const uint8_t* waveRecord, int note);
// Holds note 60 for `seconds` on every wave of the table's directory (every
// wave a zone can find; at most `maxWaves` spread over a larger one, 0 no
// limit), one voice at a time; answers the waves rendered.
int RenderEveryZone(const TgWaveConfig& table, double seconds, int maxWaves = 0);

}  // namespace nwtest
