// Read objects: event jobs, delta times, seeking and pointing at sections.
#include "Arrangio/accomp/play/ReadObject.h"

#include <cstring>

#include "Arrangio/accomp/frame/Apm.h"
#include "Arrangio/accomp/chord/ChordChange.h"
#include "Arrangio/accomp/play/PlayControl.h"
#include "Arrangio/accomp/play/PlayObject.h"
#include "Arrangio/accomp/tracks/TrackControllers.h"
#include "Arrangio/styleconv/HostCallbacks.h"

namespace Arrangio::accomp {
namespace {

namespace host = Arrangio::styleconv;

// Jobs return this to stop reading an object's sequence and 0 to carry on. The callers test only
// for nonzero.
constexpr std::uint8_t kEnd = 0x7F;

// Gives 0 for an object with a null position as well as for one at its end, so the helpers below
// need no separate null test.
std::size_t avail(const ReadObject* ro) {
    return ro->readPtr && ro->readPtr < ro->endPtr ? std::size_t(ro->endPtr - ro->readPtr) : 0;
}
// The next byte, or false at the end of the data (the position stays there).
bool next(ReadObject* ro, std::uint8_t& b) {
    if (!avail(ro)) return false;
    b = *ro->readPtr++;
    return true;
}
// Moves at most to the end of the data, so an event whose stated length is too large leaves the
// object at its end, not beyond it.
void skip(ReadObject* ro, std::uint64_t n) {
    const std::size_t a = avail(ro);
    ro->readPtr += n < a ? n : a;
}
// A variable-length quantity of at most four bytes, `first` already read.
std::uint64_t vlq(ReadObject* ro, std::uint8_t first) {
    // Each byte adds seven bits, high group first: 81 40 gives 1 * 128 + 64 = 192. If the data
    // ends midway, the groups read so far are returned.
    std::uint64_t v = first & 0x7F;
    std::uint8_t b = first;
    for (int i = 0; i < 3 && (b & 0x80); ++i) {
        if (!next(ro, b)) return v;
        v = (v << 7) | (b & 0x7F);
    }
    return v;
}

// Finds the track object for the current event's channel, or null when the object's mask blocks
// that channel. Main tracks use mask bits and track indexes 0-15, fill tracks 16-31. On channel 9,
// a main object tests bit 9 and a fill object bit 25.
template <bool Fill>
TrackObject* letThrough(ReadObject* ro) {
    const int c = ro->status & 0x0F;
    if (!(ro->channelMask & (1u << (Fill ? 16 + c : c)))) return nullptr;
    return &acc_sTrackObject[Fill ? 16 + c : c];
}

std::uint8_t jobDummy(ReadObject*) { return 0; }

// The velocity is read before the mask is tested, because a blocked event must still be consumed
// in full; otherwise the next delta time would be read from the wrong byte. The other two-byte
// jobs follow the same order.
template <bool Fill>
std::uint8_t jobNoteOff(ReadObject* ro) {
    std::uint8_t v = 0;
    if (!next(ro, v)) return kEnd;
    if (TrackObject* t = letThrough<Fill>(ro)) {
        host::_notifyInputMidiNote(ro->status, ro->data1, v);
        acc_VTrkObjSendKeyOff(t, ro->data1 & 0x7F);
    }
    return 0;
}

template <bool Fill>
std::uint8_t jobNoteOn(ReadObject* ro) {
    std::uint8_t v = 0;
    if (!next(ro, v)) return kEnd;
    if (TrackObject* t = letThrough<Fill>(ro)) {
        host::_notifyInputMidiNote(ro->status, ro->data1, v);
        // A note-on with velocity 0 is a note-off in MIDI, so it releases the key.
        if (v > 0) acc_VTrkObjSendKeyOn(t, ro->data1 & 0x7F, v & 0x7F);
        else acc_VTrkObjSendKeyOff(t, ro->data1 & 0x7F);
    }
    return 0;
}

// For an event with two data bytes that is not played: data1 already holds the first, so one more
// byte completes it.
std::uint8_t jobSkipOne(ReadObject* ro) {
    std::uint8_t v;
    return next(ro, v) ? 0 : kEnd;
}

// Controllers up to 101 without a case of their own go to the general setter. Higher numbers,
// which include the channel mode messages from 120 up, are dropped.
void controlChange(TrackObject* t, std::uint8_t cc, std::uint8_t v) {
    switch (cc) {
        case 0: acc_VTrkObjSetBankMSB(t, v); break;
        case 1: acc_VTrkObjSetMod(t, v); break;
        case 6: acc_VTrkObjSetDataEntryMsb(t, v); break;
        case 7: acc_VTrkObjSetVol(t, v); break;
        case 10: acc_VTrkObjSetPan(t, v); break;
        case 11: acc_VTrkObjSetExp(t, v); break;
        case 16: my_acc_VTrkObjSetCC16(t, v); break;
        case 32: acc_VTrkObjSetBankLSB(t, v); break;
        case 71: acc_VTrkObjSetHrmContent(t, v); break;
        case 72: acc_VTrkObjSetReleaseTime(t, v); break;
        case 73: acc_VTrkObjSetAttackTime(t, v); break;
        case 74: acc_VTrkObjSetBrightness(t, v); break;
        case 80: acc_VTrkObjSetCC80(t, v); break;
        case 81: acc_VTrkObjSetCC81(t, v); break;
        case 84: acc_VTrkObjSendPrtmCtrl(t, v); break;
        case 91: acc_VTrkObjSetRev(t, v); break;
        case 93: acc_VTrkObjSetCho(t, v); break;
        case 94: acc_VTrkObjSetDsp(t, v); break;
        case 98: acc_VTrkObjSetNrpnLsb(t, v); break;
        case 99: acc_VTrkObjSetNrpnMsb(t, v); break;
        case 100: acc_VTrkObjSetRpnLsb(t, v); break;
        case 101: acc_VTrkObjSetRpnMsb(t, v); break;
        default:
            if (cc <= 101) my_acc_VTrkObjSetOtherCC(t, cc, v);
            break;
    }
}

template <bool Fill>
std::uint8_t jobControl(ReadObject* ro) {
    std::uint8_t v = 0;
    if (!next(ro, v)) return kEnd;
    // The section-select controller ends the section's data on any channel.
    if (ro->data1 == 3 && host::_getSeqMode() == 0) return kEnd;
    if (TrackObject* t = letThrough<Fill>(ro)) controlChange(t, ro->data1 & 0x7F, v & 0x7F);
    return 0;
}

// A program change has a single data byte and readStatus has already put it in data1, so nothing
// more is read and this job cannot run out of data.
template <bool Fill>
std::uint8_t jobProgram(ReadObject* ro) {
    if (TrackObject* t = letThrough<Fill>(ro)) acc_VTrkObjSetPrgChg(t, ro->data1 & 0x7F);
    return 0;
}

template <bool Fill>
std::uint8_t jobBend(ReadObject* ro) {
    std::uint8_t v = 0;
    if (!next(ro, v)) return kEnd;
    // A pitch bend sends its low seven bits first: data1 is the low part and v the high part.
    if (TrackObject* t = letThrough<Fill>(ro)) acc_VTrkObjSetPitchBend(t, ro->data1 & 0x7F, v & 0x7F);
    return 0;
}

// Only the part parameters listed here reach the track; other addresses are ignored.
void multiPart(TrackObject* t, std::uint8_t ll, std::uint8_t v) {
    switch (ll) {
        case 0x11: acc_VTrkObjSetDryLevel(t, v); break;
        case 0x20: acc_VTrkObjSetMWPMOD(t, v); break;
        case 0x21: acc_VTrkObjSetMWFMOD(t, v); break;
        case 0x22: acc_VTrkObjSetMWAMOD(t, v); break;
        case 0x72: acc_VTrkObjSetEqBassGain(t, v); break;
        case 0x73: acc_VTrkObjSetEqTrebGain(t, v); break;
        case 0x76: acc_VTrkObjSetEqBassFreq(t, v); break;
        case 0x77: acc_VTrkObjSetEqTrebFreq(t, v); break;
        default: break;
    }
}

// How much of the system events an object acts on. Main handles tempo, effect and part parameters;
// Fill handles only part parameters for parts 8 and 9; Dummy steps over the data so that the
// position stays right, but still recognises the end of the track.
enum class FxKind { Main, Fill, Dummy };

// A System Exclusive message: data1 starts its length.
template <FxKind Kind>
void sysEx(ReadObject* ro) {
    const std::uint64_t length = vlq(ro, ro->data1);
    const std::uint8_t* body = ro->readPtr;
    const std::size_t have = avail(ro) < length ? avail(ro) : std::size_t(length);
    // The position moves past the message before its content is looked at, so each early return
    // below leaves the object at the next delta time.
    skip(ro, length);
    // Seven bytes are the least a usable message needs: three to identify it, three of address and
    // one value. The low half of the second byte is not compared.
    if (Kind == FxKind::Dummy || have < 7 || !body || body[0] != 0x43 || (body[1] & 0xF0) != 0x10 ||
        body[2] != 0x4C)
        return;
    // The optional second value, or 0xFF when the message has none. In 43 10 4C 02 01 5A 20 F7,
    // byte 7 is the terminator, so the hook gets 5A, 20 and FF; with 05 in place of F7 it would
    // get 05.
    const auto second = [&](std::size_t i) -> std::uint8_t {
        return i < have && body[i] != 0xF7 ? body[i] : 0xFF;
    };
    PlayObject* po = &acc_sPlayObject;
    if (body[3] == 0x08) {
        const std::uint8_t pp = body[4] & 0x0F;
        if (Kind == FxKind::Fill && pp != 8 && pp != 9) return;
        // The part number in the message picks the track, not a MIDI channel, so the object's
        // channel mask plays no role here. Fill parts 8 and 9 land on tracks 24 and 25.
        multiPart(&acc_sTrackObject[(Kind == FxKind::Fill ? 16 : 0) + pp], body[5], body[6] & 0x7F);
        return;
    }
    if (Kind != FxKind::Main) return;
    if (body[3] == 0x02 && body[4] == 0x01 && body[6] != 0xF7) po->sendVarPrmFn(body[5], body[6], second(7), po);
    else if (body[3] == 0x03 && body[6] != 0xF7) po->sendInsPrmFn(body[4], body[5], body[6], second(7), po);
}

template <FxKind Kind>
std::uint8_t jobFx(ReadObject* ro) {
    if (ro->status == 0xF0 || ro->status == 0xF7) {
        sysEx<Kind>(ro);
        return 0;
    }
    if (ro->status != 0xFF) return 0;  // other system bytes carry nothing
    const std::uint8_t type = ro->data1;
    // End of track (2F) and marker (06) both end the sequence.
    if (type == 0x2F || type == 0x06) {
        // Back to the event's status: every later read ends here again.
        ro->readPtr -= 2;
        return kEnd;
    }
    std::uint8_t first = 0;
    if (!next(ro, first)) return kEnd;
    const std::uint64_t length = vlq(ro, first);
    // The tempo bytes are used in place, so all three must be present; the position moves on only
    // afterwards.
    if (Kind == FxKind::Main && type == 0x51 && length >= 3 && avail(ro) >= 3) acc_VReadObjSendRelTmp(ro->readPtr);
    skip(ro, length);
    return 0;
}

// One handler per high half of the status byte, so 0x99 goes to entry 9, note-on. Entries 0-7 only
// fill the table, since a status has its top bit set. Entry 13, channel pressure, can be a dummy
// because its only data byte is already in data1.
template <bool Fill, FxKind Fx>
struct Jobs {
    static constexpr EventJob table[16] = {jobDummy, jobDummy, jobDummy, jobDummy, jobDummy, jobDummy,
                                           jobDummy, jobDummy, jobNoteOff<Fill>, jobNoteOn<Fill>, jobSkipOne,
                                           jobControl<Fill>, jobProgram<Fill>, jobDummy, jobBend<Fill>, jobFx<Fx>};
};

// Reads the status (or takes a running one) and the first byte after it.
bool readStatus(ReadObject* ro) {
    std::uint8_t b = 0;
    if (!next(ro, b)) return false;
    if (b & 0x80) {
        ro->status = b;
        // System and meta statuses are not remembered, so a running status set before such an
        // event still holds after it.
        if (b < 0xF0) ro->runningStatus = b;
        if (!next(ro, ro->data1)) return false;
    } else {
        if (!(ro->runningStatus & 0x80)) return false;  // data without any status
        ro->status = ro->runningStatus;
        ro->data1 = b;
    }
    return true;
}

std::uint8_t runJob(ReadObject* ro) {
    if (!readStatus(ro)) return kEnd;
    return ro->jobTable[ro->status >> 4](ro);
}

// Puts the object at rest: no data, no due event and a read function that reports none. The index
// and the job table stay, so the object can be pointed at new data without being initialised
// again.
void clearObject(ReadObject* ro) {
    ro->readPtr = ro->startPtr = ro->endPtr = nullptr;
    ro->eventTime = kNoEvent;
    ro->divRemainder = 0;
    ro->channelMask = 0;
    ro->runningStatus = ro->status = ro->data1 = 0xFF;
    ro->timeBase = kEngineTimeBase;
    ro->readFn = acc_LReadObjReadEventDataDummy;
}

// Holds only for a header that lies at the start of a buffer of kImageCapacity bytes, as
// references are offsets from the header.
const std::uint8_t* imageEnd(const StyleHeader* h) {
    return reinterpret_cast<const std::uint8_t*>(h) + kImageCapacity;
}

// The track chunk a sequence reference names, with its end; null when the
// reference is 0, -1, a ghost, or the chunk lies outside the image.
const std::uint8_t* chunkAt(const StyleHeader* h, std::int32_t ref, const std::uint8_t*& end) {
    // Offset 0 is the header itself, so no chunk can start there. The 8 added bytes are the
    // chunk's tag and length, which must lie inside the image before they are read.
    if (ref <= 0 || std::size_t(ref) + 8 > kImageCapacity) return nullptr;
    const std::uint8_t* p = reinterpret_cast<const std::uint8_t*>(h) + ref;
    if (std::memcmp(p, "MTrk", 4) != 0) return nullptr;
    const std::uint64_t length =
        (std::uint64_t(p[4]) << 24) | (std::uint64_t(p[5]) << 16) | (std::uint64_t(p[6]) << 8) | p[7];
    const std::uint64_t room = std::uint64_t(imageEnd(h) - p) - 8;
    // A length field that reaches past the image is cut to the room left. `end` is written only on
    // success.
    end = p + 8 + (length < room ? length : room);
    return p;
}

// Object `ro` on an empty sequence of `ticks` (engine ticks).
void pointAtEmpty(ReadObject* ro, std::uint32_t mask, std::uint64_t ticks, std::uint64_t target, std::uint64_t shift) {
    std::uint8_t* p = ro->emptySeq;
    std::memcpy(p, "MTrk", 4);
    std::uint8_t body[8];
    int n = 0;
    std::uint8_t groups[5];
    int g = 0;
    // A delta time has room for 28 bits, so longer values lose their upper bits. The groups come
    // out low first and are written back in reverse, all but the last with the top bit set: 7680
    // splits into 0 and 60 and is stored as BC 00.
    std::uint64_t v = ticks & 0x0FFFFFFF;
    do {
        groups[g++] = std::uint8_t(v & 0x7F);
        v >>= 7;
    } while (v && g < 4);
    while (g > 0) {
        --g;
        body[n++] = std::uint8_t(groups[g] | (g ? 0x80 : 0));
    }
    body[n++] = 0xFF;
    body[n++] = 0x2F;
    body[n++] = 0x00;
    p[4] = p[5] = p[6] = 0;
    p[7] = std::uint8_t(n);
    std::memcpy(p + 8, body, std::size_t(n));
    acc_VReadObjSetSeqDataPtrSub2(ro, mask, p, p + 8 + n, target, shift);
    ro->timeBase = kEngineTimeBase;
}

// The test looks at the loaded style, acc_psHeader, not at the header a caller passes along. A
// nonzero sequence mode counts as no style too.
bool noStyle() {
    const StyleHeader* h = acc_psHeader;
    return !h || h->lTotalSize == 0 || host::_getSeqMode() != 0;
}

// Points one object at a section's sequence reference: its data, or an empty
// sequence.
void pointAtSection(ReadObject* ro, const StyleHeader* h, int sect, std::int32_t ref, std::uint32_t mask,
                    std::uint64_t target, std::uint64_t shift) {
    if (noStyle()) {
        clearObject(ro);
        return;
    }
    const std::uint8_t* end = nullptr;
    if (const std::uint8_t* data = chunkAt(h, ref, end)) {
        acc_VReadObjSetSeqDataPtrSub2(ro, mask, data, end, target, shift);
        return;
    }
    // -1: the data is held per track, and the main sequence runs as long as
    // the section; none, a ghost or a reference outside the image: one
    // empty measure.
    const std::uint64_t ticks = ref == -1 ? acc_LMeasLenOf(h) * acc_BSectMeasures(h, sect) : 7680;
    pointAtEmpty(ro, mask, ticks, target, shift);
}

}  // namespace

// Object 0 reads the main section's sequence and the ones after it read single tracks; from
// kFillReadObject on, the same layout repeats for the fill.
ReadObject acc_sReadObject[kReadObjectCount];
// A ready-made empty track: its delta time BC 00 is 60 * 128 = 7680 ticks, followed by the end of
// the track.
const std::uint8_t acc_btSeqDefault[13] = {'M', 'T', 'r', 'k', 0, 0, 0, 5, 0xBC, 0x00, 0xFF, 0x2F, 0x00};

// The index decides for good which events an object acts on, through its job table. It has to run
// before the object is pointed at data, because seeking already runs jobs.
void acc_VInitReadObject(ReadObject* ro, int index) {
    ro->index = std::uint8_t(index);
    if (index == 0) ro->jobTable = Jobs<false, FxKind::Main>::table;
    else if (index < kFillReadObject) ro->jobTable = Jobs<false, FxKind::Dummy>::table;
    else if (index == kFillReadObject) ro->jobTable = Jobs<true, FxKind::Fill>::table;
    else ro->jobTable = Jobs<true, FxKind::Dummy>::table;
    clearObject(ro);
}

// Installed on objects at rest, so that readFn can be called on them like on the others.
std::uint64_t acc_LReadObjReadEventDataDummy(ReadObject*) { return kNoEvent; }

std::uint64_t acc_LReadObjReadDeltaTime(ReadObject* ro) {
    std::uint8_t b = 0;
    if (!next(ro, b)) return 0;
    const std::uint64_t d = vlq(ro, b);
    const std::uint64_t base = ro->timeBase ? ro->timeBase : kEngineTimeBase;
    if (base == kEngineTimeBase) return d;
    // The division's remainder is carried into the next delta time, so rounding does not add up to
    // drift. With a time base three times the engine's, deltas of 1, 1 and 1 come out as 0, 0 and
    // 1 instead of three zeros.
    const std::uint64_t scaled = d * kEngineTimeBase + ro->divRemainder;
    ro->divRemainder = scaled % base;
    return scaled / base;
}

// Expects the position on an event whose delta time has already been read. Runs that event and
// those that follow with delta 0, then returns the ticks to the next one and leaves the position
// on it. A result of 0 means the sequence has ended; eventTime then keeps its last value.
std::uint64_t acc_LReadObjReadEventData(ReadObject* ro) {
    for (;;) {
        if (runJob(ro)) return 0;
        if (!avail(ro)) return 0;
        const std::uint64_t d = acc_LReadObjReadDeltaTime(ro);
        if (d == 0) continue;
        ro->eventTime += d;
        return d;
    }
}

// Starts at a delta time and runs the jobs of the events it passes, so their settings are in force
// at `target`. With deltas 0, 480, 480 and target 600, the first two events run, 120 ticks remain,
// and the object stops before the third with eventTime 960. Data that ends on the way leaves the
// object without a due event.
void acc_VReadObjSeekReadPtr(ReadObject* ro, std::uint64_t target) {
    for (;;) {
        if (!avail(ro)) {
            ro->eventTime = kNoEvent;
            return;
        }
        const std::uint64_t d = acc_LReadObjReadDeltaTime(ro);
        ro->eventTime += d;
        if (target < d) return;
        // At the very start, events on tick 0 stay pending unless the host asks for the initial
        // setup; with that mode on, they are run here up to the first note-on or meta event.
        if (target == 0 && host::_getOutInitSetupMode() == 0) return;
        const std::uint8_t* at = ro->readPtr;
        const std::uint8_t running = ro->runningStatus;
        if (!readStatus(ro)) {
            ro->eventTime = kNoEvent;
            return;
        }
        // Exactly on the target, a note-on or meta event must be left for playback, while
        // controllers and programs before it still run. The saved position and running status are
        // put back because readStatus has already consumed part of the event.
        if (d == target && (ro->status == 0xFF || (ro->status & 0xF0) == 0x90)) {
            ro->readPtr = at;
            ro->runningStatus = running;
            return;
        }
        const std::uint8_t r = ro->jobTable[ro->status >> 4](ro);
        target -= d;
        if (r) {
            ro->eventTime = kNoEvent;
            return;
        }
    }
}

void acc_VReadObjSetSeqDataPtrSub2(ReadObject* ro, std::uint32_t mask, const std::uint8_t* data,
                                   const std::uint8_t* end, std::uint64_t target, std::uint64_t shift) {
    const StyleHeader* h = acc_psHeader;
    // `data` points at the chunk's tag, so the events begin 8 bytes later.
    ro->readPtr = ro->startPtr = data + 8;
    ro->endPtr = end;
    ro->divRemainder = 0;
    ro->channelMask = mask;
    ro->eventTime = 0;
    ro->runningStatus = ro->status = ro->data1 = 0xFF;
    ro->timeBase = h && h->hTimeBase ? h->hTimeBase : kEngineTimeBase;
    ro->readFn = acc_LReadObjReadEventData;
    acc_VReadObjSeekReadPtr(ro, target);
    // Seeking counts from the start of the sequence; the shift then moves the due time onto the
    // caller's clock. kNoEvent is left alone, since adding to it would turn it into an ordinary
    // time.
    if (ro->eventTime != kNoEvent) ro->eventTime += shift;
}

// An index out of range is ignored. `data` must be a complete chunk, as its end is taken from its
// own length field.
void acc_VReadObjSetSeqDataPtrSub(int index, std::uint32_t mask, const std::uint8_t* data, std::uint64_t target,
                                  std::uint64_t shift) {
    if (index < 0 || index >= kReadObjectCount) return;
    ReadObject* ro = &acc_sReadObject[index];
    if (noStyle() || !data) {
        clearObject(ro);
        return;
    }
    const std::uint64_t length =
        (std::uint64_t(data[4]) << 24) | (std::uint64_t(data[5]) << 16) | (std::uint64_t(data[6]) << 8) | data[7];
    acc_VReadObjSetSeqDataPtrSub2(ro, mask, data, data + 8 + length, target, shift);
    if (data == acc_btSeqDefault) ro->timeBase = kEngineTimeBase;
}

// Returns the number of objects in use, 0 only for a null header or a section out of range. The
// objects left over are cleared, and these include the fill objects, so a fill has to be set up
// after this call, not before.
int acc_VReadObjAllTrkSetSeqDataPtr(const StyleHeader* h, int sect, std::uint64_t now) {
    int used = 0;
    if (h && sect >= 0 && sect < kSectionCount) {
        pointAtSection(&acc_sReadObject[0], h, sect, h->ltSectSeqOfs[sect], 0xFFFF, now, 0);
        used = 1;
        for (int t = 15; t >= 0 && !noStyle(); --t) {
            const std::uint8_t* end = nullptr;
            const std::uint8_t* data = chunkAt(h, h->ltTrkSeqOfs[sect][t], end);
            if (!data) continue;
            acc_VReadObjSetSeqDataPtrSub2(&acc_sReadObject[used++], 1u << t, data, end, now, 0);
            // A track with its own chunk is taken out of the section sequence's mask, or its
            // events would play twice. If tracks 15 and 9 have chunks, they get objects 1 and 2
            // and the mask goes from 0xFFFF to 0x7DFF.
            acc_sReadObject[0].channelMask &= ~(1u << t);
        }
    }
    for (int i = used; i < kReadObjectCount; ++i) clearObject(&acc_sReadObject[i]);
    return used;
}

// Touches only the objects from kFillReadObject on, so the main section's objects keep their
// place. A null header or a section out of range just clears the fill.
void acc_VReadObjRhmTrkSetSeqDataPtr(const StyleHeader* h, int sect, std::uint64_t now, std::uint64_t measPos) {
    int used = kFillReadObject;
    if (h && sect >= 0 && sect < kSectionCount) {
        // The fill is entered at measPos while the clock stands at now. With now 20000 and measPos
        // 4640 the shift is 15360, so an event at fill tick 5000 is due at 20360, 360 ticks ahead.
        const std::uint64_t shift = now - measPos;
        pointAtSection(&acc_sReadObject[used++], h, sect, h->ltSectSeqOfs[sect], 0xFFFF0000u, measPos, shift);
        for (int t = 15; t >= 0 && !noStyle(); --t) {
            const TrackObject& track = acc_sTrackObject[16 + t];
            // Only fill tracks whose part plays on channel 8 or 9 get an object of their own.
            if (!track.ctab || !track.part || (track.part->channel != 8 && track.part->channel != 9)) continue;
            const std::uint8_t* end = nullptr;
            const std::uint8_t* data = chunkAt(h, h->ltTrkSeqOfs[sect][t], end);
            if (!data) continue;
            acc_VReadObjSetSeqDataPtrSub2(&acc_sReadObject[used++], 1u << (16 + t), data, end, measPos, shift);
            acc_sReadObject[kFillReadObject].channelMask &= ~(1u << (16 + t));
        }
    }
    for (int i = used; i < kReadObjectCount; ++i) clearObject(&acc_sReadObject[i]);
}

// Rewinds the objects that still have an event due and seeks them to `target` again; those at rest
// or already ended stay as they are. Mask, time base and end are kept, and no shift is added, so
// due times count from the start of the sequence.
void acc_VReadObjAllTrkResetSeqDataPtr(std::uint64_t target) {
    for (ReadObject& ro : acc_sReadObject) {
        if (ro.eventTime == kNoEvent || !ro.startPtr) continue;
        ro.readPtr = ro.startPtr;
        ro.eventTime = 0;
        ro.divRemainder = 0;
        ro.runningStatus = ro.status = ro.data1 = 0xFF;
        acc_VReadObjSeekReadPtr(&ro, target);
    }
}

// The three bytes are microseconds per quarter note, high byte first: 07 A1 20 is 500000, or 120
// beats per minute. Null sends the preset tempo instead.
void acc_VReadObjSendRelTmp(const std::uint8_t* bytes) {
    std::uint64_t tempo = bytes ? (std::uint64_t(bytes[0]) << 16) | (std::uint64_t(bytes[1]) << 8) | bytes[2]
                                : apm_LGetAcmpPstTmp();
    host::_sendMidiTempoEvent(tempo, tempo);
}

}  // namespace Arrangio::accomp
