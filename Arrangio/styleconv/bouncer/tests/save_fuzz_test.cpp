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

#include "Arrangio/accomp/Kernel.h"
#include "Arrangio/accomp/Port.h"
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

// Load, then a full save at division 480 through a 61-byte buffer.
Outcome loadAndSave(const Rig::Bytes& style) {
    std::lock_guard lock(Arrangio::styleconv::bounce::renderMutex());
    ac::initMyKernel();
    ac::initMyItron();
    ac::initMyCantor8();
    Outcome out;
    out.load = ac::my_acc_oLoadStyle(style.data(), std::int64_t(style.size()));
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
