#include "sources_softsynth/tests/support/KeyOnStandIn.h"

#include "sources_softsynth/VoiceLibrary.h"
#include "sources_softsynth/WaveTableFormat.h"
#include "sources_softsynth/renderer/SvtgModel.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace nwtest {
using namespace nwtbl;

using ksyn::spcm::svtg::VtgChnl;
using ksyn::spcm::svtg::VtgWave;

VtgWave WaveSetupStandIn(const uint8_t* w, const uint8_t* waveData) {
    VtgWave v;
    const uint32_t start = rd32(w + kWrStart), loop = rd32(w + kWrLoop), end = rd32(w + kWrEnd);
    const int width = FormatWidth(w[kWrFormat]);
    // The table's codes 1-4 are the renderer's 1, 3, 4 and 5.
    static constexpr int kRendererFormat[5] = {0, 1, 3, 4, 5};
    v.format = width >= 1 && width <= 4 ? kRendererFormat[width] : 0;
    v.data = waveData + 2ull * rd32(w + kWrAddress0) + uint64_t(loop) * static_cast<unsigned>(width);
    v.loopStart = static_cast<int32_t>(loop - start);
    v.loopLen = static_cast<int32_t>(end - loop);
    v.loopTune = static_cast<int8_t>(w[kWrLoopTune]);
    v.mode = w[kWrMode];
    return v;
}

void PlainRecordStandIn(VtgChnl* rec) {
    rec->delayTime = 0;
    rec->pitch = 0;
    rec->filter = {};
    rec->filter.type = 0;
    rec->filter.cutoff = 19200;
    rec->filter.resonance = 32;
    rec->filter.firstVariant = 1;  // a zone without its own filter: open
    rec->lfoDelay = rec->lfoFade = 0;
    rec->lfo = {};
    rec->aegDamper = 0;
    rec->aegKeyOffMode = 0;
    rec->aegAttackRate = 127;
    rec->aegDecay1Rate = rec->aegDecay2Rate = 127;
    rec->aegDecay3Rate = 0;
    rec->aegReleaseRate = 64;
    rec->aegInitLevel = rec->aegAttackLevel = rec->aegDecay1Level = rec->aegDecay2Level = 0;
    rec->level = 0;
    rec->levelRate = 127;
    rec->panLeft = rec->panRight = 0;
    for (int16_t& s : rec->send) s = 0;
    rec->connection = 0;
}

void LoopRecordStandIn(VtgChnl* rec, const int16_t* data, int32_t len, bool oneShot) {
    PlainRecordStandIn(rec);
    rec->wave.format = 3;
    rec->wave.data = data;
    rec->wave.loopLen = len;
    rec->wave.mode = oneShot ? 1 : 0;
}

int WavePitchCents(const uint8_t* w, int note) {
    auto seven = [](uint8_t b) { return (b & 0x40) ? int(b & 0x7F) - 128 : int(b & 0x7F); };
    double cents = (note - (w[kWrRootKey] & 0x7F)) * 100.0 + seven(w[kWrCoarse]) * 100.0 + seven(w[kWrFine]) * 25.0 / 32.0;
    const uint32_t rate = rd32(w + kWrRate);
    if (rate > 0) cents += std::round(1200.0 * std::log2(rate / 44100.0) * 128.0 / 100.0) * 100.0 / 128.0;
    return static_cast<int>(std::lround(std::clamp(cents, -9600.0, 9600.0)));
}

int RenderEveryZone(const TgWaveConfig& table, double seconds, int maxWaves) {
    VCE_LIB lib;
    lib.InitVceLib(table.voiceLibrary, table.voiceLibraryLength);
    float mix[8 * ksyn::spcm::svtg::kBlock] = {};
    std::unique_ptr<ksyn::spcm::svtg::SQV048::CSvtgModel> m(ksyn::spcm::svtg::SQV048::CSvtgModel::Create(mix));
    const int blocks = static_cast<int>(seconds * 44100.0 / ksyn::spcm::svtg::kBlock);
    int zones = 0;
    // Every wave a zone can find is a node of the wave directory: each plays
    // once, or, in a large table, `maxWaves` of them spread over it.
    const int nodes = lib.wd.nodes();
    const int stride = maxWaves > 0 && nodes > maxWaves ? (nodes + maxWaves - 1) / maxWaves : 1;
    for (int n = 0; n < nodes; n += stride) {
        const uint8_t* wave = lib.wd.Node(n);
        if (!wave) continue;
        wave += kNodeHeader;
        VtgChnl* rec = m->GetRecord(zones & 31);
        m->Rebind(rec, 127);
        PlainRecordStandIn(rec);
        rec->wave = WaveSetupStandIn(wave, table.waveData);
        rec->pitch = static_cast<int16_t>(WavePitchCents(wave, 60));
        m->KeyOn(rec);
        m->StartPending();
        for (int b = 0; b < blocks; ++b) m->Render();
        m->KeyOff(rec);
        ++zones;
    }
    return zones;
}

}  // namespace nwtest
