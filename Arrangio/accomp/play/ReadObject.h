// Read objects: 34 readers of the loaded style's sequences, each handing the
// events of one sequence to the track objects that play their channels.
// Object 0 reads the current section's main sequence, 1-16 its per-track
// sequences, 17 a fill's main sequence entered in the middle of a measure and
// 18-33 that fill's per-track rhythm sequences.
//
// A sequence is a track chunk ("MTrk", length, delta/event pairs with
// running status) at an offset from the style header; its deltas are in the
// header's time base and are converted to 1920 ticks per quarter. A reader
// never reads past its chunk or the image: running out of data ends the
// sequence like an end-of-track event.
//
// Thread: the render thread that holds renderMutex() (see Kernel.h).
#pragma once

#include <cstdint>

#include "Arrangio/accomp/load/StyleImage.h"

namespace Arrangio::accomp {

constexpr int kReadObjectCount = 34;
constexpr int kFillReadObject = 17;
constexpr std::uint64_t kNoEvent = 0xFFFFFFFF;

struct ReadObject;
using ReadFn = std::uint64_t (*)(ReadObject*);
using EventJob = std::uint8_t (*)(ReadObject*);

struct ReadObject {
    const std::uint8_t* readPtr;
    const std::uint8_t* startPtr;
    const std::uint8_t* endPtr;  // first byte after the chunk (bounded by the image)
    std::uint64_t eventTime;
    std::uint64_t divRemainder;
    std::uint32_t channelMask;
    std::uint8_t runningStatus;
    std::uint8_t status;
    std::uint8_t data1;
    std::uint8_t index;
    std::uint16_t timeBase;  // the time base of the data read (1920 for the built-in empty sequences)
    ReadFn readFn;
    const EventJob* jobTable;
    // The empty sequence of a section without data: delta, end of track.
    std::uint8_t emptySeq[16];
};

extern ReadObject acc_sReadObject[kReadObjectCount];
// One empty 7680-tick measure.
extern const std::uint8_t acc_btSeqDefault[13];

void acc_VInitReadObject(ReadObject* ro, int index);
std::uint64_t acc_LReadObjReadEventData(ReadObject* ro);
std::uint64_t acc_LReadObjReadEventDataDummy(ReadObject* ro);
std::uint64_t acc_LReadObjReadDeltaTime(ReadObject* ro);
void acc_VReadObjSeekReadPtr(ReadObject* ro, std::uint64_t target);
int acc_VReadObjAllTrkSetSeqDataPtr(const StyleHeader* h, int sect, std::uint64_t now);
void acc_VReadObjRhmTrkSetSeqDataPtr(const StyleHeader* h, int sect, std::uint64_t now, std::uint64_t measPos);
void acc_VReadObjSetSeqDataPtrSub(int index, std::uint32_t mask, const std::uint8_t* data, std::uint64_t target,
                                  std::uint64_t shift);
void acc_VReadObjSetSeqDataPtrSub2(ReadObject* ro, std::uint32_t mask, const std::uint8_t* data,
                                   const std::uint8_t* end, std::uint64_t target, std::uint64_t shift);
void acc_VReadObjAllTrkResetSeqDataPtr(std::uint64_t target);
// tempoBytes: the three data bytes of a tempo event, or null for the style's.
void acc_VReadObjSendRelTmp(const std::uint8_t* tempoBytes);

}  // namespace Arrangio::accomp
