#include "Arrangio/accomp/frame/MessageBox.h"

#include "Arrangio/accomp/frame/Kernel.h"
#include "Arrangio/accomp/frame/SystemStubs.h"

namespace Arrangio::accomp {
namespace {

constexpr std::uint64_t kAllBits = ~std::uint64_t{0};

std::uint64_t bodyWords(std::uint64_t header) { return (header >> 8) & 0xFF; }

}  // namespace

void msg_VDummyFunc() {}
std::int64_t msg_LDummyFunc() { return 1; }
void msg_VDummyEventFunc(std::uint64_t) {}
void msg_VDummyEmptyFunc(MsgBox*) {}

void msg_VMsgBoxConstruct(MsgBox* box, std::int16_t id, std::uint64_t* buffer, std::uint64_t size) {
    box->id = id;
    box->buffer = buffer;
    box->size = size;
    box->readIndex = box->writeIndex = 0;
    box->currentHeader = 0;
    box->pendingEvents = 0;
    box->maxBodyWords = 8;
    box->wait = msg_VWaitMessage;
    box->send = msg_LSendMessage;
    box->get = msg_VGetMessage;
    box->remain = msg_LGetRemainSize;
    box->sendEvent = msg_VSendEvent;
    box->exec = msg_VExecFunc;
    box->wakeUp = msg_VDummyFunc;
    box->mailJob = msg_LDummyFunc;
    box->mailEnd = msg_VDummyFunc;
    box->event = msg_VDummyEventFunc;
    box->empty = msg_VDummyEmptyFunc;
}

void msg_VWaitMessage(MsgBox*) {}

std::int64_t msg_LSendMessage(MsgBox* box, const std::uint64_t* message) {
    const std::uint64_t header = message[0];
    const std::uint64_t n = bodyWords(header);
    const std::int64_t mask = sys_LChg_ims(12);
    std::int64_t result = 0;
    if (n > box->maxBodyWords) {
        result = kMsgTooLong;
    } else if (n > 0 && box->size > 0) {
        const std::uint64_t free = (box->readIndex + box->size - box->writeIndex - 1) % box->size;
        if (free <= n) {
            result = kMsgRingFull;
        } else {
            for (std::uint64_t i = 0; i <= n; ++i) {
                box->buffer[box->writeIndex] = message[i];
                box->writeIndex = (box->writeIndex + 1) % box->size;
            }
        }
    } else if (n > 0) {
        result = kMsgRingFull;  // a box without a ring stores nothing
    }
    sys_VRel_ims(static_cast<std::int32_t>(mask));
    if (result != 0) return result;
    _kernel_intfc_set_flg_p_tr(box->id, 1);
    if (n > 0 && (header & 1)) {
        std::uint64_t reply = 0;
        _kernel_intfc_wai_flg_p_tr(static_cast<std::int32_t>((header >> 16) & 0xFF), kAllBits, 0, &reply);
        return static_cast<std::int64_t>(reply & ~std::uint64_t{0x80000000});
    }
    return 0;
}

void msg_VGetMessage(MsgBox* box, std::uint64_t* body, std::uint64_t* header) {
    *header = box->currentHeader;
    const std::uint64_t n = bodyWords(box->currentHeader);
    for (std::uint64_t i = 0; i < n && box->size > 0; ++i) {
        body[i] = box->buffer[box->readIndex];
        box->readIndex = (box->readIndex + 1) % box->size;
    }
}

std::int64_t msg_LGetRemainSize(MsgBox* box) {
    if (box->size == 0) return 0;
    return static_cast<std::int64_t>((box->writeIndex + box->size - box->readIndex) % box->size);
}

void msg_VSendEvent(MsgBox* box, std::uint64_t bits) {
    box->pendingEvents |= bits;
    _kernel_intfc_set_flg_p_tr(box->id, 2);
}

void msg_VExecFunc(MsgBox* box) {
    std::uint64_t flags = 0;
    _kernel_intfc_wai_flg_p_tr(box->id, kAllBits, 0, &flags);
    if (flags & 1) {
        box->wakeUp();
        while (box->size > 0 && box->readIndex != box->writeIndex) {
            const std::uint64_t header = box->buffer[box->readIndex];
            box->readIndex = (box->readIndex + 1) % box->size;
            box->currentHeader = header;
            if (!(header & 1)) {
                box->mailJob();
            } else {
                box->mailEnd();
                box->wakeUp();
                const std::int64_t r = box->mailJob();
                _kernel_intfc_set_flg_p_tr(static_cast<std::int32_t>((header >> 16) & 0xFF),
                                           static_cast<std::uint64_t>(r) | 0x80000000u);
            }
        }
        box->mailEnd();
        box->empty(box);
    }
    if (flags & 2) {
        const std::uint64_t events = box->pendingEvents;
        box->pendingEvents = 0;
        box->event(events);
    }
}

}  // namespace Arrangio::accomp
