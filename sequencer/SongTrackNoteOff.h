// SongTrackNoteOff: the sequence's "NoteOff TR", holding one pending note-off
// for every note that sounds. It lives on the render thread: note-offs are
// scheduled, fired and flushed there, from a pool of events the track made
// when it was created, so nothing is allocated or freed while it plays. Its
// chain is sorted by tick alone and keeps no tick index; it never loops and
// ignores seeks. Only its start comes from the main thread (and its stop, which
// the design calls only while no tick runs it).
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "sequencer/SongTrack.h"

namespace nw::sequencer {

class SongTrackNoteOff;

class SongTrackNoteOffDelegate {
public:
    virtual ~SongTrackNoteOffDelegate() = default;
    virtual void trackSendNoteOffCh(SongTrackNoteOff&, std::uint8_t ch, std::uint8_t note, std::uint32_t eventTag) = 0;
};

class SongTrackNoteOff : public SongTrack {
public:
    // Pending note-offs the pool holds; when every one is in use the earliest
    // pending note ends at once to make room, rather than leaving a note hanging.
    static constexpr std::uint32_t kPoolSize = 4096;

    SongTrackNoteOff();
    ~SongTrackNoteOff() override;

    SongTrackNoteOffDelegate* notOffDelegate() const { return notOffDelegate_.load(std::memory_order_acquire); }
    void setNotOffDelegate(SongTrackNoteOffDelegate* d) { notOffDelegate_.store(d, std::memory_order_release); }

    // Render thread: a note-off at `tick` for a note `noteOnTrack` sent, after
    // every pending one with the same tick.
    void SEQScheduleNoteOffOnSeqThreadOnly(std::uint32_t tick, std::uint8_t ch, std::uint8_t note,
                                           std::uint32_t eventTag, const SongTrack* noteOnTrack);
    void SEQFlushNoteOffOnSeqThreadOnly();
    // Sends and drops every pending note-off for `ch` and `note` (the key is
    // about to be struck again).
    void SEQSendNoteOffOnSeqThreadOnlyForKey(std::uint8_t ch, std::uint8_t note);
    void SEQFlushNoteOffOnSeqThreadOnlyOnTrack(const SongTrack* track);

    // ---- Overrides of SongTrack ----
    // Takes a note-off's fields into one of the pool's events; other kinds are refused.
    bool SEQInsertEventOnMainThreadOnly(const SongEventRef& e, bool notify) override;
    bool SEQRemoveEventOnMainThreadOnly(const SongEventRef& e, bool notify) override;
    bool SEQRemoveAllEventsOnMainThreadOnlyNotifyingToDelegate(bool notify) override;
    bool SEQMoveEventOnMainThreadOnly(const SongEventRef&, std::uint32_t, bool) override { return false; }
    SongEvent* SEQFireEventOnSeqThreadOnly(SongEvent* e, std::uint16_t delayTick) override;
    void SEQSendNoteOffCh(std::uint8_t ch, std::uint8_t note, std::uint32_t eventTag) override;
    bool SEQSeekTrackPositionOnMainThreadOnly(std::uint32_t) override { return true; }
    bool SEQEnableLoopOnMainThreadOnly(bool) override { return true; }
    bool SEQSetLoopStartPositionOnMainThreadOnly(std::uint32_t, std::uint32_t) override { return true; }
    void SEQEnableLoopStartPosition(std::uint32_t, std::uint32_t) {}
    void SEQStartTrackOnMainThreadOnlyWithTimingTick(std::uint32_t grid) override;
    void SEQStopTrackOnMainThreadOnlyWithTimingTick(std::uint32_t grid) override;
    void SEQDidStopSequencerOnSeqThread() override;
    void setDelegate(SongTrackDelegate*) override {}
    void notifyCurrentTrackStateToDelegate() override {}
    bool containsEvent(const SongEvent* e) const override;

protected:
    std::uint32_t foreignCount() const override { return pending_.load(std::memory_order_relaxed); }

private:
    SongEventNoteOff* takeFromPool();
    void removeNoteOff(SongEventNoteOff* e);
    bool isOurs(const SongEvent* e) const;

    std::atomic<SongTrackNoteOffDelegate*> notOffDelegate_{nullptr};
    std::vector<std::unique_ptr<SongEventNoteOff>> pool_;  // made on creation, never resized
    SongEventNoteOff* freeList_ = nullptr;                  // render thread
    std::atomic<std::uint32_t> pending_{0};  // changed on the render thread, counted on the main thread
};

}  // namespace nw::sequencer
