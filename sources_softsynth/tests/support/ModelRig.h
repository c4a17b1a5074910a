// The renderer's unit tests' rigs: a common block of its own at 44.1 kHz
// for one unit at a time, and a voice renderer of its own mixing into its own
// buffer (records played as the drivers key them, blocks rendered as the core
// renders them). Main thread (tests) only.
#pragma once

#include "sources_softsynth/renderer/SvtgCmn.h"
#include "sources_softsynth/renderer/SvtgModel.h"

#include <algorithm>
#include <iterator>
#include <memory>

namespace nwtest {

struct CommonRig {
    float mix[8 * ksyn::spcm::svtg::kBlock] = {};
    std::unique_ptr<ksyn::spcm::svtg::CSvtgCmn> cmn = std::make_unique<ksyn::spcm::svtg::CSvtgCmn>(mix);
    CommonRig() { cmn->SetSampleRate(44100.0f); }
};

struct ModelRig {
    float mix[8 * ksyn::spcm::svtg::kBlock] = {};
    std::unique_ptr<ksyn::spcm::svtg::SQV048::CSvtgModel> m {ksyn::spcm::svtg::SQV048::CSvtgModel::Create(mix)};
    explicit ModelRig(float rate = 44100.0f) { m->SetSampleRate(rate); }
    // Key-on: the record sounds from the next block.
    void play(ksyn::spcm::svtg::VtgChnl* rec) {
        m->KeyOn(rec);
        m->StartPending();
    }
    // One block into a cleared mix, as the core does.
    void block() {
        std::fill(std::begin(mix), std::end(mix), 0.0f);
        m->Render();
    }
    void blocks(int n) {
        for (int i = 0; i < n; ++i) block();
    }
    // The voice channel `rec` is bound to.
    ksyn::spcm::svtg::CSvtgCh& ch(const ksyn::spcm::svtg::VtgChnl* rec) { return m->channel(m->boundChannel(rec)); }
};

}  // namespace nwtest
