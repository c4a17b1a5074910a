#include "Arrangio/styleconv/EngineSinks.h"

#include <new>

namespace Arrangio::styleconv {

// Never destroyed: a conversion on the low-priority pool may still be
// filling it while the process exits.
std::vector<std::unique_ptr<CEvnt>>& sEventRcv = *new std::vector<std::unique_ptr<CEvnt>>;

// An event that cannot be stored for want of memory is dropped: the engine
// has no way to hear about it, and no exception may leave its call.
void _createMidiShortEvent(std::uint8_t status, std::uint8_t channel, std::uint8_t data1, std::uint8_t data2,
                           std::uint8_t tag, std::uint64_t gate) {
    try {
        auto e = std::make_unique<CEvnt>();
        e->setStatus(status);
        e->setCh(channel);
        e->setPost(data1, data2, tag, 0);
        e->setGateTime(gate);
        sEventRcv.push_back(std::move(e));
    } catch (const std::bad_alloc&) {
    }
}

void _createMidiSysexQvEvent(std::uint8_t channel, std::uint8_t addressHigh, std::uint8_t addressMiddle,
                             std::uint8_t addressLow, const std::uint8_t* data, std::uint64_t count) {
    if (!data && count) return;
    try {
        Bytes bytes{0x43, 0x10, 0x4C, addressHigh, addressMiddle, addressLow};
        bytes.insert(bytes.end(), data, data + count);
        bytes.push_back(0xF7);
        auto e = std::make_unique<CEvnt>();
        e->setStatus(0xF0);
        e->setCh(channel);
        if (failed(e->setData(bytes.data(), bytes.size()))) return;
        sEventRcv.push_back(std::move(e));
    } catch (const std::bad_alloc&) {
    }
}

}  // namespace Arrangio::styleconv
