// The keyboard sender stand-in: queue bound and drain order.
#include <gtest/gtest.h>

#include <vector>

#include "sequencer/audio/MidiSender.h"

namespace nw::sequencer {
namespace {

struct Recording : MidiSender {
    std::vector<std::vector<std::uint8_t>> got;
    void sendMidiMessage(const std::uint8_t* b, std::uint16_t n, std::int32_t) override { got.emplace_back(b, b + n); }
};

TEST(MidiSenderStandIn, QueuesUpTo8192BytesAndDrainsInOrder) {
    Recording s;
    const std::uint8_t a[] = {0x90, 0x3C, 0x64}, b[] = {0x80, 0x3C, 0x00};
    EXPECT_TRUE(s.prepareToSendMidiMessage(a, 3, 0));
    EXPECT_TRUE(s.prepareToSendMidiMessage(b, 3, 1));
    std::vector<std::uint8_t> big(MidiSender::kQueueBytes, 0x01);
    EXPECT_FALSE(s.prepareToSendMidiMessage(big.data(), static_cast<std::uint16_t>(big.size()), 0));
    s.drainQueue();
    ASSERT_EQ(s.got.size(), 2u);
    EXPECT_EQ(s.got[1], (std::vector<std::uint8_t>{0x80, 0x3C, 0x00}));
    EXPECT_TRUE(s.prepareToSendMidiMessage(big.data(), static_cast<std::uint16_t>(big.size()), 0));
}

}  // namespace
}  // namespace nw::sequencer
