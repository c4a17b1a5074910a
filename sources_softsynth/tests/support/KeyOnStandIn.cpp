#include "sources_softsynth/tests/support/KeyOnStandIn.h"

#include "sources_softsynth/WaveTableFormat.h"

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

}  // namespace nwtest
