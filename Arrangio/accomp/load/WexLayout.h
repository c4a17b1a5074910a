// The layout of the WEX area (the 2784 bytes at a style work area's top):
// four one-touch settings, one per MTrk of a style's WEXc chunk, which the
// loader fills (RevoiceWex.cpp) and the saver writes back (save/SaveWex.cpp).
//
// A setting is valid once the loader stored anything into it: its byte 0
// (a byte no field uses) then holds 127. The mark lives in the area itself,
// so it travels with every copy of the work area (the compact copy a save
// starts from, the stored image); a load starts from a cleared area.
//
// Thread: the render thread that holds renderMutex() (see Kernel.h).
#pragma once

#include <cstdint>

namespace Arrangio::accomp {

constexpr int kWexSettingCount = 4;
constexpr int kWexStride = 688;
constexpr int kWexValidAt = 0;
constexpr std::uint8_t kWexValid = 127;
// Offsets inside one setting.
constexpr int kWexSplitAt = 84, kWexFingerAt = 86, kWexTapAt = 87;  // tap settings 1 and 2: 87, 88
constexpr int kWexHarmonyAt = 336;                                    // 336..341
constexpr int kWexPedal1At = 350, kWexPedal2At = 356;                 // type, then 5 parameters
constexpr int kWexPadNumberAt = 366, kWexPadVolumeAt = 368, kWexPadTypeAt = 370;
constexpr int kWexPadPathAt = 376, kWexPadPathSize = 256;
constexpr int kWexPart3Switch2At = 270;
// Voice blocks (60 bytes) and organ blocks (22 bytes) of parts 0..3.
constexpr int kWexVoiceBlockAt[4] = {92, 152, 272, 212};
constexpr int kWexOrganBlockAt[4] = {632, 654, 698, 676};
constexpr int kWexOrganSwitchAt = 21;  // in an organ block; footages at 4..20
// Bytes of a voice block.
constexpr int kVoiceSwitch0At = 4, kVoiceBankAt = 5, kVoiceMonoAt = 15, kVoiceSwitch4At = 16, kVoiceSwitch3At = 25,
              kVoiceSwitch8At = 46, kVoiceEffectSwitchAt = 47, kVoiceInsTypeAAt = 48, kVoiceInsTypeBAt = 50,
              kVoiceInsEffectAt = 52, kVoiceInsParameterAt = 54, kVoiceIns25At = 56;

// A two-byte field of the area, high byte first.
inline std::uint16_t wexWord(const std::uint8_t* p) { return std::uint16_t(p[0] << 8 | p[1]); }
inline void setWexWord(std::uint8_t* p, std::uint16_t v) {
    p[0] = std::uint8_t(v >> 8);
    p[1] = std::uint8_t(v);
}

}  // namespace Arrangio::accomp
