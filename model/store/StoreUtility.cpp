/*
 * Turns the app model's state into sequencer commands and reads back what the pattern sequence is
 * doing. Voice changes go through the sequencer that FileManager holds, while pattern work goes
 * straight to the shared SequenceManager. The playback queries share one mapping from a phrase's
 * track state to 0, 1 or 2: trackPlaybackState makes it, the current-phrase and whole-pattern
 * queries call it, and reloadPatternPhrase uses the whole-pattern answer to pick its restart flag.
 * No state is kept here, so an answer holds for the moment of the call.
 */
#include "model/store/StoreUtility.h"

#include "model/AppUtility.h"
#include "model/ModelManager.h"
#include "model/store/FileManager.h"
#include "sequencer/PatternPhrase.h"
#include "sequencer/hub/SequenceManager.h"

#include <algorithm>
#include <deque>

namespace nw::model::store {

bool isCloudUsable() {
    return ModelManager::sharedManager().appModel().iCloudEnabled() && FileManager::cloud().canAccessCloud();
}

void sendBankAndProgram(std::uint8_t channel, std::int64_t msb, std::int64_t lsb, std::int64_t program,
                        bool externalOnly) {
    StoreSequencer* seq = FileManager::sequencer();
    // Above 15 the channel would run into the status bits: 0xB0 | 16 is 0xB0 again, and 0xC0 | 16
    // is 0xD0, which is no longer a program change.
    if (!seq || channel > 15) return;
    const std::uint8_t bankMsb[3] = {static_cast<std::uint8_t>(0xB0 | channel), 0, static_cast<std::uint8_t>(msb & 0x7F)};
    const std::uint8_t bankLsb[3] = {static_cast<std::uint8_t>(0xB0 | channel), 32,
                                     static_cast<std::uint8_t>(lsb & 0x7F)};
    const std::uint8_t pgm[2] = {static_cast<std::uint8_t>(0xC0 | channel), static_cast<std::uint8_t>(program & 0x7F)};
    // The program change goes last because a MIDI device applies a selected bank when the next
    // program change arrives.
    seq->outMidiMessageFromMainThread(bankMsb, 3, externalOnly);
    seq->outMidiMessageFromMainThread(bankLsb, 3, externalOnly);
    seq->outMidiMessageFromMainThread(pgm, 2, externalOnly);
}

}  // namespace nw::model::store

namespace nw::model::store {

namespace {
sequencer::SequenceManager& hub() { return sequencer::SequenceManager::sharedManager(); }
}  // namespace

std::int32_t trackPlaybackState(std::int64_t part, bool force) {
    sequencer::SequenceManager& h = hub();
    if (!h.pattSeq()->isPlaying() && !force) return 0;
    const TrackModel* m = ModelManager::sharedManager().trackModelAtIndex(static_cast<std::int32_t>(part));
    if (!m || m->activePhrase() < 0 || !m->isPlayable()) return 0;
    const sequencer::PatternPhrase* phrase = h.patternPhraseAtIndex(static_cast<int>(m->activePhrase()));
    if (!phrase) return 0;
    switch (phrase->songTrack()->trackState()) {
        case sequencer::kTrackStatePlaying: return 2;
        case sequencer::kTrackStateWaitingToStart: return 1;
        default: return 0;
    }
}

std::int32_t currentPhrasePlaybackState() {
    ModelManager& mm = ModelManager::sharedManager();
    const std::int64_t phrase = mm.appModel().crPhrase();
    if (phrase < 0) return 0;
    const std::int64_t part = trackOfPhraseIndex(phrase);
    const TrackModel* m = mm.trackModelAtIndex(static_cast<std::int32_t>(part));
    // The part may have a phrase of another section active. With current phrase 43 (section 5,
    // part 3) and phrase 3 active on part 3, the answer is 0.
    if (!m || m->activePhrase() != phrase) return 0;
    return trackPlaybackState(part, false);
}

std::int32_t patternPlaybackState(bool force) {
    if (!hub().pattSeq()->isPlaying() && !force) return 0;
    std::int32_t highest = 0;
    // 2 is the top state, so the search ends at the first playing part.
    for (std::int64_t part = 0; part < kTrackCount && highest < 2; ++part)
        highest = std::max(highest, trackPlaybackState(part, force));
    return highest;
}

void reloadPatternPhrase(std::int64_t phrase) {
    const auto section = static_cast<int>(ModelManager::sharedManager().appModel().activeSection());
    // True when no part is playing or waiting to start, read before the hub takes the new data.
    const bool restart = patternPlaybackState(false) == 0;
    hub().updateDataOfPatternPhraseAtIndexArray({static_cast<std::int32_t>(phrase)}, section, true, restart, true);
}

void reloadSectionPhrases(std::int64_t section) {
    if (section < 0 || section >= kSectionCount) return;
    ModelManager& mm = ModelManager::sharedManager();
    std::vector<std::int32_t> slots;
    for (std::int64_t part = 0; part < kTrackCount; ++part) {
        const std::int64_t slot = phraseIndexOfTrack(part, section);
        // Each part's slot goes to the hub whether or not its phrase is valid or active; the test
        // below narrows just the notification.
        slots.push_back(static_cast<std::int32_t>(slot));
        PhraseModel* phrase = mm.phraseModelAtIndex(static_cast<std::int32_t>(slot));
        const TrackModel* track = mm.trackModelAtIndex(static_cast<std::int32_t>(part));
        if (phrase && phrase->isValid() && track && track->activePhrase() == slot) phrase->setIsValid(true);
    }
    hub().updateDataOfPatternPhraseAtIndexArray(slots, static_cast<int>(section), true, true, true);
}

void stopAllPatternPhrases() {
    ModelManager& mm = ModelManager::sharedManager();
    std::vector<std::int32_t> slots;
    for (std::int32_t part = 0; part < kTrackCount; ++part) {
        const TrackModel* m = mm.trackModelAtIndex(part);
        if (m && m->activePhrase() >= 0 && m->isPlayable()) slots.push_back(static_cast<std::int32_t>(m->activePhrase()));
    }
    if (!slots.empty()) hub().disablePatternPhrasePlaybackAtIndexArray(slots, false);
}

std::vector<std::int32_t> sectionChainOfSection(std::int64_t section) {
    if (section < 0 || section >= kSectionCount) return {};
    const sequencer::SequenceManager& h = hub();
    std::deque<std::int32_t> chain{static_cast<std::int32_t>(section)};
    // A chain holds each section once, so 26 steps each way end any walk.
    for (std::int32_t s = h.prevChainSection(static_cast<int>(section)); s < kSectionCount && chain.size() < static_cast<std::size_t>(kSectionCount);
         s = h.prevChainSection(s))
        chain.push_front(s);
    for (std::int32_t s = h.nextChainSection(static_cast<int>(section)); s < kSectionCount && chain.size() < static_cast<std::size_t>(kSectionCount);
         s = h.nextChainSection(s))
        chain.push_back(s);
    return {chain.begin(), chain.end()};
}

}  // namespace nw::model::store
