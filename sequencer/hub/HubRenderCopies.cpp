#include "sequencer/hub/HubRenderCopies.h"

namespace nw::sequencer {

HubRenderCopies::HubRenderCopies() {
    for (auto& c : channelToPart_) c.store(-1, std::memory_order_relaxed);
}

void HubRenderCopies::refreshPart(int p, const model::TrackModel& m) {
    if (p < 0 || p >= kPartCount) return;
    const std::int64_t values[kSetupControllers.size()] = {m.filterCutoff(), m.filterReso(),
                                                           m.aegAttack(),    m.aegDecay(),
                                                           m.aegRelease(),   m.vibratoRate(),
                                                           m.vibratoDepth(), m.vibratoDelay(),
                                                           m.volume(),       m.pan(),
                                                           m.varSend(),      m.choSend(),
                                                           m.revSend(),      m.portamentSwitch() ? 127 : 0,
                                                           m.portamentTime()};
    Part& part = parts_[static_cast<std::size_t>(p)];
    for (std::size_t i = 0; i < kSetupControllers.size(); ++i) {
        part.setup[i].store(static_cast<std::uint8_t>(values[i] & 0xFF), std::memory_order_relaxed);
    }
    part.voiceLink.store(m.voiceLink(), std::memory_order_relaxed);
    part.hosted.store(m.interAppAudioManufacturer() != 0xFFFFFFFFu, std::memory_order_relaxed);
}

void HubRenderCopies::setPartOfChannel(int channel, int p) {
    if (channel < 0 || channel >= 16) return;
    channelToPart_[static_cast<std::size_t>(channel)].store(static_cast<std::int8_t>(p >= 0 && p < kPartCount ? p : -1),
                                                            std::memory_order_relaxed);
}

HubRenderCopies::Owner* HubRenderCopies::slot(SeqMode mode, int index) {
    const int count = mode == kSeqModePattern ? kPatternPhraseCount : kSongPhraseCount;
    if (index < 0 || index >= count) return nullptr;
    return &(mode == kSeqModePattern ? pattern_.data() : song_.data())[index];
}

void HubRenderCopies::setOwner(SeqMode mode, int index, const SongTrack* track, std::uint32_t voice) {
    Owner* owner = slot(mode, index);
    if (owner == nullptr) return;
    // The voice first: a reader that finds the track sees its voice.
    owner->voice.store(voice, std::memory_order_relaxed);
    owner->track.store(track, std::memory_order_release);
}

void HubRenderCopies::setOwnerVoice(SeqMode mode, int index, std::uint32_t voice) {
    if (Owner* owner = slot(mode, index)) owner->voice.store(voice, std::memory_order_relaxed);
}

void HubRenderCopies::setSectionPlay(bool chainPlay, int activeSection, std::uint32_t lengthTick) {
    const std::uint64_t section = activeSection >= 0 && activeSection < kSectionCount
                                      ? static_cast<std::uint64_t>(activeSection)
                                      : 0xFFu;
    sectionPlay_.store((chainPlay ? 1ull << 63 : 0) | section << 32 | lengthTick, std::memory_order_release);
}

bool HubRenderCopies::ownerOf(const SongTrack* track, SeqMode* mode, int* index, std::uint32_t* voice) const {
    if (track == nullptr) return false;
    for (int i = 0; i < kPatternPhraseCount; ++i) {
        if (pattern_[static_cast<std::size_t>(i)].track.load(std::memory_order_acquire) == track) {
            *mode = kSeqModePattern;
            *index = i;
            *voice = pattern_[static_cast<std::size_t>(i)].voice.load(std::memory_order_relaxed);
            return true;
        }
    }
    for (int i = 0; i < kSongPhraseCount; ++i) {
        if (song_[static_cast<std::size_t>(i)].track.load(std::memory_order_acquire) == track) {
            *mode = kSeqModeSong;
            *index = i;
            *voice = song_[static_cast<std::size_t>(i)].voice.load(std::memory_order_relaxed);
            return true;
        }
    }
    return false;
}

}  // namespace nw::sequencer
