/*
 * Holds the writers and the few lookups that need more than one load. Writers store into fixed
 * arrays and ignore or map an index out of range. Part settings are independent bytes, a slot's
 * track and voice travel as a double-buffered pair, and the section values share one 64-bit word,
 * so that values which belong together are never read mixed.
 */
#include "sequencer/hub/HubRenderCopies.h"

namespace nw::sequencer {

HubRenderCopies::HubRenderCopies() {
    // The array has no initialiser of its own and 0 is a real part, so "none" has to be written
    // here.
    for (auto& c : channelToPart_) c.store(-1, std::memory_order_relaxed);
}

void HubRenderCopies::refreshPart(int p, const model::TrackModel& m) {
    if (p < 0 || p >= kPartCount) return;
    // The order must match kSetupControllers entry by entry, since only the position ties a value
    // to its controller: filterCutoff goes out as 74, portamentTime as 5.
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

void HubRenderCopies::Owner::store(const SongTrack* track, std::uint32_t voice) {
    // With a single writer a relaxed read of its own counter is enough. From generation 4 the new
    // pair goes into pairs[1] while readers use pairs[0]; storing 5 then switches them over.
    const std::uint32_t next = generation.load(std::memory_order_relaxed) + 1;
    Pair& p = pairs[next & 1];
    // Release stores: a reader that loads either of them also sees the flip
    // to the generation before, and so retries if this was its pair.
    p.voice.store(voice, std::memory_order_release);
    p.track.store(track, std::memory_order_release);
    generation.store(next, std::memory_order_release);
}

void HubRenderCopies::Owner::load(const SongTrack** track, std::uint32_t* voice) const {
    for (;;) {
        const std::uint32_t g = generation.load(std::memory_order_acquire);
        const Pair& p = pairs[g & 1];
        *track = p.track.load(std::memory_order_acquire);
        *voice = p.voice.load(std::memory_order_acquire);
        // The acquire loads above keep this check after them, so an unchanged generation vouches
        // for both values.
        if (generation.load(std::memory_order_relaxed) == g) return;
    }
}

void HubRenderCopies::setOwner(SeqMode mode, int index, const SongTrack* track, std::uint32_t voice) {
    if (Owner* owner = slot(mode, index)) owner->store(track, voice);
}

void HubRenderCopies::setOwnerVoice(SeqMode mode, int index, std::uint32_t voice) {
    Owner* owner = slot(mode, index);
    if (owner == nullptr) return;
    const SongTrack* track = nullptr;
    std::uint32_t old = kNoVoice;
    // A pair is only replaced whole, so the current track is read back and stored again beside the
    // new voice.
    owner->load(&track, &old);
    owner->store(track, voice);
}

void HubRenderCopies::setSectionPlay(bool chainPlay, int activeSection, std::uint32_t lengthTick) {
    const std::uint64_t section = activeSection >= 0 && activeSection < kSectionCount
                                      ? static_cast<std::uint64_t>(activeSection)
                                      : 0xFFu;
    // Bit 63 is chain play, bits 32 to 39 the section, the low 32 bits the length. Chain play with
    // section 2 and 960 ticks gives 0x80000002000003C0; no section is 0xFF, which activeSection()
    // reads back as -1.
    sectionPlay_.store((chainPlay ? 1ull << 63 : 0) | section << 32 | lengthTick, std::memory_order_release);
}

bool HubRenderCopies::ownerOf(const SongTrack* track, SeqMode* mode, int* index, std::uint32_t* voice) const {
    // Empty slots hold a null track, so a null argument would match the first of them.
    if (track == nullptr) return false;
    auto find = [&](const auto& owners, SeqMode m) {
        for (std::size_t i = 0; i < owners.size(); ++i) {
            const SongTrack* t = nullptr;
            std::uint32_t v = kNoVoice;
            owners[i].load(&t, &v);
            if (t != track) continue;
            *mode = m;
            *index = static_cast<int>(i);
            *voice = v;
            return true;
        }
        return false;
    };
    return find(pattern_, kSeqModePattern) || find(song_, kSeqModeSong);
}

}  // namespace nw::sequencer
