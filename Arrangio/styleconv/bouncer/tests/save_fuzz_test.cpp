// Mutated styles loaded and saved by the engine: every case ends with a
// saved file or a refusal, every style that saves loads back, and the
// unmutated styles keep their reference bytes. Run under the sanitizers by
// CI, where a bad read or write is a failure of its own.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <iterator>
#include <mutex>
#include <random>

#include "Arrangio/accomp/frame/Kernel.h"
#include "Arrangio/accomp/Port.h"
#include "Arrangio/accomp/Providers.h"
#include "Arrangio/accomp/save/Saver.h"
#include "Arrangio/styleconv/BounceObject.h"
#include "Mutation.h"
#include "RenderRig.h"
#include "platform/testing/Process.h"

using render_test::Rig;
namespace ac = Arrangio::accomp;

namespace {

// CI runs 5 000 cases of each style; elsewhere a quick 100 (NW_FUZZ_CASES
// overrides).
int caseCount() {
    if (const char* n = std::getenv("NW_FUZZ_CASES")) return std::atoi(n);
    return nw::testing::underCi() ? 5000 : 100;
}

struct Outcome {
    std::int64_t load = 0;  // the loader's result
    bool saved = false;
    Rig::Bytes file;
};

// Load (spread on request), then a full save at division 480 through a
// 61-byte buffer.
Outcome loadAndSave(const Rig::Bytes& style, std::uint8_t spreadRequest = 0) {
    std::lock_guard lock(Arrangio::styleconv::bounce::renderMutex());
    ac::initMyKernel();
    ac::initMyItron();
    ac::initMyCantor8();
    Outcome out;
    const auto size = std::int64_t(style.size());
    out.load = ac::my_acc_oLoadStyleInBlocks(style.data(), size, size, spreadRequest);
    if (out.load != 0) return out;
    ac::StyleSaveRequest request;
    if (ac::acc_SLStyleBlkSizeToFD(&request) <= 0) return out;
    std::uint8_t buffer[61];
    request.buffer = buffer;
    request.bufferSize = sizeof buffer;
    ac::my_acc_oSetDivision(480);
    ac::acc_SLSaveIniStyleToFD(&request);
    for (std::size_t calls = 0; calls < (std::size_t(1) << 20); ++calls) {
        const std::int64_t total = ac::acc_SLSaveStyleToFD(&request);
        if (total < 0) return out;
        const std::size_t n = total > 0 ? std::size_t(total) - out.file.size() : sizeof buffer;
        out.file.insert(out.file.end(), buffer, buffer + n);
        if (total > 0) break;
    }
    if (!ac::acc_OSavePatchDiskWrite(out.file.data(), std::int64_t(out.file.size()))) return out;
    out.saved = true;
    return out;
}

}  // namespace

TEST(SaveFuzz, MutatedStylesSaveOrAreRefusedAndWhatSavesLoadsBack) {
    NW_REQUIRE_PYTHON("mido");
    Rig rig;
    const Rig::Bytes styles[] = {rig.phraseStyle("P", 0x000101), rig.fixtureStyle("M"), rig.fixtureStyle("M_ext")};
    constexpr std::size_t kStyles = std::size(styles);
    std::vector<Rig::Bytes> references;
    for (const auto& s : styles) {
        const Outcome o = loadAndSave(s);
        ASSERT_TRUE(o.saved);
        references.push_back(o.file);
    }
    std::mt19937 rng(20261229);
    const int cases = caseCount() * int(kStyles);
    int saved = 0, refused = 0;
    for (int i = 0; i < cases; ++i) {
        const std::size_t which = std::size_t(i) % kStyles;
        const Outcome o = loadAndSave(bouncer_test::mutateStyle(styles[which], rng));
        if (!o.saved) {
            ++refused;
        } else {
            ++saved;
            ASSERT_EQ(loadAndSave(o.file).load, 0) << "case " << i << ": the saved style does not load";
        }
        if (i % 1000 == 999) {
            for (std::size_t k = 0; k < kStyles; ++k) ASSERT_EQ(loadAndSave(styles[k]).file, references[k]) << i;
        }
    }
    EXPECT_GT(saved, 0);
    EXPECT_GT(refused, 0);
}

namespace {

// The stored style "M.sty" (file ID 16, style number 8) for spreading.
class OneStyle : public ac::PresetTable, public ac::FileCatalogue {
public:
    Rig::Bytes style;
    const std::uint8_t* styleBytes(std::uint16_t number, std::size_t& size) const override {
        size = style.size();
        return number == 8 ? style.data() : nullptr;
    }
    std::int64_t pathOf(std::uint16_t, char*, std::size_t) const override { return -1; }
    std::int32_t idOf(const char* path) const override { return std::strcmp(path, "M.sty") == 0 ? 16 : -1; }
};

// A ghost path edited: a byte of its text set, or its end cut by a length
// field one to four bytes short.
Rig::Bytes mutateGhostPath(Rig::Bytes b, std::mt19937& rng) {
    const auto at = bouncer_test::chunksNamed(b, "Ghst");
    if (at.empty()) return b;
    const std::size_t chunk = at[bouncer_test::pick(rng, at.size())];
    const std::size_t length = (std::size_t(b[chunk + 6]) << 8) | b[chunk + 7];
    if (chunk + 8 + length > b.size()) return b;
    if (rng() % 2 == 0 && length > 0) {
        const std::uint8_t values[] = {'/', '\\', '.', 'A', 'a', '0', '9', 0, 0xFF, std::uint8_t(rng())};
        b[chunk + 8 + bouncer_test::pick(rng, length)] = values[bouncer_test::pick(rng, std::size(values))];
    } else {
        b[chunk + 7] = std::uint8_t(b[chunk + 7] - 1 - bouncer_test::pick(rng, 4));
    }
    return b;
}

}  // namespace

// The same with spreading: styles holding references to M, or M itself,
// mutated (also their ghost paths); every case ends with a saved file or a
// refusal, and what saves loads back.
TEST(SaveFuzz, SpreadingMutatedReferencesOrReferencedStyles) {
    NW_REQUIRE_PYTHON("mido");
    Rig rig;
    OneStyle m;
    m.style = rig.fixtureStyle("M");
    struct InUse {
        const ac::PresetTable* table;
        const ac::FileCatalogue* catalogue;
        ~InUse() {
            ac::acc_PSetPresetTable(table);
            ac::acc_PSetFileCatalogue(catalogue);
        }
    } const inUse{ac::acc_PSetPresetTable(&m), ac::acc_PSetFileCatalogue(&m)};
    const Rig::Bytes styles[] = {rig.fixtureStyle("W_main_b"), rig.fixtureStyle("W_tr10")};
    constexpr std::size_t kStyles = std::size(styles);
    std::vector<Rig::Bytes> references;
    for (const auto& s : styles) {
        const Outcome o = loadAndSave(s, 127);
        ASSERT_TRUE(o.saved);
        references.push_back(o.file);
    }
    const Rig::Bytes original = m.style;
    std::mt19937 rng(20261228);
    const int cases = caseCount() * int(kStyles);
    int saved = 0, refused = 0;
    for (int i = 0; i < cases; ++i) {
        const std::size_t which = std::size_t(i) % kStyles;
        Rig::Bytes style = styles[which];
        // Half the cases edit the referring style (a third of those its ghost
        // paths), the others the style it refers to.
        const bool referenced = (i / int(kStyles)) % 2 == 1;
        if (referenced) m.style = bouncer_test::mutateStyle(original, rng);
        else if (rng() % 3 == 0) style = mutateGhostPath(style, rng);
        else style = bouncer_test::mutateStyle(style, rng);
        const Outcome o = loadAndSave(style, 127);
        m.style = original;
        if (!o.saved) {
            ++refused;
        } else {
            ++saved;
            ASSERT_EQ(loadAndSave(o.file, 127).load, 0) << "case " << i << ": the saved style does not load";
        }
        if (i % 1000 == 999) {
            for (std::size_t k = 0; k < kStyles; ++k) ASSERT_EQ(loadAndSave(styles[k], 127).file, references[k]) << i;
        }
    }
    EXPECT_GT(saved, 0);
    EXPECT_GT(refused, 0);
}
