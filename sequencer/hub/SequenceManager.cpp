// The hub's creation, the shared instance, track registration and the
// sequences' and tracks' state reports.
#include "sequencer/hub/SequenceManager.h"

#include <algorithm>
#include <mutex>

#include "model/ModelManager.h"
#include "platform/dispatch/Dispatch.h"
#include "sequencer/LiveRegistry.h"
#include "sequencer/RenderEpoch.h"
#include "sequencer/StyleRenderer.h"
#include "sequencer/hub/HubPost.h"

namespace nw::sequencer {

namespace {

std::mutex gSharedMutex;
SequenceManager::Dependencies gSharedDeps;
std::atomic<SequenceManager*> gSharedOverride{nullptr};

using hubpost::postToMain;

}  // namespace

SequenceManager& SequenceManager::sharedManager() {
    if (SequenceManager* hub = gSharedOverride.load(std::memory_order_acquire)) return *hub;
    // Built once and never destroyed: the render thread calls it until the
    // process ends.
    static SequenceManager* shared = [] {
        Dependencies deps;
        {
            std::lock_guard lock(gSharedMutex);
            deps = gSharedDeps;
        }
        if (deps.engine == nullptr) deps.engine = &MultiChannelAUPlayer::instance();
        return new SequenceManager(std::move(deps));
    }();
    return *shared;
}

void SequenceManager::setSharedDependencies(Dependencies deps) {
    std::lock_guard lock(gSharedMutex);
    gSharedDeps = std::move(deps);
}

void SequenceManager::setSharedManagerForTesting(SequenceManager* hub) {
    gSharedOverride.store(hub, std::memory_order_release);
}

SequenceManager::SequenceManager(Dependencies deps)
    : engine_(deps.engine),
      port_(deps.port),
      renderer_(std::move(deps.renderer)),
      contents_(deps.contents),
      clock_(deps.clock ? deps.clock : &platform::clock()),
      modelManager_(deps.modelManager ? deps.modelManager : &model::ModelManager::sharedManager()),
      startedAudio_(deps.startAudio),
      liveId_(LiveRegistry<SequenceManager>::add(this)) {
    // 1-2. The engine's record ring comes here; the hosted-instrument maps start
    // empty.
    engine_->setAuDelegate(this);
    for (auto& e : instAppDispToPartMap_) e.store(255, std::memory_order_relaxed);
    for (auto& e : instAppPartToOutChMap_) e.store(255, std::memory_order_relaxed);
    engine_->setIsInstAppSlot({&SequenceManager::instAppSlotLookup, this});
    // 8 (before the timer: a tick must never meet a half-built hub). The
    // sequences exist before the first tick can reach them.
    pattSeq_ = std::make_shared<SongSeq>();
    pattSeq_->setDelegate(this);
    pattSeq_->setSeqName("PATTERN Seq");
    pattSeq_->setNoteOffTrackDelegate(this);
    pattSeq_->setLoop(true);
    pattSeq_->clearSeqUndo();
    songSeq_ = std::make_shared<SongSeq>();
    songSeq_->setDelegate(this);
    songSeq_->setSeqName("SONG Seq");
    songSeq_->setNoteOffTrackDelegate(this);
    lastTxFETv_ = timevalOf(now());
    refreshRenderCopiesFromModel();
    // The phrase objects render through the renderer the hub was given.
    if (renderer_) setStyleRenderer(renderer_);
    // 4. The timer: the engine is its source and reaches it through its plain
    // pointer.
    midiTimer_ = std::make_shared<MidiTimer>(std::shared_ptr<MidiTimerSource>(std::shared_ptr<void>(), engine_),
                                             kQuarterNoteTick);
    midiTimer_->setMidiTimerDelegate(this);
    // 6. The port hears received MIDI through the hub and follows clock with its
    // timer.
    if (port_) {
        port_->setDelegate(std::shared_ptr<NoteweaveMidiPortDelegate>(std::shared_ptr<void>(), this));
        port_->setMidiTimer(midiTimer_);
    }
    if (startedAudio_) midiTimer_->startMidiTimer();
    // 9-10. The hub hears the models, and what the sequences retire during
    // play is freed on the main queue while nobody edits.
    modelManager_->addDelegate(std::shared_ptr<model::ModelManagerDelegate>(std::shared_ptr<void>(), this));
    collectTimer_ = dispatch::scheduleTimer(dispatch::mainQueue(), kCollectInterval, true,
                                            [](dispatch::Timer&) { RenderEpoch::collect(); });
}

SequenceManager::~SequenceManager() {
    // Blocks still on the main queue find no hub under this number.
    LiveRegistry<SequenceManager>::remove(liveId_);
    if (collectTimer_) collectTimer_->cancel();
    modelManager_->removeDelegate(this);
    if (port_) {
        port_->setDelegate(nullptr);
        port_->setMidiTimer(nullptr);
    }
    // Stopping the timer stops the graph; then nothing on the render thread
    // reaches the hub.
    midiTimer_->stopMidiTimer();
    midiTimer_->removeMidiTimerDelegate(this);
    engine_->setMidiTimer(nullptr);
    engine_->setAuDelegate(nullptr);
    engine_->setIsInstAppSlot({});
    delete recDest_.exchange(nullptr);  // the render thread no longer runs
    // Tracks may outlive the hub (their owners hold them): their later
    // notices must not find it.
    for (const SongSeqRef& seq : {pattSeq_, songSeq_}) {
        for (const SongTrackRef& t : seq->seqTracks()) {
            if (t->delegate() == this) t->setDelegate(nullptr);
        }
        seq->setDelegate(nullptr);
    }
    for (const auto* array : {&pattTrackArray_, &songTrackArray_}) {
        for (const SongTrackRef& t : *array) {
            if (t->delegate() == this) t->setDelegate(nullptr);
        }
    }
    pattPhraseDictionary_.clear();
    songPhraseDictionary_.clear();
    if (renderer_ && &styleRenderer() == renderer_.get()) setStyleRenderer(nullptr);
    if (gSharedOverride.load() == this) gSharedOverride.store(nullptr);
}

void SequenceManager::setInstAppDispToPart(int channel, std::uint8_t part) {
    if (channel >= 0 && channel < 8) instAppDispToPartMap_[static_cast<std::size_t>(channel)].store(part);
}

void SequenceManager::setInstAppPartToOutCh(int part, std::uint8_t channel) {
    if (part >= 0 && part < 8) instAppPartToOutChMap_[static_cast<std::size_t>(part)].store(channel);
}

bool SequenceManager::instAppSlotLookup(void* context, int channel, int* slot, int* slotChannel) {
    auto* self = static_cast<SequenceManager*>(context);
    if (channel < 0 || channel > 7) return false;
    const std::uint8_t part = self->instAppDispToPartMap_[static_cast<std::size_t>(channel)].load();
    if (part > 7) return false;
    const std::uint8_t out = self->instAppPartToOutChMap_[part].load();
    if (out > 15) return false;
    *slot = part;
    *slotChannel = out;
    return true;
}

void SequenceManager::refreshRenderCopiesFromModel() {
    refreshSectionCopies();
    auto& common = modelManager_->commonModel();
    for (int ch = 0; ch < 16; ++ch) copies_.setPartOfChannel(ch, static_cast<int>(common.trackIndexOfChannel(ch)));
    for (int p = 0; p < kPartCount; ++p) {
        if (const model::TrackModel* m = modelManager_->trackModelAtIndex(p)) copies_.refreshPart(p, *m);
    }
}

// ---- Registration ----

bool SequenceManager::isRegistered(const SongTrack* track, SeqMode mode) const {
    return findRegistered(track, mode) != nullptr;
}

SongTrackRef SequenceManager::findRegistered(const SongTrack* track, SeqMode mode) const {
    const auto& array = mode == kSeqModePattern ? pattTrackArray_ : songTrackArray_;
    const auto it = std::find_if(array.begin(), array.end(), [&](const SongTrackRef& t) { return t.get() == track; });
    return it == array.end() ? nullptr : *it;
}

bool SequenceManager::addSongTrack(const SongTrackRef& track, std::uint32_t quantizeTick, SeqMode mode) {
    if (!track) return false;
    SongSeq& seq = mode == kSeqModePattern ? *pattSeq_ : *songSeq_;
    auto& array = mode == kSeqModePattern ? pattTrackArray_ : songTrackArray_;
    if (findRegistered(track.get(), mode)) return false;
    array.push_back(track);
    const std::uint32_t tag = track->trackTag();
    // A track asked to stop at the next measure and asked for again before it
    // keeps sounding its phrase: it only goes back to playing (a restart
    // still takes it from the top).
    bool resumed = false;
    if (tag & kTrackTagRemovalPending) {
        track->setTrackTag(tag & ~kTrackTagRemovalPending);
        resumed = quantizeTick != 0xFFFFFFFFu && track->SEQResumeTrackOnMainThreadOnly();
    } else {
        seq.addTrack(track);
        seq.clearSeqUndo();
    }
    const auto& common = modelManager_->commonModel();
    const std::int64_t solo = common.soloTrack();
    const std::int64_t part = common.trackIndexOfChannel(track->trackCh());
    bool mute = false;
    if (solo < 0) {
        const model::TrackModel* m =
            part >= 0 ? modelManager_->trackModelAtIndex(static_cast<std::int32_t>(part)) : nullptr;
        mute = m != nullptr && m->muteSwitch();
    } else {
        mute = part != solo;
    }
    seq.setMuteAsynchronously(mute, track);
    if (resumed) {
        // Playing already, at its place in the phrase.
    } else if (quantizeTick == 0xFFFFFFFFu) {
        seq.startTrackAtTop(track);
    } else {
        seq.startTrack(track, quantizeTick);
    }
    return true;
}

bool SequenceManager::removeSongTrack(const SongTrackRef& track, std::uint32_t quantizeTick, SeqMode mode) {
    if (!track) return false;
    SongSeq& seq = mode == kSeqModePattern ? *pattSeq_ : *songSeq_;
    auto& array = mode == kSeqModePattern ? pattTrackArray_ : songTrackArray_;
    const auto it = std::find(array.begin(), array.end(), track);
    if (it == array.end()) return false;
    array.erase(it);
    seq.stopTrack(track, quantizeTick);
    if (quantizeTick != 0) {
        track->setTrackTag(track->trackTag() | kTrackTagRemovalPending);
    } else {
        seq.removeTrack(track);
        seq.clearSeqUndo();
    }
    return true;
}

// ---- Sequence reports ----

void SequenceManager::songSequencerClickWithAccent(SongSeq&, bool accent) {
    if (songSeq_) engine_->sendClickWithAccent(accent);
}

void SequenceManager::songSequencerMeasure(SongSeq& seq, std::int32_t measure, std::uint8_t beat) {
    // Owed pattern restarts, the dummy start and the chain step come first.
    patternMeasureOnRenderThread(seq, measure, beat);
    const SeqMode mode = modeOf(seq);
    const std::uint64_t id = liveId_;
    postToMain([id, mode, measure, beat] {
        SequenceManager* self = LiveRegistry<SequenceManager>::find(id);
        if (self == nullptr) return;
        self->measureOnMain(mode, measure, beat);
    });
}

void SequenceManager::measureOnMain(SeqMode mode, std::int32_t measure, std::uint8_t beat) {
    SequenceManagerDelegate* d = delegate();
    if (d == nullptr || !d->respondsToMeasureBeat()) return;
    d->sequenceManagerMeasure(*this, measure, beat, mode);
    // The pattern screens show the song's count-in too.
    if (mode == kSeqModeSong && measure < 0 && pattSeq_->isStop())
        d->sequenceManagerMeasure(*this, measure, beat, kSeqModePattern);
}

void SequenceManager::songSequencerDidChangeSeqState(SongSeq& seq, SeqState state) {
    const std::uint64_t id = liveId_;
    SongSeq* s = &seq;
    postToMain([id, s, state] {
        SequenceManager* self = LiveRegistry<SequenceManager>::find(id);
        if (self == nullptr) return;
        self->handleSeqStateOnMain(s, state);
    });
}

void SequenceManager::handleSeqStateOnMain(SongSeq* seq, SeqState state) {
    if (seq == pattSeq_.get()) sectionStateOfSequenceOnMain(state);
    SequenceManagerDelegate* d = delegate();
    if (d && d->respondsToDidChangeSeqState()) d->sequenceManagerDidChangeSeqState(*this, state, modeOf(*seq));
}

void SequenceManager::songSequencerDidChangeUndoBuf(SongSeq& seq, std::uint32_t count) {
    SequenceManagerDelegate* d = delegate();
    if (d && d->respondsToDidChangeUndoBuf()) d->sequenceManagerDidChangeUndoBuf(*this, count, modeOf(seq));
}

void SequenceManager::songSequencerDidChangeRedoBuf(SongSeq& seq, std::uint32_t count) {
    SequenceManagerDelegate* d = delegate();
    if (d && d->respondsToDidChangeRedoBuf()) d->sequenceManagerDidChangeRedoBuf(*this, count, modeOf(seq));
}

void SequenceManager::songSequencerDidFailWithError(SongSeq& seq, std::int32_t error) {
    SequenceManagerDelegate* d = delegate();
    if (d && d->respondsToDidFailWithErrorSeqMode()) d->sequenceManagerDidFailWithError(*this, error, modeOf(seq));
}

// ---- Track reports ----

void SequenceManager::trackDidChangeTrackState(SongTrack& track, TrackState state, bool automatically) {
    const std::uint64_t id = liveId_;
    const SongTrack* t = &track;
    const std::uint32_t tag = track.trackTag();
    postToMain([id, t, tag, state, automatically] {
        SequenceManager* self = LiveRegistry<SequenceManager>::find(id);
        if (self == nullptr) return;
        self->handleTrackStateOnMain(t, tag, state, automatically);
    });
}

void SequenceManager::handleTrackStateOnMain(const SongTrack* track, std::uint32_t postedTag, TrackState state,
                                             bool automatically) {
    SeqMode mode = kSeqModeSong;
    int index = -1;
    std::uint32_t voice = kNoVoice;
    const bool found = copies_.ownerOf(track, &mode, &index, &voice);
    if (!found) mode = (postedTag & kTrackTagPatternPhrase) ? kSeqModePattern : kSeqModeSong;
    SongSeq& seq = mode == kSeqModePattern ? *pattSeq_ : *songSeq_;
    // Only a track the sequence still holds is touched: the pointer alone may be
    // stale.
    SongTrackRef ref;
    for (const SongTrackRef& t : seq.seqTracks()) {
        if (t.get() == track) ref = t;
    }
    if (mode == kSeqModePattern && found && automatically && state == kTrackStateStopped && ref) {
        // A one-shot phrase ran out: its part has no playable phrase any more.
        removeSongTrack(ref, 0, kSeqModePattern);
        const model::TrackModel* part = modelManager_->trackModelAtIndex(index % kPartCount);
        if (part && part->activePhrase() == index) setPartActivePhrase(index % kPartCount, -2, false);
    }
    // A stop reported after the track was asked for again (and so restarted)
    // is stale: the track stays, tag and all.
    if (state == kTrackStateStopped && ref && ref->trackState() == kTrackStateStopped) {
        if (ref->trackTag() & kTrackTagRemovalPending) {
            seq.removeTrack(ref);
            seq.clearSeqUndo();
        }
        ref->setTrackTag(0);
    }
    if (mode == kSeqModePattern) sectionStateOfTrackOnMain(postedTag, state);
    SequenceManagerDelegate* d = delegate();
    if (found && d && d->respondsToDidChangeTrackState())
        d->sequenceManagerDidChangeTrackState(*this, state, mode, index);
}

void SequenceManager::trackDidFailWithError(SongTrack& track, std::int32_t error) {
    SeqMode mode = kSeqModeSong;
    int index = -1;
    std::uint32_t voice = kNoVoice;
    if (!copies_.ownerOf(&track, &mode, &index, &voice)) return;
    SequenceManagerDelegate* d = delegate();
    if (d && d->respondsToDidFailWithErrorPhraseIndex())
        d->sequenceManagerDidFailWithErrorPhraseIndex(*this, error, mode, index);
}

}  // namespace nw::sequencer
