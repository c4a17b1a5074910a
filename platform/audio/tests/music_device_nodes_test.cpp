// Music-device nodes in the mixer: connection rules, the published table
// taking effect at update(), a mono node on both channels, and a removed
// node's owner freed only once the cycle that could still reach it ended.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/audio/MusicDeviceNodes.h"

namespace nw::platform::audio {
namespace {

struct Source {
    std::vector<float> left = std::vector<float>(kMaxCycleFrames), right = std::vector<float>(kMaxCycleFrames);
    bool stereo = true;
    int renders = 0;
    static int render(void* self, const AudioTimeStamp&, std::uint32_t, const float** l, const float** r) {
        auto* s = static_cast<Source*>(self);
        ++s->renders;
        *l = s->left.data();
        *r = s->stereo ? s->right.data() : nullptr;
        return 0;
    }
};

struct Cycle {
    Mixer mixer;
    std::vector<Sample824> l = std::vector<Sample824>(64), r = std::vector<Sample824>(64);
    Cycle() { mixer.setInputCount(17); }
    void run() {
        AudioBufferList io;
        io.buffers[0] = l.data();
        io.buffers[1] = r.data();
        mixer.render(AudioTimeStamp{}, 64, io);
    }
};

TEST(MusicDeviceNodes, ConnectionRulesAndTheTableTakingEffectAtUpdate) {
    Cycle c;
    MusicDeviceNodes& nodes = c.mixer.nodes();
    auto a = std::make_shared<Source>(), b = std::make_shared<Source>();
    std::fill(a->left.begin(), a->left.end(), 0.25f);
    std::fill(a->right.begin(), a->right.end(), -0.5f);
    b->stereo = false;
    std::fill(b->left.begin(), b->left.end(), 0.125f);
    const auto na = nodes.add(&Source::render, a.get(), a);
    const auto nb = nodes.add(&Source::render, b.get(), b);
    struct Case {
        MusicDeviceNodes::NodeID node;
        std::uint32_t bus;
        bool ok;
    };
    for (const Case& k : {Case{na, 1, true}, Case{nb, 1, false}, Case{nb, 17, false}, Case{999, 2, false},
                          Case{nb, 3, true}}) {
        EXPECT_EQ(nodes.connect(k.node, k.bus), k.ok) << k.node << " to " << k.bus;
    }
    c.run();
    EXPECT_EQ(a->renders, 0) << "nothing is pulled before update()";
    nodes.update();
    c.run();
    EXPECT_EQ(a->renders, 1);
    EXPECT_EQ(b->renders, 1);
    EXPECT_EQ(c.l[10], (1 << 24) / 4 + (1 << 24) / 8);   // a's left plus mono b
    EXPECT_EQ(c.r[10], -(1 << 24) / 2 + (1 << 24) / 8);  // a's right plus mono b
}

TEST(MusicDeviceNodes, ARemovedNodesOwnerIsFreedOnlyAfterTheCycleThatHeldIt) {
    Cycle c;
    MusicDeviceNodes& nodes = c.mixer.nodes();
    auto owner = std::make_shared<Source>();
    std::weak_ptr<Source> watch = owner;
    const auto n = nodes.add(&Source::render, owner.get(), owner);
    owner.reset();
    ASSERT_TRUE(nodes.connect(n, 5));
    nodes.update();
    nodes.beginCycle();  // a cycle holds the table with the node
    ASSERT_TRUE(nodes.remove(n));
    nodes.update();
    EXPECT_EQ(nodes.reclaim(), 1u) << "the table the cycle holds stays";
    EXPECT_FALSE(watch.expired());
    nodes.endCycle();
    EXPECT_EQ(nodes.reclaim(), 0u);
    EXPECT_TRUE(watch.expired());
    EXPECT_FALSE(nodes.contains(n));
}

}  // namespace
}  // namespace nw::platform::audio
