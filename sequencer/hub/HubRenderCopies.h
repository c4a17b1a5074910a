// What the render thread needs of the models and of the hub's phrase tables,
// kept as atomic copies that the main thread refreshes: each part's sound
// settings, voice link and hosted flag, the channel-to-part map, and for
// every phrase slot and song block the track that plays it and its voice.
// The render thread reads nothing else of the models or the hub's tables.
//
// Threads: refresh…() and set…() on the main thread; everything else on any
// thread (the render thread in practice). Values are relaxed atomics: a
// reader sees each value whole, and a set-up that reads them while the main
// thread refreshes sends a mix of old and new settings, as a user turning a
// knob during play would expect.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>

#include "model/TrackModel.h"
#include "sequencer/hub/SequenceManagerDelegate.h"

namespace nw::sequencer {

// The controllers a track start sends after 121, in order, with the part's
// values.
inline constexpr std::array<std::uint8_t, 15> kSetupControllers = {74, 71, 73, 75, 72, 76, 77, 78,
                                                                   7,  10, 94, 93, 91, 65, 5};

// A voice packed as msb | lsb << 8 | program << 16, with kNoVoice for "keep the
// part's voice".
inline constexpr std::uint32_t kNoVoice = 0xFFFFFFFF;
inline constexpr std::uint32_t packVoice(std::int64_t msb, std::int64_t lsb, std::int64_t program) {
    if (program < 0 || program > 127) return kNoVoice;
    return static_cast<std::uint32_t>(msb & 0x7F) | static_cast<std::uint32_t>(lsb & 0x7F) << 8 |
           static_cast<std::uint32_t>(program) << 16;
}

class HubRenderCopies {
public:
    struct Part {
        std::array<std::atomic<std::uint8_t>, kSetupControllers.size()> setup{};
        std::atomic<bool> voiceLink{false};
        std::atomic<bool> hosted{false};
    };
    // A slot's track and voice, read as one: the main thread writes a new
    // pair into the half no reader should be using and then flips
    // `generation` (its low bit names the current half); a reader that sees
    // the generation move while it read retries. Readers never wait for the
    // writer: each retry reads a pair that was whole.
    struct Owner {
        struct Pair {
            std::atomic<const SongTrack*> track{nullptr};  // compared, never followed
            std::atomic<std::uint32_t> voice{kNoVoice};
        };
        std::array<Pair, 2> pairs;
        std::atomic<std::uint32_t> generation{0};
        // Main thread.
        void store(const SongTrack* track, std::uint32_t voice);
        // Any thread.
        void load(const SongTrack** track, std::uint32_t* voice) const;
    };

    HubRenderCopies();

    // Main thread.
    void refreshPart(int part, const model::TrackModel& model);
    void setPartOfChannel(int channel, int part);  // part -1 for none
    void setOwner(SeqMode mode, int index, const SongTrack* track, std::uint32_t voice);
    void clearOwner(SeqMode mode, int index) { setOwner(mode, index, nullptr, kNoVoice); }
    void setOwnerVoice(SeqMode mode, int index, std::uint32_t voice);
    // What the measure handler reads, in one value: chain play, the active
    // section (-1 none) and its length in ticks (whole beats x 240).
    void setSectionPlay(bool chainPlay, int activeSection, std::uint32_t lengthTick);

    // Any thread.
    const Part& part(int p) const { return parts_[static_cast<std::size_t>(p & 7)]; }
    int partOfChannel(int channel) const {
        return channel >= 0 && channel < 16
                   ? channelToPart_[static_cast<std::size_t>(channel)].load(std::memory_order_relaxed)
                   : -1;
    }
    bool chainPlay() const { return (sectionPlay_.load(std::memory_order_acquire) >> 63) != 0; }
    int activeSection() const {
        return static_cast<std::int8_t>((sectionPlay_.load(std::memory_order_acquire) >> 32) & 0xFF);
    }
    std::uint32_t activeSectionLengthTick() const {
        return static_cast<std::uint32_t>(sectionPlay_.load(std::memory_order_acquire));
    }
    // The owner of `track`: its mode and index, or false. Pattern slots first.
    bool ownerOf(const SongTrack* track, SeqMode* mode, int* index, std::uint32_t* voice) const;

private:
    Owner* slot(SeqMode mode, int index);

    std::array<Part, kPartCount> parts_;
    std::array<std::atomic<std::int8_t>, 16> channelToPart_;
    std::array<Owner, kPatternPhraseCount> pattern_;
    std::array<Owner, kSongPhraseCount> song_;
    std::atomic<std::uint64_t> sectionPlay_{0xFFull << 32};
};

}  // namespace nw::sequencer
