// Block copies of spreading: one track of a referenced style's section, or a
// whole section with R's sound written at its start (revoice values, then
// init-setup values that differ from W's).
//
// Thread: the render thread that holds renderMutex() (see Kernel.h).
#include <algorithm>
#include <cstring>

#include "Arrangio/accomp/tracks/PartObject.h"
#include "Arrangio/accomp/spread/SeqCopy.h"

namespace Arrangio::accomp {
namespace {

// The copy state is shared with SeqCopy.cpp: both headers, the write cursor, the image ends and
// the drop flags. acc_VSetCopyStyles must have filled it before either entry point below is
// called, and the cursor it holds tells each step where the previous one stopped.
SeqCopyState& st = acc_sSeqCopy;

constexpr std::size_t kPartRecordsAt = 272, kPartRecordSize = 40;
constexpr std::size_t kBlockHead = 8;

std::uint8_t* base(StyleHeader* h) { return reinterpret_cast<std::uint8_t*>(h); }

// "MTrk" and room for the length; false when fewer than 8 bytes are left.
bool openBlock(std::uint8_t* at) {
    // The order of the tests matters: a destination past writeEnd would give a negative
    // difference, which turns into a huge size_t and would pass as room.
    if (!at || at > st.writeEnd || std::size_t(st.writeEnd - at) < kBlockHead) return false;
    std::memcpy(at, "MTrk", 4);
    std::memset(at + 4, 0, 4);
    st.acc_pbWriteStylePtr = at + kBlockHead;
    return true;
}

// Big-endian, as in a MIDI file track: 300 becomes 00 00 01 2C. It runs after the events are
// copied, since the length is unknown until then.
void closeBlock(std::uint8_t* at, std::uint32_t length) {
    at[4] = std::uint8_t(length >> 24);
    at[5] = std::uint8_t(length >> 16);
    at[6] = std::uint8_t(length >> 8);
    at[7] = std::uint8_t(length);
}

// R's block at `ofs` (its events after the head), or null outside R's image.
const std::uint8_t* readBlock(std::int64_t ofs) {
    // An offset inside the header, zero or negative is refused. The block's own tag and length are
    // not looked at; the event copy ends at the end-of-track event instead.
    const std::uint8_t* b = base(st.acc_psReadStyleHeader);
    if (ofs < std::int64_t(kHeaderSize) || b + ofs + kBlockHead > st.readEnd) return nullptr;
    return b + ofs + kBlockHead;
}

// A 40-byte part record inside R's or W's image, or null.
const std::uint8_t* partRecord(StyleHeader* h, std::int64_t blockOfs, std::size_t at, int index) {
    // Records lie in descending order, index 15 first. With `at` 272, index 15 starts at blockOfs
    // + 272 and index 8 at blockOfs + 272 + 7 * 40 = blockOfs + 552.
    if (blockOfs <= 0 || index < 0 || index > 15) return nullptr;
    const std::size_t total = std::size_t(std::clamp<std::int64_t>(h->lTotalSize, 0, std::int64_t(kImageCapacity)));
    const std::size_t ofs = std::size_t(blockOfs) + at + std::size_t(15 - index) * kPartRecordSize;
    return ofs + kPartRecordSize <= total ? base(h) + ofs : nullptr;
}

// The level goes through one table, is shifted by W's style volume minus R's, and comes back
// through the other. With W at 100 and R at 90, 10 is added in between. Both clamps keep the table
// indexes in range.
std::uint8_t convertedVolume(std::uint8_t v) {
    const int db = int(st.acc_psWriteStyleHeader->bStyleVolume) + acc_btVolChgGmtoDb[std::min<int>(v, 127)] -
                   int(st.acc_psReadStyleHeader->bStyleVolume);
    return acc_btVolChgDbtoGm[std::clamp(db, 0, 255)];
}

// Controller number by record byte, consulted for bytes 1..6 and 8..11 only; byte 0 needs its
// level converted first.
constexpr std::uint8_t kControlAt[33] = {7, 1, 10, 11, 91, 93, 94, 0, 71, 72, 73, 74};
// A non-zero entry means that the byte is sent as system exclusive to part p instead of as a
// message on channel c. qvParameterId in SeqCopy.cpp is the reverse of this table, so the two must
// change together.
constexpr std::uint8_t kQvAt[33] = {0, 0, 0, 0, 0, 0, 0, 0x11, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                    0x73, 0x72, 0x77, 0x76, 0, 0, 0x20, 0x21, 0x22};

// Writes parameter `id` of a part record for channel c (W part p) when
// `want(id)` says so; `flag` sets the channel's bit of each parameter written.
template <class Want>
int writeParameters(const std::uint8_t* rec, int c, int p, bool flag, Want want) {
    const auto status = [&](std::uint8_t kind) { return std::uint8_t(kind | c); };
    // The bits set here are those acc_BCopySeqDataEvt tests to drop R's own events for the same
    // parameter. IDs reach 32, so the shift needs 64 bits.
    const auto mark = [&](int id) {
        if (flag) st.acc_lRevoiceWriteDataFlg[c] |= std::uint64_t(1) << id;
    };
    for (int id = 0; id <= 32; ++id) {
        if (id == 13 || id == 14 || id == 23) continue;  // written with 12 and 22
        if (id == 12) {
            // Bank and program: only the bytes that are set are written, so
            // 0xFF never becomes a data byte.
            if (!want(12) || (rec[12] == 0xFF && rec[13] == 0xFF && rec[14] == 0xFF)) continue;
            const std::uint8_t controls[2] = {0, 32};
            for (int k = 0; k < 2; ++k)
                if (rec[12 + k] != 0xFF) {
                    if (const int e = acc_OWriteMidiChEvnt(status(0xB0), controls[k], rec[12 + k])) return e;
                    mark(12 + k);
                }
            // The program follows the bank bytes because a bank select takes effect at the next
            // program change.
            if (rec[14] != 0xFF) {
                if (const int e = acc_OWriteMidiChEvnt(status(0xC0), 0, rec[14])) return e;
                mark(14);
            }
            continue;
        }
        if (id == 22) {
            // The pitch bend: an unset byte is its centre.
            if (!want(22) || (rec[22] == 0xFF && rec[23] == 0xFF)) continue;
            // The message carries the low byte first: with byte 22 unset and byte 23 at 5, the
            // data bytes are 05 40.
            const std::uint8_t msb = rec[22] == 0xFF ? 0x40 : rec[22], lsb = rec[23] == 0xFF ? 0 : rec[23];
            if (const int e = acc_OWriteMidiChEvnt(status(0xE0), lsb, msb)) return e;
            mark(22);
            mark(23);
            continue;
        }
        if (rec[id] == 0xFF || !want(id)) continue;
        int r = kCopyDone;
        if (id == 0) r = acc_OWriteMidiChEvnt(status(0xB0), 7, convertedVolume(rec[0]));
        else if (id <= 11 && kQvAt[id] == 0) r = acc_OWriteMidiChEvnt(status(0xB0), kControlAt[id], rec[id]);
        else if (id == 28 || id == 29) r = acc_OWriteMidiChEvnt(status(0xB0), std::uint8_t(80 + id - 28), rec[id]);
        else if (kQvAt[id]) r = acc_OWriteSysExEvnt(std::uint8_t(p), kQvAt[id], rec[id]);
        else if (id >= 15 && id <= 17) r = acc_OWriteRpnEvnt(0, status(0xB0), 0, std::uint8_t(id - 15), rec[id]);
        else if (id >= 18 && id <= 21) {
            // IDs 18..21 map to these parameter numbers in order, so ID 21 selects 1/100.
            constexpr std::uint8_t lsb[4] = {8, 9, 10, 100};
            r = acc_OWriteNrpnEvnt(0, status(0xB0), 1, lsb[id - 18], rec[id]);
        }
        // Returning before the mark keeps the flag for parameters that were written completely.
        if (r) return r;
        mark(id);
    }
    return kCopyDone;
}

}  // namespace

int acc_BCopyTrkSeqData(std::uint8_t* destination, int s, int t, const std::uint8_t* source, int r, int u,
                        CopyMode mode) {
    StyleHeader* w = st.acc_psWriteStyleHeader;
    StyleHeader* rh = st.acc_psReadStyleHeader;
    if (!w || !rh || s < 0 || s >= kSectionCount || r < 0 || r >= kSectionCount || t < 0 || t >= kTrackCount ||
        u < 0 || u >= kTrackCount)
        return kCopyMalformed;
    // Drop flags left by an earlier section copy would swallow events of this track, and a stale
    // running status would leave the first event without its status byte.
    acc_VResetCopyState();
    std::uint8_t map[kTrackCount];
    std::memset(map, 255, sizeof map);
    // With u = 9 and t = 12, channel 9 comes out as channel 12 and the other fifteen are dropped.
    map[u] = std::uint8_t(t);
    if (!openBlock(destination)) return kCopyNoRoom;
    if (!source || source < base(rh) || source + kBlockHead > st.readEnd) return kCopyMalformed;
    std::uint32_t length = 0;
    if (const int e = acc_BCopySeqDataEvt(length, destination + kBlockHead, source + kBlockHead, map, s)) return e;
    closeBlock(destination, length);
    // Tracks copied one by one into the same section keep the first non-zero measure count; the
    // whole-section copy overwrites it.
    if (w->btSectMeasure[s] == 0) w->btSectMeasure[s] = rh->btSectMeasure[r];
    // After the event copy, so that a priority mark among the events has the first say in the
    // group's default.
    acc_VSetDefSectIfNone(st.acc_psWriteStyleHeader, s);
    const auto ofs = std::int32_t(destination - base(w));
    if (mode == CopyMode::Track) w->ltTrkSeqOfs[s][t] = ofs;
    else w->ltSectSeqOfs[s] = ofs;
    // W's data now ends at the cursor, where the next block goes. A destination before the old end
    // would cut off the blocks behind it.
    w->lTotalSize = std::int32_t(st.acc_pbWriteStylePtr - base(w));
    return kCopyDone;
}

int acc_BSpreadSectSeqSect(int s, int r, std::uint8_t track) {
    StyleHeader* w = st.acc_psWriteStyleHeader;
    StyleHeader* rh = st.acc_psReadStyleHeader;
    if (!w || !rh || s < 0 || s >= kSectionCount || r < 0 || r >= kSectionCount) return kCopyMalformed;
    const std::int32_t from = rh->ltSectSeqOfs[r];
    if (from == 0) return kCopyDone;
    if (from < 0) {
        // Held per track, or a reference never spread: nothing to copy.
        rh->ltSectSeqOfs[r] = 0;
        return kCopyDone;
    }
    std::uint8_t* destination = base(w) + std::clamp<std::int64_t>(w->lTotalSize, 0, kImageCapacity);
    if (track != 255) {
        // readBlock serves only as a range check here: acc_BCopyTrkSeqData skips the 8-byte head
        // itself, so it is given the block's start.
        if (!readBlock(from)) return kCopyMalformed;
        return acc_BCopyTrkSeqData(destination, s, track, base(rh) + from, r, track, CopyMode::Section);
    }
    const std::uint8_t* events = readBlock(from);
    if (!events) return kCopyMalformed;
    std::uint8_t map[kTrackCount];
    // For sections 0..15, a channel that has a track block of its own in R is left out of the
    // section block; the others keep their number.
    for (int c = 0; c < kTrackCount; ++c)
        map[c] = r <= 15 && rh->ltTrkSeqOfs[r][c] != 0 ? std::uint8_t(255) : std::uint8_t(c);
    acc_VResetCopyState();
    if (destination - base(w) > std::ptrdiff_t(kImageCapacity - 8) || !openBlock(destination)) return kCopyNoRoom;

    std::uint8_t wParts[kTrackCount], rParts[kTrackCount];
    acc_VGetWritePartAssignTrkTbl(s, wParts);
    acc_VGetReadPartAssignTrkTbl(r, rParts);
    const auto partFree = [&](int p) { return p < 16 && !(w->hStyleSw1 >> p & 1); };
    // This pass serves parts 8..15 only, and a 16-bit switch word from 0xFF00 up has all eight of
    // their bits set, leaving none to write.
    if (rh->lRvceOfs != 0 && w->hStyleSw1 < 0xFF00) {
        for (int c = 0; c < kTrackCount; ++c) {
            const int p = wParts[c], q = rParts[c];
            if (p == 255 || q == 255 || p < 8 || !partFree(p)) continue;
            const std::uint8_t* rec = partRecord(rh, rh->lRvceOfs, 0, q);
            if (!rec) continue;
            if (const int e = writeParameters(rec, c, p, true, [](int) { return true; })) return e;
        }
    }
    if (rh->lISetupOfs > 0 && w->lISetupOfs > 0) {
        for (int c = 0; c < kTrackCount; ++c) {
            const int p = wParts[c], q = rParts[c];
            if (p == 255 || q == 255 || !partFree(p)) continue;
            // Channel messages compare the channel's records, part parameters the parts' records.
            const std::uint8_t* rc = partRecord(rh, rh->lISetupOfs, kPartRecordsAt, c);
            const std::uint8_t* wc = partRecord(w, w->lISetupOfs, kPartRecordsAt, c);
            const std::uint8_t* rq = partRecord(rh, rh->lISetupOfs, kPartRecordsAt, q);
            const std::uint8_t* wp = partRecord(w, w->lISetupOfs, kPartRecordsAt, p);
            if (!rc || !wc || !rq || !wp) continue;
            std::uint8_t merged[kPartRecordSize];
            std::memcpy(merged, rc, kPartRecordSize);
            // These are the IDs with a non-zero kQvAt entry. They belong to the part, so they come
            // from part q's record, and `differs` compares them with W's part p.
            for (int id : {7, 24, 25, 26, 27, 30, 31, 32}) merged[id] = rq[id];
            const auto differs = [&](int id) {
                if (st.acc_lRevoiceWriteDataFlg[c] >> id & 1) return false;
                const bool qv = kQvAt[id] != 0;
                const std::uint8_t mine = qv ? wp[id] : wc[id];
                // One differing byte brings the whole group, because a program number means little
                // without its bank.
                if (id == 12) return rc[12] != wc[12] || rc[13] != wc[13] || rc[14] != wc[14];
                if (id == 22) return rc[22] != wc[22] || rc[23] != wc[23];
                return merged[id] != mine;
            };
            // Nothing is flagged here, so R's own events for these parameters are still copied
            // after the init-setup values.
            if (const int e = writeParameters(merged, c, p, false, differs)) return e;
        }
    }
    std::uint32_t length = 0;
    // acc_BCopySeqDataEvt counts only its own bytes. If the sound took 7 bytes and the events take
    // 500, the block's length is 507.
    const std::uint32_t head = std::uint32_t(st.acc_pbWriteStylePtr - (destination + kBlockHead));
    // The state must not be reset before this call: the drop flags and the running status of the
    // sound just written carry over into the events.
    if (const int e = acc_BCopySeqDataEvt(length, st.acc_pbWriteStylePtr, events, map, s)) return e;
    closeBlock(destination, head + length);
    w->btSectMeasure[s] = rh->btSectMeasure[r];
    std::memcpy(w->btSectName[s], rh->btSectName[r], 12);
    acc_VSetDefSectIfNone(st.acc_psWriteStyleHeader, s);
    // The offset and the total are stored last, so a failed copy leaves bytes beyond W's data end
    // that no offset points to.
    w->ltSectSeqOfs[s] = std::int32_t(destination - base(w));
    w->lTotalSize = std::int32_t(st.acc_pbWriteStylePtr - base(w));
    return kCopyDone;
}

}  // namespace Arrangio::accomp
