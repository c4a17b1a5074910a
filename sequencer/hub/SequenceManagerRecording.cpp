// The hub's recording: entry (the recorded phrase's section set up as the
// recording section), arming and stopping the phrase's or block's record
// track, the exit that stores the take once the track has reported off, the
// record tempo and click, and the render-thread drain of the engine's record
// ring into the armed track.
#include <cmath>

#include "model/ModelManager.h"
#include "sequencer/RenderEpoch.h"
#include "sequencer/SequenceTool.h"
#include "sequencer/hub/SequenceManager.h"

namespace nw::sequencer {

namespace {

// Index of the section borrowed while a pattern phrase is recorded. Entry makes it the active
// section, and finishRecExit puts the section saved in recHistoryActiveSection_ back.
constexpr std::int32_t kRecordingSection = 26;


}  // namespace

// Maps the app's record tempo choice to a multiplier for the song tempo: index 2 at 120 bpm gives
// 84. An index outside 0 to 4 records at full tempo.
float SequenceManager::recTempoFactor(std::int64_t index) {
    switch (index) {
        case 0: return 0.5f;
        case 1: return 0.6f;
        case 2: return 0.7f;
        case 3: return 0.8f;
        case 4: return 0.9f;
        default: return 1.0f;
    }
}

// Main thread. The render thread reads recDest_ inside a tick bracket; the
// old destination is released once no tick can still hold it.
void SequenceManager::setRecDest(const SongSeqRef& sequence, const SongTrackRecRef& track) {
    // Both references are needed for a destination; if either is null, a null pointer is published
    // and incoming messages have nowhere to be recorded. The pair holds its own references, so the
    // sequence and track outlive a tick that is still using them.
    RecDest* fresh = sequence && track ? new RecDest{sequence, track} : nullptr;
    RecDest* old = recDest_.exchange(fresh, std::memory_order_acq_rel);
    if (old) RenderEpoch::retire(old, [](void* p) { delete static_cast<RecDest*>(p); });
}

// Finds the track a take goes to: a pattern phrase's or a song block's, by mode. Null means that
// the index has no phrase or block, and the callers test for it before they arm or stop anything.
SongTrackRecRef SequenceManager::recTrackOf(SeqMode mode, std::int32_t index) const {
    if (mode == kSeqModePattern) {
        PatternPhrase* p = patternPhraseAtIndex(index);
        return p ? p->songTrack() : nullptr;
    }
    SongPhrase* b = songPhraseAtIndex(index);
    return b ? b->songTrack() : nullptr;
}

// The recording section takes the phrase's length and its source chord.
void SequenceManager::recSetupSectionForPhrase(std::int32_t slot) {
    // Both models are looked up before the section is cleared, so a missing phrase leaves the
    // section as it was.
    model::SectionModel* section = modelManager_->sectionModelAtIndex(kRecordingSection);
    const model::PhraseModel* phrase = modelManager_->phraseModelAtIndex(slot);
    if (section == nullptr || phrase == nullptr) return;
    section->clear();
    section->setSectionLength(phrase->phraseLength());
    model::SectionChord chord;
    chord["isValid"] = plist::Value(true);
    chord["isThru"] = plist::Value(false);
    chord["time"] = plist::Value(0);
    chord["root"] = plist::Value(static_cast<long long>(phrase->sourceChordRoot()));
    chord["type"] = plist::Value(static_cast<long long>(phrase->sourceChordType()));
    chord["onChord"] = plist::Value(-1);
    // The chord goes in at index 0 with time 0, so it holds from the start of the section.
    section->replaceObjectInSectionChordsAtIndex(0, std::move(chord));
}

// The pattern phrases the parts other than the recorded one play: each
// part's active phrase when it is a slot with a pattern phrase.
std::vector<std::int32_t> SequenceManager::recOtherPatternSlots() const {
    // Slots are numbered section * kPartCount + part, so the remainder by kPartCount gives the
    // recorded part, which is left out. Negative active phrases are no slots: -1 marks a part that
    // plays song blocks, and a missing part is given -2 here so that it drops out as well.
    std::vector<std::int32_t> slots;
    for (int p = 0; p < kPartCount; ++p) {
        if (p == recDestPhraseIndex_ % kPartCount) continue;
        const model::TrackModel* part = modelManager_->trackModelAtIndex(p);
        const std::int64_t active = part ? part->activePhrase() : -2;
        if (active >= 0 && patternPhraseAtIndex(static_cast<int>(active))) slots.push_back(static_cast<std::int32_t>(active));
    }
    return slots;
}

void SequenceManager::recEntryWithSeqMode(SeqMode mode, std::int32_t index) {
    // A second entry must not run while one is in force: it would save the recording section and
    // its phrases as the state to return to, and the real ones would be lost.
    if (isRecordingStandby_) return;
    auto& mm = *modelManager_;
    isRecordingStandby_ = true;
    recDestPhraseIndex_ = index;
    if (mode != kSeqModePattern) {
        // Song: the block's part plays its blocks; a looping block is
        // recorded over its whole extent.
        model::SongPhraseModel* block = mm.songPhraseModelAtIndex(index);
        if (block == nullptr) return;
        // The block's track number names the one part to refresh. Its data is brought up to date
        // before playback is enabled.
        const std::vector<std::int32_t> part{static_cast<std::int32_t>(block->trackNumber())};
        updateDataOfSongTrackAtIndexArray(part);
        enableSongTrackPlaybackAtIndexArray(part);
        if (block->loopSwitch()) {
            int next = -1;
            prevPhraseIndex(nullptr, &next, index);
            // The extent is worked out from the block and the next one before the block is
            // changed. Length and loop switch then change as a pair while observing is off, which
            // leaves one long block without a loop to record into.
            const double extent = loopPhraseLengthFormSongPhraseIndex(index, next);
            mm.disableObserving();
            block->setSongPhLength(extent);
            block->setLoopSwitch(false);
            mm.enableObserving();
        }
        return;
    }
    model::AppModel& app = mm.appModel();
    // The active section has to be saved before it is overwritten on the next line, because
    // finishRecExit restores it from here.
    recHistoryActiveSection_ = app.activeSection();
    app.setActiveSection(kRecordingSection);
    recSetupSectionForPhrase(index);
    const int recordedPart = index % kPartCount;
    std::vector<std::int32_t> songParts;
    for (int p = 0; p < kPartCount; ++p) {
        model::TrackModel* part = mm.trackModelAtIndex(p);
        if (part == nullptr) continue;
        if (p == recordedPart) {
            part->setActivePhrase(index);
            part->setIsPlayable(false);
            // The recorded part's history is the recorded slot itself, not what the part played
            // before, so the exit brings the new take into play.
            recHistoryActivePhrases_[static_cast<std::size_t>(p)] = index;
        } else {
            recHistoryActivePhrases_[static_cast<std::size_t>(p)] = part->activePhrase();
            // A part at -1 is playing song blocks. These are collected and silenced together
            // below, and the exit recognises them by the same -1 in the history.
            if (part->activePhrase() == -1) songParts.push_back(p);
        }
    }
    if (PatternPhrase* phrase = patternPhraseAtIndex(index)) {
        // The phrase's events are rebuilt from its base data before playback is enabled. Enabling
        // it here is needed only when the transport or the count-in is already running.
        phrase->updateSongEventsFromBaseSmf();
        if (isPlaying() || isPreCount()) enablePatternPhrasePlaybackAtIndexArray({index}, kRecordingSection, true);
    }
    // The other parts: song blocks fall silent, pattern phrases follow the
    // recorded phrase's chord.
    if (!songParts.empty()) disableSongTrackPlaybackAtIndexArray(songParts);
    const std::vector<std::int32_t> others = recOtherPatternSlots();
    if (!others.empty()) updateDataOfPatternPhraseAtIndexArray(others, kRecordingSection, false, false, false);
    const model::SectionModel* section = mm.sectionModelAtIndex(kRecordingSection);
    const double length = section ? section->sectionLength() : 0.0;
    // Section length is in beats, so 4 beats become 4 * kQuarterNoteTick ticks. A negative length
    // is raised to 0 before the cast to unsigned, and a length of 0 leaves the loop range alone.
    const auto end = static_cast<std::uint32_t>(std::max(0.0, length) * kQuarterNoteTick);
    if (end > 0) pattSeq_->setLoopRangeWithStartPosition(0, end, true);
}

// Repeats the steps of the entry that depend on the recorded phrase's length and source chord: the
// section set-up, the other parts' data and the loop range. The saved history and the active
// section are not touched, so it can run repeatedly during standby.
void SequenceManager::recSetupPatternRecordingSection() {
    if (!isRecordingStandby_ || recDestPhraseIndex_ < 0) return;
    recSetupSectionForPhrase(recDestPhraseIndex_);
    const std::vector<std::int32_t> others = recOtherPatternSlots();
    if (!others.empty()) updateDataOfPatternPhraseAtIndexArray(others, kRecordingSection, false, false, false);
    const model::SectionModel* section = modelManager_->sectionModelAtIndex(kRecordingSection);
    const auto end = static_cast<std::uint32_t>(std::max(0.0, section ? section->sectionLength() : 0.0) * kQuarterNoteTick);
    if (end > 0) pattSeq_->setLoopRangeWithStartPosition(0, end, true);
}

void SequenceManager::recStartWithSeqMode(SeqMode mode, std::int32_t index) {
    const SongSeqRef& seq = mode == kSeqModePattern ? pattSeq_ : songSeq_;
    SongTrackRecRef track = recTrackOf(mode, index);
    if (!track) return;
    const model::AppModel& app = modelManager_->appModel();
    // The quantize choice is a note length in beats, turned into ticks and rounded to the nearest
    // one, so half a beat gives kQuarterNoteTick / 2. A length of 0 or less gives a grid of 0.
    const double beats = model::ModelManager::durationForNoteAtIndex(app.recQuantize());
    const auto grid = static_cast<std::int32_t>(beats > 0 ? std::lround(beats * kQuarterNoteTick) : 0);
    // The one-loop option is passed on for patterns alone; a song take ignores the setting.
    const std::int32_t flags = mode == kSeqModePattern && app.recIsOneLoop() ? kRecOptionOneLoop : 0;
    // Replace settings left from an earlier take are cleared first. With recMode 0 they are then
    // set for the whole take: everything when recTarget is 0, otherwise controllers and pitch
    // bend, which keeps the notes. In other modes nothing is replaced from the start.
    track->disableToReplaceAll();
    if (app.recMode() == 0) {
        if (app.recTarget() == 0) {
            track->enableToReplaceAll();
        } else {
            track->enableToReplaceAllControlChanges();
            track->enableToReplacePitchBend();
        }
    }
    // A stopped transport is moved back to the start of its measure. Integer division does the
    // rounding: with 1920 ticks to a measure, position 5000 becomes 5000 / 1920 * 1920 = 3840.
    // Both sequences move inside one timer-disabled block, and the test on m avoids a division by
    // zero.
    if (!isPlaying()) {
        doBlockDuringSeqTimerDisable([&] {
            for (const SongSeqRef& s : {songSeq_, pattSeq_}) {
                const std::uint32_t m = s->oneMeasureTick();
                if (m > 0) s->seekSeqPosition(s->seqPositionTick() / m * m);
            }
        });
    }
    // The hub hears the track's record states (the exit waits for its off).
    track->setDelegate(this);
    // The track is put on standby before the destination is published, so the render thread cannot
    // hand a message to a track that is not yet armed.
    seq->recStandby(track, flags, grid);
    setRecDest(seq, track);
}

void SequenceManager::recStopWithSeqMode(SeqMode mode, std::int32_t index) {
    SongTrackRecRef track = recTrackOf(mode, index);
    if (!track) return;
    // The destination is withdrawn before the track is stopped, so later drains find nowhere to
    // record. A tick already under way may still hold the old pair.
    setRecDest(nullptr, nullptr);
    (mode == kSeqModePattern ? pattSeq_ : songSeq_)->recStop(track);
}

void SequenceManager::recExitWithSeqMode(SeqMode mode, std::int32_t index, bool isSongResize) {
    // An exit needs an entry before it, and a second exit while one is waiting for its track is
    // ignored, so a take is not stored twice.
    if (!isRecordingStandby_ || pendingRecExit_) return;
    // The pending exit keeps its own reference to the track, so the off report can be matched to
    // it later.
    PendingRecExit exit{mode, index, isSongResize, recTrackOf(mode, index)};
    // A track still armed is stopped first, so that its take ends.
    if (exit.track && exit.track->isRecordingOrRecStandby()) recStopWithSeqMode(mode, index);
    if (exit.track && exit.track->isTakeActive()) {
        // The track's events can be read once its take has ended: its off
        // report finishes the exit, whether or not the transport still runs.
        pendingRecExit_ = std::move(exit);
        // Standby stays set while the exit waits, so no new entry can begin before finishRecExit
        // has run.
        return;
    }
    finishRecExit(exit);
}

// Stores the take and undoes what the entry set up. It runs straight from recExitWithSeqMode when
// no take is active, otherwise from the track's off report.
void SequenceManager::finishRecExit(const PendingRecExit& exit) {
    auto& mm = *modelManager_;
    if (exit.mode != kSeqModePattern) {
        if (SongPhrase* block = songPhraseAtIndex(exit.index); block && exit.track) {
            const auto events = songSeq_->eventsOfEventType(0, exit.track);
            // When no event list comes back, the block keeps the events it has.
            if (events) block->storeSongEvents(*events, exit.isSongResize);
        }
    } else {
        // Still set when no off report has come before this point, in which case click and tempo
        // are returned to playback here. After an off report the flag is already false and this is
        // skipped.
        if (isRecording_) {
            isRecording_ = false;
            followRecordingClickAndTempo(false);
        }
        if (PatternPhrase* phrase = patternPhraseAtIndex(exit.index); phrase && exit.track) {
            const auto events = pattSeq_->eventsOfEventType(0, exit.track);
            // A take can hold note-ons that overlap on the same note, so the list goes through the
            // duplicate correction before the phrase stores it.
            if (events) phrase->storeSongEvents(SequenceTool::arrayByCorrectingDuplicateNoteOnFromSongEvents(*events));
        }
        const auto savedSection = static_cast<std::int32_t>(recHistoryActiveSection_);
        std::vector<std::int32_t> songParts, slots;
        for (int p = 0; p < kPartCount; ++p) {
            const std::int64_t h = recHistoryActivePhrases_[static_cast<std::size_t>(p)];
            // Sorts the parts by what they played at entry: -1 returns to song blocks, a slot with
            // a phrase returns to that phrase, and any other value is left alone.
            if (h == -1) {
                songParts.push_back(p);
            } else if (h >= 0 && patternPhraseAtIndex(static_cast<int>(h))) {
                slots.push_back(static_cast<std::int32_t>(h));
            }
        }
        if (!songParts.empty()) {
            updateDataOfSongTrackAtIndexArray(songParts);
            enableSongTrackPlaybackAtIndexArray(songParts);
        }
        if (!slots.empty()) updateDataOfPatternPhraseAtIndexArray(slots, savedSection, false, false, false);
        mm.appModel().setActiveSection(recHistoryActiveSection_);
        const model::SectionModel* saved = mm.sectionModelAtIndex(savedSection);
        if (saved) {
            // Here the length is cut to whole beats before it becomes ticks: 4.5 beats give 4 *
            // kQuarterNoteTick. The recorded phrase may be longer than the restored section, so a
            // position at or past this end goes back to the top.
            const auto end = static_cast<std::uint32_t>(std::trunc(std::max(0.0, saved->sectionLength()))) * kQuarterNoteTick;
            if (pattSeq_->seqPositionTick() >= end) top();
        }
        // The section counts as playing when at least one part has an active phrase other than -1
        // or -2 and the transport is running.
        bool somePattern = false;
        for (int p = 0; p < kPartCount; ++p) {
            const model::TrackModel* part = mm.trackModelAtIndex(p);
            somePattern = somePattern || (part && part->activePhrase() != -1 && part->activePhrase() != -2);
        }
        changeSectionState(somePattern && isPlaying() ? kSectionStatePlaying : kSectionStateStopped, savedSection, true);
    }
    // The state is released last, once the take is stored and the parts are restored. From here a
    // new entry is accepted.
    isRecordingStandby_ = false;
    setRecDest(nullptr, nullptr);
    recDestPhraseIndex_ = -1;
}

// With recMode 1 a controller's old events are replaced from touch to release. In other modes, or
// with no destination, the call does nothing, so a touch cannot alter what recStartWithSeqMode
// chose for the take.
void SequenceManager::recTouchedCCNumber(std::int64_t number) {
    if (modelManager_->appModel().recMode() != 1) return;
    if (RecDest* d = recDest_.load(std::memory_order_acquire))
        d->track->enableToReplaceControlChange(static_cast<std::uint8_t>(number & 0xFF));
}

// Ends the replacement begun by the touch. The mode test matters here too: without it, a release
// would switch off a replacement meant to last the whole take.
void SequenceManager::recReleasedCCNumber(std::int64_t number) {
    if (modelManager_->appModel().recMode() != 1) return;
    if (RecDest* d = recDest_.load(std::memory_order_acquire))
        d->track->disableToReplaceControlChange(static_cast<std::uint8_t>(number & 0xFF));
}

void SequenceManager::recTouchedPitchBend() {
    if (modelManager_->appModel().recMode() != 1) return;
    if (RecDest* d = recDest_.load(std::memory_order_acquire)) d->track->enableToReplacePitchBend();
}

void SequenceManager::recReleasedPitchBend() {
    if (modelManager_->appModel().recMode() != 1) return;
    if (RecDest* d = recDest_.load(std::memory_order_acquire)) d->track->disableToReplacePitchBend();
}

// The factor is applied to the model's tempo each time and the model is not changed, so leaving
// returns exactly to it: at 100 bpm with index 0, entry sets 50 and exit sets 100.
void SequenceManager::setRecTempoIsEntry(bool isEntry) {
    const auto tempo = static_cast<float>(modelManager_->commonModel().tempo());
    setBpm(isEntry ? tempo * recTempoFactor(modelManager_->appModel().recTempo()) : tempo);
}

// Click and tempo change together, each between its recording and playback setting. The click is
// switched on the song sequence for pattern takes as well.
void SequenceManager::followRecordingClickAndTempo(bool recording) {
    const model::AppModel& app = modelManager_->appModel();
    songSeq_->setIsClickOn(recording ? app.metroRecSw() : app.metroPlySw());
    setRecTempoIsEntry(recording);
}

void SequenceManager::recTrackDidChangeRecState(SongTrackRec& track, std::int32_t state, bool automatically) {
    const bool recording = state != kRecStateOff;
    if (!recording && automatically) {
        // A take that ended by itself (one loop) becomes its undo step here.
        bool inSong = false;
        // The report does not say which sequence the track belongs to, so the song's tracks are
        // searched; a track not found there is taken as the pattern's.
        for (const SongTrackRef& t : songSeq_->seqTracks()) inSong = inSong || t.get() == &track;
        SongTrackRecRef ref = std::static_pointer_cast<SongTrackRec>(track.shared_from_this());
        (inSong ? songSeq_ : pattSeq_)->notifyRecStop(ref);
    }
    followRecordingClickAndTempo(recording);
    isRecording_ = recording;
    SeqMode mode = kSeqModePattern;
    int index = -1;
    std::uint32_t voice = kNoVoice;
    // The delegate is told before a pending exit is finished, so the take is not yet stored when
    // it hears of the off state. A track without an owner is not reported.
    if (copies_.ownerOf(&track, &mode, &index, &voice)) {
        SequenceManagerDelegate* d = delegate();
        if (d && d->respondsToDidChangeRecState()) d->sequenceManagerDidChangeRecState(*this, state, mode, index);
    }
    if (!recording && pendingRecExit_ && pendingRecExit_->track.get() == &track) {
        // The pending exit is moved out and cleared before it is finished, so a further report
        // during finishRecExit cannot finish it again.
        const PendingRecExit exit = std::move(*pendingRecExit_);
        pendingRecExit_.reset();
        finishRecExit(exit);
    }
}

// Render thread. Records are [n][n - 1 message bytes]; a record whose n is
// below 2 is corrupt and is consumed and passed over.
void SequenceManager::recMessage(MidiByteRing& ring) {
    // The read leaves the bytes in the ring; they are removed by the discard at the end, once it
    // is known how many formed whole records.
    const std::uint32_t n = MidiByteRingRead(&ring, recScratch_.data(), static_cast<std::uint32_t>(recScratch_.size()), true);
    if (n == 0) return;
    RenderTickScope tick;  // what recDest_ points to stays alive until the bracket ends
    RecDest* dest = recDest_.load(std::memory_order_acquire);
    std::uint32_t pos = 0;
    while (pos < n) {
        const std::uint32_t len = recScratch_[pos];
        // A length of 0 would never move the position on, so one byte is skipped to guarantee
        // progress.
        if (len < 2) {
            pos += 1;
            continue;
        }
        // For example, the bytes 4, 90, 3C, 64, 3, C0 (hex) hold one whole record and the start of
        // a second: pos reaches 4, 4 + 3 exceeds 6, and 4 bytes are discarded.
        if (pos + len > n) break;  // the rest waits for the next drain
        // The length byte is left out of the message. Without a destination the records are still
        // consumed, so old input does not turn up in a later take.
        if (dest) dest->sequence->recMidiMessage(recScratch_.data() + pos + 1, static_cast<std::uint16_t>(len - 1), dest->track);
        pos += len;
    }
    MidiByteRingDiscard(&ring, pos);
}

}  // namespace nw::sequencer
