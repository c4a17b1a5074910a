// Pattern phrases, sections and chains: one playable phrase per slot
// (section x 8 + part), rendered for its section's chords on the renderer's
// thread and enabled on its part at the next measure (or from its top with a
// restart), the section-state table the main screen shows, and the chain of
// sections that chain play walks. Main thread, except the measure handler,
// which runs on the render thread and only clears flags, restarts the
// pattern sequence and posts to the main queue.
#include <charconv>
#include <cmath>

#include "model/ModelManager.h"
#include "sequencer/LiveRegistry.h"
#include "sequencer/hub/HubPost.h"
#include "sequencer/hub/SequenceManager.h"

namespace nw::sequencer {

namespace {

// A slot is section * kPartCount + part, so with eight parts slot 19 is part 3 of section 2.
// Methods that split a slot with % test it here first, since a negative slot would give a negative
// part.
bool validSlot(int slot) { return slot >= 0 && slot < kPatternPhraseCount; }
bool validSection(int section) { return section >= 0 && section < kSectionCount; }

// The hub under `id` on the main queue, or null once it is gone.
SequenceManager* liveHub(std::uint64_t id) { return LiveRegistry<SequenceManager>::find(id); }

}  // namespace

// ---- Helpers shared by the phrase and block rooms ----

model::PhraseModel* SequenceManager::phraseModel(int slot) const { return modelManager_->phraseModelAtIndex(slot); }

model::SongPhraseModel* SequenceManager::blockModel(int block) const {
    return modelManager_->songPhraseModelAtIndex(block);
}

// The result is 0 to 15, or -1 when the part is out of range or the model holds no channel in that
// range.
int SequenceManager::channelOfPart(std::int64_t part) const {
    if (part < 0 || part >= kPartCount) return -1;
    const std::int64_t ch = modelManager_->commonModel().channelOfTrackAtIndex(part);
    return ch >= 0 && ch < 16 ? static_cast<int>(ch) : -1;
}

// `active` is a slot number while a pattern phrase holds the part, -1 while the part follows its
// song blocks, and -2 when it has no playable phrase.
void SequenceManager::setPartActivePhrase(int part, std::int64_t active, bool playable) {
    model::TrackModel* m = modelManager_->trackModelAtIndex(part);
    if (m == nullptr) return;
    m->setActivePhrase(active);
    m->setIsPlayable(playable);
}

// `mode` tells how to read `index`: a slot for a pattern phrase, a block for a song phrase.
void SequenceManager::reportPhraseFailure(SeqMode mode, int index, std::int32_t status) {
    SequenceManagerDelegate* d = delegate();
    if (d && d->respondsToDidFailWithErrorPhraseIndex())
        d->sequenceManagerDidFailWithErrorPhraseIndex(*this, status, mode, index);
}

// The render thread decides chain steps from these copies instead of reading the models, so they
// must be refreshed after the active section, its length or the chain switch changes.
void SequenceManager::refreshSectionCopies() {
    const std::int64_t active = modelManager_->appModel().activeSection();
    std::uint32_t length = 0;
    if (const model::SectionModel* s = modelManager_->sectionModelAtIndex(static_cast<std::int32_t>(active))) {
        const double beats = s->sectionLength();
        // NaN and infinity fail these tests too, so the cast meets a finite value. Part beats are
        // cut: 15.75 beats count as 15 quarter notes. Otherwise the length stays 0, which the
        // chain check takes as a section already at its end.
        if (beats > 0 && beats < 1e6) length = static_cast<std::uint32_t>(std::floor(beats)) * kQuarterNoteTick;
    }
    copies_.setSectionPlay(modelManager_->commonModel().chainPlay(), static_cast<int>(active), length);
}

// ---- Phrase objects ----

PatternPhrase* SequenceManager::patternPhraseAtIndex(int slot) const {
    // The dictionary owns the phrase. The pointer is good until the slot is removed or created
    // again, so it must not be kept across either.
    const auto it = pattPhraseDictionary_.find(slot);
    return it == pattPhraseDictionary_.end() ? nullptr : it->second.get();
}

// Builds the phrase object but does not start it; enabling does that. The old phrase goes first,
// so a failure below leaves the slot without a phrase object rather than with the previous one.
bool SequenceManager::createPatternPhraseAtIndex(int slot, const std::optional<std::string>& path) {
    if (!validSlot(slot)) return false;
    // Not direct: an old track that is playing sounds on to the next measure while its successor
    // is set up.
    removePatternPhraseAtIndex(slot, false);
    std::unique_ptr<PatternPhrase> phrase = PatternPhrase::initWithPhraseIndex(slot, path, this);
    if (!phrase || !phrase->songTrack()) return false;
    if (const auto status = phrase->lastReadStatus(); status != platform::audio::kSequenceNoErr) {
        // Data that does not read is not played; the model keeps it as it is.
        reportPhraseFailure(kSeqModePattern, slot, status);
        return false;
    }
    phrase->setDelegate(this);
    phrase->songTrack()->setDelegate(this);
    const model::PhraseModel* m = phraseModel(slot);
    // Registers the track's address under this slot, which is how later state and error reports
    // from the track find their way back to a phrase index.
    copies_.setOwner(kSeqModePattern, slot, phrase->songTrack().get(),
                     m ? packVoice(m->phraseVceMSB(), m->phraseVceLSB(), m->phraseVcePgm()) : kNoVoice);
    pattPhraseDictionary_[slot] = std::move(phrase);
    return true;
}

// Takes away the phrase object and its track but leaves the part's active phrase in the model as
// it is; clearPatternPhraseAtIndex also resets that.
void SequenceManager::removePatternPhraseAtIndex(int slot, bool isDirectly) {
    const auto it = pattPhraseDictionary_.find(slot);
    if (it == pattPhraseDictionary_.end()) return;
    // A tick of 0 stops the track and drops it from the sequence at once. With a measure's ticks
    // the sequence holds it, tagged for removal, until its stop is reported.
    removeSongTrack(it->second->songTrack(), isDirectly ? 0 : songSeq_->oneMeasureTick(), kSeqModePattern);
    // A stop that is reported later finds no owner, so handleTrackStateOnMain recognises the
    // pattern track by the tag posted with the report.
    copies_.clearOwner(kSeqModePattern, slot);
    pattPhraseDictionary_.erase(it);
}

void SequenceManager::clearPatternPhraseAtIndex(int slot, bool directly) {
    if (!validSlot(slot)) return;
    const model::TrackModel* part = modelManager_->trackModelAtIndex(slot % kPartCount);
    // Must be read before the removal, because the lookup finds nothing afterwards. A part that
    // has moved on to another slot keeps its active phrase.
    const bool wasActive = patternPhraseAtIndex(slot) && part && part->activePhrase() == slot;
    removePatternPhraseAtIndex(slot, directly);
    if (wasActive) setPartActivePhrase(slot % kPartCount, -2, false);
}

void SequenceManager::clearAllPhrases() {
    for (int slot = 0; slot < kPatternPhraseCount; ++slot) clearPatternPhraseAtIndex(slot, true);
    for (int block = 0; block < kSongPhraseCount; ++block) clearSongPhraseAtIndex(block);
}

void SequenceManager::requestEventsOfPatternPhraseAtIndex(int slot, SongEventType type) {
    PatternPhrase* phrase = patternPhraseAtIndex(slot);
    if (phrase == nullptr) return;
    // A failed read is delivered as an empty list, so the delegate still gets its answer; a slot
    // without a phrase gets none.
    const EventList events = pattSeq_->eventsOfEventType(type, phrase->songTrack()).value_or(EventList{});
    SequenceManagerDelegate* d = delegate();
    if (d && d->respondsToSongEvents()) d->sequenceManagerSongEvents(*this, events, type, kSeqModePattern, slot);
}

void SequenceManager::patternPhraseDidChangeSongEvents(PatternPhrase& phrase, const EventList& events, std::int32_t) {
    const SongTrackRef track = phrase.songTrack();
    pattSeq_->removeEventsOfEventType(0, track);
    pattSeq_->setEvents(events, track);
}

// ---- Rendering ----

void SequenceManager::updateDataOfPatternPhraseAtIndexArray(const std::vector<std::int32_t>& slots, int section,
                                                            bool isEnablePlayback, bool isRestart, bool isSeqPlay) {
    // Loads one style per slot into the shared renderer and returns at once; renderFinishedOnMain
    // takes the result up later. Slots without a phrase are not rendered but stay in `slots`,
    // because enabling them is what clears their parts.
    StyleRenderer& r = styleRenderer();
    r.resetAllParameters();
    r.setTimeDivision(kQuarterNoteTick);
    r.readyForConvertCancellingPreviouseConvert(true);
    std::int32_t numerator = 4, denominator = 4;
    model::ModelManager::timeSignatureAtIndex(modelManager_->commonModel().commonTimeSig(), &numerator, &denominator);
    // Counted in quarter notes, the unit of the section length: 6/8 gives 6 * 4 / 8 = 3, so a
    // section of 12 beats has 4 measures.
    const double beatsPerMeasure = denominator > 0 ? numerator * 4.0 / denominator : 4.0;
    double measures = 0;
    if (const model::SectionModel* s = modelManager_->sectionModelAtIndex(section))
        measures = beatsPerMeasure > 0 ? s->sectionLength() / beatsPerMeasure : 0;
    // Part measures are cut, so 10 beats in 4/4 give 2. The limit keeps the value within 16 bits,
    // and a missing section or unusable length gives 0.
    const auto measures16 =
        static_cast<std::uint16_t>(std::isfinite(measures) && measures > 0 ? std::min(measures, 65535.0) : 0.0);
    bool first = true;
    for (const std::int32_t slot : slots) {
        PatternPhrase* phrase = patternPhraseAtIndex(slot);
        if (phrase == nullptr) continue;
        // The call takes the section and not the slot, so one phrase makes it for the whole batch.
        if (first) phrase->setChordPropertiesAtSectionIndex(section);
        first = false;
        r.setSectionMeasureLength(phrase->styleSection(), measures16);
        // The slot number as text is the key under which the result comes back: slot 19 goes in as
        // "19" and is parsed again in renderFinishedOnMain.
        if (phrase->styleData()) r.addStyle(phrase->styleData(), std::to_string(slot));
    }
    // A later render abandons this one: only the newest generation's result is taken.
    const std::uint64_t generation = ++renderGeneration_;
    // Generations are counted up before use, which leaves 0 free to mean that no render is
    // awaited.
    pendingRender_ = generation;
    // The blocks carry the hub's number instead of `this`, since the hub may be gone by the time
    // they run.
    const std::uint64_t id = liveId_;
    r.convertToSmfOutputUsingBlockAsynchronously(
        [id, generation, slots, section, isEnablePlayback, isRestart, isSeqPlay](StyleDictionary result) {
            // The renderer's thread: nothing here but the hand-off.
            dispatch::mainQueue()->async(
                [id, generation, slots, section, isEnablePlayback, isRestart, isSeqPlay, result = std::move(result)] {
                    if (SequenceManager* self = liveHub(id))
                        self->renderFinishedOnMain(generation, result, slots, section, isEnablePlayback, isRestart,
                                                   isSeqPlay);
                });
        });
}

void SequenceManager::renderFinishedOnMain(std::uint64_t generation, const StyleDictionary& result,
                                           std::vector<std::int32_t> slots, int section, bool isEnablePlayback,
                                           bool isRestart, bool isSeqPlay) {
    // An overtaken render is dropped whole: its data, its enabling, its start and its notice to
    // the delegate.
    if (generation != pendingRender_) return;  // a newer render took over
    pendingRender_ = 0;
    for (const auto& [key, data] : result) {
        int slot = -1;
        const auto [end, ec] = std::from_chars(key.data(), key.data() + key.size(), slot);
        // The whole key must be a number; "12a" parses as 12 but stops before the end and is
        // skipped.
        if (ec != std::errc() || end != key.data() + key.size()) continue;
        PatternPhrase* phrase = patternPhraseAtIndex(slot);
        // The phrase may have been removed while the renderer worked.
        if (phrase == nullptr || !data) continue;
        const plist::Data smf(data->begin(), data->end());
        // Two steps: the rendered file becomes the phrase's chord track, then the section's song
        // events are made from that. A failure skips the second step for this slot and the loop
        // goes on with the others.
        if (const auto status = phrase->convertChordTrackFromChordSmf(smf); status != platform::audio::kSequenceNoErr) {
            reportPhraseFailure(kSeqModePattern, slot, status);
            continue;
        }
        phrase->updateSongEventsFromChordTrackAtSectionIndex(section);
    }
    // Enabling follows the loop so that tracks start with their new events, and comes before
    // start() so that they are registered when the sequence begins to run.
    if (isEnablePlayback) enablePatternPhrasePlaybackAtIndexArray(slots, section, isRestart);
    if (isSeqPlay && !isPlaying()) start();
    SequenceManagerDelegate* d = delegate();
    if (d && d->respondsToDidFinishUpdatingPatternPhrase())
        d->sequenceManagerDidFinishUpdatingPatternPhraseAtIndexArray(*this, slots);
}

// ---- Enabling and disabling ----

void SequenceManager::enablePatternPhrasePlaybackAtIndex(int slot, int section, bool isRestart) {
    // Makes this slot the one pattern phrase of its part: other tracks on the part's channel are
    // stopped at the next measure, then the slot's own track is added, tagged and entered in the
    // model.
    if (!validSlot(slot)) return;
    const int part = slot % kPartCount;
    const int ch = channelOfPart(part);
    const std::uint32_t measure = songSeq_->oneMeasureTick();
    PatternPhrase* phrase = patternPhraseAtIndex(slot);
    const SongTrackRef own = phrase ? SongTrackRef(phrase->songTrack()) : nullptr;
    bool alreadyPlaying = false;
    // At most one pattern track plays on a part: the newest on its channel.
    for (std::size_t i = pattTrackArray_.size(); i-- > 0;) {
        // A counted copy, because removeSongTrack erases the array's own reference. The loop ends
        // right after the first match, so the erase cannot upset the index.
        const SongTrackRef t = pattTrackArray_[i];
        if (t->trackCh() != ch) continue;
        // The slot's own track is already registered: it is left running and not added a second
        // time below.
        if (t == own) {
            alreadyPlaying = true;
        } else {
            removeSongTrack(t, measure, kSeqModePattern);
        }
        break;
    }
    // The part leaves its song blocks at the next measure.
    const std::vector<SongTrackRef> songTracks = songTrackArray_;
    // Walks a copy, since removeSongTrack erases from songTrackArray_ itself.
    for (auto it = songTracks.rbegin(); it != songTracks.rend(); ++it) {
        if ((*it)->trackCh() == ch) removeSongTrack(*it, measure, kSeqModeSong);
    }
    // An empty slot still counts as a choice: what played on the part has been told to stop, and
    // the part is marked as having nothing playable.
    if (!own) {
        setPartActivePhrase(part, -2, false);
        return;
    }
    // 0xFFFFFFFF is no tick count here: addSongTrack takes it as the order to start the track from
    // its top.
    if (!alreadyPlaying) addSongTrack(own, isRestart ? 0xFFFFFFFFu : measure, kSeqModePattern);
    own->setTrackTag(kTrackTagPatternPhrase);
    // The section travels in the tag so that a state report can be credited to it from the tag
    // alone, even after the phrase object is gone. sectionStateOfTrackOnMain reads it back with
    // the same mask.
    own->setTrackTag(kTrackTagPatternPhrase + static_cast<std::uint32_t>(section & kTrackTagSectionMask));
    setPartActivePhrase(part, slot, true);
}

void SequenceManager::enablePatternPhrasePlaybackAtIndexArray(const std::vector<std::int32_t>& slots, int section,
                                                              bool isRestart) {
    std::uint8_t withPhrase = 0;
    for (const std::int32_t slot : slots) {
        if (patternPhraseAtIndex(slot)) ++withPhrase;
    }
    // Only a request for a full set of parts can be an empty section. A single slot without a
    // phrase just clears its part.
    const bool empty = slots.size() == kPartCount && withPhrase == 0;
    // The model comes first, because refreshSectionCopies reads the active section back from it.
    modelManager_->appModel().setActiveSection(section);
    refreshSectionCopies();
    // With no tracks to report a state, the section would show no change. The flag makes the
    // song's next measure start announce it instead.
    if (empty) sectionDummyStartOn_.store(true, std::memory_order_release);
    for (const std::int32_t slot : slots) {
        if (empty && validSlot(slot)) {
            // Parts that follow their song blocks keep them.
            const model::TrackModel* m = modelManager_->trackModelAtIndex(slot % kPartCount);
            if (m && m->activePhrase() == -1) continue;
        }
        enablePatternPhrasePlaybackAtIndex(slot, section, isRestart);
    }
    if (isRestart) fireSequencerOfPatternAtSectionIndex();
}

// The part is marked unplayable at once, even if the track sounds on to the next measure. The
// phrase object stays, so it can be enabled again without being created anew.
void SequenceManager::disablePatternPhrasePlaybackAtIndex(int slot, bool isQuantize) {
    PatternPhrase* phrase = patternPhraseAtIndex(slot);
    if (phrase == nullptr) return;
    removeSongTrack(phrase->songTrack(), isQuantize ? songSeq_->oneMeasureTick() : 0, kSeqModePattern);
    setPartActivePhrase(slot % kPartCount, -2, false);
}

void SequenceManager::disablePatternPhrasePlaybackAtIndexArray(const std::vector<std::int32_t>& slots, bool isQuantize) {
    for (const std::int32_t slot : slots) disablePatternPhrasePlaybackAtIndex(slot, isQuantize);
}

// ---- Section states ----

SectionState SequenceManager::sectionState(int section) const {
    // An index outside the table reads as stopped.
    return validSection(section) ? sectionStates_[static_cast<std::size_t>(section)] : kSectionStateStopped;
}

// Moves one section in the table and tells the delegate. Unforced changes come from single track
// reports and must fit the current state; forced ones skip those checks, but still do nothing when
// the state is already set.
void SequenceManager::changeSectionState(SectionState state, int section, bool isForce) {
    if (!validSection(section)) return;
    const SectionState current = sectionStates_[static_cast<std::size_t>(section)];
    if (state == current) return;
    // A section's parts report one by one, so a late report must not undo the section's progress.
    // If part 0 is waiting to stop and part 1 then reports playing, the section stays waiting to
    // stop.
    if (!isForce) {
        const bool busy = current == kSectionStatePlaying || current == kSectionStateWaitingToStop;
        if (state == kSectionStateWaitingToStart && busy) return;
        if (state == kSectionStatePlaying && current == kSectionStateWaitingToStop) return;
        if (state == kSectionStateWaitingToStop && !busy) return;
    }
    SequenceManagerDelegate* d = delegate();
    // Without a delegate that hears section states, the table stays unchanged as well.
    if (d == nullptr || !d->respondsToDidChangeSectionState()) return;
    // At most one section waits to start; a section that plays ends the others' wait to stop.
    const SectionState others = state == kSectionStateWaitingToStart ? kSectionStateWaitingToStart
                                : state == kSectionStatePlaying      ? kSectionStateWaitingToStop
                                                                     : -1;
    // Stopping has no `others` to settle (-1), so the nested calls go one level deep and end
    // there.
    for (int s = 0; others >= 0 && s < kSectionCount; ++s) {
        if (s != section && sectionStates_[static_cast<std::size_t>(s)] == others)
            changeSectionState(kSectionStateStopped, s, true);
    }
    // The delegate is told before the entry is written, so sectionState() still gives the old
    // state during this call.
    d->sequenceManagerDidChangeSectionState(*this, state, section);
    sectionStates_[static_cast<std::size_t>(section)] = state;
}

// Turns one track's report into its section's state. `state` is the one posted with the report,
// while the scan below looks at what the tracks are doing now.
void SequenceManager::sectionStateOfTrackOnMain(std::uint32_t tag, TrackState state) {
    if (!(tag & kTrackTagPatternPhrase)) return;
    const int section = static_cast<int>(tag & kTrackTagSectionMask);
    bool sectionSounds = false;
    // Scans the sequence and not pattTrackArray_: a track waiting to stop has already left that
    // array but still sounds.
    for (const SongTrackRef& t : pattSeq_->seqTracks()) {
        const std::uint32_t tt = t->trackTag();
        const TrackState ts = t->trackState();
        if ((tt & kTrackTagPatternPhrase) && static_cast<int>(tt & kTrackTagSectionMask) == section &&
            (ts == kTrackStatePlaying || ts == kTrackStateWaitingToStop))
            sectionSounds = true;
    }
    switch (state) {
        case kTrackStateWaitingToStart:
            changeSectionState(kSectionStateWaitingToStart, section, false);
            break;
        case kTrackStateWaitingToStop:
            changeSectionState(kSectionStateWaitingToStop, section, false);
            break;
        case kTrackStatePlaying:
            changeSectionState(kSectionStatePlaying, section, false);
            break;
        default:
            // One part falling silent does not stop the section while another of its tracks plays
            // or waits to stop.
            if (!sectionSounds) changeSectionState(kSectionStateStopped, section, false);
            break;
    }
}

void SequenceManager::sectionStateOfSequenceOnMain(SeqState state) {
    // Forced, because a stopped sequence ends sections in whatever state they are, including those
    // waiting to start.
    if (state == kSeqStateStopped) {
        for (int s = 0; s < kSectionCount; ++s) changeSectionState(kSectionStateStopped, s, true);
        return;
    }
    if (state != kSeqStatePlaying) return;
    for (const SongTrackRef& t : pattTrackArray_) {
        const TrackState ts = t->trackState();
        // The first registered track that sounds decides which section is shown as playing; the
        // rest are not looked at.
        if (pattSeq_->containsTrack(t.get()) && (ts == kTrackStatePlaying || ts == kTrackStateWaitingToStop)) {
            changeSectionState(kSectionStatePlaying, static_cast<int>(t->trackTag() & kTrackTagSectionMask), true);
            return;
        }
    }
}

// ---- Chains ----

bool SequenceManager::isSectionEmpty(int section) const {
    // Judged by the models' valid flags and not by phrase objects, so a section can count as
    // filled before its phrases are created. With eight parts, section 2 covers slots 16 to 23.
    for (int part = 0; part < kPartCount; ++part) {
        const model::PhraseModel* m = phraseModel(section * kPartCount + part);
        if (m && m->isValid()) return false;
    }
    return true;
}

namespace {

// The section at display position `position`, or -1.
int sectionAtPosition(const plist::Array& positions, std::int64_t position) {
    // The array is indexed by section and holds positions: with [2, 0, 1], position 0 belongs to
    // section 1. If two sections share a position, the lower section wins, and an array that is
    // too short is simply searched to its end.
    for (int s = 0; s < kSectionCount && s < static_cast<int>(positions.size()); ++s) {
        if (positions[static_cast<std::size_t>(s)].integerValue().value_or(-1) == position) return s;
    }
    return -1;
}

}  // namespace

std::vector<std::int32_t> SequenceManager::chainSections() const {
    const plist::Array& positions = modelManager_->commonModel().sectionPositions();
    std::vector<std::int32_t> chain;
    // Walks in display order, skips empty sections before the first filled one and stops at the
    // first gap after it. The order empty, 3, 5, empty, 7 gives the chain 3, 5.
    for (int position = 0; position < kSectionCount; ++position) {
        const int s = sectionAtPosition(positions, position);
        if (s < 0) continue;
        if (!isSectionEmpty(s)) {
            chain.push_back(s);
        } else if (!chain.empty()) {
            break;
        }
    }
    return chain;
}

std::int32_t SequenceManager::nextChainSection(int section) const {
    // 255 means that there is no next section; chainStepOnMain takes it as the end of the chain.
    if (!validSection(section)) return 255;
    const plist::Array& positions = modelManager_->commonModel().sectionPositions();
    if (static_cast<std::size_t>(section) >= positions.size()) return 255;
    // With positions [2, 0, 1], section 1 stands at 0, so its successor is the section at 1, which
    // is section 2. An empty neighbour ends the chain rather than being skipped, and the last
    // position does not wrap round to the first.
    const int s = sectionAtPosition(positions, positions[static_cast<std::size_t>(section)].integerValue().value_or(-2) + 1);
    return s >= 0 && !isSectionEmpty(s) ? s : 255;
}

std::int32_t SequenceManager::prevChainSection(int section) const {
    if (!validSection(section)) return 255;
    const plist::Array& positions = modelManager_->commonModel().sectionPositions();
    if (static_cast<std::size_t>(section) >= positions.size()) return 255;
    // The mirror of nextChainSection: one position lower, with the same answer of 255 for an empty
    // or missing neighbour.
    const int s = sectionAtPosition(positions, positions[static_cast<std::size_t>(section)].integerValue().value_or(0) - 1);
    return s >= 0 && !isSectionEmpty(s) ? s : 255;
}

// ---- Measure starts (render thread) ----

void SequenceManager::patternMeasureOnRenderThread(SongSeq& seq, std::int32_t measure, std::uint8_t beat) {
    // Negative measures are the count-in, during which neither restarts nor chain steps are due.
    if (!seq.isPlaying() || measure < 0) return;
    const std::uint64_t id = liveId_;
    if (&seq == songSeq_.get()) {
        if (beat != 0) return;
        // The exchange takes the flag and clears it in one step, so each request restarts the
        // pattern once, and the restart falls on the song's measure start.
        if (isRestartOfPattern_.exchange(false, std::memory_order_acq_rel)) pattSeq_->startSeqOnSeqThreadOnly();
        if (sectionDummyStartOn_.exchange(false, std::memory_order_acq_rel)) {
            hubpost::postToMain([id] {
                SequenceManager* self = liveHub(id);
                if (self == nullptr) return;
                // Playing first, which ends the wait to stop of other sections, then stopped,
                // since the empty section has nothing that sounds. Both are forced, as no track
                // backs them.
                const auto active = static_cast<int>(self->modelManager_->appModel().activeSection());
                self->changeSectionState(kSectionStatePlaying, active, true);
                self->changeSectionState(kSectionStateStopped, active, true);
            });
        }
        return;
    }
    if (beat != 1 || !copies_.chainPlay()) return;
    const int active = copies_.activeSection();
    if (!validSection(active)) return;
    // Signed, so a position past the section's end gives a negative rest instead of a huge one. At
    // 13 beats into a 16-beat section in 4/4, 3 beats are left, less than a measure, and the step
    // is due; at 9 beats, 7 are left and it is not.
    const std::int64_t left =
        static_cast<std::int64_t>(copies_.activeSectionLengthTick()) - static_cast<std::int64_t>(seq.seqPositionTick());
    if (left > seq.oneMeasureTick() || seq.trackCount() == 0) return;
    // Posted before the section is over, as the next one must be rendered before it can be
    // enabled. The section goes along as it was at the time of the check.
    hubpost::postToMain([id, active] {
        if (SequenceManager* self = liveHub(id)) self->chainStepOnMain(active);
    });
}

void SequenceManager::chainStepOnMain(int activeSection) {
    const std::int32_t next = nextChainSection(activeSection);
    if (next == 255) {
        // The chain's end: every playing phrase stops at the next measure.
        for (int part = 0; part < kPartCount; ++part) {
            const model::TrackModel* m = modelManager_->trackModelAtIndex(part);
            // Parts at -1 or -2 have no pattern phrase to stop, so parts that follow their song
            // blocks are left alone.
            if (m && m->activePhrase() >= 0 && m->isPlayable())
                disablePatternPhrasePlaybackAtIndex(static_cast<int>(m->activePhrase()), true);
        }
        return;
    }
    std::vector<std::int32_t> slots;
    for (int part = 0; part < kPartCount; ++part) {
        const int slot = next * kPartCount + part;
        model::PhraseModel* pm = phraseModel(slot);
        const model::TrackModel* tm = modelManager_->trackModelAtIndex(part);
        // The part's own observers hear the phrase again.
        if (pm && pm->isValid() && tm && tm->activePhrase() == slot) pm->setIsValid(true);
        // The full set of slots goes in, also those without a phrase, so that parts the next
        // section leaves empty are cleared when it is enabled.
        slots.push_back(slot);
    }
    // Renders for the new section, then enables it with a restart and starts the sequencer if it
    // has stopped meanwhile. The active section changes only when that render finishes.
    updateDataOfPatternPhraseAtIndexArray(slots, next, true, true, true);
}

}  // namespace nw::sequencer
