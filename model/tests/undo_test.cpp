// The snapshot undo: the 8-step limit, the counts through undo and redo, the
// state each step returns to, the notification, skipped targets, and loads
// clearing it.
#include "model/ModelArchive.h"
#include "model/UndoRedoManager.h"
#include "platform/foundation/NotificationCenter.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace nw::model {
namespace {

using Names = std::vector<std::string>;

// The fixture works on process-wide managers, so each test starts from a new project and clears
// the undo history afterwards; otherwise steps would carry over into the next test.
class Undo : public ::testing::Test {
protected:
    void SetUp() override {
        mm.newProject();
        observer = foundation::NotificationCenter::defaultCenter().addObserver(
            kChangedUndoRedoCountNotification, [this](const foundation::Notification&) { ++posts; });
        posts = 0;
    }
    void TearDown() override {
        // The observer's callback captures this fixture, so it has to be removed before the
        // fixture is destroyed. Removing it ahead of clear() also keeps that call out of posts.
        foundation::NotificationCenter::defaultCenter().removeObserver(observer);
        undo.clear();
    }
    // Names section 3, then saves that state as the step's "before".
    void saveAndRename(const std::string& name) {
        // The snapshot is taken before the name changes, so undoing the step brings back the name
        // that was there before. A failed ASSERT in this helper leaves only the helper, not the
        // calling test.
        ASSERT_TRUE(undo.saveWithMessage("rename " + name, {UndoRedoManager::target(kUndoSection, 3)}));
        mm.project().section(3)->setSectionName(name);
    }
    std::string name() { return mm.project().section(3)->sectionName().value_or(""); }
    std::pair<std::int64_t, std::int64_t> counts() { return {undo.undoCount(), undo.redoCount()}; }

    ModelManager& mm = ModelManager::sharedManager();
    UndoRedoManager& undo = UndoRedoManager::sharedManager();
    int observer = 0;
    int posts = 0;
};

TEST_F(Undo, TenSavesKeepEight) {
    for (int i = 1; i <= 10; ++i) saveAndRename(std::to_string(i));
    EXPECT_EQ(counts(), std::make_pair(std::int64_t{8}, std::int64_t{0}));
    EXPECT_EQ(undo.undoMessages(), (Names{"rename 10", "rename 9", "rename 8", "rename 7", "rename 6", "rename 5",
                                          "rename 4", "rename 3"}));
    // Each save posts once, including the ninth and tenth, which also push out the oldest step.
    EXPECT_EQ(posts, 10);
    // undo() returns false when no step is left, which ends the loop. Steps 10 down to 3 are
    // undone, and step 3 was saved while the name was still "2".
    while (undo.undo()) {
    }
    EXPECT_EQ(name(), "2") << "the oldest kept step holds the state before save 3";
}

TEST_F(Undo, CountsAndStatesThroughUndoAndRedo) {
    saveAndRename("first");
    saveAndRename("second");
    // The project belongs to the manager and is only borrowed here. The empty deleter keeps the
    // temporary shared pointer from destroying it.
    const auto afterSecond = archivedModelData(std::shared_ptr<const Project>(&mm.project(), [](const Project*) {}));
    using C = std::pair<std::int64_t, std::int64_t>;
    EXPECT_EQ(counts(), C(2, 0));
    ASSERT_TRUE(undo.undo());
    EXPECT_EQ(counts(), C(1, 1));
    EXPECT_EQ(name(), "first");
    ASSERT_TRUE(undo.undo());
    EXPECT_EQ(counts(), C(0, 2));
    // This is the name section 3 has in a new project, so both renames are gone at this point.
    EXPECT_EQ(name(), "Section D");
    // The list starts with the step that redo() would apply next, just as undoMessages() starts
    // with the step that undo() would take back next.
    EXPECT_EQ(undo.redoMessages(), (Names{"rename first", "rename second"}));
    posts = 0;
    EXPECT_FALSE(undo.undo());
    EXPECT_EQ(posts, 0) << "a refused step posts nothing";
    ASSERT_TRUE(undo.redo());
    EXPECT_EQ(counts(), C(1, 1));
    EXPECT_EQ(name(), "first");
    ASSERT_TRUE(undo.redo());
    EXPECT_EQ(counts(), C(2, 0));
    EXPECT_FALSE(undo.redo());
    // Since posts was set to 0, one undo was refused, two redos went through and one redo was
    // refused; only the two that went through count.
    EXPECT_EQ(posts, 2);
    EXPECT_EQ(archivedModelData(std::shared_ptr<const Project>(&mm.project(), [](const Project*) {})), afterSecond);

    // Save, save, undo, then a new save drops the redo step.
    undo.clear();
    saveAndRename("a");
    saveAndRename("b");
    undo.undo();
    EXPECT_EQ(counts(), C(1, 1));
    saveAndRename("c");
    EXPECT_EQ(counts(), C(2, 0));
    EXPECT_EQ(undo.undoMessages(), (Names{"rename c", "rename a"}));
}

TEST_F(Undo, TargetsOfOtherTypesAndMissingSlotsAreSkipped) {
    // A save without targets is refused and adds no step.
    EXPECT_FALSE(undo.saveWithMessage("nothing", {}));
    mm.project().phrase(9)->setPhraseName(std::string("before"));
    // Type 7 and section 999 give nothing to save, but the phrase target does, so the save as a
    // whole succeeds and the step holds one entry.
    ASSERT_TRUE(undo.saveWithMessage("mixed", {UndoRedoManager::target(7, 1), UndoRedoManager::target(kUndoPhrase, 9),
                                               UndoRedoManager::target(kUndoSection, 999)}));
    mm.project().phrase(9)->setPhraseName(std::string("after"));
    // Counts the entries of the snapshot handed to the delegate, which shows how many targets the
    // step really kept.
    struct Recorder : UndoRedoManagerDelegate {
        std::size_t entries = 0;
        void undoRedoManagerDidUndoRedoWithArray(UndoRedoManager&, const UndoSnapshot& s) override { entries = s.size(); }
    } recorder;
    undo.setDelegate(&recorder);
    ASSERT_TRUE(undo.undo());
    undo.setDelegate(nullptr);
    EXPECT_EQ(recorder.entries, 1u);
    EXPECT_EQ(mm.project().phrase(9)->phraseName(), "before");

    // Two targets of one index: two copies, applied in order, the last winning.
    undo.clear();
    mm.commonModel().setTempo(100);
    ASSERT_TRUE(undo.saveWithMessage("tempo", {UndoRedoManager::target(kUndoCommon)}));
    mm.commonModel().setTempo(140);
    std::vector<plist::Dictionary> twice = {UndoRedoManager::target(kUndoCommon), UndoRedoManager::target(kUndoCommon)};
    ASSERT_TRUE(undo.saveWithMessage("twice", twice));
    mm.commonModel().setTempo(150);
    undo.setDelegate(&recorder);
    ASSERT_TRUE(undo.undo());
    undo.setDelegate(nullptr);
    EXPECT_EQ(recorder.entries, 2u);
    // Both copies in the last step were taken at tempo 140, so one undo goes from 150 to 140. The
    // 100 belongs to the earlier step, which is still waiting.
    EXPECT_EQ(mm.commonModel().tempo(), 140);
}

TEST_F(Undo, NewProjectsAndLoadsClearIt) {
    saveAndRename("x");
    mm.newProject();
    EXPECT_EQ(undo.undoCount(), 0);
    saveAndRename("y");
    mm.createTemporaryProjectWithFilePath({});
    auto p = std::make_shared<Project>();
    mm.releaseTemporaryProject();
    auto bytes = archivedModelData(p);
    ASSERT_TRUE(bytes);
    // Creating and releasing a temporary project, and archiving another one, leave the step for
    // "y" in place.
    ASSERT_EQ(undo.undoCount(), 1);
    // The load path: a temporary project copied in.
    const auto path = std::filesystem::temp_directory_path() / ("undo-load-" + std::to_string(::getpid()) + ".nwv1");
    // The process id in the file name keeps test processes that run at the same time from writing
    // to the same file.
    ASSERT_TRUE(archiveModelFile(p, path));
    mm.createTemporaryProjectWithFilePath(path);
    ASSERT_TRUE(mm.loadTemporaryProjectWithFileInfo(makeProjectFileInfo("X", 2)));
    mm.releaseTemporaryProject();
    std::filesystem::remove(path);
    EXPECT_EQ(undo.undoCount(), 0);
}

}  // namespace
}  // namespace nw::model
