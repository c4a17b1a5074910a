// GsTranslator: in GS reception mode the MIDI parser hands every message here
// instead of to its handlers. The translator keeps a small model of the GS
// part layout (which GS block listens on which MIDI channel, which blocks are
// drum parts, which take program and bank changes) and a copy of the reverb
// settings, and re-emits each message in native form through its output
// callback: channel messages unchanged, bank select and program change as QV
// multi-part parameter changes, GS System Exclusive as QV System Exclusive.
//
// GS blocks b = 0..15 are the low nibble of the address mid byte (40 1b xx,
// 40 2b xx); kGsBlockPart gives each block's native part (block 0 is the drum
// part on channel 10).
//
// Held by value in the parser. Render thread only, nested inside the parser's
// Receive: every output message is built in one fixed member buffer and handed
// to the callback before the next is built; nothing allocates or locks.
#pragma once

#include <array>
#include <cstdint>

class GsTranslator {
public:
    using Output = void (*)(void* user, const uint8_t* data, int length);
    static constexpr int kMaxMessage = 128;
    static constexpr int kBlocks = 16;
    static constexpr std::array<uint8_t, kBlocks> kGsBlockPart = {9, 0, 1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 12, 13, 14, 15};

    // Stores the output callback and its user data (the parser), sets the
    // device number to 255 (none) and resets the state.
    void GsInit(Output output, void* user);
    // The per-block tables and the reverb copy to their reset values.
    void GsReset();
    // A value below 16 is kept, anything else becomes 255.
    void GsSetDevice(int device);
    // Translates one complete message; longer than 128 bytes is ignored.
    void GsReceive(const uint8_t* data, int length);

    int device() const { return device_; }
    // The state, for tests and diagnostics.
    int bankCapture(int block) const { return blocks_[Index(block)].bank; }
    int partMode(int block) const { return blocks_[Index(block)].mode; }
    int receiveChannel(int block) const { return blocks_[Index(block)].channel; }
    int reverbMacro() const { return reverbMacro_; }
    int reverbCharacter() const { return reverbCharacter_; }
    int reverbLevel() const { return reverbLevel_; }
    int reverbTime() const { return reverbTime_; }

private:
    struct Block {
        uint8_t bank;     // last bank-select MSB captured
        uint8_t mode;     // 0 normal, 2 drum 1, 3 drum 2
        uint8_t channel;  // receive channel, 127 none
        uint8_t rxProgram, rxControl, rxBank;  // receive switches
    };
    static unsigned Index(int block) { return static_cast<unsigned>(block) & 0x0F; }

    void Channel(int length);
    void ControlChange();
    void ProgramChange();
    void SysEx(int length);
    void SystemBlock(int length);
    void PatchCommon(int v);
    void PartBlock(int xx, int length);
    void ControllerBlock(int xx);
    void DrumMap();
    void ReverbSet(int row);
    void ChorusSet(int row);

    // Emits GS part parameter `parameter` = value for the current block.
    void GsSendPartParam(int parameter, int value);
    // F0 43 1n 4C hh mm ll data.. F7 with n = outDevice_.
    void SendQv(int hh, int mm, int ll, const uint8_t* data, int count);
    void SendQv1(int hh, int mm, int ll, int value) {
        const uint8_t d = static_cast<uint8_t>(value);
        SendQv(hh, mm, ll, &d, 1);
    }
    void SendQv2(int hh, int mm, int ll, int v0, int v1) {
        const uint8_t d[2] = {static_cast<uint8_t>(v0), static_cast<uint8_t>(v1)};
        SendQv(hh, mm, ll, d, 2);
    }
    void Emit(int length);

    Output output_ = nullptr;
    void* user_ = nullptr;
    int device_ = 255;
    std::array<uint8_t, kMaxMessage> message_ {};
    std::array<uint8_t, 32> out_ {};
    int outDevice_ = 0;
    int block_ = 0;
    std::array<Block, kBlocks> blocks_ {};
    int reverbMacro_ = 4, reverbCharacter_ = 0, reverbLevel_ = 64, reverbTime_ = 64;
};
