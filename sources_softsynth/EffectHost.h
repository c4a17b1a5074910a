// The tone generator's effect host: the reverb, chorus and variation blocks on
// the core's eight-lane mix buffer, the six ramped return paths between them,
// the level curves of the effect level modes, the variation connection
// (insertion or system) and the variation's controller modulation, and the
// decode of effect addresses from parameter words. Every operation runs on the
// core's render thread and allocates nothing after Initialize.
#pragma once

#include "sources_softsynth/EffectCurves.h"
#include "sources_softsynth/Renderer.h"
#include "sources_softsynth/effects/EffectIF.h"
#include "sources_softsynth/klib/Klib.h"

#include <array>
#include <cstdint>

namespace ksyn::spcm::suef::SQV048 {

// Effect parameter kinds of SetEffectParam.
enum EffectKind : int {
    kEfReset = 0, kEfLevelMode = 1,
    kEfRevMsb = 2, kEfRevLsb = 3, kEfRevParam = 4,
    kEfChoMsb = 5, kEfChoLsb = 6, kEfChoParam = 7,
    kEfVarMsb = 8, kEfVarLsb = 9, kEfVarParam = 10, kEfVarControl = 11,
    kEfRevReturn = 12, kEfRevPan = 13,
    kEfChoReturn = 14, kEfChoPan = 15, kEfChoToRev = 16,
    kEfVarReturn = 17, kEfVarPan = 18, kEfVarToRev = 19, kEfVarToCho = 20, kEfVarConnection = 21,
    kEfGm2RevType = 22, kEfGm2RevTime = 23, kEfGm2ChoType = 24, kEfGm2ChoRate = 25,
    kEfGm2ChoDepth = 26, kEfGm2ChoFeedback = 27, kEfGm2ChoToRev = 28,
};

// The ramps, by path.
enum RampPath : int { kRevToDry, kChoToDry, kChoToRev, kVarToDry, kVarToRev, kVarToCho, kRampCount };

class CSuef final : public CSuefIF {
public:
    static constexpr int kBlockFrames = 64;
    static constexpr float kInputScale = 1.0f, kOutputScale = 4.0f, kReturnScale = 2.0f;
    static constexpr float kRampTime = 0.043f;

    CSuef();
    ~CSuef() override;
    CSuef(const CSuef&) = delete;
    CSuef& operator=(const CSuef&) = delete;

    void Reset() override;
    void SetSampleRate(float rate) override;
    void ForwardReserved2(int block, int a, int b) override;
    void ForwardReserved3(int block, int a, int b, int c) override;
    int32_t SetBlockParam(int block, int kind, unsigned index, int16_t value) override;
    int32_t GetBlockParam(int block, int kind, unsigned index, int16_t* out) override;
    void SetEffectParam(int kind, int index, int value) override;
    void SetInsertionPan(int unit, int pan) override;
    void SetInsertionLevel(int unit, int level) override;
    void SetInsertionSend(int unit, int send, int code) override;
    void UpdateVariationControl() override;
    void SetControllerCallback(ControllerCallback cb) override;
    void Process() override;
    int Initialize(float* mixBuffer) override;
    void DecodeWord(uint32_t msbFirstWord) override;
    // The decode's variation-connection words already carry these.
    void ConnectVariation(int) override {}
    void SetVariationConnection(int) override {}

    // Read-outs for tests.
    const KlibItpLvl& ramp(int path) const { return ramps_[static_cast<size_t>(path)]; }
    int levelMode() const { return levelMode_; }
    int controlledParameter() const { return controlFlag_ ? controlIndex_ : -1; }
    int variationConnection() const { return stored_.connection; }

private:
    keff::CKeffIF* block(int b) const { return b >= 0 && b < 3 ? blocks_[static_cast<size_t>(b)] : nullptr; }
    void selectCurves();
    void recalcLevels();
    void recalcReverb();
    void recalcChorus();
    void recalcVariation();
    void setRamp(int path, int code, int panValue, int offset = 0);
    void findControlledParameter();
    void setVariationParam(int index, int value);
    void gm2(int kind, int value);

    std::array<keff::CKeffIF*, 3> blocks_ {};  // reverb, chorus, variation
    std::array<uint16_t, 32> varHalves_ {};     // {MSB, LSB} of each variation parameter
    uint8_t gm2RevMsb_ = 1, gm2ChoMsb_ = 65;
    int16_t levelMode_ = 0;
    const std::array<float, 64>* m_ = nullptr;
    const std::array<int16_t, 256>* a_ = nullptr;
    const std::array<int16_t, 129>* p_ = nullptr;
    const std::array<int16_t, 128>* r_ = nullptr;

    struct Stored {
        int16_t revReturn = 64, revPan = 64;
        int16_t choReturn = 64, choPan = 64, choToRev = 0;
        int16_t varReturn = 64, varPan = 64, varToRev = 0, varToCho = 0;
        int16_t insLevel = 0, insPan = 64, insRevSend = 127, insChoSend = 127;
        int16_t connection = 0;
    };
    Stored stored_;

    std::array<float*, 8> lanes_ {};
    std::array<KlibItpLvl, kRampCount> ramps_ {};
    ControllerCallback callback_;
    // Part id (127 none), depths for modulation, bend, pressure, AC1, AC2.
    std::array<uint8_t, 6> control_ {127, 64, 64, 64, 64, 64};
    bool controlFlag_ = false;
    uint8_t controlIndex_ = 0;
};

}  // namespace ksyn::spcm::suef::SQV048
