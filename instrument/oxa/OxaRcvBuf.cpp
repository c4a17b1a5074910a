#include "instrument/oxa/OxaRcvBuf.h"

#include <cstring>

namespace nw::instrument::oxa {
namespace {

struct Slot {
    std::uint32_t position;
    std::uint32_t length;
};

Slot gSlots[kRcvIndexSlots];
std::uint8_t gData[kRcvDataBytes];
std::uint8_t gReadOut[kRcvDataBytes];

bool oxaHeader(const std::uint8_t* b, std::uint32_t n, std::uint8_t b3, std::uint8_t b4, std::uint8_t b5,
               std::uint8_t b6) {
    return n >= 7 && b[1] == 0x43 && (b[2] & 0xF0) == 0x50 && b[3] == b3 && b[4] == b4 && b[5] == b5 && b[6] == b6;
}

}  // namespace

void oxaRcvBufInit(CMidiRcvDtModule* rec) { *rec = CMidiRcvDtModule{}; }

int oxaRcvBufClassify(const std::uint8_t* b, std::uint32_t n) {
    if (n < 2 || b[0] != 0xF0 || (b[1] != 0x7E && b[1] != 0x43)) return kRcvClassForeign;
    if (oxaHeader(b, n, 0x00, 0x00, 0x04, 0x02)) return kRcvClassAbort;
    if (oxaHeader(b, n, 0x00, 0x00, 0x03, 0x02)) return kRcvClassModeDropped;
    if (oxaHeader(b, n, 0x04, 0x00, 0x00, 0x42)) return kRcvClassSystemDropped;
    if (oxaHeader(b, n, 0x04, 0x00, 0x05, 0x7F)) return kRcvClassStatusDropped;
    return kRcvClassStored;
}

bool oxaRcvBufPush(CMidiRcvDtModule* rec, const std::uint8_t* bytes, std::uint32_t length) {
    if (rec->count + 1 > kRcvMaxMessages || length > kRcvMaxBytes - rec->totalBytes) return false;
    const std::uint32_t first = kRcvDataBytes - rec->writePosition < length ? kRcvDataBytes - rec->writePosition : length;
    std::memcpy(gData + rec->writePosition, bytes, first);
    std::memcpy(gData, bytes + first, length - first);
    gSlots[rec->writeIndex] = {rec->writePosition, length};
    rec->writeIndex = (rec->writeIndex + 1) % kRcvIndexSlots;
    rec->writePosition = (rec->writePosition + length) % kRcvDataBytes;
    rec->totalBytes += length;
    rec->count += 1;
    return true;
}

int oxaRcvBufStore(CMidiRcvDtModule* rec, const std::uint8_t* bytes, std::uint32_t length) {
    if (bytes == nullptr || length == 0) return -1;
    const int cls = oxaRcvBufClassify(bytes, length);
    if (cls == kRcvClassAbort) rec->cancelFlag = true;
    if (cls == kRcvClassStored) oxaRcvBufPush(rec, bytes, length);
    return cls;
}

bool oxaRcvBufHasData(const CMidiRcvDtModule* rec) { return rec->count != 0; }

const std::uint8_t* oxaRcvBufPop(CMidiRcvDtModule* rec, std::uint32_t* length) {
    if (rec->count == 0) {
        if (length) *length = 0;
        return nullptr;
    }
    const Slot slot = gSlots[rec->readIndex];
    rec->readIndex = (rec->readIndex + 1) % kRcvIndexSlots;
    rec->count -= 1;
    rec->totalBytes -= slot.length;
    const std::uint32_t first = kRcvDataBytes - slot.position < slot.length ? kRcvDataBytes - slot.position : slot.length;
    std::memcpy(gReadOut, gData + slot.position, first);
    std::memcpy(gReadOut + first, gData, slot.length - first);
    if (length) *length = slot.length;
    return gReadOut;
}

void oxaRcvBufClear(CMidiRcvDtModule* rec) {
    const bool cancel = rec->cancelFlag;
    *rec = CMidiRcvDtModule{};
    rec->cancelFlag = cancel;
}

bool oxaRcvBufIsCancel(const CMidiRcvDtModule* rec) { return rec->cancelFlag; }
void oxaRcvBufClearCancel(CMidiRcvDtModule* rec) { rec->cancelFlag = false; }

}  // namespace nw::instrument::oxa
