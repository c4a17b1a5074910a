// The routing layer's lists and its never-connected default.
#include "platform/routing/Routing.h"

#include <gtest/gtest.h>

namespace nw::platform::routing {
namespace {

TEST(Routing, ListsKeepOneEntryEachAndNothingConnects) {
    Controller controller("");
    EXPECT_FALSE(controller.connected());
    EXPECT_FALSE(controller.hasApiKey());
    int pressed = 0;
    // Adding state + 1 makes a press count even in state 0 and shows which state the action saw.
    auto trigger = std::make_shared<Trigger>(kTriggerKindPlayStop, [&](Trigger& t) { pressed += t.state() + 1; });
    controller.addTrigger(trigger);
    controller.addTrigger(trigger);
    ASSERT_EQ(controller.triggers().size(), 1u);
    // The state is set after the trigger was added: one press in state 2 gives 2 + 1 = 3, so the
    // action receives the live trigger and runs once.
    trigger->setState(2);
    trigger->perform();
    EXPECT_EQ(pressed, 3);
    auto port = std::make_shared<AudioSenderPort>("n", "t", ComponentDescription{1, 2, 3, 0, 0});
    controller.addAudioSenderPort(port);
    controller.addAudioSenderPort(port);
    EXPECT_EQ(controller.audioSenderPorts().size(), 1u);
    controller.removeAudioSenderPort(port);
    controller.removeTrigger(trigger);
    // The second removal finds nothing and must leave the list alone.
    controller.removeTrigger(trigger);
    EXPECT_TRUE(controller.audioSenderPorts().empty());
    EXPECT_TRUE(controller.triggers().empty());
}

}  // namespace
}  // namespace nw::platform::routing
