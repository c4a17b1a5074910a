/*
 * Decodes four-byte parameter words into messages for the parts, part groups, drum setups, ad part
 * and key layer. SetTgParameter packs the bytes into one integer, calls the handler that the table
 * holds for the first byte, then passes the word on to the effect host. Part words carry their
 * target in byte 3, where bit 6 is the group and the low six bits the index. GetTgParameter reads
 * values back by a similar address. InitTg has to finish before words, reads or ticks have an
 * effect, and the lock bit in flags_ can hold back words after that.
 */
#include "sources_softsynth/TgMain.h"

#include <algorithm>

namespace {
// GM2 controller-destination depth table (index 0-127).
constexpr uint8_t kGm2Depth[128] = {
    0,  0,  0,  0,  0,  0,  1,  1,  1,  1,  1,  2,  2,  2,  2,  2,  3,  3,  3,  3,  4,  4,  4,  4,  4,  5,
    5,  5,  5,  6,  6,  6,  6,  6,  7,  7,  7,  7,  8,  8,  8,  8,  9,  9,  9,  9,  10, 10, 10, 11, 11, 11,
    12, 12, 12, 13, 13, 13, 14, 14, 14, 15, 15, 15, 16, 16, 16, 17, 17, 17, 18, 18, 19, 19, 20, 20, 21, 21,
    21, 22, 22, 23, 24, 24, 25, 26, 27, 27, 28, 28, 29, 30, 30, 31, 31, 32, 33, 33, 34, 35, 37, 38, 38, 39,
    40, 41, 41, 43, 44, 46, 47, 48, 49, 51, 54, 55, 56, 59, 62, 63, 63, 63, 63, 63, 63, 63, 63, 63};

// Byte order must match the packing in SetTgParameter, where b0 is the first byte sent: 0x03020108
// gives b0 = 0x08 and b3 = 0x03.
struct Bytes {
    uint8_t b0, b1, b2, b3;
    explicit Bytes(uint32_t w)
        : b0(static_cast<uint8_t>(w)), b1(static_cast<uint8_t>(w >> 8)), b2(static_cast<uint8_t>(w >> 16)),
          b3(static_cast<uint8_t>(w >> 24)) {}
};
}  // namespace

UTG_C::UTG_C() { buildDispatch(); }

// The table is filled with onNothing first because SetTgParameter calls an entry without testing
// it, so a byte with no handler must still hold a valid member pointer.
void UTG_C::buildDispatch() {
    dispatch_.fill(&UTG_C::onNothing);
    dispatch_[0x00] = dispatch_[0x50] = dispatch_[0x78] = &UTG_C::onSystem;
    dispatch_[0x02] = &UTG_C::onEffect;
    dispatch_[0x08] = dispatch_[0x0A] = dispatch_[0x62] = dispatch_[0x63] = &UTG_C::onPart;
    dispatch_[0x10] = dispatch_[0x11] = &UTG_C::onAdPart;
    for (int b = 0x30; b <= 0x3F; ++b) dispatch_[b] = &UTG_C::onDrumSetup;
    dispatch_[0x51] = &UTG_C::onRow173;
    dispatch_[0x58] = &UTG_C::onRows176;
    dispatch_[0x70] = &UTG_C::onGm;
    dispatch_[0x72] = &UTG_C::onGm2Part;
    dispatch_[0x73] = &UTG_C::onKeyDrum;
    // 0x7A and 0x7B would be voice library operations, but the library names
    // none for them, so they stay without a handler like 0x79.
    dispatch_[0x7C] = dispatch_[0x7F] = &UTG_C::onFlags;
    for (int b = 0x80; b <= 0xEF; ++b) dispatch_[b] = &UTG_C::onChannel;
}

// The ready mark is cleared first and set last, so words and ticks arriving during set-up are
// ignored. The wave data is kept as a plain pointer and has to outlive its use here.
void UTG_C::InitTg(const UtgInitRecord& r) {
    ready_ = 0;
    tickGuard_ = 0;
    flags_ = 0;
    keyControlPart_ = 127;
    voiceLibrary_ = r.voiceLibrary;
    waveData_ = r.waveData;
    effectHost_ = r.effectHost;
    renderer_ = r.renderer;
    if (renderer_) {
        // The renderer's model descriptor is asked once; this model needs none of it.
        ksyn::spcm::SvtgInfo info;
        (void)renderer_->GetInfo(&info);
    }
    // This forgets old nodes without unlinking them. A node still marked linked from an earlier
    // run is not appended again by TimerSet until TimerInit has reset it.
    timers_ = TgTimerList {};
    // The keys sound through this model's renderer; another renderer plays no notes.
    aobj.InitAobj(this, dynamic_cast<ksyn::spcm::svtg::SQV048::CSvtgModel*>(renderer_), &timers_);
    if (effectHost_) {
        // The callback captures this object, so the host must not call it once the object is gone.
        effectHost_->Reset();
        effectHost_->SetControllerCallback([this](int part, int16_t out[5]) { return EffectPartQuery(part, out); });
    }
    voices.InitVceLib(r.voiceLibrary, r.voiceLibraryLength);

    resources.InitResources(this);
    for (int g = 0; g < kUtgGroups; ++g) groups[static_cast<size_t>(g)].InitGroup(this, g, 0x80);
    adPart.InitAdp(this);
    InsSetting();
    ready_ = kUtgReady;
}

void UTG_C::InsSetting() {
    // No part of either group is marked for an insertion effect in this model.
    insertionTotal_ = 0;
}

// Id 0x41 gives group 1, index 1. Ids with bit 7 set, such as 0xE0 for the ad part or 0xFF for a
// broadcast, name no part here and give null.
PART_C* UTG_C::PartById(int id) {
    if (id < 0 || (id & 0x80)) return nullptr;
    PartGroup& g = groups[(id >> 6) & 1];
    size_t index = static_cast<size_t>(id & 0x3F);
    return index < g.parts.size() ? g.parts[index] : nullptr;
}

bool UTG_C::EffectPartQuery(int part, int16_t out[5]) {
    PART_C* p = PartById(part);
    if (!p || !out) return false;
    // The order of the sources in out is fixed by this list; source 1 is not reported.
    const int sources[5] = {3, 0, 2, 4, 5};
    for (int i = 0; i < 5; ++i) out[i] = p->ctrl.CtrlSrcValue(sources[i], 0);
    return true;
}

// Takes the bytes in sent order. The host receives the part byte as it came, while the resources
// get it only if it names a part or the ad part.
void UTG_C::EffectAddressHook(const uint8_t* r) {
    if (!r || r[1] != 1) return;
    if (r[2] == 0x5B) {
        if (effectHost_) effectHost_->ConnectVariation(r[3]);
        // 7F (and any id naming no part) disconnects.
        const int part = r[3] == kUtgAdPartId || PartById(r[3]) ? r[3] : kNoPart;
        resources.ConnectRsc(0, 4, part);
    } else if (r[2] == 0x5A) {
        if (effectHost_) effectHost_->SetVariationConnection(r[3]);
        resources.SetVarMode(r[3] != 0);
    }
}

// The handlers see the first byte lowest, the effect host sees it highest: bytes 08 01 02 03
// become 0x03020108 for the handler and 0x08010203 for the host.
void UTG_C::SetTgParameter(const uint8_t* bytes, int size) {
    if (ready_ != kUtgReady || !bytes || size < 4) return;
    uint32_t w = bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<uint32_t>(bytes[3]) << 24;
    // While locked, only 7F 00 00 has an effect. It clears the lock and goes no further, so
    // neither a handler nor the effect host sees it.
    if (flags_ & 0x80) {
        if (bytes[0] == 0x7F && bytes[1] == 0 && bytes[2] == 0) flags_ &= 0x7F;
        return;
    }
    if (size != 4) return;
    (this->*dispatch_[bytes[0]])(w);
    // The host gets the word even when the handler ignored it or returned early.
    if (effectHost_)
        effectHost_->DecodeWord(static_cast<uint32_t>(bytes[0]) << 24 | bytes[1] << 16 | bytes[2] << 8 | bytes[3]);
}

// Id 0xFF reaches the parts of both groups; another id that names no part is dropped silently.
void UTG_C::sendPart(int id, int family, int number, int v1, int v2) {
    if (id == 0xFF) {
        for (PartGroup& g : groups)
            for (PART_C* p : g.parts) p->PartMsg(family, number, v1, v2);
        return;
    }
    if (PART_C* p = PartById(id)) p->PartMsg(family, number, v1, v2);
}

// Controller 0x78 is MIDI's All Sound Off. It goes to the parts of both groups, not to the ad
// part.
void UTG_C::allSoundOff() {
    for (PartGroup& g : groups)
        for (PART_C* p : g.parts) p->PartMsg(1, 0x78, 0, 0);
}


// Requests under 0x78 are dealt with first. Of the rest, 0x00 and 0x78 with byte 1 up to 3 go to
// both groups whatever byte 3 says, and other words go to the group byte 3 names.
void UTG_C::onSystem(uint32_t w) {
    Bytes b(w);
    if (b.b0 == 0x78) {
        switch (b.b1) {
        // Items 4 and 5 are values that GetTgParameter reports, so writing them does nothing.
        case 4: case 5: case 7: return;
        case 6: aobj.ClearPeak(); return;
        case 8: sendPart(b.b3, 8, 188, b.b2, 0); return;
        case 16: allSoundOff(); return;
        case 17: case 18: sendPart(b.b3, 7, 0x78, b.b1, 0); return;
        default: break;
        }
    }
    if ((b.b0 == 0x00 || b.b0 == 0x78) && b.b1 <= 3) {
        for (PartGroup& g : groups) g.HandleSystemWord(w);
        return;
    }
    if (b.b3 == 0xFF) {
        for (PartGroup& g : groups) g.HandleSystemWord(w);
        return;
    }
    // Byte 3 from 0x80 to 0xFE gives 2 or 3 here, which is no group, and the word is dropped.
    int g = b.b3 >> 6;
    if (g < kUtgGroups) groups[g].HandleSystemWord(w);
}

void UTG_C::onEffect(uint32_t w) {
    Bytes b(w);
    const uint8_t r[4] = {b.b0, b.b1, b.b2, b.b3};
    EffectAddressHook(r);
}

// For 0x62 and 0x63 the first byte itself becomes the message number, so bytes 1 and 2 move along
// to be its two values.
void UTG_C::onPart(uint32_t w) {
    Bytes b(w);
    switch (b.b0) {
    case 0x08: sendPart(b.b3, 4, b.b1, b.b2, 0); break;
    case 0x0A: sendPart(b.b3, 5, b.b1, b.b2, 0); break;
    default: sendPart(b.b3, 7, b.b0, b.b1, b.b2); break;
    }
}

void UTG_C::onAdPart(uint32_t w) {
    Bytes b(w);
    if (b.b3 != kUtgAdPartId) return;
    int family = b.b0 == 0x10 ? 2 : 3;
    adPart.AdpMsg(family, b.b1, b.b2);
}

// Bits 2-3 of the first byte are the group and bits 0-1 the setup: 0x35 is setup 1 of group 1,
// while 0x38 and up name no group and give null.
SetupBlock* UTG_C::drumSetupOfWord(uint8_t b0) {
    int g = (b0 >> 2) & 3, s = b0 & 3;
    if (g >= kUtgGroups || s >= groups[g].setupCount) return nullptr;
    return groups[g].setups[s];
}

// Byte 1 is the note, byte 2 the address that maps to a row, and byte 3 the value.
void UTG_C::onDrumSetup(uint32_t w) {
    Bytes b(w);
    SetupBlock* block = drumSetupOfWord(b.b0);
    if (!block || b.b2 >= 0x80) return;
    int row = DrumSetupRowOfAddress(b.b2);
    if (row == kDrumRowNone) return;
    SetSetupNotePrm(block, b.b1, row, b.b3);
}

void UTG_C::onRow173(uint32_t w) {
    Bytes b(w);
    if (b.b1 == 1) sendPart(b.b3, 8, 173, b.b2, 0);
}

void UTG_C::onRows176(uint32_t w) {
    Bytes b(w);
    if (b.b1 <= 3) sendPart(b.b3, 8, 176 + b.b1, b.b2, 0);
}

// Byte 1 of 0 or 1 reaches both groups, even if byte 3 names a single part.
void UTG_C::onGm(uint32_t w) {
    Bytes b(w);
    if (b.b3 == 0xFF || b.b1 <= 1) {
        for (PartGroup& g : groups) g.HandleGmWord(w);
        return;
    }
    int g = b.b3 >> 6;
    if (g < kUtgGroups) groups[g].HandleGmWord(w);
}

// Maps byte 1 to a row of family 4: 16-21 to rows 77-82, 48-53 to 97-102 and 128-139 to 65-76.
// Values may use all eight bits, so some are capped at 127 or halved.
void UTG_C::onGm2Part(uint32_t w) {
    Bytes b(w);
    int v = b.b2;
    int depthIndex = std::min(v, 127);  // the depth table has 128 entries
    switch (b.b1) {
    case 16: case 17: case 18: sendPart(b.b3, 4, 77 + (b.b1 - 16), v, 0); return;
    case 19: sendPart(b.b3, 4, 80, std::min(v, 127), 0); return;
    case 20: sendPart(b.b3, 4, 81, v / 2, 0); return;
    // The table ends at 63, so the doubled depth stays within 126: a value of 64 looks up 16 and
    // stores 32.
    case 21: sendPart(b.b3, 4, 82, 2 * kGm2Depth[depthIndex], 0); return;
    case 48: case 49: case 50: sendPart(b.b3, 4, 97 + (b.b1 - 48), v, 0); return;
    case 51: sendPart(b.b3, 4, 100, std::min(v, 127), 0); return;
    case 52: sendPart(b.b3, 4, 101, v / 2, 0); return;
    case 53: sendPart(b.b3, 4, 102, 2 * kGm2Depth[depthIndex], 0); return;
    case 63: {
        // Controller numbers outside 1-31 and 64-95 leave the part as it was. Unlike the other
        // cases this one has no broadcast, since PartById gives null for 0xFF.
        if (!((v >= 1 && v <= 31) || (v >= 64 && v <= 95))) return;
        PART_C* p = PartById(b.b3);
        if (!p) return;
        p->ResetRows(100, 105, 1);
        p->ctrl.CtrlSrc(5, 0x7FFF, 0);
        p->PartMsg(4, 96, v, 0);
        return;
    }
    default:
        if (b.b1 >= 128 && b.b1 <= 139) sendPart(b.b3, 4, 65 + (b.b1 - 128), v, 0);
        return;
    }
}

// Works over two words: byte 1 = 0x80 stores the part, and later words change one note in the drum
// setup which that part's mode selects. The stored part stays in force until the next such word.
void UTG_C::onKeyDrum(uint32_t w) {
    Bytes b(w);
    if (b.b1 == 0x80) {
        keyControlPart_ = b.b3;
        return;
    }
    PART_C* p = PartById(keyControlPart_);
    if (!p || !p->group) return;
    SetupBlock* block = p->group->SetupForMode(p->GetPrm(17));
    if (!block || block->setupId == 255) return;
    int note = b.b1;
    switch (b.b2) {
    case 7: {
        const uint8_t* data = voices.DrumNoteData(p->GetPrm(11), p->GetPrm(12), p->GetPrm(13), note);
        int value = 255;
        if (data) {
            // The level scales the voice's own level with 64 as unity: 80 x 100 / 64 gives 125.
            // From 8192 the quotient would reach 128, so it is held at 127. Without note data, 255
            // is stored.
            int product = b.b3 * data[2];
            value = product >= 8192 ? 127 : product / 64;
        }
        SetSetupNotePrm(block, note, 2, value);
        return;
    }
    // A zero is stored as 1, so this path does not put 0 into row 4.
    case 10: SetSetupNotePrm(block, note, 4, b.b3 == 0 ? 1 : b.b3); return;
    case 91: SetSetupNotePrm(block, note, 5, b.b3); return;
    case 93: SetSetupNotePrm(block, note, 6, b.b3); return;
    default: return;
    }
}

void UTG_C::onFlags(uint32_t w) {
    Bytes b(w);
    if (b.b0 == 0x7C) {
        if (b.b1 == 0x0B) flags_ = b.b2 ? (flags_ | 0x10) : (flags_ & ~0x10);
        return;
    }
    switch (b.b1) {
    // Sets the lock. Once it is on, words no longer reach this handler and SetTgParameter clears
    // the bit itself.
    case 0: flags_ = b.b2 ? (flags_ | 0x80) : (flags_ & 0x7F); return;
    case 1: flags_ = b.b2 ? (flags_ | 0x40) : (flags_ & ~0x40); return;
    case 2:
        aobj.SetMaxPoly(b.b2);
        return;
    default: return;
    }
}

// Brings the channel messages into one form of family, number and two values, then delivers them
// by part id or by receive channel, as the group's flags decide.
void UTG_C::onChannel(uint32_t w) {
    Bytes b(w);
    uint8_t status = b.b0 & 0xF0;
    // With bit 0x40 set new notes are dropped, but a note-on with velocity 0 passes because it is
    // a release.
    if (status == 0x90 && b.b2 != 0 && (flags_ & 0x40)) return;
    auto adTake = [&]() {
        if (status == 0xC0) adPart.AdpMsg(0, 0xC0, b.b2);
        else if (status == 0xB0) adPart.AdpMsg(1, b.b1, b.b2);
    };
    // Ids from 0xE0 up are taken out here, so 0xFF is no broadcast for channel messages.
    if ((b.b3 & 0xE0) == 0xE0) {
        if (b.b3 == kUtgAdPartId) adTake();
        return;
    }
    int family = 0, number = b.b0, v1 = b.b1, v2 = b.b2;
    if (status == 0xB0) {
        family = 1;
        number = b.b1;
        v1 = b.b2;
        v2 = 0;
    } else if (status == 0xC0 || status == 0xD0) {
        // The single data byte of these messages travels in byte 2, not byte 1.
        v1 = b.b2;
        v2 = 0;
    }
    int g = b.b3 >> 6;
    if (g >= kUtgGroups) return;
    PartGroup& group = groups[g];
    // With bit 0 clear, byte 3 names one part. With it set, the low six bits are a channel, and
    // several parts listening to it may all respond.
    if (!(group.receiveFlags & 1)) {
        if (PART_C* p = PartById(b.b3)) p->PartMsg(family, number, v1, v2);
    } else {
        for (PART_C* p : group.parts)
            if (p->receiveChannel() == (b.b3 & 0x3F)) p->PartMsg(family, number, v1, v2);
    }
    // The ad part compares the whole of byte 3, group bit included, and takes it in addition to
    // the parts.
    if ((group.receiveFlags & 2) && adPart.receiveChannel() == b.b3) adTake();
}

// Returns 255 when the address cannot be served, whereas a drum note without a record or an
// address without a row reads as 0.
uint8_t UTG_C::GetTgParameter(const uint8_t* word) {
    if (ready_ != kUtgReady || !word) return 255;
    uint8_t b0 = word[0], b1 = word[1], b2 = word[2], b3 = word[3];
    if (b0 >= 0x30 && b0 <= 0x3F) {
        SetupBlock* block = drumSetupOfWord(b0);
        if (!block) return 255;
        INT_SETUP* rec = GetNoteRecord(block, b1);
        if (!rec) return 0;
        int row = DrumSetupRowOfAddress(b2 & 0x7F);
        return row == kDrumRowNone ? 0 : static_cast<uint8_t>(rec->GetNotePrm(row));
    }
    if (b0 == 0x00 || b0 == 0x70) {
        // Ids from 128 would index past the two groups.
        if (b3 >= 128) return 255;
        const PartGroup& g = groups[b3 >> 6];
        int v = g.GrpGet(b0 == 0x00 ? kGroupRowSystem : kGroupRowUniversal, b1);
        return static_cast<uint8_t>(v);
    }
    if (b0 == 0x10 || b0 == 0x11) {
        if (b3 != kUtgAdPartId) return 255;
        return static_cast<uint8_t>(adPart.GetAdpPrm(b0 == 0x10 ? 2 : 3, b1));
    }
    if (b0 == 0x78) {
        // Counts are capped because the answer is a single byte.
        if (b1 == 5) return static_cast<uint8_t>(std::min(aobj.GetPeakPoly(), 255));
        if (b1 == 4) return static_cast<uint8_t>(std::min(aobj.GetPolyCount(), 255));
        if (b1 <= 3) return static_cast<uint8_t>(groups[(b3 >> 6) == 1 ? 1 : 0].GrpGet(kGroupRowSavedTune, b1));
        return 255;
    }
    int family = -1;
    if (b0 >= 0x80) family = (b0 & 0xF0) == 0xB0 ? 1 : 0;
    else if (b0 == 0x08) family = 4;
    else if (b0 == 0x0A) family = 5;
    else if (b0 == 0x62) family = 7;
    if (family < 0) return 255;
    PART_C* p = PartById(b3);
    if (!p) return 255;
    return static_cast<uint8_t>(p->GetPrmByRow(family, b1));
}

void UTG_C::TgTick() {
    if (ready_ != kUtgReady) return;
    if (++tickGuard_ == 0) return;
    TimerWalk(&timers_);
    tickGuard_ = 0;
}
