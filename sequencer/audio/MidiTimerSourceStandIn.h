// Stand-in until the MIDI timer lands in this folder: the least of the timer
// that the engine calls (its per-cycle clock) and of the timer-source
// interface the engine implements. The timer's own header replaces this one;
// the engine then keeps a MidiTimer* and implements its MidiTimerSource.
#pragma once

namespace nw::sequencer::standin {

// The MIDI timer as its source sees it. Render thread.
class MidiTimerStandIn {
public:
    virtual ~MidiTimerStandIn() = default;
    virtual void timerCallbackFromTimerSource() = 0;
    // Main thread: the engine stops and restarts the timer around an interruption.
    virtual void startTimer() {}
    virtual void stopTimer() {}
};

// What paces the timer: keeps a plain, non-owning pointer to it.
class MidiTimerSourceStandIn {
public:
    virtual ~MidiTimerSourceStandIn() = default;
    virtual void setMidiTimer(MidiTimerStandIn* timer) = 0;
    virtual void startTimer() = 0;
    virtual void stopTimer() = 0;
};

}  // namespace nw::sequencer::standin
