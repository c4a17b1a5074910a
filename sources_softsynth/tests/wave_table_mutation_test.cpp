#include "sources_softsynth/tests/support/WaveTableMutation.h"

#include "sources_softsynth/WaveTableDump.h"
#include "sources_softsynth/WaveTableFormat.h"
#include "sources_softsynth/testing/SyntheticWaveTable.h"

#include "platform/testing/Process.h"
#include "platform/testing/TestHome.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

#ifdef NW_TBLDUMP_BIN
int dumped = 0;
#endif

// The first few accepted mutants also go through nw-tbldump itself.
void dumpWithTool(const std::vector<uint8_t>& sealed, int index) {
#ifdef NW_TBLDUMP_BIN
    if (index > 5) return;
    std::string path = (std::filesystem::temp_directory_path() / ("mutant" + std::to_string(index) + ".tbl")).string();
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(sealed.data()), sealed.size());
    nw::testing::ProcessResult r = nw::testing::runProcess({NW_TBLDUMP_BIN, path});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    ++dumped;
#else
    (void)sealed;
    (void)index;
#endif
}

}  // namespace

TEST(WaveTableMutation, DamagedSyntheticImagesAreRefusedOrSafeToWalk) {
    nw::testing::TestHome home;
    std::vector<uint8_t> plain = nwtest::SyntheticPlainImage();
    nwtest::MutationStats s = nwtest::RunMutations(plain, 1000, 20261227, 50, &dumpWithTool);
    EXPECT_EQ(s.accepted + s.refused, 1000);
    // Both outcomes occur, so the run tests the validator and the walk.
    EXPECT_GT(s.refused, 100);
    EXPECT_GT(s.accepted, 20);
#ifdef NW_TBLDUMP_BIN
    EXPECT_EQ(dumped, 5);
#endif
}

TEST(WaveTableMutation, StaleChecksumsAreRefused) {
    std::vector<uint8_t> plain = nwtest::SyntheticPlainImage();
    std::vector<size_t> positions = nwtest::InterestingPositions(plain);
    std::mt19937 rng(7);
    for (int i = 0; i < 20; ++i) {
        std::vector<uint8_t> img = plain;
        size_t at = nwtbl::kHeaderSize + rng() % (img.size() - nwtbl::kHeaderSize);
        img[at] ^= 0x5A;
        nwtbl::Scramble(img.data(), img.size());
        nwtbl::wr32(img.data() + nwtbl::kHdrFlags, nwtbl::kFlagScrambled);
        TgWaveConfig cfg;
        EXPECT_EQ(PrepareWaveTable(img.data(), img.size(), &cfg), uint32_t(kWtChecksum)) << at;
    }
}

TEST(WaveTableMutation, UndamagedImageDumpsEveryVoiceAndKit) {
    std::vector<uint8_t> img = nwtest::SyntheticImage();
    TgWaveConfig cfg;
    ASSERT_EQ(PrepareWaveTable(img.data(), img.size(), &cfg), 0u);
    std::ostringstream out;
    DumpWaveTable(cfg, out);
    const std::string text = out.str();
    for (const char* line : {"0 0 0 \"Synth Sine\" elements 1\n", "0 0 2 \"Synth Stereo\" elements 1\n",
                             "64 0 10 \"Synth 8bit\" elements 1\n", "121 0 0 \"Synth GM2 Sine\" elements 2\n",
                             "120 0 0 \"Synth Kit\" elements 3 drum\n", "kit 127 0 0 \"Synth Kit\"\n",
                             "  note 36 elements 1 level 100 pan 64 group 0\n",
                             "  note 38 elements 1 level 64 pan 64 group 0\n",
                             "  note 42 elements 1 level 64 pan 64 group 1\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
    EXPECT_EQ(text.find("note 40"), std::string::npos);
}

// The checksum is the CRC-32 zlib computes (python's zlib.crc32 here), for
// every length around the eight-byte steps.
TEST(WaveTableContainer, ChecksumIsZlibsCrc32) {
    std::vector<uint8_t> bytes(4133);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>((i * 131 + i / 7) ^ (i >> 3));
    NW_REQUIRE_PYTHON();
    nw::testing::TestHome home;
    const std::string path = (home.root() / "bytes.bin").string();
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    std::vector<size_t> lengths;
    for (size_t n = 0; n <= 25; ++n) lengths.push_back(n);
    lengths.push_back(bytes.size());
    std::string list;
    for (size_t n : lengths) list += std::to_string(n) + " ";
    nw::testing::ProcessResult r = nw::testing::runPython(
        "import sys, zlib\n"
        "data = open(sys.argv[1], 'rb').read()\n"
        "print(' '.join(str(zlib.crc32(data[:int(n)])) for n in sys.argv[2].split()))\n",
        {path, list});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::istringstream want(r.out);
    for (size_t n : lengths) {
        uint32_t crc = 0;
        ASSERT_TRUE(want >> crc);
        EXPECT_EQ(nwtbl::Crc32(bytes.data(), n), crc) << n << " bytes";
    }
}
