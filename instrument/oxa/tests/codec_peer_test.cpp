// The packing against the simulated instrument's own packer: 10 000 seeded
// inputs of 0 to 2000 bytes made and packed by the peer, packed and unpacked here.
#include <gtest/gtest.h>

#include <cstdlib>

#include "instrument/oxa/OxaCodec.h"
#include "platform/testing/Bytes.h"
#include "platform/testing/Process.h"
#include "platform/testing/TestHome.h"

namespace nw::instrument::oxa {
namespace {

using nw::testing::Bytes;

// Each record is checked both ways: packing the input must give the peer's bytes, and unpacking
// those must give the input back.
TEST(OxaCodecPeer, PacksAsTheSimulatedInstrumentDoes) {
    const std::string missing = nw::testing::missingPythonModules({"mido"});
    if (!missing.empty()) {
        if (std::getenv("CI")) FAIL() << missing;
        GTEST_SKIP() << missing;
    }
    nw::testing::TestHome home;
    const auto out = home.tmp() / "pairs.bin";
    // Records: 4-byte input length, input, 4-byte packed length, packed bytes.
    const auto r = nw::testing::runPython(
        "import importlib.util, random, struct, sys\n"
        "spec = importlib.util.spec_from_file_location('sim', sys.argv[1])\n"
        "sim = importlib.util.module_from_spec(spec); spec.loader.exec_module(sim)\n"
        "rng = random.Random(1227)\n"
        "with open(sys.argv[2], 'wb') as f:\n"
        "    for _ in range(10000):\n"
        "        data = bytes(rng.getrandbits(8) for _ in range(rng.randint(0, 2000)))\n"
        "        packed = bytes(sim.pack(list(data)))\n"
        "        f.write(struct.pack('<I', len(data)) + data + struct.pack('<I', len(packed)) + packed)\n",
        {NW_SIM_INSTRUMENT, out.string()});
    // Stops here if the script failed, before a missing or partly written file is read.
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const Bytes all = nw::testing::readFile(out);
    std::size_t at = 0, records = 0;
    // Little-endian, as the script writes its lengths: E8 03 00 00 reads as 1000. Each byte is
    // widened to unsigned 32 bits first, because a byte of 80 or more shifted by 24 would overflow
    // an int.
    auto u32 = [&](std::size_t p) {
        return std::uint32_t{all[p]} | std::uint32_t{all[p + 1]} << 8 | std::uint32_t{all[p + 2]} << 16 |
               std::uint32_t{all[p + 3]} << 24;
    };
    while (at < all.size()) {
        const std::uint32_t n = u32(at);
        const Bytes in(all.begin() + at + 4, all.begin() + at + 4 + n);
        // Steps over the length and its data: with n = 3 the packed length starts 7 bytes further
        // on.
        at += 4 + n;
        const std::uint32_t p = u32(at);
        const Bytes peer(all.begin() + at + 4, all.begin() + at + 4 + p);
        at += 4 + p;
        Bytes packed(oxaEncodeBufferSize(n));
        // The buffer is sized before the real length is known, then cut to what was written, so
        // the comparison covers the length too.
        packed.resize(oxaEncode7bit(in.data(), n, packed.data()));
        ASSERT_EQ(packed, peer) << "record " << records;
        Bytes back(oxaDecodeBufferSize(p));
        back.resize(oxaDecode7bit(packed.data(), p, back.data()));
        ASSERT_EQ(back, in) << "record " << records;
        ++records;
    }
    // An empty or short file would pass the loop with few checks or none; the count rules that
    // out.
    EXPECT_EQ(records, 10000u);
}

}  // namespace
}  // namespace nw::instrument::oxa
