// A main object initialised on the synthetic wave table with the stand-in
// renderer and effect host, for the tests of parameter words, timers, the
// setup memory and the controller state.
#pragma once

#include "sources_softsynth/Renderer.h"
#include "sources_softsynth/TgMain.h"
#include "sources_softsynth/testing/SyntheticWaveTable.h"

#include <memory>
#include <vector>

namespace nwtest {

struct TgMainFixture {
    std::vector<uint8_t> image = SyntheticImage();
    TgWaveConfig config;
    float mix[512] = {};
    ksyn::spcm::PassThroughEffectHost host {mix};
    ksyn::spcm::SilentRenderer renderer {mix};
    std::unique_ptr<UTG_C> main = std::make_unique<UTG_C>();

    TgMainFixture();
    void word(uint8_t b0, uint8_t b1, uint8_t b2, uint8_t b3) {
        const uint8_t w[4] = {b0, b1, b2, b3};
        main->SetTgParameter(w, 4);
    }
    uint8_t read(uint8_t b0, uint8_t b1, uint8_t b2, uint8_t b3) {
        const uint8_t w[4] = {b0, b1, b2, b3};
        return main->GetTgParameter(w);
    }
    void clearRecords();
};

}  // namespace nwtest
