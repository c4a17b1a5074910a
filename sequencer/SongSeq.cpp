// SongSeq: creation, transport and the tick.
#include "sequencer/SongSeq.h"

#include <algorithm>

#include "platform/dispatch/Dispatch.h"
#include "sequencer/LiveRegistry.h"
#include "sequencer/RenderEpoch.h"
#include "sequencer/SongToSMFConverter.h"

namespace nw::sequencer {

// The empty list must be published first, because the tick and the debug output read it without a
// null check. The closing clearUndo() drops the step addTrack() leaves behind, so no undo can take
// the note-off track out.
SongSeq::SongSeq() : liveId_(LiveRegistry<SongSeq>::add(this)) {
    currentRecordingTracks_.reserve(15);
    trackList_.store(new TrackList{}, std::memory_order_release);
    mainThreadCommandInvoker_.setDelegate(this);
    SEQSetTimeSignatureOnMainThreadOnlyNumerator(4, 4);
    noteOffTrack_ = std::make_shared<SongTrackNoteOff>();
    addTrack(noteOffTrack_);
    mainThreadCommandInvoker_.clearUndo();
}

SongSeq::~SongSeq() {
    LiveRegistry<SongSeq>::remove(liveId_);
    // No tick runs a sequence that is being destroyed.
    const TrackList* list = trackList_.exchange(nullptr);
    // A track may name another sequence by now, so each link is cut only where it still points
    // here. Removed tracks are visited as well, through weak references that skip the ones already
    // gone.
    auto letGo = [this](SongTrack& t) {
        if (t.noteOnDelegate() == this) t.setNoteOnDelegate(nullptr);
        if (t.dateSource() == this) t.setDateSource(nullptr);
    };
    for (const auto& t : list->tracks) letGo(*t);
    for (const auto& w : formerTracks_)
        if (auto t = w.lock()) letGo(*t);
    delete list;
}

void SongSeq::debugoutSeq() const {
    for (const auto& t : trackList()->tracks) t->debugoutTrack();
}

// Both results count from 0. In 4/4 (240 per beat, 960 per measure) tick 1300 gives measure 1 and,
// from the remaining 340, beat 1.
MeasBeat SongSeq::SEQMeasAndBeatFromTick(std::uint32_t tick) const {
    const std::uint32_t measure = oneMeasureTick(), beat = oneBeatTick();
    return {static_cast<std::int32_t>(tick / measure), static_cast<std::int32_t>((tick % measure) / beat)};
}

// There is one pending slot: a later notice in the same tick replaces an earlier one, and the end
// of the tick delivers what is left.
void SongSeq::setPendingNotice(MeasBeat mb) {
    notifyMeas_.store(mb.meas, std::memory_order_relaxed);
    notifyBeat_.store(mb.beat, std::memory_order_relaxed);
}

// Sets the ticks left to the next click and beat, 0 when p lies exactly on one: with 240-tick
// beats, p = 250 leaves 230 and p = 480 leaves 0. The pending notice makes the next tick report
// the new position even while stopped.
void SongSeq::resetCountersForPosition(std::uint32_t p) {
    const std::uint32_t ci = static_cast<std::uint32_t>(clickIntervalTick());
    const std::uint32_t bt = oneBeatTick();
    clickRemainTick_.store(static_cast<std::int16_t>((ci - p % ci) % ci), std::memory_order_relaxed);
    beatRemainTick_.store(static_cast<std::int16_t>((bt - p % bt) % bt), std::memory_order_relaxed);
    setPendingNotice(SEQMeasAndBeatFromTick(p));
}

// Runs on the caller's thread. The delegate is loaded once, so the pointer tested is the pointer
// called.
void SongSeq::tellState(SeqState s) {
    if (SongSeqDelegate* d = delegate()) d->songSequencerDidChangeSeqState(*this, s);
}

// The render thread's state changes lose to a request the main thread made
// meanwhile; that request is carried out on the next tick.
bool SongSeq::renderSetState(SeqState expected, SeqState desired) {
    return seqState_.compare_exchange_strong(expected, desired, std::memory_order_acq_rel);
}

// ---- Transport, main thread ----

bool SongSeq::continueSeqWithPreCountMeasure(std::uint8_t measures) {
    // Counting in is not excluded here, so a call during a count-in starts it afresh with the new
    // length.
    const SeqState s = seqState();
    if (s == kSeqStatePlaying || s == kSeqStatePlayRequested) return true;
    noteOffTrack_->SEQStartTrackOnMainThreadOnlyWithTimingTick(1);
    // The count-in is counted in 16 bits; longer ones are cut to what fits.
    const std::uint32_t ticks = std::min<std::uint32_t>(std::uint32_t(measures) * oneMeasureTick(), 0x7FFF);
    // The count is written before the state's release store, so a tick that sees the request also
    // sees its length. In 4/4, 34 measures (32640 ticks) fit, while 35 (33600) are cut to 32767.
    // Zero measures make the next tick go straight to playing.
    preCountRemainTick_.store(static_cast<std::int16_t>(ticks), std::memory_order_relaxed);
    seqState_.store(kSeqStateCountInRequested, std::memory_order_release);
    tellState(kSeqStateCountInRequested);
    return true;
}

bool SongSeq::startSeqWithPreCountMeasure(std::uint8_t measures) {
    if (!SEQSeekSeqPositionOnMainThreadOnly(0)) return false;
    return continueSeqWithPreCountMeasure(measures);
}

bool SongSeq::stopSeq() {
    if (seqState() == kSeqStateStopped) return true;
    // Armed and recording tracks stop first, newest first: their takes end on
    // the next tick, before the sequence stops, at the stop position.
    const std::vector<SongTrackRecRef> recording = currentRecordingTracks_;
    // Walks a copy, because recStop() takes each track out of currentRecordingTracks_ and would
    // invalidate the iterators.
    for (auto it = recording.rbegin(); it != recording.rend(); ++it) recStop(*it);
    seqState_.store(kSeqStateStopRequested, std::memory_order_release);
    tellState(kSeqStateStopRequested);
    return true;
}

bool SongSeq::seekSeqPosition(std::uint32_t tick) {
    if (tick != seqPositionTick()) SEQSeekSeqPositionOnMainThreadOnly(tick);
    return true;
}

bool SongSeq::SEQSeekSeqPositionOnMainThreadOnly(std::uint32_t tick) {
    seqPositionTick_.store(tick, std::memory_order_relaxed);
    resetCountersForPosition(tick);
    bool ok = true;
    const auto& tracks = trackList()->tracks;
    // The seek stands before "&& ok" so that every track is moved even after one has failed; the
    // other way round, the first failure would leave the rest at the old position.
    for (auto it = tracks.rbegin(); it != tracks.rend(); ++it) ok = (*it)->SEQSeekTrackPositionOnMainThreadOnly(tick) && ok;
    return ok;
}

// ---- Settings ----

bool SongSeq::SEQSetTimeSignatureOnMainThreadOnlyNumerator(std::uint8_t numerator, std::uint8_t denominator) {
    // The denominator is the plain note value here, not an exponent. The limit of 16 keeps a beat
    // at 60 ticks or more; 6/8 gives 120 per beat and 720 per measure.
    if (numerator == 0 || denominator == 0 || denominator > 16) return false;
    numerator_.store(numerator, std::memory_order_relaxed);
    denominator_.store(denominator, std::memory_order_relaxed);
    const auto beat = static_cast<std::uint16_t>(960 / denominator);
    oneBeatTick_.store(beat, std::memory_order_relaxed);
    oneMeasureTick_.store(static_cast<std::uint16_t>(beat * numerator), std::memory_order_relaxed);
    // The beat length has changed, so the countdowns are worked out again from the unchanged play
    // position. The click interval keeps its value.
    resetCountersForPosition(seqPositionTick());
    postOperation(kSeqOperationTimeSignature);
    return true;
}

bool SongSeq::setClickBeatInterval(std::int32_t interval) {
    // The bounds keep the interval usable as a divisor and within the 16-bit click countdown.
    if (interval < 60 || interval > 960) return false;
    if (interval != clickIntervalTick()) {
        clickIntervalTick_.store(interval, std::memory_order_relaxed);
        const std::uint32_t i = static_cast<std::uint32_t>(interval);
        // Clicks stay on the grid counted from tick 0: at position 250 a new interval of 120
        // leaves 110 ticks, so the next click belongs to tick 360.
        clickRemainTick_.store(static_cast<std::int16_t>((i - seqPositionTick() % i) % i), std::memory_order_relaxed);
        postOperation(kSeqOperationClickInterval);
    }
    return true;
}

bool SongSeq::setEndOfSeqMeasure(std::uint32_t measures) {
    // Converted once with the present time signature, so 3 measures of 4/4 store 2880 and a later
    // signature change does not rescale it. Zero measures mean no end, as tickPlaying() reads it.
    setEndOfSeqPositionTick(measures * oneMeasureTick());
    return true;
}

bool SongSeq::setLoopRangeWithStartPosition(std::uint32_t start, std::uint32_t end, bool forcingLoopRange) {
    // Refusing an empty or reversed range also keeps end - start above zero for the modulo below.
    if (start >= end) return false;
    if (start == loopStartPosition() && end == loopEndPosition()) return true;
    // Both ends go into one 64-bit word, so a tick cannot pair the new start with the old end.
    loopRange_.store(std::uint64_t{start} | (std::uint64_t{end} << 32), std::memory_order_release);
    bool ok = true;
    const auto& tracks = trackList()->tracks;
    for (auto it = tracks.rbegin(); it != tracks.rend(); ++it)
        ok = (*it)->SEQSetLoopStartPositionOnMainThreadOnly(start, end) && ok;
    if (forcingLoopRange && isLoopOn()) {
        std::uint32_t c = seqPositionTick();
        if (!(start <= c && c < end)) {
            // A position outside the range is folded into it. With a loop of 960 to 1920, position
            // 2000 becomes 80 and seeks to 1040, and position 100 seeks to 1060.
            if (c >= end) c -= end;
            ok = SEQSeekSeqPositionOnMainThreadOnly(start + c % (end - start)) && ok;
        }
    }
    postOperation(kSeqOperationLoopRange);
    return ok;
}

// ---- The tick (render thread) ----

void SongSeq::proceedSeqTimer(std::uint16_t n) {
    if (!enableReceivingTimer()) return;
    RenderTickScope tick;
    totalSeqProceededTick_.fetch_add(n, std::memory_order_relaxed);
    // Jobs run before the state is read, so a transport change made by a job takes effect in this
    // same tick.
    seqThreadCommandInvoker_.invokeAllCommands();
    // A request state only performs its transition here; the position or count-in starts to move
    // on the following tick.
    switch (seqState()) {
        case kSeqStateCountInRequested: SEQPreCountOnSeqThreadOnly(); break;
        case kSeqStatePlayRequested: SEQPlaySeqOnSeqThreadOnly(); break;
        case kSeqStateStopRequested: SEQStopOnSeqThreadOnly(); break;
        case kSeqStateCountingIn: tickCountingIn(static_cast<std::int16_t>(n)); break;
        case kSeqStatePlaying: tickPlaying(n); break;
        default: break;
    }
    SEQNotifyCurrentMeasAndBeatOnSeqThreadOnly();
}

void SongSeq::tickCountingIn(std::int16_t n) {
    // A step larger than what is left is held at 0, which also starts playback at the end of this
    // call.
    auto pre = static_cast<std::int16_t>(preCountRemainTick_.load(std::memory_order_relaxed) - n);
    if (pre < 0) pre = 0;
    preCountRemainTick_.store(pre, std::memory_order_relaxed);
    auto beat = static_cast<std::int16_t>(beatRemainTick_.load(std::memory_order_relaxed) - n);
    auto click = static_cast<std::int16_t>(clickRemainTick_.load(std::memory_order_relaxed) - n);
    bool accent = false;
    // One 4/4 measure starts with 960 ticks left. The first single tick leaves 959, giving measure
    // -1, beat 3, the accented one; 240 ticks later 719 are left, giving beat 2.
    if (beat < 0) {
        const std::int32_t measure = oneMeasureTick(), beatTick = oneBeatTick();
        const MeasBeat mb{-(pre / measure) - 1, (pre % measure) / beatTick};
        setPendingNotice(mb);
        // Beats count down during a count-in: the measure's first is numerator - 1.
        accent = mb.beat == timeSignatureNumerator() - 1;
        beat = static_cast<std::int16_t>(beat + beatTick);
    }
    if (click < 0) {
        if (SongSeqDelegate* d = delegate()) d->songSequencerClickWithAccent(*this, accent);  // the count-in always clicks
        click = static_cast<std::int16_t>(click + clickIntervalTick());
    }
    beatRemainTick_.store(beat, std::memory_order_relaxed);
    clickRemainTick_.store(click, std::memory_order_relaxed);
    const TrackList* list = trackList();
    // Tracks hear the remaining count, including the final 0, before they are told that playback
    // starts.
    for (auto it = list->tracks.rbegin(); it != list->tracks.rend(); ++it) (*it)->SEQNotifyPreCountRemainTickOnSeqThread(pre);
    if (pre == 0) SEQPlaySeqOnSeqThreadOnly();
}

void SongSeq::tickPlaying(std::uint16_t n) {
    const std::uint32_t old = seqPositionTick();
    std::uint32_t pos = old + n;
    auto beat = static_cast<std::int16_t>(beatRemainTick_.load(std::memory_order_relaxed) - n);
    auto click = static_cast<std::int16_t>(clickRemainTick_.load(std::memory_order_relaxed) - n);
    const auto [loopStart, loopEnd] = loopRange();
    // The overshoot carries over into the loop: with 960 to 1920, going from 1919 by 3 ticks
    // reaches 1922 and lands on 962. A position already at or past the loop end is not pulled back
    // and plays on.
    if (isLoopOn() && old < loopEnd && pos >= loopEnd) pos = loopStart + pos % loopEnd;
    seqPositionTick_.store(pos, std::memory_order_relaxed);
    if (beat <= 0) {
        setPendingNotice(SEQMeasAndBeatFromTick(pos));
        beat = static_cast<std::int16_t>(beat + oneBeatTick());
    }
    beatRemainTick_.store(beat, std::memory_order_relaxed);
    const TrackList* list = trackList();
    const std::uint32_t end = endOfSeqPositionTick();
    // An end of 0 means none. Reaching the end does not stop the sequence: the position, the
    // notices and the click go on.
    if (end == 0 || pos < end) {
        for (auto it = list->tracks.rbegin(); it != list->tracks.rend(); ++it) {
            for (std::uint16_t i = 0; i < n; ++i) (*it)->SEQProceedTrackTimerForOneTickOnSeqThreadOnly();
        }
    } else {
        // Past the end: pending note-offs still end, nothing new starts.
        for (std::uint16_t i = 0; i < n; ++i) noteOffTrack_->SEQProceedTrackTimerForOneTickOnSeqThreadOnly();
    }
    if (click < 0) {
        click = static_cast<std::int16_t>(click + clickIntervalTick());
        if (isClickOn()) {
            // The accent falls on the click inside the measure's first click interval. In 4/4 with
            // an interval of 240, position 961 is 1 tick into its measure and accented, 1201 is
            // 241 in and not.
            const bool accent = pos % oneMeasureTick() < static_cast<std::uint32_t>(clickIntervalTick());
            if (SongSeqDelegate* d = delegate()) d->songSequencerClickWithAccent(*this, accent);
        }
    }
    clickRemainTick_.store(click, std::memory_order_relaxed);
}

bool SongSeq::SEQPreCountOnSeqThreadOnly() {
    const std::int16_t remain = preCountRemainTick_.load(std::memory_order_relaxed);
    if (remain == 0) return SEQPlaySeqOnSeqThreadOnly();
    const SeqState s = seqState();
    if (!renderSetState(s, kSeqStateCountingIn)) return true;
    setPendingNotice({-(remain / std::int32_t(oneMeasureTick())), timeSignatureNumerator() - 1});
    tellState(kSeqStateCountingIn);
    return true;
}

bool SongSeq::SEQPlaySeqOnSeqThreadOnly() {
    const SeqState s = seqState();
    if (s == kSeqStatePlaying) return true;
    // Losing the exchange means the main thread has just asked for something else, so tracks and
    // delegate are told nothing and the next tick handles that request.
    if (!renderSetState(s, kSeqStatePlaying)) return true;
    for (const auto& t : trackList()->tracks) t->SEQDidStartSequencerOnSeqThread();
    tellState(kSeqStatePlaying);
    return true;
}

void SongSeq::SEQStopOnSeqThreadOnly() {
    const SeqState s = seqState();
    if (s == kSeqStateStopped) return;
    if (!renderSetState(s, kSeqStateStopped)) return;
    const TrackList* list = trackList();
    for (auto it = list->tracks.rbegin(); it != list->tracks.rend(); ++it) (*it)->SEQDidStopSequencerOnSeqThread();
    // Sent by the notice step that ends the same tick. The position itself is kept, so continuing
    // resumes from here.
    setPendingNotice(currentMeasureAndBeat());
    tellState(kSeqStateStopped);
    // Cleared only after the tracks have handled the stop, since they can read this total through
    // totalProceededTick().
    totalSeqProceededTick_.store(0, std::memory_order_relaxed);
}

bool SongSeq::startSeqOnSeqThreadOnly() {
    preCountRemainTick_.store(0, std::memory_order_relaxed);
    // A seek from the render thread: tracks go back to 0 without the tick index.
    seqPositionTick_.store(0, std::memory_order_relaxed);
    resetCountersForPosition(0);
    bool ok = true;
    const TrackList* list = trackList();
    for (auto it = list->tracks.rbegin(); it != list->tracks.rend(); ++it)
        ok = (*it)->SEQSeekTrackPositionOnMainThreadOnly(0) && ok;
    if (!ok) return false;
    // When the sequence is already playing this does nothing more, so the call is then just a
    // rewind to 0. A track that refuses the rewind prevents the start.
    SEQPlaySeqOnSeqThreadOnly();
    return true;
}

bool SongSeq::continueSeqOnSeqThreadOnly() {
    const SeqState s = seqState();
    // A pending play request is left for the tick to carry out; any other state, a count-in
    // included, goes directly to playing.
    if (s != kSeqStatePlaying && s != kSeqStatePlayRequested) SEQPlaySeqOnSeqThreadOnly();
    return true;
}

void SongSeq::SEQNotifyCurrentMeasAndBeatOnSeqThreadOnly() {
    const std::int32_t meas = notifyMeas_.load(std::memory_order_relaxed);
    const std::int32_t beat = notifyBeat_.load(std::memory_order_relaxed);
    if (meas == kNoMeasBeat || beat == kNoMeasBeat) return;
    if (SongSeqDelegate* d = delegate()) d->songSequencerMeasure(*this, meas, static_cast<std::uint8_t>(beat & 0xFF));
    // Emptying the slot after delivery makes each notice go out once.
    setPendingNotice({kNoMeasBeat, kNoMeasBeat});
}

std::vector<std::uint8_t> SongSeq::smfDataWithBpm(float bpm, std::int32_t songConvertSetupEventFlag, bool format0) {
    if (!isStop()) return {};
    SongToSMFConverter converter(songConvertSetupEventFlag);
    converter.setTempo(bpm, 0);
    // MIDI files store the denominator as a power of two, so the loop finds the largest exponent
    // that does not exceed it: 8 gives 3, 4 gives 2.
    const std::uint8_t denominator = timeSignatureDenominator();
    std::uint8_t exponent = 0;
    while (exponent < 7 && (1u << (exponent + 1)) <= denominator) ++exponent;
    converter.setTimeSignatureNumerator(timeSignatureNumerator(), exponent, 0);
    // By channel, then by block start (equal starts keep channel order).
    std::vector<SongTrackRef> tracks;
    for (const SongTrackRef& t : seqTracks())
        if (t && t.get() != noteOffTrack_.get()) tracks.push_back(t);
    // The last sort decides, and its stability keeps the channel order among equal starts. Channel
    // 2 at 0, channel 1 at 960 and channel 1 at 0 end up as channel 1 at 0, channel 2 at 0,
    // channel 1 at 960.
    std::stable_sort(tracks.begin(), tracks.end(), [](const SongTrackRef& a, const SongTrackRef& b) { return a->trackCh() < b->trackCh(); });
    std::stable_sort(tracks.begin(), tracks.end(), [](const SongTrackRef& a, const SongTrackRef& b) {
        return a->trackBlockRange().location < b->trackBlockRange().location;
    });
    for (const SongTrackRef& t : tracks) converter.addTrack(*t);
    std::optional<std::vector<std::uint8_t>> data = converter.smfData();
    if (!data) return {};
    if (!format0) return *data;
    // Format 0 is made from the finished format 1 bytes. A failure at either stage gives an empty
    // vector, the same answer as for a sequence that is not stopped.
    const auto zero = SmfFormatOneToZero::initWithSMF(*data);
    if (!zero) return {};
    return zero->convert().value_or(std::vector<std::uint8_t>{});
}

}  // namespace nw::sequencer
