// The piano forms of the amplitude envelope and amplitude members, chosen at
// key-on for voices of type 2: the pedal counts as down above 119, a zone may
// ask for key-off mode 2, the release follows the note's stored damper
// position and damper byte rather than the pedal, and the level carries a
// priority depth for the voice assignment. Render thread only.
#include "sources_softsynth/drivers/DrvCh.h"

#include "sources_softsynth/VoiceLibrary.h"
#include "sources_softsynth/WaveTableFormat.h"

#include <algorithm>

using namespace nwtbl;

namespace {
constexpr int kPedalDown = 119;
constexpr uint8_t kCtlKeyOffMode2 = 0x02, kCtlPlainRelease = 0x08;
}  // namespace

void DRV_CH_C::PianoAegKeyOffMode(bool atKeyOn) {
    const bool down = Row(136) > kPedalDown;
    if (atKeyOn && keyRange_ && (keyRange_[kKrControl] & kCtlKeyOffMode2)) {
        rec_->aegKeyOffMode = 2;
        rec_->aegDamper = keyOffType_ == 2 && down ? 1 : 0;
        return;
    }
    switch (keyOffType_) {
    case 1: rec_->aegKeyOffMode = 1; rec_->aegDamper = 0; break;
    case 2: rec_->aegKeyOffMode = down ? 1 : 0; rec_->aegDamper = down ? 1 : 0; break;
    default: rec_->aegKeyOffMode = 0; rec_->aegDamper = 0; break;
    }
}

int DRV_CH_C::PianoReleaseStage(int R, int D, int offsets) const {
    if (keyRange_ && (keyRange_[kKrControl] & (kCtlKeyOffMode2 | kCtlPlainRelease))) return R + offsets;
    // The part's stored damper position of the note; the pedal itself for a
    // note no piano key owns.
    const int p = k_.damperPosition ? std::clamp<int>(*k_.damperPosition, 0, 127) : std::clamp(Row(136), 0, 127);
    if (p == 127) return D + offsets;
    if (p > 0) return R + offsets + (D - R) * p / 127;
    const int b = k_.damperByte ? std::clamp<int>(*k_.damperByte, 0, 255) : 0;
    return R + offsets + (b != 0 ? (b >> 5) + 1 : 0);
}

int DRV_CH_C::PianoPriorityDepth() const {
    const uint8_t* record = k_.pvd ? k_.pvd->SubRecord(k_.voice) : nullptr;
    if (!record) return 0;
    auto term = [&](size_t at, int index) {
        const uint8_t* curve = k_.pvd->Curve(rd16(record + at));
        return curve ? static_cast<int>(static_cast<int8_t>(curve[std::clamp(index, 0, 127)])) : 0;
    };
    return term(kPnoPriorityVel, k_.velocity) + term(kPnoPriorityKey, k_.key);
}
