// The model-specific messages F0 43 73 01 ..: piano-key settings of a part
// and the part's variation word; two further forms are accepted and change
// nothing on this model.
#include "sources_softsynth/midiin/SysExHandlers.h"

namespace {
// F0 43 73 01 50 11 pp kk vv F7.
constexpr int kPartSettingLength = 10;
}  // namespace

void ModelExcData::Build() {
    if (ByteAt(2) != 0x73 || ByteAt(3) != 0x01) return;
    if (ByteAt(4) != 0x50 || ByteAt(5) != 0x11 || Length() < kPartSettingLength) return;
    const uint8_t pp = ByteAt(6), kk = ByteAt(7), vv = ByteAt(8);
    if (kk >= 2 && kk <= 4) AddRecord(TgRecord(0x63, static_cast<uint8_t>(kk - 2), vv, pp));
    else if (kk == 5) AddRecord(TgRecord(0x51, 0x01, vv, pp));
}
