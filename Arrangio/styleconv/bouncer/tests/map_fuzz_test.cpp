// Mutated maps (map text and KF MIDI files) bounced from files: every case
// ends with 0 or a status, a refusal leaves no output file, and the
// unmutated maps still give their reference bytes. Run under the sanitizers
// by CI, where a bad read or write is a failure of its own.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <random>

#include "Arrangio/styleconv/BounceObject.h"
#include "Arrangio/styleconv/EngineSinks.h"
#include "Arrangio/styleconv/bouncer/StyleBounceMap.h"
#include "Mutation.h"
#include "RenderRig.h"
#include "platform/testing/Process.h"

using render_test::Rig;
namespace fs = std::filesystem;
namespace sc = Arrangio::styleconv;

namespace {

// CI runs 5 000 cases per map kind; elsewhere a quick 200 (NW_FUZZ_CASES overrides).
int caseCount() {
    if (const char* n = std::getenv("NW_FUZZ_CASES")) return std::atoi(n);
    return nw::testing::underCi() ? 5000 : 200;
}

Rig::Bytes mutate(const Rig::Bytes& map, bool text, std::mt19937& rng) {
    Rig::Bytes b = map;
    auto pick = [&](std::size_t n) { return bouncer_test::pick(rng, n); };
    switch (const int kind = int(pick(3))) {
        case 0:  // byte edits
        case 1:  // truncation
            bouncer_test::editOrTruncate(b, kind, rng);
            break;
        default:
            if (text) {  // a digit made another, or a field separator moved
                std::vector<std::size_t> at;
                for (std::size_t i = 0; i < b.size(); ++i)
                    if ((b[i] >= '0' && b[i] <= '9') || b[i] == ',') at.push_back(i);
                if (at.empty()) break;
                const std::uint8_t values[] = {'0', '9', ',', '-', '\n'};
                b[at[pick(at.size())]] = values[pick(5)];
            } else {  // a chunk's length field, or any byte made a length-like value
                const std::uint8_t values[] = {0, 1, 0x7F, 0x80, 0xFF};
                const auto heads = bouncer_test::chunksNamed(b, pick(2) ? "MTrk" : "MThd");
                const std::size_t p = !heads.empty() && pick(2) ? heads[pick(heads.size())] + 4 + pick(4) : pick(b.size());
                b[p] = values[pick(5)];
            }
            break;
    }
    return b;
}

void put(const std::string& path, const Rig::Bytes& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

sc::Result bounce(const std::string& style, const std::string& out, const std::string& map) {
    sc::CStyleBounceMap bouncer;
    bouncer.setOutInitSetup(false);
    bouncer.setOutAllCC(true);
    const sc::Result r = bouncer.execute2(style.c_str(), out.c_str(), map.c_str());
    sc::removeAllEventRcv();
    return r;
}

}  // namespace

TEST(BouncerFuzz, MutatedMapsEndWithAStatusAndTheReferenceHolds) {
    NW_REQUIRE_PYTHON("mido");
    Rig rig;
    const std::string style = rig.write(rig.fixtureStyle("M"), "M.sty");
    const fs::path dir = fs::path(style).parent_path();
    const std::string text = rig.map(480, {{0, 0}, {6, 2}, {24, 4}}, {{5, 0, -1, 0}, {7, 19, 11, 1920}});
    const struct {
        const char* name;
        Rig::Bytes map;
        std::string file;
    } kinds[] = {
        {"text", Rig::Bytes(text.begin(), text.end()), (dir / "fuzz.map").string()},
        {"KF", rig.kfMap(), (dir / "fuzz.mid").string()},
    };
    const std::string out = (dir / "fuzz-out.mid").string();
    std::lock_guard lock(sc::bounce::renderMutex());
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.name);
        put(kind.file, kind.map);
        ASSERT_EQ(bounce(style, out, kind.file), 0u);
        const Rig::Bytes reference = nw::testing::readFile(out);
        ASSERT_FALSE(reference.empty());
        std::mt19937 rng(20261228);
        const int cases = caseCount();
        int refused = 0;
        for (int i = 0; i < cases; ++i) {
            fs::remove(out);
            put(kind.file, mutate(kind.map, kind.name[0] == 't', rng));
            const sc::Result r = bounce(style, out, kind.file);
            ASSERT_TRUE(r == 0 || (r & 0x80000000u)) << "case " << i;
            if (r != 0) {
                ASSERT_FALSE(fs::exists(out)) << "case " << i;
                ++refused;
            }
            if (i % 1000 == 999) {
                put(kind.file, kind.map);
                ASSERT_EQ(bounce(style, out, kind.file), 0u);
                ASSERT_EQ(nw::testing::readFile(out), reference) << "case " << i;
            }
        }
        EXPECT_GT(refused, cases / 20);
        EXPECT_LT(refused, cases);
    }
}

// A map runs at most 9999 measures of 4/4: a command past that (a negative
// tick read as a huge one, or a mistyped measure) is refused before the
// engine steps, instead of rendering without end.
TEST(BouncerFuzz, MapsPastTheLongestRenderAreRefused) {
    NW_REQUIRE_PYTHON("mido");
    Rig rig;
    const std::string style = rig.write(rig.fixtureStyle("M"), "M.sty");
    const fs::path dir = fs::path(style).parent_path();
    const std::string text = rig.map(480, {{0, 0}, {6, 2}, {24, 4}}, {{5, 0, -1, 0}});
    const std::string end = ",7680,EndOfSection";
    ASSERT_NE(text.find(end), std::string::npos) << text;
    const struct {
        const char* tick;
        sc::Result status;
    } cases[] = {
        {"19198080", 0},  // 9999 measures at division 480
        {"19198081", 0x800000B6},
        {"-7680", 0x800000B6},
    };
    const std::string map = (dir / "long.map").string(), out = (dir / "long.mid").string();
    std::lock_guard lock(sc::bounce::renderMutex());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tick);
        std::string t = text;
        t.replace(t.find(end), end.size(), std::string(",") + c.tick + ",EndOfSection");
        put(map, Rig::Bytes(t.begin(), t.end()));
        fs::remove(out);
        EXPECT_EQ(bounce(style, out, map), c.status);
        EXPECT_EQ(fs::exists(out), c.status == 0);
    }
}
