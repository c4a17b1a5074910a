// A main object initialised on the synthetic wave table with the voice
// renderer and the stand-in effect host, for the tests of parameter words, timers, the
// setup memory and the controller state. Each part's change notices are
// recorded by a member appended to its notice list.
#pragma once

#include "sources_softsynth/Renderer.h"
#include "sources_softsynth/TgMain.h"
#include "sources_softsynth/renderer/SvtgModel.h"
#include "sources_softsynth/testing/SyntheticWaveTable.h"

#include <array>
#include <memory>
#include <vector>

namespace nwtest {

// Takes every change notice of the part it listens to.
struct NoticeRecorder final : ChgChMember {
    NoticeRecorder() {
        everyNote = true;
        items.reserve(1024);
    }
    void ChgCh(int n, int selector) override {
        if (items.size() < items.capacity()) items.push_back({n, selector});
    }
    std::vector<NoticeCall> items;
};

struct TgMainFixture {
    std::vector<uint8_t> image = SyntheticImage();
    TgWaveConfig config;
    float mix[512] = {};
    ksyn::spcm::PassThroughEffectHost host {mix};
    std::unique_ptr<ksyn::spcm::svtg::SQV048::CSvtgModel> renderer {ksyn::spcm::svtg::SQV048::CSvtgModel::Create(mix)};
    std::unique_ptr<UTG_C> main = std::make_unique<UTG_C>();
    std::array<NoticeRecorder, kUtgParts> notices;

    TgMainFixture();
    void word(uint8_t b0, uint8_t b1, uint8_t b2, uint8_t b3) {
        const uint8_t w[4] = {b0, b1, b2, b3};
        main->SetTgParameter(w, 4);
    }
    uint8_t read(uint8_t b0, uint8_t b1, uint8_t b2, uint8_t b3) {
        const uint8_t w[4] = {b0, b1, b2, b3};
        return main->GetTgParameter(w);
    }
    // Appends the recorders again (a part's initialisation empties its list).
    void listen();
    void clearRecords();
};

}  // namespace nwtest
