// Stand-in until "Sequencer editing, record track and the MIDI timer" lands:
// the MidiTimer entry points the MIDI port drives while following external
// clock. It measures nothing; f8Bpm is whatever setF8Bpm last stored.
#pragma once

#include <atomic>
#include <cstdint>

namespace nw::midi::standin {

class MidiTimer {
public:
    virtual ~MidiTimer() = default;
    // Any thread.
    void setIsExternalSync(bool on) { isExternalSync_.store(on); }
    bool isExternalSync() const { return isExternalSync_.load(); }
    // Input thread: one received clock byte.
    void notifyF8() { f8Count_.fetch_add(1); }
    std::uint16_t f8Bpm() const { return f8Bpm_.load(); }

    void setF8Bpm(std::uint16_t bpm) { f8Bpm_.store(bpm); }
    int f8Count() const { return f8Count_.load(); }

private:
    std::atomic<bool> isExternalSync_{false};
    std::atomic<std::uint16_t> f8Bpm_{120};
    std::atomic<int> f8Count_{0};
};

}  // namespace nw::midi::standin
