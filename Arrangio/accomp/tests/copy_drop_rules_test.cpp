// The compact copy a save starts from reads only inside the source's
// lTotalSize: crafted images whose blocks break each rule, the block read as
// absent (or the copy refused) where the rule holds.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "Arrangio/accomp/save/Saver.h"

using namespace Arrangio::accomp;
using Bytes = std::vector<std::uint8_t>;

namespace {

// Block offsets count from the start of the header, so this is the lowest one that lies behind it.
constexpr std::int32_t kData = std::int32_t(kHeaderSize);

// High byte first, as the block length fields are stored: be32(200) gives 00 00 00 C8.
Bytes be32(std::uint32_t v) { return {std::uint8_t(v >> 24), std::uint8_t(v >> 16), std::uint8_t(v >> 8), std::uint8_t(v)}; }
Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
// Takes exactly four characters and leaves out the literal's closing zero, so the length field
// follows directly.
Bytes id(const char* four) { return Bytes(four, four + 4); }

// A source work area holding one crafted block. `h` points into `bytes`, so `bytes` has to be
// declared first, and a copied Area would still point at the original's buffer.
struct Area {
    std::vector<std::uint8_t> bytes = std::vector<std::uint8_t>(kWorkAreaUsed);
    StyleHeader* h = acc_PWriteFreshHeader(bytes.data() + kWexAreaSize);
    // `data` right after the header, lTotalSize just behind it.
    explicit Area(const Bytes& data) {
        std::memcpy(bytes.data() + kWexAreaSize + kHeaderSize, data.data(), data.size());
        // The buffer goes on well past this size, so a read beyond the end would not fault; it
        // shows only in what the copy returns or keeps.
        h->lTotalSize = std::int32_t(kHeaderSize + data.size());
    }
};

struct DropCase {
    const char* what;
    Bytes data;
    // Runs once lTotalSize is set, because some cases place their reference relative to it.
    std::function<void(StyleHeader&)> refer;     // points the header at the crafted block
    int result;                                   // of the copy
    // Null where the copy is refused: the target is then not looked at and `present` has no
    // meaning.
    std::function<std::int64_t(const StyleHeader&)> copied;  // the target's reference
    bool present;
};

}  // namespace

TEST(CompactCopy, BlocksOutsideTheSourceAreReadAsAbsent) {
    // Delta time 0 and the end-of-track event: four bytes, the length that be32(4) declares.
    const Bytes end = {0x00, 0xFF, 0x2F, 0x00};
    const auto sectionSeq = [](const StyleHeader& w) { return std::int64_t(w.ltSectSeqOfs[0]); };
    const auto sectionCtab = [](const StyleHeader& w) { return std::int64_t(w.ltSectCtabOfs[0]); };
    const auto trackSeq = [](const StyleHeader& w) { return std::int64_t(w.ltTrkSeqOfs[0][9]); };
    // The sequence block is 12 bytes, an 8-byte head and 4 of data. Length 4 ends exactly at
    // lTotalSize and is kept; length 5 would need a 13th byte. A reference at lTotalSize - 4
    // leaves only half a head.
    const DropCase cases[] = {
        {"a sequence block inside the image is copied", id("MTrk") + be32(4) + end,
         [](StyleHeader& h) { h.ltSectSeqOfs[0] = kData; }, 0, sectionSeq, true},
        {"one whose length passes the image's end is absent", id("MTrk") + be32(5) + end,
         [](StyleHeader& h) { h.ltSectSeqOfs[0] = kData; }, 0, sectionSeq, false},
        {"a reference past the image's end is absent", id("MTrk") + be32(4) + end,
         [](StyleHeader& h) { h.ltSectSeqOfs[0] = h.lTotalSize; }, 0, sectionSeq, false},
        {"a reference into the header is absent", id("MTrk") + be32(4) + end,
         [](StyleHeader& h) { h.ltSectSeqOfs[0] = kData - 8; }, 0, sectionSeq, false},
        {"a ghost reference left unspread is absent", id("MTrk") + be32(4) + end,
         [](StyleHeader& h) { h.ltSectSeqOfs[0] = std::int32_t(0x80000000u | std::uint32_t(kData)); }, 0, sectionSeq,
         false},
        {"a track sequence whose head the end cuts is absent", id("MTrk") + be32(4) + end,
         [](StyleHeader& h) { h.ltTrkSeqOfs[0][9] = h.lTotalSize - 4; }, 0, trackSeq, false},
        {"a channel-table block with its end byte is copied", id("Ctb2") + be32(2) + Bytes{8, 0} + Bytes{0xFF},
         [](StyleHeader& h) { h.ltSectCtabOfs[0] = kData; }, 0, sectionCtab, true},
        {"one without its end byte is absent", id("Ctb2") + be32(2) + Bytes{8, 0},
         [](StyleHeader& h) { h.ltSectCtabOfs[0] = kData; }, 0, sectionCtab, false},
        {"one whose record passes the image's end is absent", id("Ctb2") + be32(200) + Bytes{8, 0} + Bytes{0xFF},
         [](StyleHeader& h) { h.ltSectCtabOfs[0] = kData; }, 0, sectionCtab, false},
        {"a drum-setup list with its end byte is copied", Bytes{0xB9, 0x63, 0x18, 0xB9, 0x62, 0x24, 0xB9, 0x06, 0x32, 0xFF},
         [](StyleHeader& h) { h.lDSetupOfs = kData; }, 0, [](const StyleHeader& w) { return std::int64_t(w.lDSetupOfs); },
         true},
        {"one without its end byte refuses the copy", Bytes{0xB9, 0x63, 0x18, 0xB9, 0x62, 0x24, 0xB9, 0x06, 0x32},
         [](StyleHeader& h) { h.lDSetupOfs = kData; }, 1, nullptr, false},
    };
    for (const DropCase& c : cases) {
        SCOPED_TRACE(c.what);
        Area source(c.data);
        c.refer(*source.h);
        // New and zeroed for each case, so nothing from an earlier copy can pass for a result.
        std::vector<std::uint8_t> target(kWorkAreaUsed);
        EXPECT_EQ(acc_SLLoadStyleCurrentToDisk(source.bytes.data(), target.data()), c.result);
        if (!c.copied) continue;
        const auto& w = *reinterpret_cast<const StyleHeader*>(target.data() + kWexAreaSize);
        const std::int64_t offset = c.copied(w);
        if (c.present) {
            // The block may land at another offset than in the source, so only its bounds are
            // checked. These must hold before memcmp reads there; a failure ends the whole test,
            // later cases included.
            ASSERT_GE(offset, kData);
            ASSERT_LE(offset + std::int64_t(c.data.size()), w.lTotalSize);
            EXPECT_EQ(0, std::memcmp(target.data() + kWexAreaSize + offset, c.data.data(), c.data.size()));
        } else {
            EXPECT_EQ(offset, 0);
            // A zero reference alone would not show that the dropped block's bytes stayed out; the
            // size does.
            EXPECT_EQ(w.lTotalSize, kData) << "nothing but the header was copied";
        }
    }
}
