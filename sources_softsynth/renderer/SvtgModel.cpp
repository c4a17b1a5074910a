#include "sources_softsynth/renderer/SvtgModel.h"

#include <new>

namespace ksyn::spcm::svtg::SQV048 {

CSvtgModel* CSvtgModel::Create(float* mix) { return new (std::nothrow) CSvtgModel(mix); }

CSvtgModel::CSvtgModel(float* mix) : cmn_(mix) {
    for (int i = 0; i < kRecords; ++i) {
        records_[i].index = static_cast<uint16_t>(i);
        records_[i].owner = this;
    }
    for (int c = 0; c < kChannels; ++c) channels_[c].Setup(&cmn_, c, noise_);
    ResetBindings();
}

void CSvtgModel::ResetBindings() {
    for (int i = 0; i < kRecords; ++i) binding_[i] = i;
    cursor_ = kRecords;
    for (uint32_t& s : state_) s = kChFree;
}

void CSvtgModel::SetSampleRate(float rate) {
    static constexpr int kRates[5] = {11025, 22050, 44100, 48000, 96000};
    const int r = static_cast<int>(rate);
    int code = -1;
    for (int i = 0; i < 5; ++i)
        if (kRates[i] == r) code = i;
    if (code < 0) return;
    rateCode_ = code;
    cmn_.SetSampleRate(float(r));
    for (CSvtgCh& ch : channels_) ch.Reset();
    ResetBindings();
}

void CSvtgModel::Render() {
    cmn_.BeginBlock();
    random_.Generate(noise_, kBlock);
    for (int c = 0; c < kChannels; ++c) {
        if (!(state_[c] & 0x80000000u)) continue;
        const uint32_t r = channels_[c].Render();
        state_[c] = r;
        if (r != kChWaiting) cmn_.LaneDone();
    }
    cmn_.Flush();
}

int CSvtgModel::CountRunning() const {
    int n = 0;
    for (uint32_t s : state_) n += s == kChRunning;
    return n;
}

bool CSvtgModel::GetInfo(SvtgInfo* out) const {
    if (!out) return false;
    out->records = kRecords;
    out->channels = kChannels;
    out->rateCode = rateCode_;
    out->settings[0] = 1;
    out->settings[1] = 1;
    out->settings[2] = 0;
    return true;
}

void CSvtgModel::KeyOn(VtgChnl* rec) {
    const int c = boundChannel(rec);
    channels_[c].KeyOn(rec);
    state_[c] = 1;
}

void CSvtgModel::StartPending() {
    for (uint32_t& s : state_)
        if (s == 1) s = kChRunning;
}

void CSvtgModel::KeyOff(VtgChnl* rec) { bound(rec)->KeyOff(); }

void CSvtgModel::Rebind(VtgChnl* rec, uint16_t releaseRate) {
    const int idx = boundChannel(rec);
    rec->aegReleaseRate = releaseRate;
    state_[idx] = channels_[idx].Detach();
    for (int n = 0; n < kChannels; ++n) {
        const int c = cursor_;
        cursor_ = (cursor_ + 1) & kMask;
        if (state_[c] == kChFree) {
            binding_[rec->index & (kRecords - 1)] = c;
            state_[c] = 2;
            return;
        }
    }
    channels_[idx].Reset();
    state_[idx] = 2;
}

void CSvtgModel::RebindList(const RebindEntry* list, int count) {
    if (!list) return;
    for (int i = 0; i < count; ++i)
        if (list[i].rec) Rebind(list[i].rec, static_cast<uint16_t>(list[i].releaseRate));
}

void CSvtgModel::Set(VtgChnl* rec, VtgField field) { bound(rec)->Apply(field); }

int CSvtgModel::TableLookup(int slot, int argument) const {
    if (slot >= 96 && slot <= 99) slot = slot % 2 == 0 ? 92 : 93;
    if (slot < 90 || slot > 95) return 0;
    const int table = 1 + (slot - 90) / 2;
    return slot % 2 == 0 ? cmn_.TableValue(table, argument) : cmn_.TableIndex(table, argument);
}

}  // namespace ksyn::spcm::svtg::SQV048
