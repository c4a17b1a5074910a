// PatternPhrase: the playable form of one phrase slot (phrase index = part +
// section x 8). It keeps the phrase as style data (the framework's one-section
// style image made from the phrase's MIDI file) so that the phrase can be
// re-harmonised: for a section it sends the section's chords to the style
// renderer, has the style rendered for them, applies the phrase's two loop
// remixes and hands the events to its delegate. It also stores edited events
// back into the phrase model as a MIDI file.
//
// Threads: main thread (the model is main-thread only; the hub returns to
// the main queue after an asynchronous render before it calls in here).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/audio/sequence/MusicSequence.h"
#include "platform/foundation/PropertyList.h"
#include "sequencer/SongTrackRec.h"
#include "sequencer/StyleRenderer.h"

namespace nw::sequencer {

class PatternPhrase;

class PatternPhraseDelegate {
public:
    virtual ~PatternPhraseDelegate() = default;
    // The phrase's playable events were (re)built.
    virtual void patternPhraseDidChangeSongEvents(PatternPhrase& phrase, const EventList& events,
                                                  std::int32_t phraseIndex) = 0;
};

class PatternPhrase {
public:
    // With `path`, the style data is the whole file there (a preset style);
    // without, it is made from the phrase model's MIDI data when it has some.
    // Null when the sequence or the song track cannot be made.
    static std::unique_ptr<PatternPhrase> initWithPhraseIndex(std::int32_t index,
                                                              const std::optional<std::string>& path,
                                                              PatternPhraseDelegate* delegate);

    // The framework's packed pattern type for a phrase chord type.
    static std::int32_t patternTypeForChordType(std::int64_t chordType);

    std::int32_t phraseIndex() const { return phraseIndex_; }
    const std::shared_ptr<SongTrackRec>& songTrack() const { return songTrack_; }
    PatternPhraseDelegate* delegate() const { return delegate_; }
    void setDelegate(PatternPhraseDelegate* d) { delegate_ = d; }
    const StyleBytes& styleData() const { return styleData_; }
    std::int32_t styleSection() const;
    // The status of the last read of the model's MIDI data (0 when it read or there was none).
    platform::audio::SequenceStatus lastReadStatus() const { return lastReadStatus_; }
    const platform::audio::MusicTrack& chordTrack() const { return *chordTrack_; }
    const platform::audio::MusicTrack& playTrack() const { return *playTrack_; }

    StyleBytes updateStyleFromSmfData(const plist::Data& smf);
    std::int32_t convertStyleFromBaseSmfData();
    // The data's first track cut to `length` beats, as format 1 at 480 ticks.
    std::optional<plist::Data> adjustLength(double length, const plist::Data& smf);
    void setChordPropertiesAtSectionIndex(std::int32_t section);
    platform::audio::SequenceStatus playTrackFromStyleDataAtSectionIndex(platform::audio::MusicTrack& track,
                                                                         std::int32_t section);
    platform::audio::SequenceStatus convertChordTrackFromChordSmf(const plist::Data& smf);
    void updateSongEventsFromChordTrackAtSectionIndex(std::int32_t section);
    platform::audio::SequenceStatus updateSongEvents(platform::audio::MusicTrack& play,
                                                     const platform::audio::MusicTrack& chord, std::int32_t section);
    bool remixTrack(platform::audio::MusicTrack& destination, const platform::audio::MusicTrack& source,
                    std::int32_t length);
    platform::audio::SequenceStatus updateSongEventsFromBaseSmf();
    std::optional<plist::Data> smfDataOfPatternPhraseAtSectionIndex(std::int32_t section, bool transpose);
    platform::audio::SequenceStatus storeSongEvents(const EventList& events);

private:
    explicit PatternPhrase(std::int32_t index) : phraseIndex_(index) {}
    void prepareSongTrack();
    void timeSignature(std::int32_t* numerator, std::int32_t* exponent) const;

    std::int32_t phraseIndex_;
    StyleBytes styleData_;
    std::unique_ptr<platform::audio::MusicSequence> musicSequence_;
    platform::audio::MusicTrack* chordTrack_ = nullptr;
    platform::audio::MusicTrack* playTrack_ = nullptr;
    std::shared_ptr<SongTrackRec> songTrack_;
    PatternPhraseDelegate* delegate_ = nullptr;
    platform::audio::SequenceStatus lastReadStatus_ = 0;
};

}  // namespace nw::sequencer
