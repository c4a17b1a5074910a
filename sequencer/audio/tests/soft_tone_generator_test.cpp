// The tone-generator wrapper: which wave table it reads, its answers without
// a core, and one core at a time across renewals.
#include <gtest/gtest.h>

#include <fstream>

#include "platform/testing/TestHome.h"
#include "sequencer/audio/SoftToneGenerator.h"
#include "sources_softsynth/testing/SyntheticWaveTable.h"
#include "support/TestCore.h"

namespace nw::sequencer {
namespace {

// Creates the missing parent folders first, since opening an ofstream does not make them. The
// temporary stream closes at the end of the statement, so the bytes are in the file before the
// caller goes on.
void writeFile(const std::filesystem::path& p, const std::vector<std::uint8_t>& bytes) {
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Runs both cases with a factory that sets nothing but the downloaded path, gathers one answer
// from each forwarding call, and expects the same status from them all. Valid buffers are passed
// throughout, so the missing core is the only reason to refuse.
TEST(SoftToneGenerator, WithoutAWaveTableEveryCallAnswersNoToneGenerator) {
    testing::TestHome home;
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bundleTable;  // empty: no file
    };
    for (const Case& c : {Case{"no file", {}}, Case{"refused image", {1, 2, 3, 4, 5, 6, 7, 8}}}) {
        const auto bundle = home.root() / c.what;
        std::filesystem::create_directories(bundle);
        // With no bytes the folder stays empty, so the first case has a resource folder but no
        // table in it.
        if (!c.bundleTable.empty()) writeFile(bundle / "Noteweave.tbl", c.bundleTable);
        ::setenv("NOTEWEAVE_RESOURCES", bundle.c_str(), 1);
        ToneGeneratorFactory f;
        // Nothing creates the "none" folder, so there is no download to choose and the bundle
        // decides the outcome.
        f.downloadedWaveDataFilePath = [&] { return home.root() / "none" / "Downloaded.tbl"; };
        SoftToneGenerator tg(44100, f);
        EXPECT_FALSE(tg.hasCore()) << c.what;
        float l[16], r[16], v = 0;
        const std::uint8_t on[] = {0x90, 60, 100};
        std::uint8_t data[4] = {};
        const std::uint32_t answers[] = {
            tg.process(l, r, 16),          tg.processMidiMessage(on, 3),      tg.setSampleRate(22050),
            tg.reset(),                    tg.setParameterAtIndex(1, 0, 0.5f), tg.getParameterAtIndex(1, 0, &v),
            tg.setAdditionalDataAtIndex(0, data, 4), tg.getAdditionalDataAtIndex(1, data, 4),
        };
        for (std::uint32_t a : answers) EXPECT_EQ(a, 0x80000004u) << c.what;
    }
    ::unsetenv("NOTEWEAVE_RESOURCES");
}

// One path is looked at in three states: absent, a good table, then four bytes that are no table.
// The choice belongs to construction, so each state needs a new wrapper.
TEST(SoftToneGenerator, DownloadedWaveDataIsChosenOverTheBundlesTable) {
    testing::TestHome home;
    const auto bundle = home.root() / "bundle";
    writeFile(bundle / "Noteweave.tbl", nwtest::SyntheticImage());
    ::setenv("NOTEWEAVE_RESOURCES", bundle.c_str(), 1);
    const auto downloaded = home.home() / "Library" / "Caches" / "DownloadedContents" / "voices" / "Downloaded.tbl";
    ToneGeneratorFactory f;
    f.downloadedWaveDataFilePath = [&] { return downloaded; };
    {
        // The inner scope ends this wrapper before the download appears and the next one is built.
        SoftToneGenerator tg(44100, f);
        EXPECT_TRUE(tg.hasCore());
        EXPECT_EQ(tg.waveDataPath(), bundle / "Noteweave.tbl");
        float l[64], r[64];
        EXPECT_EQ(tg.process(l, r, 64), 0u);
    }
    writeFile(downloaded, nwtest::SyntheticImage());
    {
        SoftToneGenerator tg(44100, f);
        EXPECT_TRUE(tg.hasCore());
        EXPECT_EQ(tg.waveDataPath(), downloaded);
    }
    // A downloaded file that is no wave table leaves the wrapper without a
    // core rather than falling back silently to something else.
    writeFile(downloaded, {9, 9, 9, 9});
    SoftToneGenerator broken(44100, f);
    EXPECT_FALSE(broken.hasCore());
    ::unsetenv("NOTEWEAVE_RESOURCES");
}

TEST(SoftToneGenerator, ForwardsToTheCoreAndChecksSizesBeforeTheyBecomeInt) {
    testing::TestHome home;
    test::TestBundle bundle(home.root() / "bundle");
    test::TestCoreFactory cores;
    // Declared after the bundle and the factory, so it is destroyed before them; the factory's
    // create hook holds a pointer to `cores`.
    SoftToneGenerator tg(22050, cores.factory());
    ASSERT_TRUE(tg.hasCore());
    EXPECT_EQ(cores.last->rate, 22050.0f);
    EXPECT_EQ(tg.setParameterAtIndex(7, 3, 0.25f), 0u);
    EXPECT_EQ(cores.last->lastParameter, 7);
    EXPECT_EQ(cores.last->lastValue, 0.25f);
    std::uint8_t data[4] = {};
    EXPECT_EQ(tg.setAdditionalDataAtIndex(0, data, 4), 0u);
    EXPECT_EQ(cores.last->lastSize, 4);
    // Narrowed to a 32-bit int, 1 << 32 would become 0 and look like an empty block, and 1 << 31
    // would turn negative. The check therefore has to be made on the wide size.
    EXPECT_EQ(tg.setAdditionalDataAtIndex(0, data, 1ull << 32), kKsynBadArgument);
    EXPECT_EQ(tg.getAdditionalDataAtIndex(0, data, 1ull << 31), kKsynBadArgument);
    EXPECT_EQ(tg.processMidiMessage(data, 1ull << 33), kKsynBadArgument);
    EXPECT_EQ(cores.last->lastSize, 4);  // never reached the core
}

TEST(SoftToneGenerator, RenewingLeavesExactlyOneCore) {
    testing::TestHome home;
    test::TestBundle bundle(home.root() / "bundle");
    test::TestCoreFactory cores;
    auto tg = std::make_unique<SoftToneGenerator>(44100, cores.factory());
    EXPECT_EQ(test::TestCore::live.load(), 1);
    for (int i = 0; i < 3; ++i) {
        // Dropping the old wrapper first matters: assigning straight over it would build the new
        // core while the old one still lived, with two alive for a moment.
        tg.reset();
        tg = std::make_unique<SoftToneGenerator>(44100, cores.factory());
        EXPECT_EQ(test::TestCore::live.load(), 1);
    }
    tg.reset();
    // Zero shows that the wrapper deletes the core it got from the factory.
    EXPECT_EQ(test::TestCore::live.load(), 0);
}

}  // namespace
}  // namespace nw::sequencer
