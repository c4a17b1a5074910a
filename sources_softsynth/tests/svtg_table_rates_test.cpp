// The wave table refuses rate bytes the renderer's 128-entry tables cannot
// index, at every rate position of blocks B, C and D (the pitch, amplitude
// and filter envelopes).
#include "sources_softsynth/KsynIF.h"
#include "sources_softsynth/VoiceLibrary.h"
#include "sources_softsynth/WaveTableFormat.h"
#include "sources_softsynth/testing/SyntheticWaveTable.h"
#include "sources_softsynth/tests/support/PreparedTable.h"

#include <gtest/gtest.h>

namespace {

using namespace nwtbl;

TEST(WaveTableRates, RateBytesOf128OrMoreAreRefused) {
    // Where voice (0, 0, 0)'s element keeps its blocks, found in a prepared copy.
    nwtest::PreparedTable probe(nwtest::SyntheticImage());
    ASSERT_EQ(probe.status, 0u);
    VCE_LIB& lib = probe.lib;
    SelectedElement sel[4];
    ASSERT_EQ(probe.selectFirstVoice(sel), 1);
    const uint8_t* e = sel[0].element;
    auto at = [&](const uint8_t* block) { return static_cast<size_t>(block - probe.image.data()); };
    struct Case {
        const char* what;
        size_t offset;
    } cases[] = {
        {"block B pitch attack rate", at(lib.pvd.BlockB(e, sel[0].wave)) + 4},
        {"block B pitch release rate", at(lib.pvd.BlockB(e, sel[0].wave)) + 7},
        {"block C first rate", at(lib.pvd.BlockC(e, sel[0].wave)) + 0},
        {"block C third decay rate", at(lib.pvd.BlockC(e, sel[0].wave)) + 3},
        {"block C release rate", at(lib.pvd.BlockC(e, sel[0].wave)) + 4},
        {"block C damper release rate", at(lib.pvd.BlockC(e, sel[0].wave)) + 5},
        {"block D first rate", at(lib.pvd.BlockD(e, sel[0].wave)) + 4},
        {"block D held release", at(lib.pvd.BlockD(e, sel[0].wave)) + 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (uint8_t v : {uint8_t(127), uint8_t(128), uint8_t(255)}) {
            std::vector<uint8_t> img = nwtest::SyntheticPlainImage();
            ASSERT_LT(c.offset, img.size());
            img[c.offset] = v;
            Seal(img.data(), img.size());
            TgWaveConfig out;
            EXPECT_EQ(PrepareWaveTable(img.data(), img.size(), &out), v < 128 ? 0u : uint32_t(kWtElement)) << int(v);
        }
    }
}

}  // namespace
