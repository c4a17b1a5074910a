// SongPhrase: the playable form of one song block. The block keeps its events
// as a MIDI file relative to the block start; the song phrase loads them into
// its original track, lays them out on the song's time line at the block's
// start (repeated when the block loops) and hands the result to its delegate,
// and it stores edited or recorded events back into the block, growing the
// block when asked.
//
// Threads: main thread only (the model is main-thread only).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/audio/sequence/MusicSequence.h"
#include "platform/foundation/PropertyList.h"
#include "sequencer/SongTrackRec.h"

namespace nw::sequencer {

class SongPhrase;

class SongPhraseDelegate {
public:
    virtual ~SongPhraseDelegate() = default;
    // The block's playable events were (re)built; trackNumber is the block's part.
    virtual void songPhraseDidChangeSongEvents(SongPhrase& phrase, const EventList& events, std::int32_t trackNumber) = 0;
};

class SongPhrase {
public:
    // The song phrase of block `index` (0-255, or a spare slot), or null when
    // preparing it failed; `status` (when given) gets the status of reading
    // the block's MIDI data, 0 when it read or there was none. With `smfData`,
    // a copy of it becomes the block's MIDI data first.
    static std::unique_ptr<SongPhrase> initWithPhraseIndex(std::int32_t index,
                                                           const std::optional<plist::Data>& smfData,
                                                           SongPhraseDelegate* delegate,
                                                           platform::audio::SequenceStatus* status = nullptr);

    std::int32_t phraseIndex() const { return phraseIndex_; }
    const std::shared_ptr<SongTrackRec>& songTrack() const { return songTrack_; }
    SongPhraseDelegate* delegate() const { return delegate_; }
    void setDelegate(SongPhraseDelegate* d) { delegate_ = d; }
    // The status of the last read of the block's MIDI data (0 when it read or there was none).
    platform::audio::SequenceStatus lastReadStatus() const { return lastReadStatus_; }
    const platform::audio::MusicTrack& originalTrack() const { return *originalTrack_; }
    const platform::audio::MusicTrack& playTrack() const { return *playTrack_; }

    platform::audio::SequenceStatus prepareMusicSequenceAtIndex(std::int32_t index,
                                                               const std::optional<plist::Data>& smfData);
    platform::audio::SequenceStatus prepareSongTrackAtIndex(std::int32_t index);
    platform::audio::SequenceStatus updateSongEvents() { return updateSongEventsWithLoopCount(1.0); }
    // Lays the block out `count` times (a fraction repeats the block's first
    // part once more), sets the block range and channel, informs the delegate.
    platform::audio::SequenceStatus updateSongEventsWithLoopCount(double count);
    // Stores events with song-time positions into the block; with `isResize`
    // the block first moves and grows to hold them.
    platform::audio::SequenceStatus storeSongEvents(const EventList& events, bool isResize);

private:
    explicit SongPhrase(std::int32_t index) : phraseIndex_(index) {}

    std::int32_t phraseIndex_;
    std::unique_ptr<platform::audio::MusicSequence> musicSequence_;
    platform::audio::MusicTrack* originalTrack_ = nullptr;
    platform::audio::MusicTrack* playTrack_ = nullptr;
    std::shared_ptr<SongTrackRec> songTrack_;
    SongPhraseDelegate* delegate_ = nullptr;
    platform::audio::SequenceStatus lastReadStatus_ = 0;
};

}  // namespace nw::sequencer
