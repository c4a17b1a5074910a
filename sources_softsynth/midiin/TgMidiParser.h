// TgMidiParser: every MIDI message the tone generator receives enters here,
// one complete message per call (a channel message, a system common or
// real-time byte, or a whole System Exclusive message F0 .. F7). It keeps the
// message in its own buffer, classifies System Exclusive with a state table,
// switches the reception mode (QV, GM, GS) on the messages that select one and
// hands the message to one of five handlers, which write parameter records to
// the main object. In GS mode every message passes the GS translator first,
// whose output comes back through ReceiveTranslated.
//
// One per core, created while the core initialises. Receive and everything it
// calls run on the audio render thread, between render blocks: no locks, no
// allocation, calls must not overlap.
#pragma once

#include "sources_softsynth/midiin/GsTranslator.h"
#include "sources_softsynth/midiin/MidiMsg.h"
#include "sources_softsynth/midiin/SysExHandlers.h"

#include <array>
#include <cstdint>

class UTG_C;

enum TgMsgKind : int32_t { MSG_CHANNEL = 0, MSG_SYSEX = 1, MSG_NONE = 2 };
enum SysExClass : int32_t {
    SYSEX_UNKNOWN = 0,
    SYSEX_QV_PARAM = 1,
    SYSEX_QV_BULK = 2,
    SYSEX_UNIVERSAL = 3,
    SYSEX_MODEL = 4,
    SYSEX_EDITOR = 5,
};
enum TgRcvMode : int32_t { TG_MODE_QV = 0, TG_MODE_GM = 1, TG_MODE_GS = 2 };

class TgMidiParser {
public:
    static constexpr int kBufferSize = 4096;

    TgMidiParser();
    TgMidiParser(const TgMidiParser&) = delete;
    TgMidiParser& operator=(const TgMidiParser&) = delete;

    // The handlers send nothing until the main object is set.
    void SetMain(UTG_C* main) { main_ = main; }
    UTG_C* main() const { return main_; }

    // One message from the core's MIDI-in operation.
    void Receive(const uint8_t* data, int length);
    // One message from the GS translator: classified and routed, never
    // switching the mode.
    void ReceiveTranslated(const uint8_t* data, int length);

    // The stored message, for the handlers: 0xFF at or past the length.
    uint8_t ByteAt(int position) const {
        return position >= 0 && static_cast<uint32_t>(position) < length_ ? buffer_[static_cast<size_t>(position)]
                                                                          : 0xFF;
    }
    int Length() const { return static_cast<int>(length_); }

    TgRcvMode mode() const { return mode_; }
    int deviceNumber() const { return deviceNumber_; }
    TgMsgKind kind() const { return kind_; }

    // Nothing in the system changes the device number; tests set one here to
    // see the device filters work.
    void SetDeviceNumberForTest(uint8_t device) {
        deviceNumber_ = device;
        translator_.GsSetDevice(device);
    }

    // The handlers and the translator, so tests can read what they made.
    const MidiChMsg& channelHandler() const { return channel_; }
    const QvExcData& qvHandler() const { return qv_; }
    const GmExcData& universalHandler() const { return universal_; }
    const ModelExcData& modelHandler() const { return model_; }
    const EditorExcData& editorHandler() const { return editor_; }
    const GsTranslator& translator() const { return translator_; }

private:
    static void TranslatedOut(void* user, const uint8_t* data, int length);
    // Copies and types the message; false when it is not to be taken.
    bool Store(const uint8_t* data, int length);
    SysExClass ClassifyBytes() const;
    void Classify();
    void Route();
    void Clear();

    uint32_t length_ = 0;
    uint32_t receivedLength_ = 0;
    std::array<uint8_t, kBufferSize> buffer_ {};
    TgMsgKind kind_ = MSG_NONE;
    SysExClass class_ = SYSEX_UNKNOWN;
    GsTranslator translator_;
    MidiChMsg channel_;
    QvExcData qv_;
    GmExcData universal_;
    ModelExcData model_;
    EditorExcData editor_;
    TgRcvMode mode_ = TG_MODE_QV;
    uint8_t deviceNumber_ = 127;
    UTG_C* main_ = nullptr;
};
