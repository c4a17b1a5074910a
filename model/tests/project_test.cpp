// The project graph, the slot spaces and the time tables of ModelManager.
#include "model/ModelManager.h"

#include <gtest/gtest.h>

namespace nw::model {
namespace {

TEST(Project, NewProjectContent) {
    Project p;
    ASSERT_EQ(p.sectionModelArray().size(), 26u);
    ASSERT_EQ(p.trackModelArray().size(), 8u);
    // One phrase for each of the 8 parts in each of the 26 sections: 26 * 8 = 208.
    ASSERT_EQ(p.phraseModelArray().size(), 208u);
    ASSERT_EQ(p.songPhraseModelArray().size(), 256u);
    EXPECT_EQ(p.section(0)->sectionName(), "Section A");
    EXPECT_EQ(p.section(25)->sectionName(), "Section Z");
    EXPECT_EQ(p.track(0)->trackName(), "Part 1");
    EXPECT_EQ(p.track(7)->trackName(), "Part 8");
    // The default part voices: bank MSB, bank LSB, program.
    const int voices[8][3] = {{127, 0, 27}, {0, 0, 39}, {0, 0, 1}, {0, 0, 81},
                              {0, 0, 24},   {0, 0, 9},  {0, 0, 48}, {0, 0, 62}};
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(p.track(i)->trackVceMSB(), voices[i][0]);
        EXPECT_EQ(p.track(i)->trackVceLSB(), voices[i][1]);
        EXPECT_EQ(p.track(i)->trackVcePgm(), voices[i][2]);
    }
    for (const auto& s : p.sectionModelArray()) EXPECT_EQ(s->sectionLength(), 16.0);
    for (const auto& ph : p.phraseModelArray()) EXPECT_FALSE(ph->isValid());
    for (const auto& b : p.songPhraseModelArray()) EXPECT_FALSE(b->isValid());
}

TEST(Project, CopyOfShortListsLeavesTheRestAlone) {
    // A bare project starts without the default content, so only what is added here can reach the
    // target.
    Project source(Project::Bare{});
    source.setCommonModel(std::make_shared<CommonModel>());
    source.commonModel()->setTempo(99);
    source.sectionModelArray().push_back(std::make_shared<SectionModel>());
    source.sectionModelArray()[0]->setSectionName(std::string("Intro"));
    Project target;
    source.copyProject(target);  // no effect model, one section: copies what there is
    EXPECT_EQ(target.commonModel()->tempo(), 99);
    EXPECT_EQ(target.section(0)->sectionName(), "Intro");
    // Only index 0 exists in the source. Section 1 and the effect model keep the target's own
    // defaults.
    EXPECT_EQ(target.section(1)->sectionName(), "Section B");
    EXPECT_EQ(target.effectModel()->efxVarTypeIndex(), 9);
}

TEST(ModelManager, SlotSpaces) {
    ModelManager& mm = ModelManager::sharedManager();
    Project& p = mm.project();
    // The copy lists belong to the shared manager and may hold entries from elsewhere; emptied
    // first, they have exactly two entries each below.
    mm.copiedSectionModels().clear();
    mm.phraseModelsForSectionCopy().clear();
    mm.copiedSongPhraseModels().clear();
    for (int k = 0; k < 2; ++k) {
        mm.copiedSectionModels().push_back(std::make_shared<SectionModel>());
        mm.phraseModelsForSectionCopy().push_back(std::make_shared<PhraseModel>());
        mm.copiedSongPhraseModels().push_back(std::make_shared<SongPhraseModel>());
    }
    // Indexes 26 and 27 follow the project's 26 sections and lead to two separate models outside
    // the project.
    const SectionModel* rec = mm.sectionModelAtIndex(26);
    const SectionModel* forCopy = mm.sectionModelAtIndex(27);
    ASSERT_NE(rec, nullptr);
    ASSERT_NE(forCopy, nullptr);
    EXPECT_NE(rec, forCopy);

    // The letter chooses the lookup function. The expected address is a plain pointer, so one
    // table can cover four model types.
    struct Slot {
        char kind;
        std::int32_t index;
        const void* expected;
    };
    // Copied sections start at 100, copied phrases at 800 and copied song blocks at 256, directly
    // after the project's own blocks. With two entries in each list, 801 finds the second phrase
    // and 802 is past the end. Indexes in the gaps, such as 28, 99 or 799, and negative ones
    // answer null.
    const Slot slots[] = {
        {'s', 0, p.section(0)},   {'s', 25, p.section(25)},  {'s', 26, rec},   {'s', 27, forCopy},
        {'s', 100, mm.copiedSectionModels()[0].get()},     {'s', 101, mm.copiedSectionModels()[1].get()},
        {'s', 102, nullptr},      {'s', 126, nullptr},       {'s', 127, nullptr}, {'s', 28, nullptr},
        {'s', 99, nullptr},       {'s', -1, nullptr},
        {'t', 0, p.track(0)},     {'t', 7, p.track(7)},      {'t', 9, nullptr}, {'t', -1, nullptr},
        {'p', 0, p.phrase(0)},    {'p', 207, p.phrase(207)}, {'p', 209, nullptr},
        {'p', 800, mm.phraseModelsForSectionCopy()[0].get()}, {'p', 801, mm.phraseModelsForSectionCopy()[1].get()},
        {'p', 802, nullptr},      {'p', 799, nullptr},       {'p', 1009, nullptr}, {'p', -1, nullptr},
        {'b', 0, p.songPhrase(0)}, {'b', 255, p.songPhrase(255)},
        {'b', 256, mm.copiedSongPhraseModels()[0].get()},   {'b', 257, mm.copiedSongPhraseModels()[1].get()},
        {'b', 258, nullptr},      {'b', 513, nullptr},       {'b', -1, nullptr},
    };
    for (const Slot& s : slots) {
        SCOPED_TRACE(testing::Message() << s.kind << s.index);
        const void* got = s.kind == 's'   ? static_cast<const void*>(mm.sectionModelAtIndex(s.index))
                          : s.kind == 't' ? static_cast<const void*>(mm.trackModelAtIndex(s.index))
                          : s.kind == 'p' ? static_cast<const void*>(mm.phraseModelAtIndex(s.index))
                                          : static_cast<const void*>(mm.songPhraseModelAtIndex(s.index));
        EXPECT_EQ(got, s.expected);
    }
    // The extra part and phrase slots are models of their own.
    ASSERT_NE(mm.trackModelAtIndex(8), nullptr);
    ASSERT_NE(mm.phraseModelAtIndex(208), nullptr);
    for (int i = 0; i < 8; ++i) EXPECT_NE(mm.trackModelAtIndex(8), p.track(i));
    // A phrase index is part + section * 8, so the last part of the last section is 7 + 25 * 8 =
    // 207.
    EXPECT_EQ(mm.phraseModelAtIndex(207), p.phrase(7 + 25 * 8));
}

TEST(ModelManager, NewProjectFollowsTheSettings) {
    ModelManager& mm = ModelManager::sharedManager();
    AppModel& app = mm.appModel();
    // Kept to show later that newProject refills the existing objects, so pointers to them stay
    // valid across it.
    SectionModel* sectionA = mm.sectionModelAtIndex(0);
    mm.phraseModelAtIndex(5)->setIsValid(true);
    mm.commonModel().setTempo(77);
    app.setActiveFileInfo(plist::Dictionary{{"fileName", "Song"}, {"location", 2}});

    struct Case {
        double length;
        bool voiceLink;
        double expectedLength;
    };
    // The length loses its fraction: 32.7 gives 32.0, where rounding to the nearest whole number
    // would give 33.
    for (const Case& c : {Case{32.0, false, 32.0}, Case{16.0, true, 16.0}, Case{32.7, false, 32.0}}) {
        SCOPED_TRACE(c.length);
        app.setNewSectionLength(c.length);
        app.setNewVoiceLink(c.voiceLink);
        // Raised again in each round, since newProject clears it.
        app.setIsEditing(true);
        EXPECT_TRUE(mm.newProject());
        for (int s = 0; s < 26; ++s) EXPECT_EQ(mm.sectionModelAtIndex(s)->sectionLength(), c.expectedLength);
        for (int t = 0; t < 8; ++t) EXPECT_EQ(mm.trackModelAtIndex(t)->voiceLink(), c.voiceLink);
        EXPECT_FALSE(app.isEditing());
        EXPECT_EQ(app.activeFileInfo(), std::nullopt);
        EXPECT_EQ(mm.tmpPrj(), nullptr);
    }
    // Same objects, new content.
    EXPECT_EQ(mm.sectionModelAtIndex(0), sectionA);
    EXPECT_FALSE(mm.phraseModelAtIndex(5)->isValid());
    EXPECT_EQ(mm.commonModel().tempo(), 120);
}

TEST(ModelManager, TimeTables) {
    std::int32_t n = 0, d = 0;
    ModelManager::timeSignatureAtIndex(0, &n, &d);
    // Packs both numbers into one for a single comparison: 2/8 becomes 2 * 100 + 8 = 208.
    EXPECT_EQ(n * 100 + d, 208);
    ModelManager::timeSignatureAtIndex(14, &n, &d);
    EXPECT_EQ(n * 100 + d, 1608);
    ModelManager::timeSignatureAtIndex(16, &n, &d);
    EXPECT_EQ(n * 100 + d, 304);
    ModelManager::timeSignatureAtIndex(21, &n, &d);
    EXPECT_EQ(n * 100 + d, 804);
    // An index on either side of the table, which ends at 21, falls back to 4/4. Either output
    // pointer may be null when the caller wants only one number.
    ModelManager::timeSignatureAtIndex(22, &n, nullptr);
    EXPECT_EQ(n, 4);
    ModelManager::timeSignatureAtIndex(-1, nullptr, &d);
    EXPECT_EQ(d, 4);

    EXPECT_EQ(ModelManager::timeSignatureIndexForNumerator(3, 4), 16);
    EXPECT_EQ(ModelManager::timeSignatureIndexForNumerator(4, 4), 17);
    // 6/8 answers 17, the index of 4/4, although index 4 has the length of 6/8. An index therefore
    // does not always survive the way to a signature and back.
    EXPECT_EQ(ModelManager::timeSignatureIndexForNumerator(6, 8), 17);
    EXPECT_EQ(ModelManager::measureLengthOfTimeSignatureIndex(17), 4.0);
    // Lengths count quarter notes: 6 eighths are 6 * 4 / 8 = 3.0. Index 40 is outside the table
    // and gets the length of 4/4.
    EXPECT_EQ(ModelManager::measureLengthOfTimeSignatureIndex(4), 3.0);  // 6/8
    EXPECT_EQ(ModelManager::measureLengthOfTimeSignatureIndex(40), 4.0);

    EXPECT_EQ(ModelManager::durationForNoteAtIndex(0), 0.0);
    EXPECT_EQ(ModelManager::durationForNoteAtIndex(1), 4.0);
    // 1/12 has no exact binary form, so this comparison allows for rounding where the others are
    // exact.
    EXPECT_DOUBLE_EQ(ModelManager::durationForNoteAtIndex(10), 1.0 / 12);
    // Past the last entry the answer is -1, which cannot be mistaken for the 0.0 of index 0.
    EXPECT_EQ(ModelManager::durationForNoteAtIndex(11), -1.0);

    // Rounds to the nearest step, here 0.5, and a tie goes up: 1.24 / 0.5 = 2.48 gives 2 steps,
    // 1.25 / 0.5 = 2.5 gives 3.
    EXPECT_EQ(ModelManager::quantizedTimeStamp(1.24, 4), 1.0);
    EXPECT_EQ(ModelManager::quantizedTimeStamp(1.25, 4), 1.5);
    // Index 0 has duration 0 and index 11 has -1. Neither is a usable step, so the time comes back
    // unchanged.
    EXPECT_EQ(ModelManager::quantizedTimeStamp(1.24, 0), 1.24);
    EXPECT_EQ(ModelManager::quantizedTimeStamp(7.9, 1), 8.0);
    EXPECT_EQ(ModelManager::quantizedTimeStamp(1.24, 11), 1.24);
}

}  // namespace
}  // namespace nw::model
