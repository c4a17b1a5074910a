// The render copies' owner of a slot, read on one thread while the main
// thread changes it: a reader always gets a track with the voice it was set
// with, never a new track with an old voice.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "sequencer/SongTrack.h"
#include "sequencer/hub/HubRenderCopies.h"

namespace nw::sequencer {
namespace {

TEST(HubRenderCopiesConcurrency, AnOwnersTrackAndVoiceAreReadAsOne) {
    HubRenderCopies copies;
    SongTrack a, b;
    // Each track's voice carries the track's own mark in its program byte,
    // and a running count in its bank bytes.
    auto voiceOf = [](std::uint32_t mark, std::uint32_t n) { return (n & 0x7F7F) | mark << 16; };
    constexpr std::uint32_t kMarkA = 1, kMarkB = 2;
    copies.setOwner(kSeqModePattern, 5, &a, voiceOf(kMarkA, 0));
    std::atomic<bool> done{false};
    std::atomic<long> reads{0}, mismatches{0};
    std::thread reader([&] {
        while (!done.load(std::memory_order_relaxed)) {
            for (const auto& [track, mark] : {std::pair{&a, kMarkA}, std::pair{&b, kMarkB}}) {
                SeqMode mode = kSeqModeSong;
                int index = -1;
                std::uint32_t voice = 0;
                if (!copies.ownerOf(track, &mode, &index, &voice)) continue;
                ++reads;
                if (index != 5 || voice >> 16 != mark) ++mismatches;
            }
        }
    });
    // The writer goes on until the reader has read enough beside it: on a
    // busy machine the reader may start late.
    for (std::uint32_t n = 1; n < 400000 || reads.load(std::memory_order_relaxed) < 50000; ++n) {
        if (n % 2 == 0) {
            copies.setOwner(kSeqModePattern, 5, &a, voiceOf(kMarkA, n));
        } else {
            copies.setOwner(kSeqModePattern, 5, &b, voiceOf(kMarkB, n));
        }
        if (n % 3 == 0) copies.setOwnerVoice(kSeqModePattern, 5, voiceOf(n % 2 == 0 ? kMarkA : kMarkB, n + 1));
    }
    done.store(true);
    reader.join();
    EXPECT_GE(reads.load(), 50000);
    EXPECT_EQ(mismatches.load(), 0) << "of " << reads.load() << " reads";
}

}  // namespace
}  // namespace nw::sequencer
