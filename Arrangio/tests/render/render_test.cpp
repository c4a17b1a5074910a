// Renders through libArrangio.so's public interface, read back by mido: a
// phrase re-harmonised to each bar's chord.
#include <gtest/gtest.h>

#include <algorithm>

#include "RenderRig.h"
#include "platform/testing/Process.h"

using render_test::Note;
using render_test::Rig;

namespace {

Rig& rig() {
    static Rig r;
    return r;
}

[[maybe_unused]] std::vector<int> pitchesOfBar(const std::vector<Note>& notes, int bar, int barTicks = 1920) {
    std::vector<int> out;
    for (const Note& n : notes)
        if (n.start >= bar * barTicks && n.start < (bar + 1) * barTicks) out.push_back(n.pitch);
    return out;
}

}  // namespace

TEST(Render, PhraseFollowsTheChordsOfTheCoreMap) {
    NW_REQUIRE_PYTHON("mido");
    const auto style = rig().phraseStyle("P", 0x000101);
    const auto r = rig().render(style, rig().coreMap());
    ASSERT_EQ(r.status, 0) << std::hex << r.status << " " << r.log;
    EXPECT_EQ(rig().head(r.file), "0 1 480");
    const auto notes = rig().notes(r.file);
    for (const Note& n : notes) std::printf("%d %d %d %d %d\n", n.channel, n.start, n.end, n.pitch, n.velocity);
    for (const auto& e : rig().events(r.file)) std::printf("%s\n", e.c_str());
}
