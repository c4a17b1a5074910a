// The sample-playback voice renderer of this model: 64 voice channels, the
// common group renderer and 32 voice parameter records, which record is bound
// to which channel, and the block loop that renders every running channel.
// Built on the main thread by Create; everything else runs on the core's
// render thread (the drivers' record writes happen between blocks).
#pragma once

#include "sources_softsynth/klib/Klib.h"
#include "sources_softsynth/Renderer.h"
#include "sources_softsynth/renderer/SvtgCh.h"
#include "sources_softsynth/renderer/SvtgCmn.h"
#include "sources_softsynth/renderer/VtgChnl.h"
#include "sources_softsynth/renderer/VtgStore.h"

#include <cstdint>

namespace ksyn::spcm::svtg::SQV048 {

class CSvtgModel final : public CSvtgIF {
public:
    static constexpr int kRecords = 32, kChannels = 64, kMask = 63;

    // Null when memory runs out; `mix` holds eight 64-frame output lanes.
    static CSvtgModel* Create(float* mix);
    explicit CSvtgModel(float* mix);

    void Render() override;
    void SetSampleRate(float rate) override;  // 11025, 22050, 44100, 48000 or 96000; others ignored
    int CountRunning() const override;
    bool GetInfo(SvtgInfo* out) const override;

    VtgChnl* GetRecord(int index) { return &records_[index & (kRecords - 1)]; }
    // Starts the bound channel; it sounds from the next StartPending.
    void KeyOn(VtgChnl* rec);
    void StartPending();
    void KeyOff(VtgChnl* rec);
    // Moves the record to a free channel, leaving the old one to fade.
    void Rebind(VtgChnl* rec, uint16_t releaseRate);
    // One entry of a batch of rebinds: the record, its release rate and a
    // second value (not used by this renderer).
    struct RebindEntry {
        VtgChnl* rec;
        int16_t releaseRate;
        int16_t second;
    };
    // Rebind on each entry in order (null records are skipped).
    void RebindList(const RebindEntry* list, int count);
    // A record field was written: the bound channel applies it.
    void Set(VtgChnl* rec, VtgField field);
    // The same for a field of LFO block or filter element `unit`: this model
    // has one LFO and one filter unit, so any other unit changes nothing
    // (its record fields are kept).
    void Set(VtgChnl* rec, VtgField field, int unit) {
        if (unit == 0) Set(rec, field);
    }
    // A setter proper: stores the value in the record's field (of LFO block
    // or filter element `unit`), then the bound channel applies it.
    void SetValue(VtgChnl* rec, VtgField field, int32_t value, int unit = 0) {
        if (VtgStore(*rec, field, value, unit)) Set(rec, field, unit);
    }
    int GetRateCode() const { return rateCode_; }
    int GetStatus(const VtgChnl* rec) const { return bound(rec)->GetStatus(); }
    // Queries of the channel bound to the record.
    int GetAegPhase(const VtgChnl* rec) const { return bound(rec)->GetAegPhase(); }
    uint32_t GetAegPhaseTime(const VtgChnl* rec) const { return bound(rec)->GetAegPhaseTime(); }
    int GetAegLevel(const VtgChnl* rec) const { return bound(rec)->GetAegLevel(); }
    int GetMeterLevel(const VtgChnl* rec) const { return bound(rec)->GetMeterLevel(); }
    int GetMeterPeriod(const VtgChnl* rec) const { return bound(rec)->GetMeterPeriod(); }
    int GetPegStage(const VtgChnl* rec) const { return bound(rec)->GetEgStage(0); }
    int GetPegLevel(const VtgChnl* rec) const { return bound(rec)->GetEgLevel(0); }
    int GetPegTime(const VtgChnl* rec) const { return bound(rec)->GetEgTime(0); }
    int GetFegStage(const VtgChnl* rec) const { return bound(rec)->GetEgStage(1); }
    int GetFegLevel(const VtgChnl* rec) const { return bound(rec)->GetEgLevel(1); }
    int GetFegTime(const VtgChnl* rec) const { return bound(rec)->GetEgTime(1); }
    int GetGlideState(const VtgChnl* rec) const { return bound(rec)->GetGlideState(); }
    int GetGlideOffset(const VtgChnl* rec) const { return bound(rec)->GetGlideOffset(); }
    int GetDelayTime(const VtgChnl* rec) const { return bound(rec)->GetDelayTime(); }
    // The common renderer's 16-bit frame counter; 1 resets it after reading.
    int FrameCounter(int reset) { return cmn_.FrameCounter(reset); }
    // Table lookups by slot 90-99: 90/91 value and index in table 1, 92/93
    // in table 2, 94/95 in table 3; 96 and 98 as 92, 97 and 99 as 93.
    int TableLookup(int slot, int argument) const;
    // The bound channel's envelope as an attenuation, 0-255 (16 steps an
    // octave); 0 while it attacks (a note not rendered yet counts as loud).
    int GetEgAttenuation(const VtgChnl* rec) const {
        const CSvtgCh* ch = bound(rec);
        if (ch->egStage == 0) return 0;
        const int32_t c = ch->egCode;
        return c <= 0 ? 0 : c >= 0xFF000 ? 255 : static_cast<int>(c >> 12);
    }

    // For tests and the benchmark.
    CSvtgCh& channel(int i) { return channels_[i & kMask]; }
    // The block's 64 noise values, refilled at the start of every Render.
    const float* noise() const { return noise_; }
    int boundChannel(const VtgChnl* rec) const { return binding_[rec->index & (kRecords - 1)]; }
    uint32_t& channelState(int i) { return state_[i & kMask]; }
    CSvtgCmn& common() { return cmn_; }

private:
    void ResetBindings();
    const CSvtgCh* bound(const VtgChnl* rec) const { return &channels_[boundChannel(rec)]; }
    CSvtgCh* bound(const VtgChnl* rec) { return &channels_[boundChannel(rec)]; }

    CSvtgCmn cmn_;
    float noise_[kBlock] = {};
    KlibRandom<long long> random_ {1.0f / 17179869184.0f, 1, (1LL << 35) - 1, 1, 34};
    CSvtgCh channels_[kChannels];
    VtgChnl records_[kRecords];
    int binding_[kRecords] = {};
    uint32_t state_[kChannels] = {};
    int cursor_ = kRecords;
    int rateCode_ = 2;
};

}  // namespace ksyn::spcm::svtg::SQV048
