/*
 * Drives the assembled tone generator core through its interface and checks the samples, the
 * status codes and the state its accessors show. Apart from the creation test, each test starts
 * from a fixture that prepares a synthetic wave table and builds the core with hooks, which hand
 * out test doubles and keep pointers to them. With a renderer that writes only 1.0, the output
 * samples are the master gain itself, so ramps, block edges and the clip can be read straight from
 * the output. Calls that reach a part or the effect host are checked in the logs kept for them.
 */
#include "sources_softsynth/tests/support/PartTaps.h"
#include "sources_softsynth/Core.h"
#include "sources_softsynth/TgMain.h"
#include "sources_softsynth/midiin/TgMidiParser.h"
#include "sources_softsynth/testing/SyntheticWaveTable.h"
#include "sources_softsynth/tests/support/RecordingEffectHost.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace ksyn::spcm;

namespace {

// Writes 1.0 into lanes 0 and 1 and counts its renders.
class OnesRenderer final : public CSvtgIF {
public:
    explicit OnesRenderer(float* mix) : mix_(mix) {}
    void SetSampleRate(float r) override { rate = r; }
    void Render() override {
        ++renders;
        // 128 samples are two lanes of 64 frames, lying one after the other in the mix.
        for (int i = 0; i < 128; ++i) mix_[i] = 1.0f;
    }
    int CountRunning() const override { return 0; }
    float rate = 44100.0f;
    int renders = 0;

private:
    // Not owned: the buffer comes from the caller of the renderer hook and must outlive this
    // object.
    float* mix_;
};

struct Table {
    std::vector<uint8_t> image = nwtest::SyntheticImage();
    TgWaveConfig config;
    // EXPECT rather than ASSERT, because a fatal assertion returns from the function and cannot be
    // used in a constructor.
    Table() { EXPECT_EQ(PrepareWaveTable(image.data(), image.size(), &config), 0u); }
};

// Member order matters: the core is given a pointer to the table's config, so the table is
// declared first and destroyed last. The hooks capture this, so a fixture has to stay where it was
// built.
struct Core {
    Table table;
    OnesRenderer* renderer = nullptr;
    nwtest::RecordingEffectHost* host = nullptr;
    std::unique_ptr<CKsynIF> core;
    explicit Core(bool ones = true) {
        TgCoreHooks hooks;
        // The assignment inside the return keeps a view of the object handed to the core; the
        // fixture never deletes it. Without ones the hook stays unset and renderer stays null, so
        // such tests must not touch it.
        if (ones) hooks.renderer = [this](float* mix) { return renderer = new OnesRenderer(mix); };
        hooks.effectHost = [this](float* mix) { return host = new nwtest::RecordingEffectHost(mix); };
        core.reset(CreateTgCoreWith(&table.config, hooks));
    }
    // Reaches the accessors the interface lacks, such as leftoverPosition; valid as long as the
    // factory builds this concrete class.
    SQV048::CSutg& sutg() { return *static_cast<SQV048::CSutg*>(core.get()); }
};

}  // namespace

TEST(TgCore, CreateRefusesMissingOrRefusedConfigurations) {
    EXPECT_EQ(CreateTgCore(nullptr), nullptr);
    TgWaveConfig empty;
    EXPECT_EQ(CreateTgCore(&empty), nullptr);
    std::vector<uint8_t> bad = nwtest::SyntheticImage();
    bad[40] ^= 0xFF;  // damaged: the checksum no longer matches
    TgWaveConfig refused;
    EXPECT_NE(PrepareWaveTable(bad.data(), bad.size(), &refused), 0u);
    // A refused table leaves these pointers null, so creation fails for it just as it does for a
    // config that was never prepared.
    EXPECT_EQ(refused.waveData, nullptr);
    EXPECT_EQ(refused.voiceLibrary, nullptr);
    EXPECT_EQ(CreateTgCore(&refused), nullptr);

    Table t;
    std::unique_ptr<CKsynIF> core(CreateTgCore(&t.config));
    ASSERT_NE(core, nullptr);
    int v[4];
    EXPECT_EQ(core->GetVersion(v, v + 1, v + 2, v + 3), kKsynOk);
    EXPECT_EQ(std::vector<int>(v, v + 4), (std::vector<int> {1, 2, 1, 2}));
    EXPECT_EQ(core->GetVersion(v, nullptr, v + 2, v + 3), kKsynBadArgument);
}

TEST(TgCore, ProcessRendersWholeBlocksAndServesTheRestFromTheLeftover) {
    Core c;
    std::vector<float> l(200, -5.0f), r(200, -5.0f);
    float* out[2] = {l.data(), r.data()};
    auto& core = c.sutg();
    EXPECT_EQ(core.Process(out, 100), kKsynOk);
    EXPECT_EQ(c.renderer->renders, 2);  // 64 direct, then one into the leftover
    // 100 frames are one block of 64 plus 36 frames of a second block, which leaves 28 of that
    // block for the next call.
    EXPECT_EQ(core.leftoverPosition(), 36);
    EXPECT_EQ(core.leftoverRemaining(), 28);
    // Frame 99 is index 35 of the leftover block, so one step beyond it is the value expected at
    // index 36.
    const float frame99 = l[99], step = l[99] - l[98];
    EXPECT_EQ(core.Process(out, 10), kKsynOk);
    EXPECT_EQ(c.renderer->renders, 2);
    EXPECT_EQ(core.leftoverPosition(), 46);
    EXPECT_EQ(core.leftoverRemaining(), 18);
    // The 10 frames continue the ramp where frame 36 of the leftover block left it.
    EXPECT_NEAR(l[0], frame99 + step, 1e-6);
    EXPECT_NEAR(l[9], frame99 + 10 * step, 1e-6);
    EXPECT_EQ(l[0], r[0]);

    // Nothing to render or nowhere to put it: no tick, no state change.
    long ticks = core.controlTicks();
    EXPECT_EQ(core.Process(out, 0), kKsynOk);
    EXPECT_EQ(core.Process(out, -7), kKsynOk);
    EXPECT_EQ(core.Process(nullptr, 441), kKsynOk);
    // One missing channel voids the whole call, even though 18 frames are still waiting in the
    // leftover.
    float* half[2] = {l.data(), nullptr};
    EXPECT_EQ(core.Process(half, 441), kKsynOk);
    EXPECT_EQ(core.controlTicks(), ticks);
    EXPECT_EQ(core.leftoverPosition(), 46);
    EXPECT_EQ(c.renderer->renders, 2);
}

TEST(TgCore, ControlTicksAreCountedFromFrames) {
    struct Case {
        int calls, frames;
        long ticks;
    };
    // One tick falls due per 441 frames. 441 is no multiple of 64, so 100 calls of 441 show that
    // ticks follow the frames requested, not the blocks rendered; 440 frames stay just short of
    // the first tick.
    for (Case k : {Case {1, 441, 1}, Case {1, 4410, 10}, Case {100, 441, 100}, Case {1, 440, 0}}) {
        Core c;
        std::vector<float> l(4410), r(4410);
        float* out[2] = {l.data(), r.data()};
        for (int i = 0; i < k.calls; ++i) c.sutg().Process(out, k.frames);
        EXPECT_EQ(c.sutg().controlTicks(), k.ticks) << k.calls << " x " << k.frames;
    }
}

TEST(TgCore, MasterRampRisesLinearlyInsideBlocksAndTheClipHolds) {
    Core c;
    std::vector<float> l(64 * 40), r(64 * 40);
    float* out[2] = {l.data(), r.data()};
    c.sutg().Process(out, 64 * 40);
    const float top = 32767.0f / 32768.0f;
    for (int b = 0; b < 30; ++b) {
        const float* blk = l.data() + 64 * b;
        float d = blk[1] - blk[0];
        EXPECT_GT(d, 0.0f) << "block " << b;
        // Comparing each step with the block's first one proves a straight line inside the block;
        // a gain applied once per block would give steps of zero.
        for (int i = 1; i < 64; ++i) EXPECT_NEAR(blk[i] - blk[i - 1], d, 2e-6) << b << ":" << i;
        for (int i = 0; i < 64; ++i) EXPECT_LE(blk[i], top);
    }
    EXPECT_LT(l[64 * 30 - 1], top);
    for (size_t i = 64 * 30; i < l.size(); ++i) {
        ASSERT_EQ(l[i], top) << i;
        ASSERT_EQ(r[i], top) << i;
    }
    // The gain ends at exactly 1.0 while the samples stop at 32767/32768, so it is the clip and
    // not the ramp that holds the output down.
    EXPECT_EQ(c.sutg().masterRamp().currentL, 1.0f);
}

TEST(TgCore, SampleRateResetAndLevelParameters) {
    Core c(false);
    auto& core = c.sutg();
    // The call succeeds and the core reports 32000, yet the effect host and the master ramp keep
    // 44100.
    EXPECT_EQ(core.SetSampleRate(32000.0f), kKsynOk);
    EXPECT_EQ(core.sampleRate(), 32000.0f);
    EXPECT_EQ(c.host->rate(), 44100.0f);  // not one of the five rates: nobody re-rates
    EXPECT_EQ(core.masterRamp().rate, 44100.0f);
    // All sound off and reset all controllers reach every channel's part,
    // through the parser, in that order.
    UTG_C& main = *core.main();
    for (int ch = 0; ch < 16; ++ch) {
        const auto& calls = nwtest::Calls(main.parts[static_cast<size_t>(ch)]);
        ASSERT_GE(calls.size(), 2u) << ch;
        const auto& off = calls[calls.size() - 2];
        const auto& reset = calls[calls.size() - 1];
        EXPECT_EQ(off.family, 1) << ch;
        EXPECT_EQ(off.number, 0x78) << ch;
        EXPECT_EQ(reset.family, 1) << ch;
        EXPECT_EQ(reset.number, 0x79) << ch;
    }
    EXPECT_EQ(core.parser()->channelHandler().record(0), TgRecord(0xB0, 0x79, 0x00, 0x0F));
    EXPECT_EQ(core.SetSampleRate(48000.0f), kKsynOk);
    EXPECT_EQ(c.host->rate(), 48000.0f);
    EXPECT_EQ(core.masterRamp().rate, 48000.0f);
    // NaN is answered with success but ignored: the rate stays at 48000.
    EXPECT_EQ(core.SetSampleRate(std::numeric_limits<float>::quiet_NaN()), kKsynOk);
    EXPECT_EQ(core.sampleRate(), 48000.0f);

    float v = -1;
    // The level is clamped to 0..1 without an error: 1.5 reads back as 1.0 and -1.0 as 0.0.
    EXPECT_EQ(core.SetParameter(0, 1.5f), kKsynOk);
    EXPECT_EQ(core.GetParameter(0, &v), kKsynOk);
    EXPECT_EQ(v, 1.0f);
    EXPECT_EQ(core.SetParameter(0, -1.0f), kKsynOk);
    core.GetParameter(0, &v);
    EXPECT_EQ(v, 0.0f);
    EXPECT_EQ(core.masterRamp().targetL, 0.0f);
    EXPECT_EQ(core.SetParameter(1, 0.5f), kKsynBadArgument);
    EXPECT_EQ(core.GetParameter(0, nullptr), kKsynBadArgument);
    core.SetParameter(0, 1.0f);
    // Unlike the level, this gain may exceed 1: 2.0 at level 1.0 gives a ramp target of 2.0.
    // Negative gains end at 0, and a size other than that of one float is refused.
    float gain = 2.0f;
    EXPECT_EQ(core.SetAdditionalData(3, &gain, 4), kKsynOk);
    EXPECT_EQ(core.masterRamp().targetL, 2.0f);
    gain = -3.0f;
    core.SetAdditionalData(3, &gain, 4);
    EXPECT_EQ(core.masterRamp().targetR, 0.0f);
    EXPECT_EQ(core.SetAdditionalData(3, &gain, 8), kKsynBadArgument);
    int mode = 7;
    // The out-of-range mode 7 is accepted and reaches the host as 2.
    EXPECT_EQ(core.SetAdditionalData(5, &mode, 4), kKsynOk);
    ASSERT_FALSE(c.host->calls.empty());
    EXPECT_EQ(c.host->calls.back().what, 'p');
    EXPECT_EQ(c.host->calls.back().c, 2);
    EXPECT_EQ(core.SetAdditionalData(0, nullptr, 16), kKsynBadArgument);
}

TEST(TgCore, AdditionalDataReachesTheMainObjectAndRefusesNullInnerPointers) {
    Core c(false);
    auto& core = c.sutg();
    const uint8_t word[4] = {0x08, 0x01, 0x05, 0x00};  // part 0, multi-part parameter 1 = 5
    TgParameterBytes three {word, 3};
    // Three bytes are too short for a parameter word: the call reports success, but nothing
    // reaches the part.
    EXPECT_EQ(core.SetAdditionalData(0, &three, 16), kKsynOk);
    EXPECT_EQ(nwtest::Calls(core.main()->parts[0]).size(), 0u);
    TgParameterBytes four {word, 4};
    EXPECT_EQ(core.SetAdditionalData(0, &four, 16), kKsynOk);
    ASSERT_EQ(nwtest::Calls(core.main()->parts[0]).size(), 1u);
    TgParameterBytes none {nullptr, 4};
    EXPECT_EQ(core.SetAdditionalData(0, &none, 16), kKsynBadArgument);

    // The query reads back the address in the first three bytes and finds the 5 written above.
    TgParameterQuery q {word, 0};
    EXPECT_EQ(core.GetAdditionalData(1, &q, 16), kKsynOk);
    EXPECT_EQ(q.result, 5);
    TgParameterQuery qn {nullptr, 0};
    EXPECT_EQ(core.GetAdditionalData(1, &qn, 16), kKsynBadArgument);

    TgVoiceInfo info {99, 99};
    TgVoiceQuery vq {0, 0, 0, &info};
    EXPECT_EQ(core.GetAdditionalData(2, &vq, 16), kKsynOk);
    EXPECT_EQ(info.kind, 1u);  // a normal voice
    // A voice that does not exist still counts as an answer: both fields are zeroed, so no earlier
    // result survives in them.
    TgVoiceQuery missing {5, 5, 5, &info};
    core.GetAdditionalData(2, &missing, 16);
    EXPECT_EQ(info.kind, 0u);
    EXPECT_EQ(info.information, 0);
    TgVoiceQuery kit {127, 0, 0, &info};
    core.GetAdditionalData(2, &kit, 16);
    EXPECT_EQ(info.kind, 2u);  // drum flag set
    TgVoiceQuery noResult {0, 0, 0, nullptr};
    EXPECT_EQ(core.GetAdditionalData(2, &noResult, 16), kKsynBadArgument);
    EXPECT_EQ(core.GetAdditionalData(4, &vq, 16), kKsynBadArgument);
}
