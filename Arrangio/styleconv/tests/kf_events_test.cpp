// KF chord events, tempo events and the change of resolution.
#include <gtest/gtest.h>

#include <memory>

#include "Arrangio/styleconv/StyleBouncerSmf.h"

using namespace Arrangio::styleconv;

TEST(KFEvents, ChordEventsFromRootsAndFromLetters) {
    CEvnt* e = nullptr;
    // The data is three leading bytes, then root, type, bass root and bass type. Root 0 is stored
    // as 0x31, while a bass of 127 is stored unchanged as 0x7F.
    ASSERT_EQ(CStyleBouncerSmf::createKFChordEvent(0, std::uint8_t(0), 0, 127, 9, e), 0u);
    // The new event comes back through e and belongs to the caller. Wrapping it at once lets e be
    // reused by the next call without a leak.
    std::unique_ptr<CEvnt> a(e);
    EXPECT_EQ(a->getMetaType(), 0x7F);
    EXPECT_EQ(a->data(), (Bytes{0x43, 0x7B, 0x01, 0x31, 0x00, 0x7F, 9}));
    ASSERT_EQ(CStyleBouncerSmf::createKFChordEvent(0, 2, -1, 10, 4, 0, 127, e), 0u);
    std::unique_ptr<CEvnt> b(e);
    // Letter and accidental share one byte: accidental plus 3 in the high nibble, letter in the
    // low one. Letter 2 with -1 gives 0x22, letter 4 with 0 gives 0x34.
    EXPECT_EQ(Bytes(b->data().begin() + 3, b->data().end()), (Bytes{0x22, 0x0A, 0x34, 127}));
    // Twelve-tone roots: sharps in the high nibble 4.
    const Bytes roots = {0x31, 0x41, 0x32, 0x42, 0x33, 0x34, 0x44, 0x35, 0x45, 0x36, 0x46, 0x37, 0x00};
    for (std::uint8_t r = 0; r <= 12; ++r) {
        ASSERT_EQ(CStyleBouncerSmf::createKFChordEvent(0, r, 1, r, 30, e), 0u);
        std::unique_ptr<CEvnt> k(e);
        // The same number goes in as root and as bass, so bytes 3 and 5 must be encoded alike. 12
        // is still accepted and gives 0.
        EXPECT_EQ(k->data()[3], roots[r]);
        EXPECT_EQ(k->data()[5], roots[r]);
    }
    EXPECT_EQ(CStyleBouncerSmf::createKFChordEvent(0, std::uint8_t(13), 0, 127, 0, e), 0x80000001u);
    // After the loop e still held the address of an event that k had deleted; the refused call
    // must replace it with null.
    EXPECT_EQ(e, nullptr);
    EXPECT_EQ(CStyleBouncerSmf::createKFChordEvent(0, std::uint8_t(0), 0, 13, 0, e), 0x80000001u);
    EXPECT_EQ(CStyleBouncerSmf::createKFChordEvent(0, 0, 0, 1, 127, 0, 0, e), 0x80000001u);
    EXPECT_EQ(CStyleBouncerSmf::createKFChordEvent(0, 1, 2, 1, 127, 0, 0, e), 0x80000001u);
    // A bad bass letter has its own code, apart from the 0x80000001 given for a bad root letter or
    // accidental.
    EXPECT_EQ(CStyleBouncerSmf::createKFChordEvent(0, 1, 0, 1, 9, 0, 0, e), 0x80000002u);

    bool isChord = false;
    BounceChord chord, bass;
    ASSERT_EQ(CStyleBouncerSmf::getKFChordInfo(b.get(), isChord, chord, bass), 0u);
    EXPECT_TRUE(isChord);
    EXPECT_EQ(chord, (BounceChord{2, -1, 10}));
    EXPECT_EQ(bass, (BounceChord{4, 0, 127}));
    ASSERT_EQ(CStyleBouncerSmf::getKFChordInfo(a.get(), isChord, chord, bass), 0u);
    // With bass root 127 all three bass fields read back as 127; the type 9 stored in the event is
    // not reported.
    EXPECT_EQ(bass, (BounceChord{127, 127, 127}));
    CEvnt text;
    text.setStatus(0xFF);
    text.setMetaType(0x7F);
    text.setData(Bytes{0x43, 0x7B, 0x01, 0x31}.data(), 4);
    // isChord is still true from the call before, so the check below shows that it is actively
    // cleared.
    CStyleBouncerSmf::getKFChordInfo(&text, isChord, chord, bass);
    EXPECT_FALSE(isChord) << "only exactly seven data bytes are a chord";
}

TEST(KFEvents, TempoAndTimeSignature) {
    CEvnt* e = nullptr;
    ASSERT_EQ(CStyleBouncerSmf::createTempoEvent(0, 120u, e), 0u);
    std::unique_ptr<CEvnt> t(e);
    // Tempo is stored as microseconds per quarter note in three bytes: 60,000,000 / 120 = 500,000
    // = 0x07A120.
    EXPECT_EQ(t->data(), (Bytes{0x07, 0xA1, 0x20}));
    std::uint32_t bpm = 1;
    EXPECT_EQ(CStyleBouncerSmf::getTempoInfo(t.get(), bpm), 0u);
    EXPECT_EQ(bpm, 120u);
    // Zero microseconds cannot be divided into beats per minute, so such an event has to read back
    // as tempo 0.
    const std::uint8_t zero[3] = {0, 0, 0};
    ASSERT_EQ(CStyleBouncerSmf::createTempoEvent(0, 3, zero, e), 0u);
    std::unique_ptr<CEvnt> z(e);
    EXPECT_EQ(CStyleBouncerSmf::getTempoInfo(z.get(), bpm), 0u);
    EXPECT_EQ(bpm, 0u);
    EXPECT_EQ(CStyleBouncerSmf::createTempoEvent(0, 0u, e), 0x80000001u) << "tempo 0 is refused";
    EXPECT_EQ(CStyleBouncerSmf::createTempoEvent(0, 2, zero, e), 0x80000001u);
    ASSERT_EQ(CStyleBouncerSmf::createTimeSignatureEvent(5, 6, 3, e), 0u);
    std::unique_ptr<CEvnt> s(e);
    // 6 over 2 to the power 3 is 6/8. The caller gives only these two; the 24 clocks per click and
    // 8 thirty-second notes per quarter are added.
    EXPECT_EQ(s->data(), (Bytes{6, 3, 0x18, 0x08}));
    EXPECT_EQ(CStyleBouncerSmf::createTimeSignatureEvent(5, 0, 2, e), 0x80000001u) << "numerator 0 is refused";
    EXPECT_EQ(e, nullptr);
    bool yes = false;
    EXPECT_EQ(CStyleBouncerSmf::isTimeSignatureEvent(s.get(), yes), 0u);
    EXPECT_TRUE(yes);
    CStyleBouncerSmf::isTempoEvent(s.get(), yes);
    EXPECT_FALSE(yes);
    CStyleBouncerSmf::isShortEvent(s.get(), yes);
    EXPECT_FALSE(yes);
    EXPECT_EQ(CStyleBouncerSmf::isShortEvent(nullptr, yes), 0x80000001u);
    std::uint8_t n = 0, x = 0;
    EXPECT_EQ(CStyleBouncerSmf::getTimeSignatureInfo(s.get(), n, x), 0u);
    EXPECT_EQ(std::pair(n, x), std::pair(std::uint8_t(6), std::uint8_t(3)));
    EXPECT_TRUE(failed(CStyleBouncerSmf::getTimeSignatureInfo(t.get(), n, x)));
}

TEST(KFEvents, ResolutionChangeRetimesEveryEvent) {
    CStyleBouncerSmf smf;
    smf.getHead().division = 1920;
    smf.getTrkList().push_back(std::make_unique<CTrk>());
    smf.getTrkList().push_back(std::make_unique<CTrk>());
    for (std::uint64_t t : {0, 7680, 7684}) {
        auto* e = new CEvnt;
        e->setTime(t);
        // Only the event at 7684 goes to the second track, so the retiming must reach past the
        // first one.
        smf.getTrk(t == 7684 ? 1 : 0)->pushBackEvent(e);
    }
    ASSERT_EQ(smf.changeResolution(480), 0u);
    EXPECT_EQ(smf.getHead().division, 480);
    // Times scale by new over old division: 7680 * 480 / 1920 = 1920, and 7684 gives 1921.
    EXPECT_EQ(smf.getTrk(0)->getEvntList().back()->getTime(), 1920u);
    EXPECT_EQ(smf.getTrk(1)->getEvntList().back()->getTime(), 1921u);
    EXPECT_EQ(CStyleBouncerSmf::changeResolution(nullptr, 480), 0x80000001u);
    EXPECT_EQ(smf.changeResolution(480), 0u);
    EXPECT_EQ(smf.getTrk(1)->getEvntList().back()->getTime(), 1921u) << "same division: nothing changes";
}
