// Stand-in until the instrument link lands: the file sender's base port, which
// the app's MIDI port uses for file-transfer messages sent to port 0x7FFFFFFF.
#pragma once

#include <atomic>
#include <cstdint>

namespace nw::midi::standin {

class OXAFileSender {
public:
    std::int32_t basePortNo() const { return basePortNo_.load(); }
    void setBasePortNo(std::int32_t port) { basePortNo_.store(port); }

private:
    std::atomic<std::int32_t> basePortNo_{0};
};

}  // namespace nw::midi::standin
