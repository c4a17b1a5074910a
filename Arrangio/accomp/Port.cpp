/*
 * Feeds style bytes from memory to the loader, saves the current pattern through the saver, and
 * answers questions about the loaded style. A load runs start, blocks, end, and only then moves
 * the header pointers. The getters go through one header lookup, so without a usable header they
 * give defaults, zeros or null. Section tables are stored as offsets from the header and turned
 * into pointers on the way out.
 */
#include "Arrangio/accomp/Port.h"
#include "Arrangio/accomp/save/Saver.h"

#include "Arrangio/accomp/play/PlayControl.h"
#include "Arrangio/accomp/Tables.h"

namespace Arrangio::accomp {
namespace {

// The const is dropped because my_acc_oSetSectionCtabPtr writes into the header in place.
StyleHeader* header() { return const_cast<StyleHeader*>(loadedHeader()); }
std::uint8_t* at(StyleHeader* h, std::int64_t offset) { return reinterpret_cast<std::uint8_t*>(h) + offset; }
// A sequence or channel-table reference that points at data: not 0, not -1
// (held per track), not a ghost.
bool pointsAtData(std::int32_t ref) { return ref > 0; }

}  // namespace

alignas(16) std::uint8_t my_acc_sLoadTemp[kLoadTempSize];
StyleLoadInfo my_acc_sStyleLoadInfo;
StyleLoadRequest my_acc_sLoadData;

std::int64_t my_acc_oLoadStyle(const std::uint8_t* data, std::int64_t size) {
    return my_acc_oLoadStyleInBlocks(data, size, size);
}

std::int64_t my_acc_oLoadStyleInBlocks(const std::uint8_t* data, std::int64_t size, std::int64_t block,
                                       std::uint8_t spreadRequest) {
    // A block size that is not positive or exceeds the data means one single block.
    if (block <= 0 || block > size) block = size;
    my_acc_sStyleLoadInfo = StyleLoadInfo{0, my_acc_sLoadTemp, spreadRequest, nullptr};
    my_acc_sLoadData = StyleLoadRequest{&my_acc_sStyleLoadInfo, data, block, 0};
    std::int64_t r = acc_SLLoadIniStyleFromFD(&my_acc_sLoadData);
    // Any early return leaves the section set and header pointers untouched.
    if (r) return r;
    std::int64_t at = 0;
    // The body runs at least once, so a size of 0 still sends one empty, final block. Size 10 with
    // block 4 sends lengths 4, 4 and 2 with the more-data flag 1, 1 and 0.
    do {
        const std::int64_t n = size - at < block ? size - at : block;
        my_acc_sLoadData.data = data + at;
        my_acc_sLoadData.length = n;
        // Advanced before the flag is set, so the flag tells whether bytes remain after this
        // block.
        at += n;
        my_acc_sLoadData.moreData = at < size ? 1 : 0;
        r = acc_SLLoadStyleFromFD(&my_acc_sLoadData);
        if (r) return r;
    } while (at < size);
    r = acc_SLLoadEndStyleFromFD();
    if (r) return r;
    acc_VSetSectSet(0);
    acc_VStyleLoadEnd(0, my_acc_sLoadTemp);
    return 0;
}

std::int64_t my_acc_oSavePattern(const void* p, const char* name, std::uint8_t* buffer, std::int64_t size,
                                 const std::uint8_t order[20], const std::uint8_t* setup, std::int64_t setupLength,
                                 bool withName) {
    // p is only tested for null; nothing is read through it here.
    if (!p || !name || !buffer || size <= 0 || my_acc_oGetDivision() == 0) return 0;
    StyleSaveRequest record;
    // Stops at the NUL, at 50 bytes or at the field's end, whichever comes first.
    for (std::size_t i = 0; i < sizeof record.styleName && i < 50 && name[i]; ++i)
        record.styleName[i] = static_cast<std::uint8_t>(name[i]);
    record.buffer = buffer;
    record.bufferSize = size;
    if (acc_SLStyleBlkSizeToFD(&record) >= size) return 0;
    acc_SLSaveIniStyleToFD(&record);
    // The result is kept across the end call, which runs after a failed save too.
    const std::int64_t r = acc_SLSavePatternToFD(&record, order, setup, setupLength, withName);
    acc_SLSaveEndStyleToFD();
    return r > 0 ? r : 0;
}

void my_acc_oSetDvnVersion(std::uint8_t v) { acc_bDVNVer = v; }
std::uint8_t my_acc_oGetDvnVersion() { return acc_bDVNVer; }

int my_acc_oGetPresetTempo() {
    const StyleHeader* h = header();
    if (!h) return 120;
    // The header holds microseconds per quarter note, so 500000 gives 120. Adding 0.5 rounds to
    // the nearest whole tempo, and the lookup has already ruled out a divisor of 0.
    return static_cast<int>(60000000.0 / h->lTempo + 0.5);
}

std::int16_t my_acc_oGetPresetTimeBase() {
    const StyleHeader* h = header();
    return h ? static_cast<std::int16_t>(h->hTimeBase) : 1920;
}

std::uint16_t my_acc_oGetPresetTimeSignature() {
    const StyleHeader* h = header();
    // Numerator in the high byte, power of two of the denominator in the low byte: 3/4 is 0x0302,
    // and the default is 4/4.
    return h ? static_cast<std::uint16_t>(h->bBeatNumer * 256 + h->bBeatDenom) : 0x0402;
}

void my_acc_oGetMeter(std::uint8_t* numerator, std::uint8_t* exponent) {
    const StyleHeader* h = header();
    // Without a header, or with either pointer null, neither output is written.
    if (!numerator || !exponent || !h) return;
    *numerator = h->bBeatNumer;
    *exponent = h->bBeatDenom;
}

std::uint64_t my_acc_oGetSectionTicks(int sect) {
    const StyleHeader* h = header();
    if (!h || sect < 0 || sect >= kSectionCount) return 0;
    const unsigned e = h->bBeatDenom > 5 ? 5 : h->bBeatDenom;
    // A whole note is 7680 ticks, shifted down by the denominator's exponent. Two measures of 6/8
    // (exponent 3) give 6 x 960 x 2 = 11520.
    return std::uint64_t{h->bBeatNumer} * (7680u >> e) * h->btSectMeasure[sect];
}

std::uint8_t my_acc_oGetSectionSeqMeasure(int sect) {
    const StyleHeader* h = header();
    if (!h || sect < 0 || sect >= kSectionCount) return 0;
    return h->btSectMeasure[sect];
}

std::uint8_t* my_acc_oGetSectionSeqPtr(int sect) {
    StyleHeader* h = header();
    if (!h || sect < 0 || sect >= kSectionCount || !pointsAtData(h->ltSectSeqOfs[sect])) return nullptr;
    return at(h, h->ltSectSeqOfs[sect]);
}

std::uint8_t* my_acc_oGetSectionCtabPtr(int sect) {
    StyleHeader* h = header();
    if (!h || sect < 0 || sect >= kSectionCount || !pointsAtData(h->ltSectCtabOfs[sect])) return nullptr;
    return at(h, h->ltSectCtabOfs[sect]);
}

void my_acc_oSetSectionCtabPtr(int sect, const std::uint8_t* table) {
    StyleHeader* h = header();
    if (!h || sect < 0 || sect >= kSectionCount) return;
    // Kept as a signed 32-bit distance from the header, so the table must lie within that reach of
    // it; null stores 0 and clears the section's exist bit.
    const std::int32_t offset =
        table ? static_cast<std::int32_t>(table - reinterpret_cast<const std::uint8_t*>(h)) : 0;
    h->ltSectCtabOfs[sect] = offset;
    if (offset != 0) h->lSectExistFlg |= 1u << sect;
    else h->lSectExistFlg &= ~(1u << sect);
    // Cleared whether a table is set or removed.
    h->lAliasFlg &= ~(1u << sect);
}

std::uint8_t* my_acc_oGetCtabPtr(int n) {
    StyleHeader* h = header();
    if (!h || n < 0 || n >= kCtabBlockSlots) return nullptr;
    const std::uint64_t offset = h->ctabBlock(n);
    // Offset 0 marks an unused slot, and an offset at or past the image capacity is refused.
    if (offset == 0 || offset >= kImageCapacity) return nullptr;
    return at(h, static_cast<std::int64_t>(offset));
}

std::uint64_t my_acc_LTrkObjGetChunkLength(const std::uint8_t* p) {
    if (!p) return 0;
    // Big-endian length plus the 8 bytes of tag and length field: 00 00 00 2F gives 47 + 8 = 55.
    return ((std::uint64_t{p[0]} << 24) | (std::uint64_t{p[1]} << 16) | (std::uint64_t{p[2]} << 8) | p[3]) + 8;
}

const std::int8_t* my_acc_oGetNttPtr(int type) {
    if (type < 0 || type > 12) return nullptr;
    return acc_btNTT + type * kNttRow;
}

const std::uint8_t* my_acc_oGetGuitarNttPtr(int kind, int a, int b) {
    if (a < 0 || a > 3 || b < 0 || b > 11) return nullptr;
    const std::uint8_t* table = kind == 0 ? acc_btGuitarNTT_type0
                                : kind == 1 ? acc_btGuitarNTT_type1
                                : kind == 2 ? acc_btGuitarNTT_type2
                                            : nullptr;
    // First the range, then the row table in it: a = 1, b = 2 lies at 8496 + 1416 = 9912.
    return table ? table + a * kGuitarRange + b * kNttRow : nullptr;
}

const std::uint8_t* my_acc_oGetAstPtr(int n) {
    if (n < 0 || n > 10) return nullptr;
    return acc_btAttribute + n * kNttRow;
}

}  // namespace Arrangio::accomp
