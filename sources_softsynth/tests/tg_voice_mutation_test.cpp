// Program changes to every voice of damaged wave tables that the validator
// still accepts, each voice then playing its notes (a kit every note) for
// 0.1 s under a half-pedal sweep, the piano's noises and resonance on: the
// program-change state, the drum setups, the keys, the drivers and the
// renderer walk only what the table holds (the sanitizer build checks every
// read).
#include "sources_softsynth/Core.h"
#include "sources_softsynth/TgMain.h"
#include "sources_softsynth/tests/support/WaveTableMutation.h"
#include "sources_softsynth/testing/SyntheticWaveTable.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

int walkedImages = 0;
long changes = 0;

void word(CKsynIF& core, uint8_t b0, uint8_t b1, uint8_t b2, uint8_t b3) {
    const uint8_t w[4] = {b0, b1, b2, b3};
    TgParameterBytes rec {w, 4};
    core.SetAdditionalData(0, &rec, sizeof rec);
}

void programChangeEveryVoice(const std::vector<uint8_t>& sealed, int) {
    std::vector<uint8_t> image = sealed;
    TgWaveConfig cfg;
    if (PrepareWaveTable(image.data(), image.size(), &cfg) != 0) return;
    std::unique_ptr<CKsynIF> core(CreateTgCore(&cfg));
    ASSERT_NE(core, nullptr);
    const UTG_C& main = *static_cast<ksyn::spcm::SQV048::CSutg&>(*core).main();
    ++walkedImages;
    // The piano key's resonance, pedal noise and key-off noise on.
    for (uint8_t part : {uint8_t {0}, uint8_t {9}, uint8_t {64}})
        for (uint8_t setting = 0; setting < 3; ++setting) word(*core, 0x63, setting, 0x40, part);
    // Parts 0 and 9 of group 0 (a normal part and the drum part) and group
    // 1's part: every voice the image maps at LSB 0, and a missing LSB so the
    // fallbacks run too.
    for (int msb = 0; msb < 128; ++msb)
        for (int program = 0; program < 128; ++program) {
            if (!main.voices.FindVce(msb, 0, program)) continue;
            for (uint8_t part : {uint8_t {0}, uint8_t {9}, uint8_t {64}}) {
                for (uint8_t lsb : {uint8_t {0}, uint8_t {3}}) {
                    word(*core, 0xB0, 0, static_cast<uint8_t>(msb), part);
                    word(*core, 0xB0, 32, lsb, part);
                    word(*core, 0xC0, 0, static_cast<uint8_t>(program), part);
                    word(*core, 0x90, 36, 100, part);
                    ++changes;
                    if (lsb != 0) continue;
                    // The note (and every note of a kit) sound for 0.1 s
                    // through the keys, drivers and renderer, with a
                    // half-pedal sweep and a release under it.
                    const bool kit = main.voices.VceKind(main.voices.FindVce(msb, 0, program)) & 1;
                    if (kit)
                        for (int note = 13; note <= 91; ++note) word(*core, 0x90, static_cast<uint8_t>(note), 100, part);
                    else
                        for (uint8_t note : {uint8_t {38}, uint8_t {42}, uint8_t {60}}) word(*core, 0x90, note, 100, part);
                    float l[256], r[256];
                    float* out[2] = {l, r};
                    word(*core, 0xB0, 64, 50, part);
                    for (int f = 0; f < 2205; f += 256) core->Process(out, 256);
                    word(*core, 0xB0, 64, 110, part);
                    word(*core, 0x90, 60, 0, part);
                    for (int f = 0; f < 2205; f += 256) core->Process(out, 256);
                    word(*core, 0xB0, 64, 0, part);
                    word(*core, 0xB0, 120, 0, part);
                }
            }
        }
    // Mode changes move parts between their keys and drum setups.
    for (int mode = 0; mode < 10; ++mode) word(*core, 0x08, 0x07, static_cast<uint8_t>(mode), 3);
    std::vector<float> l(128), r(128);
    float* out[2] = {l.data(), r.data()};
    EXPECT_EQ(core->Process(out, 128), kKsynOk);
}

}  // namespace

TEST(TgVoiceMutation, ProgramChangesOverAcceptedDamagedTablesAreSafe) {
    std::vector<uint8_t> plain = nwtest::SyntheticPlainImage();
    nwtest::MutationStats s = nwtest::RunMutations(plain, 300, 20261228, 50, &programChangeEveryVoice);
    EXPECT_GT(s.accepted, 5);
    EXPECT_EQ(walkedImages, s.accepted);
    EXPECT_GT(changes, 5L * s.accepted);  // the images still map voices to change to
}
