// Song blocks: one playable object per block (0-255) whose track holds the
// block's events at their song positions, parts switched between their song
// blocks and their pattern phrases, split and combine, a block's neighbours
// on its part and how far a looping block reaches. Main thread.
#include <cmath>
#include <limits>

#include "model/ModelManager.h"
#include "sequencer/SequencerContents.h"
#include "sequencer/hub/SequenceManager.h"

namespace nw::sequencer {

namespace {

// Keeps the song-block objects in songPhraseDictionary_ in step with their models and with the
// tracks the song sequence plays. Creating a block builds its phrase, records its track's owner
// and stores it; enabling or disabling a part then adds or removes the tracks on that part's
// channel. Split and combine read events from the sequence, change the models with observing off
// and store the events back through the phrases. The neighbour search decides how far a looping
// block repeats.
bool validBlock(int block) { return block >= 0 && block < kSongPhraseCount; }

// Copies of events, so that the same event never sits in two tracks.
EventList copiesOf(const EventList& events) {
    EventList out;
    out.reserve(events.size());
    for (const SongEventRef& e : events) out.push_back(e->copy());
    return out;
}

}  // namespace

// The dictionary keeps ownership: the pointer is good only until the block is removed or created
// again, since creation removes the old phrase first.
SongPhrase* SequenceManager::songPhraseAtIndex(int block) const {
    const auto it = songPhraseDictionary_.find(block);
    return it == songPhraseDictionary_.end() ? nullptr : it->second.get();
}

// Makes the hub the track's delegate and records which block and voice the track belongs to. A
// block without a model is recorded with kNoVoice. It runs again on every event change, which also
// picks up the model's current voice.
void SequenceManager::adoptSongPhrase(SongPhrase& phrase) {
    const SongTrackRef track = phrase.songTrack();
    if (!track) return;
    track->setDelegate(this);
    const model::SongPhraseModel* m = blockModel(phrase.phraseIndex());
    copies_.setOwner(kSeqModeSong, phrase.phraseIndex(), track.get(),
                     m ? packVoice(m->voiceMSB(), m->voiceLSB(), m->voicePgm()) : kNoVoice);
}

bool SequenceManager::createSongPhraseAtIndex(int block) {
    if (!validBlock(block)) return false;
    // The old phrase goes before the new one is built, so a failed creation leaves the block with
    // no phrase at all.
    removeSongPhraseAtIndex(block);
    platform::audio::SequenceStatus status = platform::audio::kSequenceNoErr;
    std::unique_ptr<SongPhrase> phrase = SongPhrase::initWithPhraseIndex(block, std::nullopt, this, &status);
    if (!phrase) {
        // Data that does not read is not played; the model keeps it as it is.
        if (status != platform::audio::kSequenceNoErr) reportPhraseFailure(kSeqModeSong, block, status);
        return false;
    }
    adoptSongPhrase(*phrase);
    songPhraseDictionary_[block] = std::move(phrase);
    return true;
}

bool SequenceManager::createSongPhraseAtIndex(int block, int patternPhraseIndex, int section) {
    if (!validBlock(block)) return false;
    // Stays empty when the pattern phrase cannot be found or built; the song phrase is then
    // created without supplied data, as in the overload above.
    std::optional<plist::Data> data;
    if (patternPhraseIndex >= kPatternPhraseCount && patternPhraseIndex <= 1008) {
        // A copied phrase: a phrase object of its own from the phrase's style file.
        const model::PhraseModel* m = phraseModel(patternPhraseIndex);
        std::optional<std::string> path;
        if (m && m->phraseFile()) path = contentsStyleFilePath(*m->phraseFile());
        if (auto temporary = PatternPhrase::initWithPhraseIndex(patternPhraseIndex, path, nullptr))
            data = temporary->smfDataOfPatternPhraseAtSectionIndex(section, true);
    } else if (PatternPhrase* live = patternPhraseAtIndex(patternPhraseIndex)) {
        data = live->smfDataOfPatternPhraseAtSectionIndex(section, true);
    }
    removeSongPhraseAtIndex(block);
    platform::audio::SequenceStatus status = platform::audio::kSequenceNoErr;
    std::unique_ptr<SongPhrase> phrase = SongPhrase::initWithPhraseIndex(block, data, this, &status);
    if (!phrase) {
        if (status != platform::audio::kSequenceNoErr) reportPhraseFailure(kSeqModeSong, block, status);
        return false;
    }
    adoptSongPhrase(*phrase);
    songPhraseDictionary_[block] = std::move(phrase);
    return true;
}

void SequenceManager::removeSongPhraseAtIndex(int block) {
    const auto it = songPhraseDictionary_.find(block);
    if (it == songPhraseDictionary_.end()) return;
    // The track leaves the sequence and the owner record is cleared while the phrase still exists;
    // erasing comes last because it destroys the phrase.
    removeSongTrack(it->second->songTrack(), 0, kSeqModeSong);
    copies_.clearOwner(kSeqModeSong, block);
    songPhraseDictionary_.erase(it);
}

void SequenceManager::requestEventsOfSongPhraseAtIndex(int block, SongEventType type) {
    SongPhrase* phrase = songPhraseAtIndex(block);
    if (phrase == nullptr) return;
    // A phrase without events still answers, with an empty list; only a missing block gives no
    // answer.
    const EventList events = songSeq_->eventsOfEventType(type, phrase->songTrack()).value_or(EventList{});
    SequenceManagerDelegate* d = delegate();
    if (d && d->respondsToSongEvents()) d->sequenceManagerSongEvents(*this, events, type, kSeqModeSong, block);
}

void SequenceManager::songPhraseDidChangeSongEvents(SongPhrase& phrase, const EventList& events,
                                                    std::int32_t trackNumber) {
    const SongTrackRef track = phrase.songTrack();
    if (!track) return;
    adoptSongPhrase(phrase);
    const model::TrackModel* part = modelManager_->trackModelAtIndex(trackNumber);
    // Only a part set to its song blocks, marked by active phrase -1, gets the track into
    // playback; otherwise the events are stored but the track is not added here.
    if (part && part->activePhrase() == -1) addSongTrack(track, 0, kSeqModeSong);
    // Clears the old events first so that none of them stay beside the new ones.
    songSeq_->removeEventsOfEventType(0, track);
    songSeq_->setEvents(events, track);
}

// ---- Parts and their blocks ----

void SequenceManager::enableSongTrackPlaybackAtIndex(int part) {
    const int ch = channelOfPart(part);
    if (ch < 0) return;
    // The part's pattern phrase stops at once, not at the next measure.
    for (std::size_t i = pattTrackArray_.size(); i-- > 0;) {
        if (pattTrackArray_[i]->trackCh() == ch) {
            // Holds its own reference, because the removal may change the array the loop is
            // reading. The search ends after one track, the last one on this channel.
            const SongTrackRef t = pattTrackArray_[i];
            removeSongTrack(t, 0, kSeqModePattern);
            break;
        }
    }
    // The -1 set here is what songPhraseDidChangeSongEvents tests, so blocks edited later on this
    // part join playback too.
    setPartActivePhrase(part, -1, true);
    for (const auto& [index, phrase] : songPhraseDictionary_) {
        const SongTrackRef& t = phrase->songTrack();
        if (t && t->trackCh() == ch) addSongTrack(t, 0, kSeqModeSong);
    }
}

void SequenceManager::enableSongTrackPlaybackAtIndexArray(const std::vector<std::int32_t>& parts) {
    for (const std::int32_t p : parts) enableSongTrackPlaybackAtIndex(p);
}

void SequenceManager::disableSongTrackPlaybackAtIndex(int part) {
    // Done before the channel check, so a part without a channel is still marked as not playable.
    if (model::TrackModel* m = modelManager_->trackModelAtIndex(part)) m->setIsPlayable(false);
    const int ch = channelOfPart(part);
    if (ch < 0) return;
    // Walks a copy, since removals may change the member array. They pass a measure's ticks where
    // enabling passes 0, so the stop is not an immediate one.
    const std::vector<SongTrackRef> tracks = songTrackArray_;
    for (auto it = tracks.rbegin(); it != tracks.rend(); ++it) {
        if ((*it)->trackCh() == ch) removeSongTrack(*it, songSeq_->oneMeasureTick(), kSeqModeSong);
    }
}

void SequenceManager::disableSongTrackPlaybackAtIndexArray(const std::vector<std::int32_t>& parts) {
    for (const std::int32_t p : parts) disableSongTrackPlaybackAtIndex(p);
}

// ---- Split and combine ----

bool SequenceManager::splitSongPhraseAtIndex(int block, int newBlock, double position) {
    // The position is in quarter notes from the start of the song, not of the block, and has to
    // lie inside the source block: outside it, one of the two lengths comes out zero or negative.
    if (!validBlock(block) || !validBlock(newBlock) || block == newBlock) return false;
    if (songPhraseAtIndex(newBlock) == nullptr) {
        if (model::SongPhraseModel* m = blockModel(newBlock)) m->setIsValid(true);
        createSongPhraseAtIndex(newBlock);
    }
    SongPhrase* source = songPhraseAtIndex(block);
    SongPhrase* target = songPhraseAtIndex(newBlock);
    model::SongPhraseModel* sm = blockModel(block);
    model::SongPhraseModel* tm = blockModel(newBlock);
    if (source == nullptr || target == nullptr || sm == nullptr || tm == nullptr) return false;
    const EventList events = songSeq_->eventsOfEventType(0, source->songTrack()).value_or(EventList{});
    const double splitTick = std::floor(position * kQuarterNoteTick);
    EventList before, after;
    // Events exactly on the split tick go to the new block. A note that starts earlier stays in
    // the source even if it sounds across the split.
    for (const SongEventRef& e : events) (static_cast<double>(e->positionTick()) >= splitTick ? after : before).push_back(e);
    modelManager_->disableObserving();
    tm->setTrackNumber(sm->trackNumber());
    tm->setStartPosition(position);
    // Needs the source's original length, so the source is shortened only further down. A block at
    // 2 with length 8 split at 6 gives 2 + 8 - 6 = 4 here and 6 - 2 = 4 for the source.
    tm->setSongPhLength(sm->startPosition() + sm->songPhLength() - position);
    tm->setLoopSwitch(false);
    tm->setVoiceLSB(sm->voiceLSB());
    tm->setVoiceMSB(sm->voiceMSB());
    tm->setVoicePgm(sm->voicePgm());
    modelManager_->enableObserving();
    target->storeSongEvents(copiesOf(after), false);
    target->updateSongEvents();
    modelManager_->disableObserving();
    sm->setSongPhLength(position - sm->startPosition());
    sm->setLoopSwitch(false);
    modelManager_->enableObserving();
    source->storeSongEvents(copiesOf(before), false);
    source->updateSongEvents();
    return true;
}

// The first block in the list survives and takes the events of the others, which are then cleared
// and marked invalid. Indexes without a phrase are skipped.
bool SequenceManager::combineSongPhraseAtIndexArray(const std::vector<std::int32_t>& blocks) {
    if (blocks.empty()) return false;
    const int first = blocks.front();
    SongPhrase* remaining = songPhraseAtIndex(first);
    model::SongPhraseModel* rm = blockModel(first);
    if (remaining == nullptr || rm == nullptr) return false;
    double start = rm->startPosition(), end = rm->startPosition() + rm->songPhLength();
    EventList collected;
    for (const std::int32_t b : blocks) {
        SongPhrase* phrase = songPhraseAtIndex(b);
        if (phrase == nullptr) continue;
        const EventList events = songSeq_->eventsOfEventType(0, phrase->songTrack()).value_or(EventList{});
        // Copied before the block is cleared below, so the collected events do not depend on what
        // clearing does to the originals.
        const EventList copies = copiesOf(events);
        collected.insert(collected.end(), copies.begin(), copies.end());
        if (b == first) continue;
        if (model::SongPhraseModel* m = blockModel(b)) {
            // The result spans from the earliest start to the latest end, gaps included: blocks at
            // 0 to 4 and 8 to 12 become one block at 0 with length 12.
            start = std::min(start, m->startPosition());
            end = std::max(end, m->startPosition() + m->songPhLength());
            clearSongPhraseAtIndex(b);
            m->setIsValid(false);
        }
    }
    // A stable sort keeps events on the same tick in block-list order, and in their original order
    // within a block.
    std::stable_sort(collected.begin(), collected.end(),
                     [](const SongEventRef& a, const SongEventRef& b) { return a->positionTick() < b->positionTick(); });
    modelManager_->disableObserving();
    rm->setStartPosition(start);
    rm->setSongPhLength(end - start);
    modelManager_->enableObserving();
    remaining->storeSongEvents(collected, false);
    remaining->updateSongEvents();
    return true;
}

// ---- Neighbours and loops ----

void SequenceManager::prevPhraseIndex(int* prev, int* next, int block) const {
    // Finds the neighbours on the same part by comparing start and end positions, as the
    // dictionary is keyed by block index and not by time. Either result is -1 when there is no
    // such neighbour, and either pointer may be null.
    const model::SongPhraseModel* me = songPhraseAtIndex(block) ? blockModel(block) : nullptr;
    int p = -1, n = -1;
    if (me != nullptr) {
        const double start = me->startPosition(), end = start + me->songPhLength();
        double nearestEnd = -std::numeric_limits<double>::infinity();
        for (const auto& [index, phrase] : songPhraseDictionary_) {
            const model::SongPhraseModel* m = blockModel(index);
            if (index == block || m == nullptr || m->trackNumber() != me->trackNumber()) continue;
            const double s = m->startPosition(), e = s + m->songPhLength();
            if (!(s < start)) continue;
            // A block that starts earlier and reaches into this one is taken at once. Otherwise
            // the one with the latest end wins: for a block at 8, one ending at 6 beats one ending
            // at 4.
            if (e > start) {
                p = index;
                break;
            }
            if (e > nearestEnd) {
                nearestEnd = e;
                p = index;
            }
        }
        double nearestStart = std::numeric_limits<double>::infinity();
        for (const auto& [index, phrase] : songPhraseDictionary_) {
            const model::SongPhraseModel* m = blockModel(index);
            if (index == block || m == nullptr || m->trackNumber() != me->trackNumber()) continue;
            const double s = m->startPosition(), e = s + m->songPhLength();
            // A block ending before this one's end cannot be its next, so one lying wholly inside
            // is passed over.
            if (!(e >= end)) continue;
            // An overlapping block that reaches this one's end wins at once, unless it was already
            // reported as the previous one. Without an overlap, the nearest start at or after the
            // end is taken.
            if (s < end && index != p) {
                n = index;
                break;
            }
            if (s >= end && s < nearestStart) {
                nearestStart = s;
                n = index;
            }
        }
    }
    if (prev) *prev = p;
    if (next) *next = n;
}

double SequenceManager::loopPhraseLengthFormSongPhraseIndex(int block, int nextBlock) const {
    const model::SongPhraseModel* p = blockModel(block);
    if (p == nullptr) return 0;
    if (!p->loopSwitch()) return p->songPhLength();
    const double songLength = modelManager_->commonModel().songLength();
    const model::SongPhraseModel* n = nextBlock >= 0 ? blockModel(nextBlock) : nullptr;
    // With no next block the loop fills the rest of the song: start 4 in a song of 32 gives 28.
    if (n == nullptr) return songLength - p->startPosition();
    const double pEnd = p->startPosition() + p->songPhLength(), nEnd = n->startPosition() + n->songPhLength();
    // A gap before the next block is filled up to its start: a block at 4 with length 4 and a next
    // one at 16 gives 12. A next block starting exactly at the end leaves no gap, so the loop
    // keeps its own length.
    if (n->startPosition() > pEnd) return n->startPosition() - p->startPosition();
    if (pEnd > nEnd) return songLength - p->startPosition();
    return p->songPhLength();
}

void SequenceManager::updateLoopSongBlocks() {
    for (const auto& [index, phrase] : songPhraseDictionary_) {
        const model::SongPhraseModel* m = blockModel(index);
        if (m == nullptr || !m->loopSwitch() || !(m->songPhLength() > 0)) continue;
        int next = -1;
        prevPhraseIndex(nullptr, &next, index);
        // Loops with a following block are skipped: that block bounds them, so the song's length
        // has no effect on their reach.
        if (next >= 0) continue;
        // The count may be fractional: a reach of 28 over a length of 8 is 3.5 passes.
        phrase->updateSongEventsWithLoopCount(loopPhraseLengthFormSongPhraseIndex(index, -1) / m->songPhLength());
    }
}

void SequenceManager::reloopBlock(int block, int next) {
    SongPhrase* phrase = songPhraseAtIndex(block);
    const model::SongPhraseModel* m = blockModel(block);
    // The length must be above 0 because it divides the reach below. A block with its loop switch
    // off gets a count of 1, as its reach is its own length.
    if (phrase == nullptr || m == nullptr || !(m->songPhLength() > 0)) return;
    phrase->updateSongEventsWithLoopCount(loopPhraseLengthFormSongPhraseIndex(block, next) / m->songPhLength());
}

}  // namespace nw::sequencer
