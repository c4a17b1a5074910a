// The hub's track event notices: a value record per change, put into the
// ring of the producing thread (main or render) and taken out on the main
// thread by dequeSongTrackNotice(), oldest first across both rings.
#include "platform/dispatch/Dispatch.h"
#include "sequencer/LiveRegistry.h"
#include "sequencer/hub/SequenceManager.h"

namespace nw::sequencer {

void SequenceManager::trackDidAddEvent(SongTrack& t, SongEvent& e) { addNotice(kSongTrackNoticeAdded, t, e, 0); }
void SequenceManager::trackDidRemoveEvent(SongTrack& t, SongEvent& e) { addNotice(kSongTrackNoticeRemoved, t, e, 0); }
void SequenceManager::trackDidEditEvent(SongTrack& t, SongEvent& e) { addNotice(kSongTrackNoticeEdited, t, e, 0); }
void SequenceManager::trackDidMoveEvent(SongTrack& t, SongEvent& e, std::uint32_t from) {
    addNotice(kSongTrackNoticeMoved, t, e, from);
}

void SequenceManager::addNotice(SongTrackNoticeType type, SongTrack& track, SongEvent& event,
                                std::uint32_t oldPosition) {
    SongTrackNotice n;
    n.noticeType = type;
    n.oldPosition = oldPosition;
    // Both references are taken while the track still holds the event; they
    // move into the ring, and only the main thread lets them go.
    n.track = track.weak_from_this().lock();
    n.event = track.heldEventRef(&event);
    if (!n.track || !n.event) return;
    const std::uint64_t order = noticeOrder_.fetch_add(1, std::memory_order_relaxed);
    if (dispatch::isRenderThread()) {
        if (renderNotices_.push(n, order)) return;
        // Render thread: the notice is dropped and counted, and the main
        // screen hears of it once, later, on the main queue. What is dropped
        // here is still held by the track: nothing is freed.
        droppedNotices_.fetch_add(1, std::memory_order_relaxed);
        if (!renderOverflowPosted_.exchange(true, std::memory_order_acq_rel)) {
            const std::uint64_t id = liveId_;
            const bool posted = dispatch::postFromRenderThread([id] {
                if (SequenceManager* self = LiveRegistry<SequenceManager>::find(id)) self->noticeOverflowOnMain();
            });
            if (!posted) renderOverflowPosted_.store(false, std::memory_order_release);
        }
        return;
    }
    if (mainNotices_.push(n, order)) return;
    // Main thread: the delegate drains at once, then the notice goes in.
    SequenceManagerDelegate* d = delegate();
    if (d && d->respondsToDidOverflowNotices()) d->sequenceManagerDidOverflowNotices(*this);
    if (!mainNotices_.push(n, order)) droppedNotices_.fetch_add(1, std::memory_order_relaxed);
}

void SequenceManager::noticeOverflowOnMain() {
    renderOverflowPosted_.store(false, std::memory_order_release);
    SequenceManagerDelegate* d = delegate();
    if (d && d->respondsToDidOverflowNotices()) d->sequenceManagerDidOverflowNotices(*this);
}

std::optional<SongTrackNotice> SequenceManager::dequeSongTrackNotice() {
    std::uint64_t mainOrder = 0, renderOrder = 0;
    const bool hasMain = mainNotices_.front(&mainOrder);
    const bool hasRender = renderNotices_.front(&renderOrder);
    if (!hasMain && !hasRender) return std::nullopt;
    SongTrackNoticeRing& ring = hasMain && (!hasRender || mainOrder < renderOrder) ? mainNotices_ : renderNotices_;
    SongTrackNotice n;
    ring.pop(&n);
    SeqMode mode = kSeqModePattern;
    int index = -1;
    std::uint32_t voice = kNoVoice;
    // A notice for a track no phrase or block owns is dropped; the answer
    // then looks like an empty ring and the rest waits for the next drain.
    if (!copies_.ownerOf(n.track.get(), &mode, &index, &voice)) return std::nullopt;
    n.seqMode = mode;
    n.phraseIndex = index;
    return n;
}

}  // namespace nw::sequencer
