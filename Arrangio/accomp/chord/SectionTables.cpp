// Linking the track objects to the channel tables of a section.
#include <cstring>

#include "Arrangio/accomp/chord/ChordChange.h"
#include "Arrangio/accomp/Tables.h"

namespace Arrangio::accomp {
namespace {

constexpr std::int64_t kRecordBytes = 65;

const std::uint8_t* base(const StyleHeader* h) { return reinterpret_cast<const std::uint8_t*>(h); }

// The record a reference names when it points at a whole record inside the
// image, else null.
const std::uint8_t* recordAt(const StyleHeader* h, std::int64_t ref) {
    if (ref <= 0 || ref + kRecordBytes > std::int64_t(kImageCapacity)) return nullptr;
    return base(h) + ref;
}

bool isCtb2(const std::uint8_t* r) { return std::memcmp(r, "Ctb2", 4) == 0; }

std::uint32_t lengthOf(const std::uint8_t* r) {
    return (std::uint32_t(r[4]) << 24) | (std::uint32_t(r[5]) << 16) | (std::uint32_t(r[6]) << 8) | r[7];
}

// The section's track table of channel c when it is a "Ctb2" of that channel.
const std::uint8_t* trackTable(const StyleHeader* h, int s, int c, bool& present) {
    const std::int32_t ref = h->ltTrkCtabOfs[s][c];
    present = ref != 0;
    const std::uint8_t* r = recordAt(h, ref);
    return r && isCtb2(r) && r[8] == c ? r : nullptr;
}

// Walks the section's block (or the default set): at most 16 "Ctb2" records.
template <class Visit>
void walkBlock(const StyleHeader* h, int s, Visit visit) {
    const std::uint8_t* p = acc_btCtabDefault.data();
    const std::uint8_t* end = p + acc_btCtabDefault.size();
    if (const std::uint8_t* block = recordAt(h, h->ltSectCtabOfs[s])) {
        p = block;
        end = base(h) + kImageCapacity;
    }
    for (int n = 0; n < 16 && end - p >= 8 && isCtb2(p); ++n) {
        // The record's own bytes (a short record has no generated-note data).
        const std::uint32_t body = lengthOf(p) < 57 ? lengthOf(p) : 57;
        if (end - p < std::int64_t(body) + 8 || body < 47) break;
        visit(p);
        const std::uint64_t step = std::uint64_t(lengthOf(p)) + 8;
        if (step > std::uint64_t(end - p)) break;
        p += step;
    }
}

bool validSection(const StyleHeader* h, int s) { return h && s >= 0 && s < kSectionCount; }

}  // namespace

void acc_VTrkObjAllTrkSetCtabDataPtr(const StyleHeader* h, int s, std::uint16_t& partMask) {
    partMask = 0;
    for (int c = 0; c < 16; ++c) acc_VTrkObjClrCtabDataPtrSub(&acc_sTrackObject[16 + c]);
    if (!validSection(h, s)) {
        for (int c = 0; c < 16; ++c) acc_VTrkObjClrCtabDataPtrSub(&acc_sTrackObject[c]);
        return;
    }
    bool hasTrackTable[16] = {};
    for (int c = 15; c >= 0; --c) {
        const std::uint8_t* r = trackTable(h, s, c, hasTrackTable[c]);
        if (r)
            acc_VTrkObjSetCtabDataPtrSub(&acc_sTrackObject[c], r, partMask);
        else
            acc_VTrkObjClrCtabDataPtrSub(&acc_sTrackObject[c]);
    }
    walkBlock(h, s, [&](const std::uint8_t* r) {
        const int c = r[8] & 15, part = r[17];
        if (part >= 8 && part <= 15 && !hasTrackTable[c])
            acc_VTrkObjSetCtabDataPtrSub(&acc_sTrackObject[c], r, partMask);
    });
}

void acc_VTrkObjRhmTrkSetCtabDataPtr(const StyleHeader* h, int s, std::uint16_t& partMask) {
    partMask &= 0xFC00;
    bool hasTrackTable[16] = {};
    for (int c = 15; c >= 0; --c) {
        const std::uint8_t* r = validSection(h, s) ? trackTable(h, s, c, hasTrackTable[c]) : nullptr;
        if (r && (r[17] == 8 || r[17] == 9))
            acc_VTrkObjSetCtabDataPtrSub(&acc_sTrackObject[16 + c], r, partMask);
        else
            acc_VTrkObjClrCtabDataPtrSub(&acc_sTrackObject[16 + c]);
    }
    for (int c = 0; c < 16; ++c) {
        TrackObject& t = acc_sTrackObject[c];
        if (t.part && (t.part->channel == 8 || t.part->channel == 9)) acc_VTrkObjClrCtabDataPtrSub(&t);
    }
    if (!validSection(h, s)) return;
    walkBlock(h, s, [&](const std::uint8_t* r) {
        const int c = r[8] & 15, part = r[17];
        if ((part == 8 || part == 9) && !hasTrackTable[c])
            acc_VTrkObjSetCtabDataPtrSub(&acc_sTrackObject[16 + c], r, partMask);
    });
}

}  // namespace Arrangio::accomp
