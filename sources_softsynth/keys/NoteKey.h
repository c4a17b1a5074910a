// Note keys and channel keys. A sounding note is a note key (NKEY_C; NKOF_C
// for voices with key-off elements, NKPF_C for the piano key); every element
// of the note's voice sounds on one channel key (two for a stereo pair). A
// channel key (CKEY_C) wraps one channel driver and is reached by its part's
// change notices while it sounds. Render thread only; nothing allocates.
#pragma once

#include "sources_softsynth/drivers/DrvCh.h"
#include "sources_softsynth/parts/ChgChList.h"

#include <cstdint>

class AOBJ_C;
class NKEY_C;
class PART_C;
class VKEY_BASE_C;

// What a voice key hands a note key at key-on.
struct KeyOnRecord {
    uint8_t note = 60;              // as received
    uint8_t velocity = 64;          // as received
    uint8_t computedVelocity = 65;  // kept plus one: the elements see this - 1
    uint8_t source = 0;
    uint8_t shiftedNote = 60;  // after the note shift (drums: 60)
    uint8_t elementNote = 60;  // the note the elements are chosen for
    uint8_t glideKind = 0;   // 0 none, 1-6 portamento from the previous note, 7 legato (see VKEYN_C)
    uint8_t previousNote = 60;
    uint8_t glideTime = 0;
    NKEY_C* previousKey = nullptr;  // the held key the glide starts from (or kind 7 takes over), or none
    const uint8_t* voice = nullptr;
    const uint8_t* drum = nullptr;  // 24 bytes of the drum note, or none
    int16_t classLevel[7] = {};     // level offsets of element flags 2, 4, 8, 0x10, 0x20, 0x40, 0x80
    uint16_t selector = 0;          // element group: 0 key-on elements, 1 key-off elements, ...
    uint16_t fastRelease = 0;       // a key-off element: ticks its key was held
    // Piano note keys: the damper level at key-on (-128..127) and the sustain
    // value it was taken at (0 below 64).
    int16_t damper = 0;
    uint8_t sustainAtKeyOn = 0;
};

// KeyPitch: the pitch note and hundredths of `note` under a key-range record
// (byte 7 the signed centre, byte 8 bits 0-2 the follow, or its bit 3 and
// byte 9 the share in percent).
void KeyPitch(const uint8_t* keyRange, int note, uint8_t* pitch, uint8_t* hundredths);

class CKEY_C final : public ChgChMember {
public:
    static constexpr uint8_t kKeyOff = 0x80, kNoDriverOff = 0x08, kEnded = 0x04, kPairFirst = 0x40,
                             kPairSecond = 0x20, kDrumPitch = 0x10, kSecondary = 0x02, kSubFlag = 0x01;

    void InitCkey(AOBJ_C* aobj, ksyn::spcm::svtg::SQV048::CSvtgModel* model, DrvShared* shared, int index);
    // Key-on of one channel; `partner` is the first of the pair for the second.
    void StartCkey(CKEY_C* partner, NKEY_C* nkey, PART_C* part, const DrvKeyOn& k, uint8_t flags);
    // Mode 3: no driver damp (the channel is taken for another note).
    void Damp(int mode);
    // Always damps the driver (mode 3 included, kind 1); no flush.
    void ReleaseCkey(int mode);
    void CkeyKeyOff();
    void SetCkeyOffset(int value);
    // Legato takeover: the channel keeps sounding for `nkey`, gliding from
    // where it stands to the new note's pitch.
    void LegatoCkey(NKEY_C* nkey, const KeyOnRecord& r);
    void ChgCh(int n, int selector) override;

    int index = 0;
    NKEY_C* parent = nullptr;
    PART_C* part = nullptr;
    uint8_t flags = 0;
    int16_t levelOffset = 0;
    uint16_t score = 0;
    uint8_t pitchNote = 60, hundredths = 0;
    DRV_CH_C drv;

private:
    void Leave();
    AOBJ_C* aobj_ = nullptr;
};

// What a legato takeover moves whole from one note key to the next: the
// sound (velocities, voice, drum note, note-off and alternate-group
// settings) and the elements with their channels.
struct NKeySound {
    uint8_t velocity = 0, computedVelocity = 0;
    bool receiveNoteOff = true;
    uint8_t altGroup = 0;
    const uint8_t* voice = nullptr;
    const uint8_t* drum = nullptr;
};
struct NKeyElements {
    static constexpr int kMaxElements = 16, kMaxChannels = 16;
    struct Element {
        uint8_t pair = 0, flags = 0, first = 255, second = 255;
        int32_t release = -1;
    };
    CKEY_C* ch_[kMaxChannels] = {};
    Element el_[kMaxElements] = {};
    int elementCount_ = 0, channelCount_ = 0, attached_ = 0;
};

class NKEY_C : public NKeySound, private NKeyElements {
public:
    using NKeyElements::kMaxChannels;
    using NKeyElements::kMaxElements;
    static constexpr uint8_t kReleased = 0x80, kSustained = 0x40, kSostenuto = 0x20, kKilled = 0x08,
                             kKeyOffStart = 0x04, kMayHold = 0x02, kKept = 0x01;
    enum Type : uint8_t { kNormal = 0, kKeyOffType = 1, kPiano = 3 };
    // The smallest of its channels' pool score + 3/4 of the attenuation,
    // halved; 255 when that smallest is 512 or more (or without channels).
    int AttenuationMeasure() const;

    void Init(AOBJ_C* aobj) { aobj_ = aobj; }
    // 0 when the note sounds, -1 when no element answers or no channel could be had.
    // Glide kind 7 takes over the previous key's channels instead (KeyOnLegato).
    int KeyOn(VKEY_BASE_C* owner, const KeyOnRecord& r, Type type);
    // The previous key's elements and channels move to this key, which glides
    // them to its note; the previous key is left empty. No element starts.
    int KeyOnLegato(VKEY_BASE_C* owner, const KeyOnRecord& r, Type type);
    void KeyOff();
    void KeyOffMark();
    void Sustain(int value);
    void Sostenuto(bool on);
    void Remove(int mode);
    void Kill(int mode);
    void RlsCkey(CKEY_C* ck, int mode);
    void SetChOffset(int value, int mask);
    // The key-off elements of a released NKOF_C and its tick (timer of the main object).
    void Tick();

    bool free() const { return owner == nullptr; }
    int channels() const { return channelCount_; }
    int attached() const { return attached_; }
    CKEY_C* channel(int i) const { return i >= 0 && i < channelCount_ ? ch_[i] : nullptr; }

    VKEY_BASE_C* owner = nullptr;
    NKEY_C* prev = nullptr;
    NKEY_C* next = nullptr;
    Type type = kNormal;
    uint8_t state = 0;
    uint8_t note = 0, shiftedNote = 0, source = 0;
    uint32_t ticks = 0;
    // Piano note keys: the damper level, the value last passed to the damper
    // elements, the sustain at key-on, and the notes a resonance key sounds
    // for (ending with 255).
    static constexpr int kSources = 10;
    int16_t damperLevel = 0, damperCurrent = 0;
    uint8_t sustainAtKeyOn = 0;
    uint8_t sources[kSources + 1] = {255};

private:
    int StartElements(const KeyOnRecord& r, int from);
    void Clear();

    AOBJ_C* aobj_ = nullptr;
};
