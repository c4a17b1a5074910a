// Loading, laying out and storing a song block's events.
#include "sequencer/SongPhrase.h"

#include <cmath>
#include <cstdio>
#include <limits>

#include "model/ModelManager.h"
#include "sequencer/SequenceTool.h"

namespace nw::sequencer {

namespace audio = platform::audio;
using model::ModelManager;

namespace {

// Ticks of a beat position: the integer part of beats x 240, or nothing for
// a position that is not finite, negative or past 32 bits.
std::optional<std::uint64_t> ticksOf(double beats) {
    const double t = std::floor(beats * 240.0);
    // The check has to precede the cast, because converting a double that does not fit the integer
    // type is undefined. 1.5 beats give 360 ticks.
    if (!std::isfinite(t) || t < 0.0 || t > 4294967295.0) return std::nullopt;
    return static_cast<std::uint64_t>(t);
}

}  // namespace

// The order of steps matters: the sequence supplies the original and play tracks, the next step
// creates the song track, and the layout fills both. The delegate is set first because the layout
// may call it, which happens before the caller holds the returned phrase. On failure the result is
// null and `status`, if given, holds the outcome of reading the sequence.
std::unique_ptr<SongPhrase> SongPhrase::initWithPhraseIndex(std::int32_t index, const std::optional<plist::Data>& smfData,
                                                            SongPhraseDelegate* delegate, audio::SequenceStatus* status) {
    std::unique_ptr<SongPhrase> p(new SongPhrase(index));
    p->delegate_ = delegate;
    const audio::SequenceStatus s = p->prepareMusicSequenceAtIndex(index, smfData);
    if (status) *status = s;
    if (s != audio::kSequenceNoErr || p->prepareSongTrackAtIndex(index) != audio::kSequenceNoErr) return nullptr;
    model::SongPhraseModel* block = ModelManager::sharedManager().songPhraseModelAtIndex(index);
    if (block != nullptr && block->loopSwitch()) {
        const double songLength = ModelManager::sharedManager().commonModel().songLength();
        // The count may be fractional: a song of 64 beats with a 16-beat block starting at beat 8
        // gives 3.5 passes. A block starting at or past the song's end gives a count of zero or
        // less, which yields an empty range later.
        p->updateSongEventsWithLoopCount((songLength - block->startPosition()) / block->songPhLength());
    } else {
        p->updateSongEvents();
    }
    return p;
}

audio::SequenceStatus SongPhrase::prepareMusicSequenceAtIndex(std::int32_t index, const std::optional<plist::Data>& smfData) {
    model::SongPhraseModel* block = ModelManager::sharedManager().songPhraseModelAtIndex(index);
    // New data goes into the block first, because the read below takes its bytes from there.
    if (smfData && block != nullptr) block->setSmfData(*smfData);
    // Built in a local so that a refused read leaves the phrase's current sequence and track
    // pointers in place.
    auto seq = std::make_unique<audio::MusicSequence>();
    audio::MusicTrack* original = seq->newTrack();
    lastReadStatus_ = audio::kSequenceNoErr;
    if (block != nullptr && block->smfData()) {
        const audio::SequenceStatus s = SequenceTool::musicTrackFromSmfData(*original, *block->smfData());
        // A file without a music track plays nothing; one that does not read is refused.
        if (s != audio::kSequenceNoErr && s != audio::kSequenceErrTrackIndex) {
            lastReadStatus_ = s;
            return s;
        }
    }
    // Moving the owner does not move the sequence itself, so `original` stays valid. The former
    // sequence is destroyed here, which is why both track pointers must be replaced along with it.
    musicSequence_ = std::move(seq);
    originalTrack_ = original;
    playTrack_ = musicSequence_->newTrack();
    return audio::kSequenceNoErr;
}

audio::SequenceStatus SongPhrase::prepareSongTrackAtIndex(std::int32_t index) {
    songTrack_ = std::make_shared<SongTrackRec>();
    char name[32];
    // The longest 32-bit index takes 11 characters, so the name needs at most 25 bytes with its
    // terminator.
    std::snprintf(name, sizeof name, "SongBlock No.%ld", static_cast<long>(index));
    songTrack_->setTrackName(name);
    songTrack_->setCanTrackLoop(true);
    model::SongPhraseModel* block = ModelManager::sharedManager().songPhraseModelAtIndex(index);
    // Without a block the track keeps just its name and loop setting.
    if (block == nullptr) return audio::kSequenceNoErr;
    const auto start = ticksOf(block->startPosition()), length = ticksOf(block->songPhLength());
    // This range covers a single pass; laying out the events replaces it with one that covers the
    // repeats.
    songTrack_->setTrackBlockRange(start && length ? TrackBlockRange{*start, *length} : TrackBlockRange{});
    songTrack_->setTrackVoiceFromModel(block->voiceMSB(), block->voiceLSB(), block->voicePgm());
    return audio::kSequenceNoErr;
}

// Rebuilds the play track from the original track on each call, so repeated calls do not pile up
// events. A missing or invalid block counts as success and leaves the previous layout alone.
audio::SequenceStatus SongPhrase::updateSongEventsWithLoopCount(double count) {
    model::SongPhraseModel* block = ModelManager::sharedManager().songPhraseModelAtIndex(phraseIndex_);
    if (block == nullptr || !block->isValid()) return audio::kSequenceNoErr;
    *playTrack_ = audio::MusicTrack();
    const double start = block->startPosition(), length = block->songPhLength();
    SequenceTool::copyMusicTrack(*originalTrack_, length, *playTrack_, start, count);
    // A start, length or count that is not finite and positive has no range.
    const auto startTick = ticksOf(start);
    // Comparing with > also rejects NaN. A length of 16 beats and a count of 3.5 give 13440 ticks.
    const auto lengthTicks = count > 0.0 && length > 0.0 ? ticksOf(length * count) : std::nullopt;
    songTrack_->setTrackBlockRange(startTick && lengthTicks ? TrackBlockRange{*startTick, *lengthTicks} : TrackBlockRange{});
    const std::int64_t ch = ModelManager::sharedManager().commonModel().channelOfTrackAtIndex(block->trackNumber());
    // The range is tested before narrowing to 8 bits, otherwise 256 would turn into channel 0.
    songTrack_->setTrackCh(ch >= 0 && ch < 16 ? static_cast<std::uint8_t>(ch) : 255);
    EventList events;
    SequenceTool::songEventsFromMusicTrack(events, *playTrack_);
    // Called last, so the delegate finds the new range and channel already set on the song track.
    if (delegate_) delegate_->songPhraseDidChangeSongEvents(*this, events, static_cast<std::int32_t>(block->trackNumber()));
    return audio::kSequenceNoErr;
}

// Takes events at song positions and stores them relative to the block's start. The play track is
// not rebuilt here, so changed events reach it only with the next layout.
audio::SequenceStatus SongPhrase::storeSongEvents(const EventList& events, bool isResize) {
    ModelManager& mm = ModelManager::sharedManager();
    model::SongPhraseModel* block = mm.songPhraseModelAtIndex(phraseIndex_);
    if (block == nullptr) return audio::kSequenceErrParameter;
    // Returns before the resize step, so clearing the events keeps the block's start and length.
    if (events.empty()) {
        block->setSmfData(std::nullopt);
        return audio::kSequenceNoErr;
    }
    if (isResize) {
        // Observing is off while start and length change as a pair. An early return added before
        // enableObserving() would leave it off.
        mm.disableObserving();
        double start = block->startPosition(), length = block->songPhLength();
        std::uint64_t startTick = ticksOf(start).value_or(0);
        // Relies on the list being sorted, with the earliest event in front.
        const std::uint64_t firstBeat = events.front()->positionTick() / 240;
        if (firstBeat * 240 < startTick) {
            // Grows the block to the left while its end stays put. With a start at beat 4 and a
            // first event at tick 500, the start moves to beat 2 and the length gains 2 beats.
            length += static_cast<double>((startTick - firstBeat * 240) / 240);
            start = static_cast<double>(firstBeat);
            startTick = firstBeat * 240;
        }
        // The end of whichever event ends last (a long early note may).
        std::uint64_t end = 0;
        for (const SongEventRef& e : events) {
            std::uint64_t t = e->positionTick();
            if (e->eventType() == kSongEventNoteOn) t += static_cast<const SongEventNoteOn&>(*e).gateTimeTickLength();
            end = std::max(end, t);
        }
        // The extra 120 ticks are half a beat, so the division below rounds to the nearest beat.
        // From start 0, an end at tick 1200 gives 1320 and a length of 5 beats.
        const std::int64_t need = static_cast<std::int64_t>(end) - static_cast<std::int64_t>(startTick) + 120;
        if (need > 0 && static_cast<double>(need) > length * 240.0) length = static_cast<double>(need / 240);
        block->setStartPosition(start);
        block->setSongPhLength(length);
        const auto lengthTicks = ticksOf(length);
        songTrack_->setTrackBlockRange(TrackBlockRange{startTick, lengthTicks.value_or(0)});
        mm.enableObserving();
    }
    audio::MusicSequence temporary;
    audio::MusicTrack* track = temporary.newTrack();
    SequenceTool::musicTrackFromSongEvents(*track, events);
    // Read again from the block because the resize may have moved it. With a start of 8, an event
    // at beat 9.5 is stored at 1.5, and the layout adds the start back.
    const double start = block->startPosition();
    if (std::isfinite(start) && start > 0.0) track->moveEvents(0.0, std::numeric_limits<double>::max(), -start);
    *originalTrack_ = *track;
    std::vector<std::uint8_t> smf;
    if (const audio::SequenceStatus s = temporary.smfData(smf, 480); s != audio::kSequenceNoErr) return s;
    block->setSmfData(plist::Data(smf.begin(), smf.end()));
    return audio::kSequenceNoErr;
}

}  // namespace nw::sequencer
