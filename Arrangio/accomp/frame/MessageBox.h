// The engine's message box: a ring of 64-bit words carrying messages (a header
// word, then its body words) and a set of pending event bits, with its
// operations and callbacks in replaceable slots. Nothing waits: a synchronous
// send reads its reply flag at once.
//
// Header word: bit 0 synchronous, bits 8-15 body words, bits 16-23 the reply
// flag, bits 24-31 the message kind.
//
// Thread: the render thread that holds renderMutex() (see Kernel.h).
#pragma once

#include <cstdint>

namespace Arrangio::accomp {

struct MsgBox;

using MsgWaitFn = void (*)(MsgBox*);
using MsgSendFn = std::int64_t (*)(MsgBox*, const std::uint64_t* message);
using MsgGetFn = void (*)(MsgBox*, std::uint64_t* body, std::uint64_t* header);
using MsgRemainFn = std::int64_t (*)(MsgBox*);
using MsgSendEventFn = void (*)(MsgBox*, std::uint64_t bits);
using MsgExecFn = void (*)(MsgBox*);
using MsgVoidFn = void (*)();
using MsgJobFn = std::int64_t (*)();
using MsgEventFn = void (*)(std::uint64_t events);
using MsgEmptyFn = void (*)(MsgBox*);

struct MsgBox {
    std::int16_t id;
    std::uint64_t* buffer;
    std::uint64_t readIndex, writeIndex, size;
    std::uint64_t currentHeader;
    std::uint64_t pendingEvents;
    std::uint64_t maxBodyWords;
    // Operations.
    MsgWaitFn wait;
    MsgSendFn send;
    MsgGetFn get;
    MsgRemainFn remain;
    MsgSendEventFn sendEvent;
    MsgExecFn exec;
    // Callbacks.
    MsgVoidFn wakeUp;
    MsgJobFn mailJob;
    MsgVoidFn mailEnd;
    MsgEventFn event;
    MsgEmptyFn empty;
};

constexpr std::int64_t kMsgRingFull = 0x80000000;
constexpr std::int64_t kMsgTooLong = 0x80000001;

void msg_VMsgBoxConstruct(MsgBox* box, std::int16_t id, std::uint64_t* buffer, std::uint64_t size);
void msg_VWaitMessage(MsgBox* box);
std::int64_t msg_LSendMessage(MsgBox* box, const std::uint64_t* message);
void msg_VGetMessage(MsgBox* box, std::uint64_t* body, std::uint64_t* header);
std::int64_t msg_LGetRemainSize(MsgBox* box);
void msg_VSendEvent(MsgBox* box, std::uint64_t bits);
void msg_VExecFunc(MsgBox* box);

void msg_VDummyFunc();
std::int64_t msg_LDummyFunc();
void msg_VDummyEventFunc(std::uint64_t events);
void msg_VDummyEmptyFunc(MsgBox* box);

}  // namespace Arrangio::accomp
