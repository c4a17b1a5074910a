/*
 * Produces stereo audio for any requested frame count from a renderer that works in fixed blocks.
 * CreateTgCoreWith hands out a core only after Initialize has built the buffers, renderer, effect
 * host, main object and parser. From then on MidiIn feeds the parser, while Process runs the
 * control ticks that are due and then renders. Renderer and effect host are given the same mix
 * buffer, whose first two lanes become the output. Volume and gain act only through the ramp's
 * targets.
 */
#include "sources_softsynth/Core.h"

#include "sources_softsynth/CtrlState.h"
#include "sources_softsynth/TgMain.h"
#include "sources_softsynth/midiin/TgMidiParser.h"
#include "sources_softsynth/renderer/SvtgModel.h"

#include <cmath>
#include <new>

namespace ksyn::spcm {

namespace {
constexpr float kRampTime = 0.043f;
constexpr float kRampSpan = 1.0f;

bool acceptedRate(int r) { return r == 11025 || r == 22050 || r == 44100 || r == 48000 || r == 96000; }
}  // namespace

CCore::CCore() { ramp_.InitItpLvl(kRampTime, kRampSpan); }

CCore::~CCore() { cleanUp(); }

// The lane and side pointers point into mix_ and leftover_, so only those two are freed. Nulling
// everything lets the destructor run this again after a failed Initialize.
void CCore::cleanUp() {
    delete effectHost_;
    effectHost_ = nullptr;
    delete renderer_;
    renderer_ = nullptr;
    delete[] leftover_;
    leftover_ = leftoverL_ = leftoverR_ = nullptr;
    delete[] mix_;
    mix_ = lane0_ = lane1_ = nullptr;
}

KsynStatus CCore::GetVersion(int* a, int* b, int* c, int* d) {
    if (!a || !b || !c || !d) return kKsynBadArgument;
    *a = version_[0];
    *b = version_[1];
    *c = version_[2];
    *d = version_[3];
    return kKsynOk;
}

KsynStatus CCore::Reset() { return SetSampleRate(sampleRate_); }

KsynStatus CCore::SetSampleRate(float rate) {
    // A rate that is not a positive finite number cannot be converted or give a
    // tick step; it keeps the old rate (the integer conversion would be undefined).
    if (std::isfinite(rate) && rate > 0.0f && rate < 1.0e7f) {
        int r = static_cast<int>(rate);
        // The test uses the truncated rate, so 44100.7 passes as 44100, but the parts receive the
        // untruncated value.
        if (acceptedRate(r)) {
            if (renderer_) renderer_->SetSampleRate(rate);
            if (effectHost_) effectHost_->SetSampleRate(rate);
            ramp_.SetItpRate(rate);
        }
        sampleRate_ = rate;
        secondsPerFrame_ = 1.0f / rate;
    }
    // Frames rendered before the change must not be played after it. This and the channel messages
    // below also happen when the rate was refused, which is what makes Reset work.
    leftoverPos_ = 0;
    leftoverRemain_ = 0;
    tickAccumulator_ = 0.0f;
    for (uint8_t ch = 0; ch < 16; ++ch) {
        const uint8_t allSoundOff[3] = {static_cast<uint8_t>(0xB0 + ch), 0x78, 0x00};
        const uint8_t resetAll[3] = {static_cast<uint8_t>(0xB0 + ch), 0x79, 0x00};
        MidiIn(allSoundOff, 3);
        MidiIn(resetAll, 3);
    }
    return kKsynOk;
}

int CCore::Allocate() {
    constexpr size_t mixCount = static_cast<size_t>(kMixLanes) * kBlockFrames;
    constexpr size_t leftoverCount = 2u * kBlockFrames;
    // The trailing parentheses zero the buffer: 8 lanes of 64 frames, 512 floats.
    float* mix = new (std::nothrow) float[mixCount]();
    float* leftover = new (std::nothrow) float[leftoverCount]();
    if (!mix || !leftover) {
        delete[] mix;
        delete[] leftover;
        return 0;
    }
    // A factory whose object fails to construct counts as a failed allocation.
    CSvtgIF* renderer = nullptr;
    CSuefIF* host = nullptr;
    try {
        renderer = CreateRenderer(mix);
        host = renderer ? CreateEffectHost(mix) : nullptr;
    } catch (...) {
        // If the effect host's factory throws, renderer is already set, and the check below
        // deletes it.
        host = nullptr;
    }
    if (!renderer || !host) {
        delete renderer;
        delete[] mix;
        delete[] leftover;
        return 0;
    }
    // Members are assigned only once everything exists, so a failed Allocate leaves them
    // untouched.
    renderer_ = renderer;
    effectHost_ = host;
    mix_ = mix;
    lane0_ = mix;
    lane1_ = mix + kBlockFrames;
    mixLength_ = static_cast<int>(mixCount);
    leftover_ = leftover;
    leftoverL_ = leftover;
    leftoverR_ = leftover + kBlockFrames;
    masterVolume_ = 1.0f;
    outputGain_ = 1.0f;
    ramp_.SetTargets(ramp_.span, ramp_.span);
    return 1;
}

void CCore::updateRampTargets() {
    // Both factors scale the target: with a span of 1, volume 0.5 and gain 0.5 give 0.25 on both
    // sides.
    float t = ramp_.span * masterVolume_ * outputGain_;
    ramp_.SetTargets(t, t);
}

void CCore::renderBlock(float* left, float* right) {
    // Clears all lanes, not just the two that are heard, so nothing of the previous block remains.
    KlibFill(mix_, mixLength_, 0.0f);
    renderer_->Render();
    effectHost_->Process();
    ramp_.ApplyItpLvl(lane0_, lane1_, lane0_, lane1_, blockFrames_);
    // Clipping comes after the ramp because a gain above 1 can push samples out of range.
    KlibClip(lane0_, left, blockFrames_, -1.0f, kClipHigh);
    KlibClip(lane1_, right, blockFrames_, -1.0f, kClipHigh);
    ++blocksRendered_;
}

KsynStatus CCore::Process(float* const* out, int frames) {
    // Nothing to render, or nowhere to put it: no tick, no state change.
    if (frames <= 0 || !out || !out[0] || !out[1] || !mix_) return kKsynOk;
    KlibFtzDaz scope(1);
    // All ticks due within this call run before its first frame is rendered. At 44100 Hz one falls
    // due about every 441 frames.
    for (int i = 0; i < frames; ++i) {
        tickAccumulator_ += secondsPerFrame_;
        if (tickAccumulator_ >= kTickThreshold) {
            ControlTick();
            // Subtracting, not zeroing, carries the excess into the next period, so rounding to
            // whole frames does not add up.
            tickAccumulator_ -= kTickThreshold;
        }
    }
    float* left = out[0];
    float* right = out[1];
    int offset = 0;
    int wanted = frames;
    if (leftoverRemain_ > 0) {
        // Enough is left from an earlier block, so nothing is rendered.
        if (leftoverRemain_ >= wanted) {
            KlibCopy2(leftoverL_ + leftoverPos_, leftoverR_ + leftoverPos_, left, right, wanted);
            leftoverPos_ += wanted;
            leftoverRemain_ -= wanted;
            return kKsynOk;
        }
        KlibCopy2(leftoverL_ + leftoverPos_, leftoverR_ + leftoverPos_, left, right, leftoverRemain_);
        offset = leftoverRemain_;
        wanted -= leftoverRemain_;
        leftoverRemain_ = 0;
    }
    while (wanted > 0) {
        // Whole blocks go straight to the output. Asking for 100 frames with nothing left over
        // renders 64 directly, then takes 36 from a second block, leaving position 36 and 28
        // frames for the next call.
        if (wanted >= blockFrames_) {
            renderBlock(left + offset, right + offset);
            offset += blockFrames_;
            wanted -= blockFrames_;
        } else {
            renderBlock(leftoverL_, leftoverR_);
            KlibCopy2(leftoverL_, leftoverR_, left + offset, right + offset, wanted);
            leftoverPos_ = wanted;
            leftoverRemain_ = blockFrames_ - wanted;
            wanted = 0;
        }
    }
    return kKsynOk;
}

namespace SQV048 {

CSutg::CSutg(TgCoreHooks hooks) : hooks_(std::move(hooks)) {
    version_[0] = 1;
    version_[1] = 2;
    version_[2] = 1;
    version_[3] = 2;
}

CSutg::~CSutg() {
    // The parser goes first because it was given main_. The renderer and effect host, which main_
    // was given, live until the base destructor.
    delete parser_;
    parser_ = nullptr;
    delete main_;
    main_ = nullptr;
}

KsynStatus CSutg::MidiIn(const uint8_t* bytes, int length) {
    KlibFtzDaz scope(1);
    // Without a parser the bytes are dropped and the call still reports success.
    if (parser_) parser_->Receive(bytes, length);
    return kKsynOk;
}

CSvtgIF* CSutg::CreateRenderer(float* mixBuffer) {
    // Whichever factory is used, the core owns the result and deletes it in cleanUp; null makes
    // Allocate fail.
    if (hooks_.renderer) return hooks_.renderer(mixBuffer);
    return svtg::SQV048::CSvtgModel::Create(mixBuffer);
}

CSuefIF* CSutg::CreateEffectHost(float* mixBuffer) {
    if (hooks_.effectHost) return hooks_.effectHost(mixBuffer);
    return ksyn::spcm::CreateEffectHost(mixBuffer);
}

void CSutg::ControlTick() {
    ++controlTicks_;
    if (main_) main_->TgTick();
}

int CSutg::Initialize(const TgWaveConfig* config) {
    // A refused wave table leaves the record's pointers null; such a record
    // counts as no record at all.
    if (!config || !config->waveData || !config->voiceLibrary) return 0;
    // Must come first: the record below passes on the renderer and effect host made here.
    if (!Allocate()) return 0;
    UTG_C* main = nullptr;
    TgMidiParser* parser = nullptr;
    bool ok = false;
    // Nothing may throw out of the core: a member that fails to allocate
    // while the objects are built fails the initialisation instead.
    try {
        main = new (std::nothrow) UTG_C();
        parser = main ? new (std::nothrow) TgMidiParser() : nullptr;
        if (main && parser) {
            UtgInitRecord record {config->voiceLibrary, config->voiceLibraryLength, config->waveData,
                                  config->waveDataLength, effectHost_, renderer_, main};
            main->InitTg(record);
            parser->SetMain(main);
            ok = true;
        }
    } catch (...) {
        ok = false;
    }
    if (!ok) {
        delete main;
        delete parser;
        cleanUp();
        return 0;
    }
    // Published only after full success. On failure the locals are deleted above and the members
    // stay null, so the destructor does not free them twice.
    main_ = main;
    parser_ = parser;
    return 1;
}

KsynStatus CSutgModel::SetParameter(int index, float value) {
    if (index != 0) return kKsynBadArgument;
    float v = value;
    if (!(v >= 0.0f)) v = 0.0f;  // also NaN
    if (v > 1.0f) v = 1.0f;
    // GetParameter returns this clamped value: setting 1.7 reads back as 1.
    masterVolumeValue_ = v;
    masterVolume_ = v;
    updateRampTargets();
    return kKsynOk;
}

KsynStatus CSutgModel::GetParameter(int index, float* value) {
    if (!value || index != 0) return kKsynBadArgument;
    *value = masterVolumeValue_;
    return kKsynOk;
}

KsynStatus CSutgModel::SetAdditionalData(int type, void* data, int size) {
    if (!data) return kKsynBadArgument;
    // Type and size must both match before data is cast; other pairs are refused.
    if (type == 0 && size == 16) {
        auto* rec = static_cast<TgParameterBytes*>(data);
        if (!rec->bytes) return kKsynBadArgument;
        if (main_) main_->SetTgParameter(rec->bytes, static_cast<int>(rec->length));
        return kKsynOk;
    }
    if (type == 3 && size == 4) {
        float g = *static_cast<float*>(data);
        // There is no upper limit here; renderBlock's clip bounds the result.
        outputGain_ = g >= 0.0f ? g : 0.0f;  // NaN too becomes 0
        updateRampTargets();
        return kKsynOk;
    }
    if (type == 5 && size == 4) {
        int m = *static_cast<int*>(data);
        // Values other than 0 and 1 become 2, so -3 selects mode 2.
        int mode = m == 1 ? 1 : (m == 0 ? 0 : 2);
        if (effectHost_) effectHost_->SetEffectParam(1, 0, mode);
        return kKsynOk;
    }
    return kKsynBadArgument;
}

KsynStatus CSutgModel::GetAdditionalData(int type, void* data, int size) {
    if (!data) return kKsynBadArgument;
    if (type == 1 && size == 16) {
        auto* rec = static_cast<TgParameterQuery*>(data);
        if (!rec->word) return kKsynBadArgument;
        // 255 is the answer while no main object exists.
        rec->result = main_ ? main_->GetTgParameter(rec->word) : 255;
        return kKsynOk;
    }
    if (type == 2 && size == 16) {
        auto* rec = static_cast<TgVoiceQuery*>(data);
        if (!rec->result) return kKsynBadArgument;
        TgVoiceInfo info {0, 0};
        if (main_) info = main_->VceInfo(rec->msb, rec->lsb, rec->program);
        *rec->result = info;
        return kKsynOk;
    }
    return kKsynBadArgument;
}

}  // namespace SQV048

CKsynIF* CreateTgCoreWith(const TgWaveConfig* config, TgCoreHooks hooks) {
    if (!config) return nullptr;
    CtrlPrepareTables();
    auto* core = new (std::nothrow) SQV048::CSutgModel(std::move(hooks));
    if (!core) return nullptr;
    if (!core->Initialize(config)) {
        // The destructor copes with a half-built core, since failed steps leave null pointers. On
        // success the caller owns the core.
        delete core;
        return nullptr;
    }
    return core;
}

}  // namespace ksyn::spcm

CKsynIF* CreateTgCore(const TgWaveConfig* config) { return ksyn::spcm::CreateTgCoreWith(config, {}); }
