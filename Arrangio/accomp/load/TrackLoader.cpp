// The MIDI side of a style: the MThd chunk and the MTrk chunks read as a
// stream of events. The first track up to its first section marker is the
// init setup (InitSetup.cpp); from there each marker opens a section whose
// events are filtered, re-timed to 1920 ticks per quarter note and written as
// that section's sequence block.
#include <cstring>

#include "Arrangio/accomp/load/LoaderState.h"
#include "Arrangio/styleconv/HostCallbacks.h"

namespace Arrangio::accomp {

std::uint16_t acc_hStyleFormat = 0, acc_hStyleNtrks = 0, acc_hStyleDivision = 0;
// 255 stands for no status yet. Reading and writing keep separate running statuses, because
// dropped events change the first but not the second.
std::uint8_t acc_bLoadEvent = 0, acc_bLoadStyleRdStatus = 255, acc_bLoadStyleWrStatus = 255;
// The ticks of the current event, those carried over from dropped events, the source ticks since
// the section began, and the remainder left by the last rescaling.
std::uint64_t acc_lDeltaTime = 0, acc_lDeltaTimeOld = 0, acc_lDeltaTimeSum = 0, acc_lDeltaTimeRem = 0;
std::int64_t acc_lLenDataSize = 0;
std::uint8_t acc_bLenDataCnt = 0;
std::uint8_t acc_bLoadStyleSection = 255;
std::int64_t acc_lSeqDataCnt = 0;
// Notes begun and not yet ended, by channel and key; closeSequence turns what is left into note
// ends.
std::uint8_t acc_btNtOnBuf[16][128];
std::uint64_t acc_lMeasureTime = 0;

namespace {

// A track starts in kTrackLength and then goes round kDelta, kStatus and kEventBytes for each
// event. kSkipData takes the place of the rest of kEventBytes when the data is too long to
// collect.
enum ReaderState : std::uint8_t { kDelta = 0, kEventBytes = 1, kStatus = 2, kTrackLength = 3, kSkipData = 4 };

// What the track handler does after an event.
constexpr std::uint8_t kEventDone = 0, kTrackDone = 1;

// Times 1920 this is 4,294,967,040, just below 2^32.
constexpr std::uint64_t kLongestDelta = 2236962;  // longer ones are written as this

// Bytes of the delta time being read that had bit 7 set. A delta time, like
// an event's length, is at most four bytes (28 bits): a longer one is not
// style data, and its value would wrap past the end of any style.
std::uint8_t deltaBytes = 0;

// Controllers every section keeps; the others only in the all-controllers mode.
bool keptController(std::uint8_t c) {
    // Data entry (6) stays together with the RPN and NRPN selectors (98-101), since without them
    // it would set whatever parameter was selected before.
    switch (c) {
        case 0: case 1: case 6: case 7: case 10: case 11: case 32: case 71: case 72: case 73: case 74:
        case 80: case 81: case 84: case 91: case 93: case 94: case 98: case 99: case 100: case 101: return true;
        default: return false;
    }
}

bool inRange(std::uint8_t v, std::uint8_t lo, std::uint8_t hi) { return v >= lo && v <= hi; }

// The QV parameter changes a section keeps.
bool keptQvSysEx(const std::uint8_t* d, std::int64_t n) {
    // The first six bytes, maker to address, decide; the values after them are not looked at. The
    // low half of d[1], the device number, may be anything.
    if (n < 6 || d[0] != 0x43 || (d[1] & 0xF0) != 0x10 || d[2] != 0x4C) return false;
    const std::uint8_t hh = d[3], mm = d[4], ll = d[5];
    if (hh == 0x02) return mm == 0x01 && (inRange(ll, 0x42, 0x55) || inRange(ll, 0x70, 0x75));
    if (hh == 0x08) {
        switch (ll) {
            case 0x11: case 0x20: case 0x21: case 0x22: case 0x72: case 0x73: case 0x76: case 0x77: return true;
            default: return false;
        }
    }
    if (hh == 0x03)
        return mm <= 1 && (inRange(ll, 0x02, 0x0B) || inRange(ll, 0x20, 0x25) || inRange(ll, 0x30, 0x43));
    return false;
}

std::uint8_t writeVlq(std::uint64_t v) {
    // Seven-bit groups are gathered lowest first and written in reverse, with bit 7 set on all but
    // the last. 200 = 1 * 128 + 72 becomes 0x81 0x48. Ten bytes hold 70 bits, enough for a 64-bit
    // value.
    std::uint8_t bytes[10];
    int n = 0;
    bytes[n++] = v & 0x7F;
    while ((v >>= 7) != 0 && n < 10) bytes[n++] = static_cast<std::uint8_t>(0x80 | (v & 0x7F));
    if (!reserve(n)) return kLoadFull;
    for (int i = n - 1; i >= 0; --i) putByte(bytes[i]);
    acc_lSeqDataCnt += n;
    return 0;
}

// Source events of a section (part 3).
std::uint8_t acc_BLoadSourceData(const std::uint8_t* ev, std::int64_t n) {
    const std::uint8_t status = ev[0];
    const std::uint8_t kind = status & 0xF0;
    // Without an open section the events are dropped, but the markers and End of Track below are
    // still followed.
    const bool open = acc_bLoadStyleSection < kSectionCount;
    // An event is written after its delta time. A dropped event writes neither, and its ticks stay
    // in acc_lDeltaTimeOld: an event dropped after 10 ticks and one kept 20 ticks later give a
    // written delta of 30.
    auto write = [&]() -> std::uint8_t {
        if (!open) return kEventDone;
        std::uint8_t r = acc_VWriteStyleNewDeltaTime(acc_lDeltaTime);
        if (!r) r = acc_VWriteSourceEvent(status, ev, n);
        return r;
    };
    if (kind == 0x80 || (kind == 0x90 && ev[2] == 0)) {
        std::uint8_t& count = acc_btNtOnBuf[status & 0x0F][ev[1] & 0x7F];
        // A note end whose note did not begin in this section is dropped; the counts are cleared
        // when a section opens.
        if (!open || count == 0) return kEventDone;
        --count;
        return write();
    }
    if (kind == 0x90) {
        std::uint8_t& count = acc_btNtOnBuf[status & 0x0F][ev[1] & 0x7F];
        if (!open) return kEventDone;
        // The count stops at 255. Wrapping to 0 would make the notes' ends look unmatched, and
        // they would be dropped.
        if (count < 255) ++count;
        return write();
    }
    if (kind == 0xB0) {
        // Inside a container only the kept controllers stay.
        if (keptController(ev[1]) || (acc_bKinouNum == kNoContainer && styleconv::_getOutAllCCMode()))
            return write();
        return kEventDone;
    }
    if (kind == 0xC0 || kind == 0xE0) return write();
    if (kind == 0xA0 || kind == 0xD0) return kEventDone;
    const std::uint8_t* data = ev + acc_bLenDataCnt;
    const std::int64_t length = acc_lLenDataSize;
    if (status == 0xF0 || status == 0xF7) return keptQvSysEx(data, length) ? write() : kEventDone;
    if (status != 0xFF) return kEventDone;
    switch (ev[1]) {
        case 0x01:
            // Accepts "fn:" and the form with one character before the colon, such as "fn1:".
            // acc_VWriteSectFrontName reads that character as the priority.
            if (length >= 3 && data[0] == 'f' && data[1] == 'n' && (data[2] == ':' || (length >= 4 && data[3] == ':')))
                acc_VWriteSectFrontName(data, length);
            return kEventDone;
        case 0x06: {
            std::uint8_t r = acc_BSectMarkerCheck(data, length);
            // The marker check returns 255 both for a bad version marker and for text that is no
            // marker, so the error flag is tested before the result.
            if (acc_bLoadErrFlg == kLoadFormatError) return kLoadFormatError;
            if (r == 255) return kEventDone;
            // The open section is closed before the delta state is cleared, because closing still
            // needs the ticks summed and carried so far.
            std::uint8_t w = acc_VWriteEndOfTrack();
            if (w) return w;
            clearDeltaTimeState();
            // A new sequence block has to start with a full status byte, so running status cannot
            // continue across the marker.
            acc_bLoadStyleRdStatus = acc_bLoadStyleWrStatus = 255;
            if (acc_bKinouNum == kRsec) {
                // A replacement section: the marker opens the next list
                // entry's section, whatever it names.
                ChgSectEntry* e = r < kSectionCount ? nextSeqEntry() : nullptr;
                if (!e) {
                    acc_bLoadStyleSection = 255;
                    return kEventDone;
                }
                // Counted only once an entry was found. The section then comes from that entry,
                // not from the marker's text.
                ++acc_bChgSeqCnt;
                r = e->section;
            } else if (r >= kSectionCount || (acc_psLoadStyleHeader->lSectExistFlg >> r) & 1) {
                acc_bLoadStyleSection = 255;
                return kEventDone;
            }
            w = acc_VSetSectionSeqAdr(r);
            if (w) return w;
            acc_VWriteDefaultSect(r);
            return kEventDone;
        }
        case 0x2F: {
            if (ev[2] != 0) return raise(kLoadFormatError);
            const std::uint8_t w = acc_VWriteEndOfTrack();
            if (w) return w;
            return kTrackDone;
        }
        // Tempo is the one meta event copied into a section as it stands; End of Track is written
        // by closeSequence.
        case 0x51: return write();
        default: return kEventDone;
    }
}

// Source events of an Rtrk track: each event of a providing channel is
// written once per track byte it provides, on that byte's track.
ChgSectEntry* acc_pRtrkEntry = nullptr;  // the entry whose sequence is open

// The high half of a track byte is the source channel and the low half the track it goes to: 0x3B
// sends channel 3 to track 11. A channel can appear in several track bytes, and one in none of
// them writes nothing, leaving its ticks carried.
std::uint8_t writeRemapped(const std::uint8_t* ev, std::int64_t n) {
    ChgSectEntry* e = acc_pRtrkEntry;
    if (!e) return kEventDone;
    const std::uint8_t channel = ev[0] & 0x0F;
    // Three bytes are enough, as the caller passes channel messages alone. The event is copied
    // because its status byte changes for each track.
    std::uint8_t copy[3];
    std::memcpy(copy, ev, static_cast<std::size_t>(n < 3 ? n : 3));
    bool first = true;
    for (int i = 0; i < e->count; ++i) {
        if ((e->tracks[i] >> 4) != channel) continue;
        copy[0] = static_cast<std::uint8_t>((ev[0] & 0xF0) | (e->tracks[i] & 0x0F));
        // The first copy takes the whole delta time and the others follow at 0, so all the copies
        // sound together.
        std::uint8_t r = acc_VWriteStyleNewDeltaTime(first ? acc_lDeltaTime : 0);
        if (!r) r = acc_VWriteSourceEvent(copy[0], copy, n);
        if (r) return r;
        first = false;
    }
    return kEventDone;
}

// Works like acc_BLoadSourceData but keeps channel events only: SysEx and tempo are dropped, and
// extra controllers have no mode that lets them in. Notes are counted by source channel, once for
// all their copies.
std::uint8_t acc_BLoadRtrkSourceData(const std::uint8_t* ev, std::int64_t n) {
    const std::uint8_t status = ev[0];
    const std::uint8_t kind = status & 0xF0;
    if (kind == 0x80 || (kind == 0x90 && ev[2] == 0)) {
        std::uint8_t& count = acc_btNtOnBuf[status & 0x0F][ev[1] & 0x7F];
        if (!acc_pRtrkEntry || count == 0) return kEventDone;
        --count;
        return writeRemapped(ev, n);
    }
    if (kind == 0x90) {
        if (!acc_pRtrkEntry) return kEventDone;
        std::uint8_t& count = acc_btNtOnBuf[status & 0x0F][ev[1] & 0x7F];
        if (count < 255) ++count;
        return writeRemapped(ev, n);
    }
    if (kind == 0xB0) return keptController(ev[1]) ? writeRemapped(ev, n) : kEventDone;
    if (kind == 0xC0 || kind == 0xE0) return writeRemapped(ev, n);
    if (status != 0xFF) return kEventDone;
    const std::uint8_t* data = ev + acc_bLenDataCnt;
    if (ev[1] == 0x06) {
        const std::uint8_t r = acc_BSectMarkerCheck(data, acc_lLenDataSize);
        if (acc_bLoadErrFlg == kLoadFormatError) return kLoadFormatError;
        if (r == 255) return kEventDone;
        std::uint8_t w = acc_VWriteRtrkEndOfTrack();
        if (w) return w;
        clearDeltaTimeState();
        acc_bLoadStyleRdStatus = acc_bLoadStyleWrStatus = 255;
        // If the marker names no section or the list has no further entry, no sequence is open and
        // the events up to the next marker are dropped.
        ChgSectEntry* e = r < kSectionCount ? nextSeqEntry() : nullptr;
        if (!e) return kEventDone;
        ++acc_bChgSeqCnt;
        return acc_VSetRtrkSectionSeqAdr(*e);
    }
    if (ev[1] == 0x2F) {
        if (ev[2] != 0) return raise(kLoadFormatError);
        const std::uint8_t w = acc_VWriteRtrkEndOfTrack();
        return w ? w : kTrackDone;
    }
    return kEventDone;
}

// An event is finished: the next delta time starts at 0.
void nextEvent() {
    // acc_lDeltaTimeOld is left alone, since it may hold the ticks of a dropped event for the next
    // one written.
    acc_lDeltaTime = 0;
    deltaBytes = 0;
    acc_bLoadEvent = kDelta;
    acc_lLoadDataCount = acc_lLoadDataSize = 0;
    acc_bLenDataCnt = 0;
    acc_lLenDataSize = 0;
}

std::uint8_t dispatchEvent() {
    const std::int64_t n = acc_lLoadDataCount;
    // A zero follows the collected bytes. The index stops at the buffer's last byte, so the zero
    // cannot fall outside.
    acc_bLoadStyleWk[n < kCollectSize ? n : kCollectSize - 1] = 0;
    // The container decides before the loading part does. Rsec has no case of its own: its tracks
    // are set to the source part and reach acc_BLoadSourceData.
    switch (acc_bKinouNum) {
        case kRtrk: return acc_BLoadRtrkSourceData(acc_bLoadStyleWk, n);
        case kRvce: return acc_BLoadRvceData(acc_bLoadStyleWk, n);
        case kWEXc: return acc_BLoadWEXData(acc_bLoadStyleWk, n);
        default: break;
    }
    if (acc_bLoadStylePart == kPartFirstTrack) return acc_BLoadISetupData(acc_bLoadStyleWk, n);
    return acc_BLoadSourceData(acc_bLoadStyleWk, n);
}

// A meta or SysEx event whose length is complete: collect its data, or skip
// data of 128 bytes or more (such events never reach a sequence).
std::uint8_t lengthComplete() {
    // This count is where the data starts, behind the status, type and length bytes. Being
    // nonzero, it also tells eventBytesComplete that the length has been read.
    acc_bLenDataCnt = static_cast<std::uint8_t>(acc_lLoadDataCount);
    // A WEX track's sequencer-specific events carry the pad path.
    const bool padPath = acc_bKinouNum == kWEXc && acc_bLoadStyleWk[0] == 0xFF && acc_bLoadStyleWk[1] == 0x7F;
    const std::int64_t longest = padPath ? kCollectSize - 16 : 128;
    if (acc_lLenDataSize >= longest) {
        acc_lSkipCount = acc_lLenDataSize;
        acc_bLoadEvent = kSkipData;
        return kEventDone;
    }
    // For FF 06 06 and "Main A" this is 3 + 6 = 9 bytes.
    acc_lLoadDataSize = acc_lLoadDataCount + acc_lLenDataSize;
    return kEventDone;
}

// Called when the collected bytes reach the wanted count.
std::uint8_t eventBytesComplete() {
    const std::uint8_t status = acc_bLoadStyleWk[0];
    const bool variable = status == 0xFF || status == 0xF0 || status == 0xF7;
    // Channel messages are complete at this point. The others come here once for each length byte
    // and again when their data is in.
    if (variable && acc_bLenDataCnt == 0) {
        // A meta event has a type byte before its length; SysEx has the length right after the
        // status.
        const std::int64_t lengthStart = status == 0xFF ? 2 : 1;
        const std::uint8_t last = acc_bLoadStyleWk[acc_lLoadDataCount - 1];
        const std::int64_t lengthBytes = acc_lLoadDataCount - lengthStart;
        acc_lLenDataSize = (acc_lLenDataSize << 7) | (last & 0x7F);
        if (last & 0x80) {
            // A fourth length byte that announces a fifth is refused, which keeps the length
            // within 28 bits.
            if (lengthBytes >= 4) return raise(kLoadFormatError);
            ++acc_lLoadDataSize;
            return kEventDone;
        }
        lengthComplete();
        // An event of length 0, such as FF 2F 00, has nothing more to collect and must go on to
        // the handler now; waiting for another byte would take one from the next delta time.
        if (acc_bLoadEvent == kSkipData || acc_lLoadDataCount < acc_lLoadDataSize) return kEventDone;
    }
    const std::uint8_t r = dispatchEvent();
    // At the track's end or on an error the reader state stays as it is, and the next track's
    // first step sets it anew.
    if (r == kEventDone) nextEvent();
    return r;
}

std::uint8_t acc_VLoadStatusCheck(std::uint8_t b) {
    std::uint8_t status;
    acc_lLoadDataCount = 0;
    acc_bLenDataCnt = 0;
    acc_lLenDataSize = 0;
    if (b & 0x80) {
        status = b;
        // SysEx and meta statuses are stored too, which ends running status: a data byte after
        // them no longer has a channel status to use.
        acc_bLoadStyleRdStatus = b;
        acc_bLoadStyleWk[acc_lLoadDataCount++] = b;
    } else if (acc_bLoadStyleRdStatus < 0xF0) {
        // Under running status the missing status byte is put back, so the handlers get the same
        // bytes either way.
        status = acc_bLoadStyleRdStatus;
        acc_bLoadStyleWk[acc_lLoadDataCount++] = status;
        acc_bLoadStyleWk[acc_lLoadDataCount++] = b;
    } else {
        return kEventDone;  // a data byte without a channel status is ignored
    }
    const std::uint8_t kind = status & 0xF0;
    // For SysEx the two bytes are the status and the first length byte; a meta event has its type
    // between them and needs three.
    if (kind == 0xC0 || kind == 0xD0 || status == 0xF0 || status == 0xF7) acc_lLoadDataSize = 2;
    else acc_lLoadDataSize = 3;
    acc_bLoadEvent = kEventBytes;
    // Under running status a program change is already complete here, since its only data byte was
    // the one just read.
    if (acc_lLoadDataCount >= acc_lLoadDataSize) return eventBytesComplete();
    return kEventDone;
}

// One track byte.
std::uint8_t acc_VLoadTrackDataCheck(std::uint8_t b) {
    switch (acc_bLoadEvent) {
        case kTrackLength:
            // The four length bytes are taken in but not used; the track is read until its End of
            // Track event.
            acc_bLoadStyleWk[acc_lLoadDataCount++] = b;
            if (acc_lLoadDataCount >= 4) {
                acc_lLoadDataCount = 0;
                deltaBytes = 0;
                acc_bLoadEvent = kDelta;
            }
            return kEventDone;
        case kDelta:
            acc_lDeltaTime = (acc_lDeltaTime << 7) | (b & 0x7F);
            // A fourth byte with bit 7 still set is an error. Two bytes 0x81 0x48 give 1 * 128 +
            // 72 = 200.
            if (b & 0x80) return ++deltaBytes < 4 ? kEventDone : raise(kLoadFormatError);
            // The sum takes the delta as read, before the carried ticks are added. Those were
            // summed when their own event was read and would otherwise count twice.
            if (acc_bLoadStylePart == kPartSourceTrack) acc_lDeltaTimeSum += acc_lDeltaTime;
            acc_lDeltaTime += acc_lDeltaTimeOld;
            acc_lDeltaTimeOld = acc_lDeltaTime;
            acc_bLoadEvent = kStatus;
            return kEventDone;
        case kStatus: return acc_VLoadStatusCheck(b);
        case kSkipData:
            if (--acc_lSkipCount > 0) return kEventDone;
            // The long event is consumed and dropped; its delta stays carried.
            nextEvent();
            return kEventDone;
        default:
            acc_bLoadStyleWk[acc_lLoadDataCount++] = b;
            if (acc_lLoadDataCount >= acc_lLoadDataSize) return eventBytesComplete();
            return kEventDone;
    }
}

}  // namespace

void clearDeltaTimeState() { acc_lDeltaTime = acc_lDeltaTimeOld = acc_lDeltaTimeSum = acc_lDeltaTimeRem = 0; }

std::uint8_t acc_BLoadStyleHeaderChunk() {
    if (acc_bLoadChunkStep == 0) {
        // Runs once per chunk, before any input is taken, so reading can go on later without
        // wiping the header again.
        if (acc_lStyleBufRem < std::int64_t(kHeaderSize) + 1) return raise(kLoadFull);
        acc_lStyleBufRem = static_cast<std::int64_t>(kImageCapacity) - std::int64_t(kHeaderSize);
        acc_lLoadStyleTotalSize = static_cast<std::int64_t>(kHeaderSize);
        acc_PWriteFreshHeader(acc_psLoadStyleHeader);
        acc_bLoadChunkStep = 1;
    }
    // The chunk's four length bytes and its six data bytes.
    if (!collect(10)) return kLoadInputEnd;
    const std::uint8_t* w = acc_bLoadStyleWk;
    acc_hStyleFormat = static_cast<std::uint16_t>((w[4] << 8) | w[5]);
    acc_hStyleNtrks = static_cast<std::uint16_t>((w[6] << 8) | w[7]);
    acc_hStyleDivision = static_cast<std::uint16_t>((w[8] << 8) | w[9]);
    // Four quarter notes in source ticks: a division of 480 gives 1920. A division of 0, or one
    // with bit 15 set (SMPTE time), is refused below, so the rescaling never divides by 0.
    acc_lMeasureTime = std::uint64_t{acc_hStyleDivision} * 4;
    // The six data bytes are read as fields, so a header of another length
    // would misplace every chunk after it.
    if (be32(w) != 6 || acc_hStyleFormat > 2 || acc_hStyleDivision == 0 || (acc_hStyleDivision & 0x8000))
        return raise(kLoadFormatError);
    return chunkDone();
}

// Reads as much of the track as the input holds and returns kLoadInputEnd when it runs out. The
// position within an event is kept in the reader's variables, so the next call goes on at the
// following byte, and the preparation in step 0 runs once per track.
std::uint8_t acc_BLoadStyleTrackChunk() {
    if (acc_bLoadChunkStep == 0) {
        if (acc_bKinouNum == 0) {
            if (acc_lStyleBufRem < std::int64_t(kISetupBlockSize) + 1) return raise(kLoadFull);
            // 127 marks the first track as begun, so the init setup is prepared once and later
            // tracks take the other branch.
            if (acc_bLoadGmOnFlag != 127) {
                acc_bLoadGmOnFlag = 127;
                if (acc_psLoadStyleHeader->lStyleGhostOfs == 0) {
                    // A filler byte brings the init-setup block to an even offset in the image.
                    if (offsetOf(acc_pbLoadStyleBuf) & 1) putByte(0);
                    acc_lISetupAddress = acc_pbLoadStyleBuf;
                    const std::uint8_t r = acc_VWriteISetupInit();
                    if (r) return r;
                    resetBankSelect();
                    std::memset(acc_btNtOnBuf, 0, sizeof acc_btNtOnBuf);
                }
            } else if (acc_hStyleFormat == 2) {
                acc_bLoadStylePart = kPartSourceTrack;
            }
        } else if (acc_bKinouNum == kRsec || acc_bKinouNum == kRtrk) {
            // Tracks in these containers hold sections from the start, and each begins again at
            // the top of the section list.
            acc_bLoadStylePart = kPartSourceTrack;
            acc_bChgSeqCnt = 0;
            acc_pRtrkEntry = nullptr;
            acc_bLoadStyleSection = 255;
        } else if (acc_bKinouNum == kWEXc) {
            acc_VOpenWexSlot();
        }
        acc_bLoadEvent = kTrackLength;
        acc_lLoadDataCount = acc_lLoadDataSize = 0;
        acc_bLenDataCnt = 0;
        acc_lLenDataSize = 0;
        clearDeltaTimeState();
        acc_bLoadStyleRdStatus = acc_bLoadStyleWrStatus = 255;
        acc_bLoadChunkStep = 1;
    }
    std::uint8_t b;
    while (nextByte(b)) {
        const std::uint8_t r = acc_VLoadTrackDataCheck(b);
        if (r == kTrackDone) {
            clearDeltaTimeState();
            acc_bLoadStyleRdStatus = acc_bLoadStyleWrStatus = 255;
            acc_bLoadStyleSection = 255;
            return chunkDone();
        }
        if (r != kEventDone) return r;
    }
    return kLoadInputEnd;
}

// Sections come in fours, so section 6 gives 6 / 4 = 1, the fills. The cross fills, 16-19, have no
// default: both pointers are null and callers must test for that.
std::uint8_t* groupDefault(std::uint8_t section, std::uint8_t*& priority) {
    StyleHeader* h = acc_psLoadStyleHeader;
    switch (section / 4) {
        case 0: priority = &h->bDefMainPri; return &h->bDefMainSect;
        case 1: priority = &h->bDefFillPri; return &h->bDefFillSect;
        case 2: priority = &h->bDefIntroPri; return &h->bDefIntroSect;
        case 3: priority = &h->bDefEndingPri; return &h->bDefEndingSect;
        default: priority = nullptr; return nullptr;
    }
}

int sectionNameAt(const std::uint8_t* text, std::int64_t length, std::int64_t& nameLength) {
    for (int s = 0; s < kSectionCount; ++s) {
        const SectMarkerName& m = acc_btSectMarkerName[s];
        if (length >= m.length && std::memcmp(text, m.text, m.length) == 0) {
            nameLength = m.length;
            return s;
        }
    }
    return -1;
}

// Compares beginnings, so text after a marker does not matter. Gives 0-19 for a section, 23 or 24
// for "Break " and "Solo ", which end the open section, and 255 for text that leaves it open.
std::uint8_t acc_BSectMarkerCheck(const std::uint8_t* text, std::int64_t length) {
    for (int i = 0; i < kMarkerCount; ++i) {
        const SectMarkerName& m = acc_btSectMarkerName[i];
        if (length < m.length || std::memcmp(text, m.text, m.length) != 0) continue;
        if (i < kSectionCount) return static_cast<std::uint8_t>(i);
        switch (i) {
            case 20: acc_psLoadStyleHeader->bTriplet = 127; return 255;
            case 21: {
                // The character after "DVN" is the version. "DVN1" and "DVN2" are accepted;
                // anything else, or nothing, raises a format error.
                const std::uint8_t c = length > m.length ? text[m.length] : 0;
                if (c == '1') acc_bDVNVer = 0;
                else if (c == '2') acc_bDVNVer = 2;
                else {
                    raise(kLoadFormatError);
                    return 255;
                }
                acc_bLoadOkNg = 127;
                return 255;
            }
            case 22: return 255;
            default: return static_cast<std::uint8_t>(i);  // "Break ", "Solo "
        }
    }
    return 255;
}

std::uint8_t acc_VSetSectionSeqAdr(std::uint8_t s) {
    StyleHeader* h = acc_psLoadStyleHeader;
    h->lSectExistFlg |= 1u << s;
    h->ltSectSeqOfs[s] = offsetOf(acc_pbLoadStyleBuf);
    if (!reserve(8)) return kLoadFull;
    // The last four bytes are the block's length, unknown until closeSequence fills it in.
    // acc_lSeqDataCnt starts at 0 after them, so the length leaves out this head.
    static constexpr std::uint8_t kHead[8] = {'M', 'T', 'r', 'k', 0, 0, 0, 0};
    put(kHead, 8);
    acc_lSeqDataCnt = 0;
    // The section now has one sequence for all tracks, so offsets of per-track sequences no longer
    // apply.
    for (auto& r : h->ltTrkSeqOfs[s]) r = 0;
    std::memset(acc_btNtOnBuf, 0, sizeof acc_btNtOnBuf);
    acc_bLoadStyleSection = s;
    acc_VChkAliasFlg(s, 255, 0);
    return 0;
}

std::uint8_t acc_VWriteStyleNewDeltaTime(std::uint64_t d) {
    std::uint64_t out = d;
    if (acc_hStyleDivision != kEngineTimeBase) {
        if (d < kLongestDelta) {
            // Carrying the remainder keeps rounding from adding up. With a division of 1000, one
            // tick gives 1920 / 1000 = 1 with 920 left, and the next gives (920 + 1920) / 1000 =
            // 2.
            const std::uint64_t scaled = acc_lDeltaTimeRem + d * kEngineTimeBase;
            out = scaled / acc_hStyleDivision;
            acc_lDeltaTimeRem = scaled % acc_hStyleDivision;
        } else {
            out = kLongestDelta;
        }
    }
    const std::uint8_t r = writeVlq(out);
    // The carried ticks were part of this delta and must not be added to the next one.
    acc_lDeltaTimeOld = 0;
    return r;
}

std::uint8_t acc_VWriteSourceEvent(std::uint8_t status, const std::uint8_t* bytes, std::int64_t n) {
    if (!reserve(n)) return kLoadFull;
    // A repeated channel status is left out. SysEx and meta events are written whole and replace
    // the stored status, so the next channel event is written with its own.
    if (status < 0xF0 && status == acc_bLoadStyleWrStatus) {
        put(bytes + 1, n - 1);
        acc_lSeqDataCnt += n - 1;
    } else {
        put(bytes, n);
        acc_lSeqDataCnt += n;
        acc_bLoadStyleWrStatus = status;
    }
    return 0;
}

namespace {

// Writes the pending note ends of `channel` on `track`.
std::uint8_t writeNoteEnds(int channel, int track) {
    for (int k = 0; k < 128; ++k) {
        for (int i = acc_btNtOnBuf[channel][k]; i > 0; --i) {
            // A note on with velocity 0 ends the note and lets the whole run share one status
            // byte.
            const std::uint8_t off[3] = {static_cast<std::uint8_t>(0x90 | track), static_cast<std::uint8_t>(k), 0};
            std::uint8_t r = acc_VWriteSourceEvent(off[0], off, 3);
            if (!r && !reserve(1)) r = kLoadFull;
            if (r) return r;
            // A sequence alternates delta times and events. The delta before the first note end is
            // the pad written by closeSequence; this 0 stands before the next note end or the End
            // of Track.
            putByte(0);
            ++acc_lSeqDataCnt;
        }
    }
    return 0;
}

// Closes the open sequence of section s whose block is at `blockOffset`:
// pads it to the bar, writes the pending note ends (on the tracks `remap`
// provides them to, or their own channel), End of Track and the length.
std::uint8_t closeSequence(std::uint8_t s, std::int32_t blockOffset, const ChgSectEntry* remap) {
    StyleHeader* h = acc_psLoadStyleHeader;
    // A bar length of 0 is replaced by 1, as it is the divisor below.
    const std::uint64_t measure = acc_lMeasureTime ? acc_lMeasureTime : 1;
    std::uint64_t t = acc_lDeltaTimeSum, pad;
    if (t == 0) {
        // A section in which no time passed becomes two bars long.
        pad = 2 * measure;
        t = pad;
    } else {
        // Fills up to the next bar line: with bars of 1920 ticks, 5000 ticks get 760 more and make
        // 5760, three bars.
        pad = (t % measure) ? measure - t % measure : 0;
        t += pad;
        // Ticks of events dropped since the last write are in the sum but not yet in the sequence,
        // so they go in with the pad.
        pad += acc_lDeltaTimeOld;
    }
    const std::uint64_t measures = t / measure;
    // A per-track sequence sets the bar count only when the section has none, so it cannot change
    // the length a whole section already has. The field is one byte, hence the limit of 255.
    if (!remap || h->btSectMeasure[s] == 0) h->btSectMeasure[s] = static_cast<std::uint8_t>(measures > 255 ? 255 : measures);
    std::uint8_t r = acc_VWriteStyleNewDeltaTime(pad);
    if (r) return r;
    for (int c = 0; c < 16; ++c) {
        if (!remap) {
            r = writeNoteEnds(c, c);
        } else {
            // Every track the channel was copied to gets its note ends.
            for (int i = 0; i < remap->count && !r; ++i)
                if ((remap->tracks[i] >> 4) == c) r = writeNoteEnds(c, remap->tracks[i] & 0x0F);
        }
        if (r) return r;
    }
    std::memset(acc_btNtOnBuf, 0, sizeof acc_btNtOnBuf);
    if (!reserve(3)) return kLoadFull;
    static constexpr std::uint8_t kEot[3] = {0xFF, 0x2F, 0x00};
    put(kEot, 3);
    acc_lSeqDataCnt += 3;
    std::uint8_t* block = reinterpret_cast<std::uint8_t*>(h) + blockOffset;
    // The length is stored high byte first in bytes 4-7 of the head and counts everything after
    // it, End of Track included.
    const auto len = static_cast<std::uint32_t>(acc_lSeqDataCnt);
    block[4] = static_cast<std::uint8_t>(len >> 24);
    block[5] = static_cast<std::uint8_t>(len >> 16);
    block[6] = static_cast<std::uint8_t>(len >> 8);
    block[7] = static_cast<std::uint8_t>(len);
    // Marks the section as closed, so closing again does nothing and later events are not added to
    // the finished block.
    acc_bLoadStyleSection = 255;
    return 0;
}

std::int32_t acc_lRtrkSeqOfs = 0;  // the block of the open Rtrk sequence

}  // namespace

std::uint8_t acc_VWriteEndOfTrack() {
    const std::uint8_t s = acc_bLoadStyleSection;
    if (s >= kSectionCount) return 0;
    return closeSequence(s, acc_psLoadStyleHeader->ltSectSeqOfs[s], nullptr);
}

std::uint8_t acc_VSetRtrkSectionSeqAdr(ChgSectEntry& e) {
    StyleHeader* h = acc_psLoadStyleHeader;
    const std::uint8_t s = e.section;
    if (!reserve(8)) return kLoadFull;
    h->lSectExistFlg |= 1u << s;
    acc_lRtrkSeqOfs = offsetOf(acc_pbLoadStyleBuf);
    // All the destination tracks point at the same block, which holds their events mixed.
    for (int i = 0; i < e.count; ++i) h->ltTrkSeqOfs[s][e.tracks[i] & 0x0F] = acc_lRtrkSeqOfs;
    // -1 says that the section exists only as per-track sequences; a whole-section sequence
    // already there keeps its offset.
    if (h->ltSectSeqOfs[s] == 0) h->ltSectSeqOfs[s] = -1;
    static constexpr std::uint8_t kHead[8] = {'M', 'T', 'r', 'k', 0, 0, 0, 0};
    put(kHead, 8);
    acc_lSeqDataCnt = 0;
    std::memset(acc_btNtOnBuf, 0, sizeof acc_btNtOnBuf);
    acc_bLoadStyleSection = s;
    acc_pRtrkEntry = &e;
    if (e.count > 0) acc_VChkAliasFlg(s, e.tracks[0] & 0x0F, 0);
    return 0;
}

std::uint8_t acc_VWriteRtrkEndOfTrack() {
    ChgSectEntry* e = acc_pRtrkEntry;
    if (!e || acc_bLoadStyleSection >= kSectionCount) return 0;
    // Cleared before closing, so events after this point are dropped until another entry is
    // opened.
    acc_pRtrkEntry = nullptr;
    return closeSequence(acc_bLoadStyleSection, acc_lRtrkSeqOfs, e);
}

void acc_VWriteDefaultSect(std::uint8_t s) {
    std::uint8_t* priority;
    std::uint8_t* def = groupDefault(s, priority);
    // While no "fn" text has set a priority, the section opened last becomes its group's default.
    if (def && *priority == 255) *def = s;
}

void acc_VWriteSectFrontName(const std::uint8_t* text, std::int64_t length) {
    const std::uint8_t s = acc_bLoadStyleSection;
    if (s >= kSectionCount || length < 3) return;
    std::uint8_t* priority;
    std::uint8_t* def = groupDefault(s, priority);
    std::int64_t nameAt;
    if (text[2] == ':') {
        nameAt = 3;
        if (def && *priority == 255) *def = s;
    } else {
        nameAt = 4;
        const std::uint8_t d = text[2];
        if (d >= '1' && d <= '9') {
            const std::uint8_t p = static_cast<std::uint8_t>(d - '0');
            // The lowest number wins, and on a tie the later section does: after "fn3:", "fn1:"
            // takes the default over and a following "fn2:" changes nothing.
            if (def && (*priority == 255 || *priority >= p)) {
                *priority = p;
                *def = s;
            }
        } else if (def && *priority == 255) {
            *def = s;
        }
    }
    std::uint8_t* name = acc_psLoadStyleHeader->btSectName[s];
    std::memset(name, 0, 12);
    const std::int64_t n = length - nameAt;
    // At most 12 bytes are kept. A name that long fills the field with no zero after it, so a
    // reader has to stop at 12.
    if (n > 0) std::memcpy(name, text + nameAt, static_cast<std::size_t>(n < 12 ? n : 12));
}

}  // namespace Arrangio::accomp
