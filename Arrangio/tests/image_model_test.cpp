// The converter's image read by the framework's own style model: one section
// "Main A" with one Ctb2, and a store that keeps the MIDI part byte for byte.
#include <gtest/gtest.h>

#include "Arrangio/SMFToStyleConverter.h"
#include "Arrangio/styleconv/SmfStyle.h"

using Arrangio::Bytes;
namespace sc = Arrangio::styleconv;

TEST(ImageModel, ImageLoadsAsOneSectionAndStoresItsMidiPartUnchanged) {
    Arrangio::SMFToStyleConverter converter;
    converter.setSourcePatternSMF(Arrangio::makeData({0x00, 0x90, 0x3C, 0x64, 0x83, 0x60, 0x80, 0x3C, 0x00}));
    converter.setPatternType(0x000A03);
    converter.setIsRetriggerOn(true);
    const auto image = converter.convertToStyle();
    ASSERT_TRUE(image);
    ASSERT_EQ(image->size(), 14u + 8 + 54 + 9 + 4 + 95);

    sc::CSmfStyleDecorator style;
    ASSERT_EQ(style.load(*image), 0u);
    EXPECT_EQ(style.fileVersion(), 2);
    ASSERT_EQ(style.getSectionList().size(), 1u);
    const sc::CSection& section = *style.getSection(0);
    EXPECT_EQ(section.nameList(), std::vector<std::string>{"Main A"});
    ASSERT_EQ(section.getCtabDataList().size(), 1u);
    const sc::CCtabData& table = *section.getCtabDataList()[0];
    EXPECT_EQ(table.chunkType(), sc::kChunkCtb2);
    std::uint8_t part = 0, ntr = 0, ntt = 0, rtr = 0, roots[2], types[5];
    std::size_t n2 = 2, n5 = 5;
    table.getPart(part);
    table.getTrkSwByRoot(roots, n2);
    table.getTrkSwByChordType(types, n5);
    EXPECT_EQ(part, 8);
    EXPECT_EQ(Bytes(roots, roots + 2), (Bytes{0x0F, 0xFF}));
    EXPECT_EQ(Bytes(types, types + 5), (Bytes{0x03, 0xFF, 0xFF, 0xFF, 0xFF}));
    for (unsigned z = 0; z < 3; ++z) {
        table.getNtr(z, ntr);
        table.getNttOnBass(z, ntt);
        table.getRtr(z, rtr);
        EXPECT_EQ(ntr, 0);
        EXPECT_EQ(ntt, 0x0A);
        EXPECT_EQ(rtr, 3);
    }
    // The track: the markers, then the source body from the "Main A" marker on.
    std::vector<std::string> markers;
    for (const auto& e : style.getTrk(0)->getEvntList())
        if (e->getStatus() == 0xFF && e->getMetaType() == 0x06) markers.emplace_back(e->data().begin(), e->data().end());
    EXPECT_EQ(markers, (std::vector<std::string>{"DVN2", "SInt", "Main A"}));

    Bytes stored;
    ASSERT_EQ(style.store(stored), 0u);
    const std::size_t midi = image->size() - 95;
    EXPECT_EQ(Bytes(stored.begin(), stored.begin() + std::ptrdiff_t(midi)),
              Bytes(image->begin(), image->begin() + std::ptrdiff_t(midi)));
    // Ctb2 shrinks to a 47-byte body: ngen is 0, so no generated-note data.
    ASSERT_EQ(stored.size(), midi + 95 - 10);
    const Bytes ctb2(stored.end() - 55, stored.end());
    EXPECT_EQ(Bytes(ctb2.begin(), ctb2.begin() + 8), (Bytes{'C', 't', 'b', '2', 0, 0, 0, 47}));
    EXPECT_EQ(Bytes(ctb2.begin() + 8, ctb2.end()), Bytes(image->end() - 57, image->end() - 10));
}
