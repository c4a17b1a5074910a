// The graph: the mixer sums its inputs at unity and clamps the mix, pulled
// by the offline driver on the caller's thread under the render mark.
#include <gtest/gtest.h>

#include "platform/audio/AudioDriver.h"
#include "platform/dispatch/Dispatch.h"
#include "support/TestSource.h"

namespace nw::platform::audio {
namespace {

using test::Source;

TEST(AudioGraph, MixerSumsItsInputsAtUnityAndClampsTheMix) {
    struct Case {
        std::vector<Sample824> inputs;
        Sample824 mix;
    };
    const Case cases[] = {
        {{1000, 2000, 3000}, 6000},
        {{kFullScale824 / 2, kFullScale824 / 2, 1}, kFullScale824},
        {std::vector<Sample824>(17, kFullScale824), kFullScale824},
        {{-kFullScale824, -5}, -kFullScale824},
    };
    for (const Case& c : cases) {
        AudioGraph graph;
        graph.mixer().setInputCount(17);
        std::vector<Source> sources(c.inputs.size());
        for (std::size_t i = 0; i < c.inputs.size(); ++i) {
            sources[i].value = c.inputs[i];
            graph.mixer().setInputCallback(static_cast<std::uint32_t>(i), &Source::render, &sources[i]);
        }
        auto driver = std::make_shared<OfflineDriver>();
        graph.setDriver(driver);
        ASSERT_TRUE(graph.start());
        ASSERT_TRUE(driver->renderCycles(2));
        EXPECT_EQ(driver->left()[0], c.mix);
        EXPECT_EQ(driver->right()[255], -c.mix);
        for (const Source& s : sources) {
            EXPECT_EQ(s.calls.load(), 2);
            EXPECT_TRUE(s.onRenderThread.load());
        }
    }
}

}  // namespace
}  // namespace nw::platform::audio
