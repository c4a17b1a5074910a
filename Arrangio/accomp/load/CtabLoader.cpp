// The CASM chunk family: each CSEG's channel tables are collected as one
// 65-byte "Ctb2" record per source channel (older "Ctab" records converted,
// "Cntt" patches applied), and at the CSEG's end its block of 16 records is
// written and the sections its Sdec named point at it.
#include <cstring>

#include "Arrangio/accomp/load/LoaderState.h"

namespace Arrangio::accomp {

std::uint8_t acc_sLoadStyleCtb2Wk[16][kCtabRecordSize];
std::int64_t acc_lCsegLength = 0, acc_lSdecLength = 0, acc_lChunkLength = 0;
std::uint32_t acc_lSectionFlg = 0;

namespace {

constexpr std::int64_t kRecordBody = 57;
constexpr std::uint8_t kPartEditOffset = 18;

bool present(const std::uint8_t* record) { return record[0] == 'C'; }
void clearWork() {
    for (auto& r : acc_sLoadStyleCtb2Wk) r[0] = 0;
}
void setLength(std::uint8_t* record, std::uint32_t n) {
    record[4] = static_cast<std::uint8_t>(n >> 24);
    record[5] = static_cast<std::uint8_t>(n >> 16);
    record[6] = static_cast<std::uint8_t>(n >> 8);
    record[7] = static_cast<std::uint8_t>(n);
}

// The top-level block writer: every channel gets a record.
std::uint8_t acc_VLoadCtabDataCnv() {
    for (int c = 0; c < 16; ++c) {
        std::uint8_t* w = acc_sLoadStyleCtb2Wk[c];
        std::uint8_t r;
        if (present(w)) {
            w[kPartEditOffset] |= 0x80;
            r = acc_VWriteCtabData(w, std::int64_t(be32(w + 4)) + 8);
        } else {
            std::uint8_t def[kCtabRecordSize];
            std::memcpy(def, acc_ctb2Default[c].data(), kCtabRecordSize);
            r = acc_VWriteCtabData(def, std::int64_t(be32(def + 4)) + 8);
        }
        if (r) return r;
    }
    if (!reserve(1)) return kLoadFull;
    putByte(0xFF);
    return 0;
}

// Section assignment of a top-level Sdec: the first CSEG that names a section
// wins; the block will be written at the current output cursor.
std::uint8_t acc_VSdecSectionCheck(const std::uint8_t* text, std::int64_t length) {
    StyleHeader* h = acc_psLoadStyleHeader;
    if (length + 8 == acc_lCsegLength) return 0;  // the CSEG holds no table
    const std::uint32_t slot = h->lCtabBlkCnt;
    acc_lSectionFlg = 0;
    const std::int32_t here = offsetOf(acc_pbLoadStyleBuf);
    auto fillSlot = [&]() -> bool {
        if (slot >= kCtabBlockSlots) return false;  // more blocks than the header records
        if (h->ctabBlock(int(slot)) == 0) {
            h->setCtabBlock(int(slot), static_cast<std::uint64_t>(here));
            h->lCtabBlkCnt = slot + 1;
        }
        return true;
    };
    for (std::int64_t pos = 0; pos < length;) {
        std::int64_t nameLength = 0;
        const int s = sectionNameAt(text + pos, length - pos, nameLength);
        if (s >= 0) {
            pos += nameLength;
            if (pos < length && text[pos] == ',') ++pos;
            if (h->ltSectCtabOfs[s] == 0) {
                if (!fillSlot()) return raise(kLoadFormatError);
                h->ltSectCtabOfs[s] = here;
                acc_VChkAliasFlg(static_cast<std::uint8_t>(s), 255, 1);
                acc_lSectionFlg |= 1u << s;
            }
        } else if (length - pos >= 5 && std::memcmp(text + pos, "Dummy", 5) == 0) {
            if (!fillSlot()) return raise(kLoadFormatError);
            ++pos;
        } else {
            ++pos;
        }
    }
    return 0;
}

// Reads the 4-byte length of a table chunk and collects its body after the
// 8-byte head; true when the body is complete, `status` set otherwise.
bool collectTable(const char* id, std::uint8_t& status) {
    status = kLoadInputEnd;
    if (acc_bLoadChunkStep == 0) {
        if (acc_lSdecLength == 0) {
            status = raise(kLoadFormatError);  // a table before its CSEG's Sdec
            return false;
        }
        if (!collect(4)) return false;
        const std::int64_t n = be32(acc_bLoadStyleWk);
        acc_lChunkLength = n + 8;
        if (acc_lChunkLength > kCollectSize) {
            status = raise(kLoadFormatError);  // more than the collection buffer holds
            return false;
        }
        std::memmove(acc_bLoadStyleWk + 4, acc_bLoadStyleWk, 4);
        std::memcpy(acc_bLoadStyleWk, id, 4);
        acc_lLoadDataCount = 8;
        acc_bLoadChunkStep = 1;
    }
    return collect(acc_lChunkLength);
}

std::uint8_t tableDone() {
    const std::uint8_t r = acc_VLoadCsegLengthCheck(acc_lChunkLength);
    if (r) return r;
    return chunkDone();
}

}  // namespace

std::uint8_t acc_BLoadStyleCasmChunk() {
    if (acc_bLoadChunkStep == 0) {
        if (acc_lLoadStyleTotalSize == 0) return raise(kLoadFormatError);
        acc_lSdecLength = 0;
        acc_lCsegLength = 0;
        acc_bLoadChunkStep = 1;
    }
    if (!collect(4)) return kLoadInputEnd;
    return chunkDone();
}

std::uint8_t acc_BLoadStyleCsegChunk() {
    if (!collect(4)) return kLoadInputEnd;
    acc_lCsegLength = be32(acc_bLoadStyleWk);
    acc_lSdecLength = 0;
    clearWork();
    return chunkDone();
}

std::uint8_t acc_VLoadCsegLengthCheck(std::int64_t n) {
    if (acc_lCsegLength == 0 || n > acc_lCsegLength) return raise(kLoadFormatError);
    acc_lCsegLength -= n;
    if (acc_lCsegLength != 0) return 0;
    std::uint8_t r = 0;
    if (acc_bKinouNum == kRsec) {
        if (nextCtabEntry()) r = acc_VLoadCtabDataCnvRsec();
    } else if (acc_bKinouNum == kRtrk) {
        if (nextCtabEntry()) r = acc_VLoadCtabDataCnvRtrk();
    } else {
        r = acc_VLoadCtabDataCnv();
    }
    acc_lSdecLength = 0;
    clearWork();
    return r;
}

std::uint8_t acc_BLoadStyleSdecChunk() {
    // The first Sdec of an Rsec is its section list and may stand outside a
    // CSEG.
    const bool rsecList = acc_bKinouNum == kRsec && acc_bGetChgSect != 255;
    if (acc_bLoadChunkStep == 0) {
        if (acc_lCsegLength == 0 && !rsecList) return raise(kLoadFormatError);
        acc_lSdecLength = 0;
        if (!collect(4)) return kLoadInputEnd;
        const std::int64_t length = be32(acc_bLoadStyleWk);
        if (length > kCollectSize) return raise(kLoadFormatError);
        acc_lSdecLength = length;
        acc_lLoadDataCount = 0;
        acc_bLoadChunkStep = 1;
    }
    if (!collect(acc_lSdecLength)) return kLoadInputEnd;
    const std::int64_t length = acc_lSdecLength;
    const bool listRead = (acc_bKinouNum == kRsec || acc_bKinouNum == kRtrk) && acc_bGetChgSect == 255;
    if (rsecList) {
        acc_VRsecSectionCheck(acc_bLoadStyleWk, length);
    } else if (length > 0 && !listRead) {
        const std::uint8_t r = acc_VSdecSectionCheck(acc_bLoadStyleWk, length);
        if (r) return r;
    }
    if (acc_lCsegLength != 0) {
        const std::uint8_t r = acc_VLoadCsegLengthCheck(length + 8);
        if (r) return r;
    }
    // A zero-length Sdec leaves the length 0, so tables after it are refused.
    return chunkDone();
}

std::uint8_t acc_BLoadStyleCtabChunk() {
    std::uint8_t status;
    if (!collectTable("Ctab", status)) return status;
    const std::int64_t n = acc_lChunkLength - 8;
    const std::uint8_t* body = acc_bLoadStyleWk + 8;
    if (n > 0 && body[0] < 16 && acc_bDVNVer < 2) {
        std::uint8_t b[37] = {};
        std::memcpy(b, body, static_cast<std::size_t>(n < 37 ? n : 37));
        std::uint8_t* w = acc_sLoadStyleCtb2Wk[b[0]];
        std::memset(w, 0, kCtabRecordSize);
        std::memcpy(w, "Ctb2", 4);
        std::uint32_t length = n < 37 ? static_cast<std::uint32_t>(n + 20) : kRecordBody;
        std::memcpy(w + 8, b, 20);
        w[28] = 0;
        w[29] = 127;
        for (int z = 0; z < 3; ++z) std::memcpy(w + 30 + 6 * z, b + 20, 6);
        if (b[26] != 0) {
            w[54] = b[26];
            std::memcpy(w + 55, b + 27, 10);
        } else {
            length += 10;
        }
        // A record holds 57 body bytes: a longer Ctab without generated notes
        // (a body of 28 bytes or more) is taken as length 57.
        setLength(w, length < kRecordBody ? length : kRecordBody);
    }
    return tableDone();
}

std::uint8_t acc_BLoadStyleCnttChunk() {
    std::uint8_t status;
    if (!collectTable("Cntt", status)) return status;
    const std::int64_t n = acc_lChunkLength - 8;
    const std::uint8_t* body = acc_bLoadStyleWk + 8;
    if (n >= 2 && acc_bDVNVer == 0 && body[0] < 16 && present(acc_sLoadStyleCtb2Wk[body[0]])) {
        std::uint8_t* w = acc_sLoadStyleCtb2Wk[body[0]];
        w[31] = w[37] = w[43] = body[1];
        acc_bCnttCopy = 127;
    }
    return tableDone();
}

std::uint8_t acc_BLoadStyleCtb2Chunk() {
    std::uint8_t status;
    if (!collectTable("Ctb2", status)) return status;
    const std::int64_t n = acc_lChunkLength - 8;
    const std::uint8_t* chunk = acc_bLoadStyleWk;
    if (n > 0 && chunk[8] < 16 && acc_bDVNVer == 2) {
        std::uint8_t* w = acc_sLoadStyleCtb2Wk[chunk[8]];
        std::memset(w, 0, kCtabRecordSize);
        if (n < 58) {
            std::memcpy(w, chunk, static_cast<std::size_t>(n + 8));
        } else {
            std::memcpy(w, chunk, kCtabRecordSize);
            setLength(w, kRecordBody);
        }
    }
    return tableDone();
}

// The Rsec block writer: the next entry's section gets the present records
// only (or no table when there are none).
std::uint8_t acc_VLoadCtabDataCnvRsec() {
    StyleHeader* h = acc_psLoadStyleHeader;
    const std::uint8_t s = acc_SChgSectData[acc_bChgCtabCnt].section;
    for (auto& r : h->ltTrkCtabOfs[s]) r = 0;
    bool any = false;
    for (const auto& w : acc_sLoadStyleCtb2Wk) any = any || present(w);
    h->ltSectCtabOfs[s] = any ? offsetOf(acc_pbLoadStyleBuf) : 0;
    if (any) {
        for (auto& w : acc_sLoadStyleCtb2Wk) {
            if (!present(w)) continue;
            w[kPartEditOffset] |= 0x80;  // every channel the group defines plays
            const std::uint8_t r = acc_VWriteCtabData(w, std::int64_t(be32(w + 4)) + 8);
            if (r) return r;
        }
        if (!reserve(1)) return kLoadFull;
        putByte(0xFF);
    }
    acc_VChkAliasFlg(s, 255, 1);
    ++acc_bChgCtabCnt;
    return 0;
}

// The Rtrk block writer: each listed track gets a block of its providing
// channel's record (renumbered to the track), or an empty block.
std::uint8_t acc_VLoadCtabDataCnvRtrk() {
    StyleHeader* h = acc_psLoadStyleHeader;
    const ChgSectEntry& e = acc_SChgSectData[acc_bChgCtabCnt];
    for (int i = 0; i < e.count; ++i) {
        const int t = e.tracks[i] & 0x0F, c = e.tracks[i] >> 4;
        h->ltTrkCtabOfs[e.section][t] = offsetOf(acc_pbLoadStyleBuf);
        std::uint8_t* w = acc_sLoadStyleCtb2Wk[c];
        if (present(w)) {
            std::uint8_t record[kCtabRecordSize];
            std::memcpy(record, w, kCtabRecordSize);
            record[8] = static_cast<std::uint8_t>(t);
            record[kPartEditOffset] |= 0x80;
            const std::uint8_t r = acc_VWriteCtabData(record, std::int64_t(be32(record + 4)) + 8);
            if (r) return r;
        }
        acc_VChkAliasFlg(e.section, static_cast<std::uint8_t>(t), 1);
        if (!reserve(1)) return kLoadFull;
        putByte(0xFF);
    }
    ++acc_bChgCtabCnt;
    return 0;
}

std::uint8_t acc_VWriteCtabData(std::uint8_t* record, std::int64_t n) {
    if (n > std::int64_t(kCtabRecordSize)) n = std::int64_t(kCtabRecordSize);  // records hold 65 bytes
    const std::int64_t need = n > 64 ? n : std::int64_t(kCtabRecordSize);
    if (!reserve(need)) return kLoadFull;
    if (n > 64) {
        put(record, n);
        return 0;
    }
    setLength(record, kRecordBody);
    put(record, n);
    std::int64_t missing = std::int64_t(kCtabRecordSize) - n;
    if (missing == 10) {
        putByte(0);
        putByte(0);
        missing = 8;
    }
    for (std::int64_t i = 0; i < missing; ++i) putByte(i % 2 == 0 ? 0x80 : 0x00);
    return 0;
}

}  // namespace Arrangio::accomp
