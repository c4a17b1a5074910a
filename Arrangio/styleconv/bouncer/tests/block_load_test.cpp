// Renders are the same bytes however the loader is fed, and whatever was
// rendered before in the process.
#include <gtest/gtest.h>

#include "Arrangio/StyleBouncer.h"
#include "Arrangio/styleconv/bouncer/StyleBounceCore.h"
#include "RenderRig.h"
#include "platform/testing/Process.h"

using render_test::Rig;

namespace {

Rig& rig() {
    static Rig r;
    return r;
}

struct BlockSize {
    explicit BlockSize(std::size_t n) { Arrangio::styleconv::setStyleLoadBlockSize(n); }
    ~BlockSize() { Arrangio::styleconv::setStyleLoadBlockSize(0); }
};

}  // namespace

TEST(BouncerLoad, BlocksOfAnySizeRenderTheSameBytes) {
    NW_REQUIRE_PYTHON("mido");
    const std::string core = rig().coreMap();
    const std::string sections =
        rig().map(480, {{0, 0}, {6, 2}, {24, 4}}, {{0, 0, -1, 0}, {5, 0, -1, 1920}, {7, 19, -1, 3840}, {0, 0, -1, 5760}});
    const struct {
        const char* name;
        Rig::Bytes style;
        std::string map;
    } cases[] = {
        {"P", rig().phraseStyle("P", 0x000101), core},
        {"B", rig().phraseStyle("B", 0x008102), core},
        {"M", rig().fixtureStyle("M"), sections},
        {"M with extension chunks", rig().fixtureStyle("M_ext"), sections},
        {"multi", rig().fixtureStyle("multi"), sections},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto whole = rig().render(c.style, c.map);
        ASSERT_EQ(whole.status, 0) << std::hex << whole.status;
        ASSERT_FALSE(rig().notes(whole.file).empty());
        for (std::size_t n : {1, 2, 3, 7, 64, 1000}) {
            SCOPED_TRACE(n);
            BlockSize blocks(n);
            EXPECT_EQ(rig().render(c.style, c.map).file, whole.file);
        }
    }
}

TEST(BouncerLoad, RenderAfterTenOthersEqualsAFreshProcess) {
    NW_REQUIRE_PYTHON("mido");
    const auto p = rig().phraseStyle("P", 0x000101);
    const std::string core = rig().coreMap();
    const auto m = rig().fixtureStyle("M");
    const std::string sections = rig().map(480, {{0, 0}, {6, 2}, {24, 4}}, {{9, 8, -1, 0}, {2, 10, 7, 1920}});
    // One render that stops in the middle of a bar, one that fails.
    std::string shortMap = rig().map(480, {{0, 0}, {24, 1}}, {{2, 8, -1, 0}, {7, 19, -1, 333}});
    const auto end = shortMap.find(",1920,EndOfSection,");
    ASSERT_NE(end, std::string::npos) << shortMap;
    shortMap.replace(end, 19, ",700,EndOfSection,");
    const auto h = rig().phraseStyle("H", 0x000103);
    for (int i = 0; i < 10; ++i) {
        const bool odd = i % 2 != 0;
        ASSERT_EQ(rig().render(odd ? m : h, odd ? sections : i == 4 ? shortMap : core).status, 0);
        if (i == 6) {
            EXPECT_NE(rig().render(p, "not a map").status, 0);
        }
    }
    const auto after = rig().render(p, core);
    ASSERT_EQ(after.status, 0);
    // nw-style renders in a process of its own.
    const auto style = rig().write(p, "p.sty"), map = rig().write(Rig::Bytes(core.begin(), core.end()), "core.map");
    const auto out = rig().write({}, "out.mid");
    const auto r = nw::testing::runProcess({NW_STYLE_BIN, "render", style, map, out});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(nw::testing::readFile(out), after.file);
}
