// The file page's export, mix down and audio library commands on a plain page
// widget over a key window, through QTest and the dialogs' own buttons: the
// section range and target names; a song for target 0 saved as
// Documents/<name>.mid and read back by python3-mido; which choice transmits;
// the names refused before anything is written; when an overwrite is asked
// for, and the upload after the write (the app's uploader on the Dropbox
// fake); a failed write; the mixdown notifications; and nothing while a
// dialog is up.
#include <gtest/gtest.h>

#include <QImageReader>
#include <QTest>
#include <chrono>
#include <functional>
#include <filesystem>
#include <thread>
#include <string>
#include <vector>

#include "app/shell/Localization.h"
#include "app/shell/testing/WidgetTestApp.h"
#include "content/ExportChoices.h"
#include "content/views/FileExport.h"
#include "model/AppUtility.h"
#include "model/ModelManager.h"
#include "model/ProjectFileInfo.h"
#include "model/store/FileManager.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/testing/Bytes.h"
#include "platform/testing/Process.h"
#include "platform/testing/TestHome.h"
#include "support/ExportDialogs.h"
#include "support/LoadedHub.h"
#include "support/MidoReading.h"
#include "support/CloudStorageFake.h"

namespace nw::content::views {
namespace {

namespace fs = std::filesystem;
using app::ModalDialogType;
using app::ModalDialogView;
using namespace test;

// A key's text; a key the strings lack fails the test.
QString text(const char* key) {
    // A function that returns a value cannot use ASSERT, so a key the strings lack is recorded as
    // a failure here and the lookup still goes on.
    EXPECT_TRUE(app::hasLocalizedString(key)) << key;
    return QString::fromStdString(app::localizedString(key));
}

// One temporary home serves the whole suite, while each test gets its own fake service, emptied
// Documents folder, window and exporter. gtest constructs the members before SetUp runs and
// destroys them after TearDown, so SetUp and TearDown can both rely on the window, the page and
// the exporter being there.
class FileExportTest : public app::testing::WidgetTest {
protected:
    // This hides the base's static function of the same name, so the base's has to be called by
    // hand.
    static void SetUpTestSuite() {
        WidgetTest::SetUpTestSuite();
        // The store looks the Documents folder up once per process.
        home_ = new nw::testing::TestHome;
    }
    static void TearDownTestSuite() {
        // The home goes only after the last test, since the token folders made by freshCloud lie
        // under its tmp().
        delete home_;
        home_ = nullptr;
    }
    void SetUp() override {
        cloud = freshCloud();
        // Each test starts from known choices: a song, not to the instrument, target 0, and
        // mixdown off. The shared ViewStates would otherwise carry the mode over from the test
        // before.
        storeExportChoices(true, false, 0);
        model::ViewStates::sharedInstance().setMixdownMode(false);
        docs = *model::store::FileManager::documentsDirectoryPath();
        // Removing and remaking the folder leaves it empty, so documents() lists just what the
        // test itself wrote.
        fs::remove_all(docs);
        fs::create_directories(docs);
        // The file-name dialog offers this name as its first text, which the test of the saved
        // song checks.
        model::ModelManager::sharedManager().appModel().setActiveFileInfo(model::makeProjectFileInfo("My Song", 2));
    }
    void TearDown() override {
        // Dialogs are taken down first, while the window that carries them still exists.
        closeDialogs(window);
        cloud.reset();
        WidgetTest::TearDown();
    }
    // A signed-out uploader on a new fake, its token file in a folder of its own.
    std::unique_ptr<CloudStorageFake> freshCloud() {
        // The old fake is destroyed before the new one is built. The assignment at the call would
        // not do that, because its right side is finished before the old pointer is let go, and
        // the two fakes would overlap.
        cloud.reset();
        // The count goes up within one test: SetUp's fake gets cloud-1, and the twelve rounds of
        // the overwrite test get cloud-2 to cloud-13.
        const fs::path folder = home_->tmp() / ("cloud-" + std::to_string(++clouds_));
        fs::create_directories(folder);
        return std::make_unique<CloudStorageFake>(folder);
    }
    // Drains the main queue (the dialogs' and the uploader's forwarded
    // answers, which come over loopback HTTP in real time) until `done`, at
    // most `seconds`; without `done`, for `seconds`.
    bool settleUntil(const std::function<bool()>& done, double seconds = 10) {
        // The deadline runs on the real clock and not on the manual `time`, because the fake's
        // answers travel over real sockets.
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        for (;;) {
            time.drain();
            // The condition is tried after each drain and before the deadline is looked at, so it
            // is tested at least once, and something that came true in the last drain still
            // counts.
            if (done && done()) return true;
            // `!done` tells the two uses apart: running out of time is a failure (false) when a
            // condition was given, and the normal end (true) of a plain wait.
            if (std::chrono::steady_clock::now() > end) return !done;
            // The short sleep lets the other threads work; without it the loop would spin until
            // the deadline.
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    // With no condition this takes the full quarter of a second. The tests use it to give an
    // unwanted dialog or request the time to turn up before they check that there is none.
    void settle() { settleUntil(nullptr, 0.25); }
    bool settleUntilDialog(ModalDialogType type) {
        // The dialog is looked up anew on each try and compared by type, so one of another type
        // that is still up does not end the wait.
        return settleUntil([&] { return dialog() && dialog()->type() == type; });
    }
    ModalDialogView* dialog() { return shownDialog(window); }
    // Export with these choices up to the file-name dialog, which it answers
    // with `name` (none: cancels it).
    void exportAs(bool song, bool toCantor, std::int64_t target, const std::optional<QString>& name) {
        // A failed ASSERT leaves only this helper, which therefore has to return void; the calling
        // test carries on after it.
        storeExportChoices(song, toCantor, target);
        exporter.exportButtonDidTap();
        ModalDialogView* d = dialog();
        ASSERT_NE(d, nullptr);
        ASSERT_EQ(d->type(), ModalDialogType::ModalDialogTypeExport);
        QTest::mouseClick(d->okButton(), Qt::LeftButton);
        // The export dialog is up as soon as the tap returns, but the file-name dialog follows
        // through the main queue, so the queue has to be drained before it is looked for.
        settle();
        ModalDialogView* n = dialog();
        ASSERT_NE(n, nullptr);
        ASSERT_EQ(n->type(), ModalDialogType::ModalDialogTypeFileName);
        // No value and an empty name differ: std::nullopt cancels, while an empty QString is typed
        // in and OK is clicked, which the test of refused names needs.
        if (!name) {
            QTest::mouseClick(n->cancelButton(), Qt::LeftButton);
        } else {
            n->nameField()->setText(*name);
            QTest::mouseClick(n->okButton(), Qt::LeftButton);
        }
        settle();
    }
    // Gives bare file names in the order of directory_iterator, which is unspecified. Comparing
    // the whole list therefore works only where at most one file is expected, or after sorting.
    std::vector<fs::path> documents() const {
        std::vector<fs::path> out;
        for (const auto& e : fs::directory_iterator(docs)) out.push_back(e.path().filename());
        return out;
    }

    static nw::testing::TestHome* home_;
    int clouds_ = 0;
    std::unique_ptr<CloudStorageFake> cloud;
    fs::path docs;
    // Declared before the window and the exporter, so the manual clock is in place when they are
    // built and is still there while they are destroyed.
    app::testing::ManualMainClock time;
    LoadedHub loaded;
    // The order of these three matters. The page is a member but also a child of the window's
    // root, and a Qt parent deletes the children it still has. Being destroyed in reverse, the
    // page leaves its parent first; declared above the window, it would be deleted by the root and
    // then destroyed once more.
    app::AppWindow window;
    QWidget page{window.rootView()};
    FileExport exporter{&page};
};

nw::testing::TestHome* FileExportTest::home_ = nullptr;

TEST_F(FileExportTest, SectionRangeAndTargetNames) {
    plist::Array positions(26);
    // Section i stands at letter i to begin with; then section 3 is moved to Z (25), section 7 to
    // C (2), and section 9 gets a position past the last letter.
    for (std::size_t i = 0; i < positions.size(); ++i) positions[i] = plist::Value(static_cast<int>(i));
    positions[3] = plist::Value(25);
    positions[7] = plist::Value(2);
    positions[9] = plist::Value(26);  // no letter's position
    // The text is the letter of the chain's first section and that of its last: {3, 5, 7} gives
    // positions[3] = 25, Z, and positions[7] = 2, C, and the 5 between them plays no part. A chain
    // of one shows its letter twice. One end without a letter turns both into dashes: {0, 9} gives
    // "--" although section 0 alone would be A.
    struct Case {
        std::vector<std::int32_t> chain;
        std::size_t positionCount;
        const char* range;
    } const cases[] = {
        {{}, 26, "--"},          {{0, 1}, 26, "AB"},     {{3, 5, 7}, 26, "ZC"}, {{4}, 26, "EE"},
        {{0, 26}, 26, "--"},     {{0, 3}, 3, "--"},      {{0, 9}, 26, "--"},    {{-1, 0}, 26, "--"},
    };
    for (const Case& c : cases) {
        // Cutting the list to positionCount makes {0, 3} with three positions ask for index 3, one
        // past the end, although the full list has an entry there.
        plist::Array p(positions.begin(), positions.begin() + static_cast<long>(c.positionCount));
        EXPECT_EQ(FileExport::sectionRangeText(c.chain, p).toStdString(), c.range) << c.chain.size();
    }
    const std::vector<std::string> names = {"SMF",         "VANTRA KF", "Cantor9",   "Q94 KS / Q74 KS",
                                            "QDLF6/QDLF8", "TR37/TR73", "VANTRA KS", "QDL6/QDL8"};
    for (std::int64_t t = 0; t < 8; ++t)
        EXPECT_EQ(exportTargetName(static_cast<ExportTarget>(t)).toStdString(), names[static_cast<std::size_t>(t)]);
    // -1 and 8 lie just outside the eight targets, numbered 0 to 7, and the lookup by plain number
    // answers them with no name.
    for (std::int64_t t : {-1, 8}) EXPECT_FALSE(content::exportTargetNameAt(t)) << t;
}

// The hub's chain runs over sections A and B of the loaded project; a new
// project's chain is empty and shows "-" twice.
TEST_F(FileExportTest, TheExportDialogShowsTheChainsRange) {
    storeExportChoices(false, false, 0);
    exporter.exportButtonDidTap();
    ModalDialogView* d = dialog();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(titleOf(d), "Export");
    EXPECT_EQ(d->okButton()->text(), "EXPORT");
    EXPECT_EQ(d->cancelButton()->text(), "CANCEL");
    QString ab = text("ExportMessageForSection");
    // Each indexOf finds the first "%c" still left, so A fills the first place and B the second.
    // This works in one chain because, since C++17, the first replace is finished before the
    // arguments of the second are evaluated.
    ab.replace(ab.indexOf("%c"), 2, "A").replace(ab.indexOf("%c"), 2, "B");
    EXPECT_EQ(messageOf(d), ab);
    QTest::mouseClick(d->cancelButton(), Qt::LeftButton);
    settle();
    EXPECT_EQ(dialog(), nullptr) << "cancel ends the command";

    model::ModelManager::sharedManager().newProject();
    exporter.exportButtonDidTap();
    d = dialog();
    ASSERT_NE(d, nullptr);
    QString none = text("ExportMessageForSection");
    // An empty chain has the range "--", one dash for each of the two places in the message.
    none.replace(none.indexOf("%c"), 2, "-").replace(none.indexOf("%c"), 2, "-");
    EXPECT_EQ(messageOf(d), none);
}

TEST_F(FileExportTest, ASongForTarget0IsSavedInDocumentsAndMidoReadsEveryNote) {
    NW_REQUIRE_PYTHON("mido");
    storeExportChoices(true, false, 0);
    exporter.exportButtonDidTap();
    QTest::mouseClick(dialog()->okButton(), Qt::LeftButton);
    settle();
    ModalDialogView* n = dialog();
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(titleOf(n), "Save");
    EXPECT_EQ(n->okButton()->text(), "SAVE");
    EXPECT_EQ(n->nameField()->text(), "My Song") << "the open project's name";
    EXPECT_FALSE(n->inputtingNameForCantor());
    n->nameField()->setText("Test");
    QTest::mouseClick(n->okButton(), Qt::LeftButton);
    ASSERT_TRUE(settleUntil([&] { return fs::exists(docs / "Test.mid"); }));
    // The file is there, but a dialog could still follow it, so the queue gets a further quarter
    // of a second before the check that none came.
    settle();
    EXPECT_EQ(dialog(), nullptr) << "with no account nothing follows";
    EXPECT_EQ(documents(), std::vector<fs::path>{"Test.mid"});
    EXPECT_EQ(cloud->requestCount(), 0u) << "no account: nothing reaches the service";
    // The script prints the MIDI file type and the number of notes. In MIDI a note_on with
    // velocity 0 ends a note, so only those above 0 are counted; the line expected is "0 " and the
    // count of the loaded song.
    const auto lines = sequencer::test::pythonLines(R"(
import sys, mido
f = mido.MidiFile(sys.argv[1])
print(f.type, sum(1 for t in f.tracks for m in t if m.type == 'note_on' and m.velocity > 0))
)",
                                                    docs / "Test.mid");
    EXPECT_EQ(lines, std::vector<std::string>{"0 " + std::to_string(kLoadedSongNotes)});
}

// Only the instrument's own target with "to the instrument" transmits; the
// name dialog says which, and its Cancel ends the command.
TEST_F(FileExportTest, OnlyTarget2ToTheInstrumentTransmits) {
    // The rows {true, 5} and {false, 2} each meet one half of the condition and still save, which
    // shows that the target and the choice of the instrument are both needed.
    struct Case {
        bool toCantor;
        std::int64_t target;
        const char* title;
        const char* ok;
    } const cases[] = {{true, 2, "Transmission", "TRANSMIT"}, {true, 5, "Save", "SAVE"},
                       {false, 2, "Save", "SAVE"},           {true, 0, "Save", "SAVE"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        storeExportChoices(true, c.toCantor, c.target);
        exporter.exportButtonDidTap();
        QTest::mouseClick(dialog()->okButton(), Qt::LeftButton);
        settle();
        ModalDialogView* n = dialog();
        ASSERT_NE(n, nullptr);
        EXPECT_EQ(titleOf(n).toStdString(), c.title);
        EXPECT_EQ(n->okButton()->text().toStdString(), c.ok);
        EXPECT_EQ(n->inputtingNameForCantor(), std::string(c.title) == "Transmission");
        // Each round ends in Cancel, so after four rounds neither Documents nor the service may
        // have seen anything.
        QTest::mouseClick(n->cancelButton(), Qt::LeftButton);
        settle();
        EXPECT_EQ(dialog(), nullptr);
    }
    EXPECT_TRUE(documents().empty());
    EXPECT_EQ(cloud->requestCount(), 0u);
}

// The dialog itself keeps names that are empty or begin with "."; what it
// lets through must still be one file name in Documents.
TEST_F(FileExportTest, ARefusedNameShowsInvalidNameAndWritesNothing) {
    const fs::path outside = docs.parent_path().parent_path() / "x.mid";
    // Two checks stand in a row. "../x" begins with a dot and is held back by the dialog, while
    // "a/../../x" passes the dialog and has to be refused by the export itself, as do the names
    // with a colon, a backslash or a question mark.
    struct Case {
        const char* name;
        bool dialogKeepsIt;
    } const cases[] = {{"a/../../x", false}, {"a:b", false}, {"a\\b", false}, {"x?", false},
                       {"../x", true},       {".hidden", true}, {"", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        exportAs(true, false, 0, QString(c.name));
        ModalDialogView* m = dialog();
        ASSERT_NE(m, nullptr);
        // For a name the dialog keeps, the OK click in exportAs did nothing: the same dialog is
        // still up with OK disabled, and Cancel is the way out. For the others the name dialog has
        // given way to a message, which its OK closes.
        if (c.dialogKeepsIt) {
            EXPECT_EQ(m->type(), ModalDialogType::ModalDialogTypeFileName);
            EXPECT_FALSE(m->okButton()->isEnabled());
            QTest::mouseClick(m->cancelButton(), Qt::LeftButton);
        } else {
            EXPECT_EQ(messageOf(m), text("FileSaveErrorInvalidName"));
            QTest::mouseClick(m->okButton(), Qt::LeftButton);
        }
        settle();
        EXPECT_EQ(dialog(), nullptr);
    }
    EXPECT_TRUE(documents().empty());
    EXPECT_FALSE(fs::exists(outside));
    // Joined to Documents, "../x" and, taken as text, "a/../../x" both come out as x.mid in the
    // parent folder, so that place is checked as well as the one above it.
    EXPECT_FALSE(fs::exists(docs.parent_path() / "x.mid"));
    EXPECT_EQ(cloud->requestCount(), 0u);
}

// Whether an overwrite is asked for: a name in the account counts only while
// signed in; one in Documents always does. With an account the written file
// is uploaded to "/" + its name, overwriting, and stays in Documents.
TEST_F(FileExportTest, OverwriteIsAskedForAndTheWrittenFileIsUploaded) {
    // `asks` is (signedIn and inAccount) or local. {false, true, false} does not ask, because
    // nobody can look into the account while signed out; {true, false, true} asks because of the
    // local file alone.
    struct Case {
        bool signedIn, inAccount, local;
        bool asks;
    } const cases[] = {
        {true, true, false, true},  {false, true, false, false}, {false, false, true, true},
        {true, false, true, true},  {true, false, false, false}, {false, false, false, false},
    };
    const auto expected = loaded.hub().songSmfDataWithDevice(0);
    ASSERT_TRUE(expected);
    // Comparing the contents matters: where a local file stood before, its mere existence would be
    // true before anything was written, and a half-written file must not end the wait either.
    const auto isExpected = [&] {
        return fs::exists(docs / "Test.mid") && nw::testing::readFile(docs / "Test.mid") == *expected;
    };
    for (const Case& c : cases) {
        for (bool confirm : {false, true}) {
            SCOPED_TRACE(::testing::Message() << c.signedIn << c.inAccount << c.local << " confirm " << confirm);
            // A new fake for each round sets the recorded paths, uploads and request count back to
            // nothing and drops the sign-in of the round before.
            cloud = freshCloud();
            if (c.signedIn) {
                ASSERT_TRUE(cloud->signIn());
                cloud->fake().answerMetadata(c.inAccount);
            }
            fs::remove(docs / "Test.mid");
            // Three bytes that differ from the song, so a kept file and an overwritten one can be
            // told apart.
            if (c.local) nw::testing::writeFile(docs / "Test.mid", nw::testing::Bytes{1, 2, 3});
            const auto before = c.local ? nw::testing::readFile(docs / "Test.mid") : nw::testing::Bytes{};
            // Where nothing is asked, the file is written whatever `confirm` says, so both rounds
            // of such a case must end alike.
            const bool written = !c.asks || confirm;
            // The answer is prepared before the export starts, since the upload follows the write
            // without a further step by the test.
            if (written && c.signedIn) cloud->fake().answerUpload(true);
            exportAs(true, false, 0, QString("Test"));
            if (c.asks) {
                ASSERT_TRUE(settleUntilDialog(ModalDialogType::ModalDialogTypeConfirmation));
                ModalDialogView* q = dialog();
                EXPECT_EQ(titleOf(q), "Save");
                EXPECT_EQ(q->okButton()->text(), "SAVE");
                EXPECT_EQ(messageOf(q), text("FileSaveOverwritting"));
                QTest::mouseClick(confirm ? q->okButton() : q->cancelButton(), Qt::LeftButton);
            }
            // What to wait for depends on the case. Signed in, the upload's message comes last;
            // signed out, no message follows, so the file itself is awaited; after a declined
            // overwrite nothing is due, and the settle below is the whole wait.
            if (written && c.signedIn) {
                ASSERT_TRUE(settleUntilDialog(ModalDialogType::ModalDialogTypeMessage));
            } else if (written) {
                ASSERT_TRUE(settleUntil(isExpected));
            }
            settle();
            // While signed in, the account is asked exactly once, even when a local file would
            // already call for the question and even when the overwrite is then declined.
            EXPECT_EQ(cloud->metadataPaths(),
                      c.signedIn ? std::vector<std::string>{"/Test.mid"} : std::vector<std::string>{});
            const auto now = fs::exists(docs / "Test.mid") ? nw::testing::readFile(docs / "Test.mid") : nw::testing::Bytes{};
            if (!written) {
                EXPECT_EQ(now, before);
                EXPECT_TRUE(cloud->uploads().empty());
                EXPECT_EQ(dialog(), nullptr);
                continue;
            }
            EXPECT_EQ(now, *expected);
            if (!c.signedIn) {
                EXPECT_EQ(cloud->requestCount(), 0u);
                EXPECT_EQ(dialog(), nullptr);
                continue;
            }
            const auto uploads = cloud->uploads();
            ASSERT_EQ(uploads.size(), 1u);
            EXPECT_EQ(uploads[0].path, "/Test.mid");
            EXPECT_EQ(uploads[0].mode, "overwrite");
            EXPECT_EQ(uploads[0].bytes, std::string(expected->begin(), expected->end()));
            ModalDialogView* m = dialog();
            ASSERT_NE(m, nullptr);
            EXPECT_EQ(titleOf(m), "Export");
            EXPECT_EQ(messageOf(m), text("DropboxExportCompletion"));
            EXPECT_TRUE(fs::exists(docs / "Test.mid")) << "the upload does not move the file";
            // The message has to go before the next round: an export does nothing while a dialog
            // is up, and a wait for a message would end at once on this old one.
            closeDialogs(window);
        }
    }
}

TEST_F(FileExportTest, TheUploadsOutcomeAndAFailedWriteAreShown) {
    ASSERT_TRUE(cloud->signIn());
    // `completions` is what the callback hears: the upload's result once a file was written, and
    // nothing at all when the write itself failed.
    struct Case {
        bool uploadSucceeds;
        bool folderThere;
        const char* title;
        const char* key;
        std::vector<bool> completions;
    } const cases[] = {
        {true, true, "Export", "DropboxExportCompletion", {true}},
        {false, true, "Export", "DropboxExportError", {false}},
        {true, false, "Error", "ExportError", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        // One fake serves all three cases, so uploads are counted as the difference from this
        // number.
        const std::size_t uploadsBefore = cloud->uploads().size();
        if (c.folderThere) cloud->fake().answerUpload(c.uploadSucceeds, "Take.mid");
        // The folder "missing" does not exist and the export does not make it, so the write fails
        // while Documents itself stays usable.
        const fs::path path = (c.folderThere ? docs : docs / "missing") / "Take.mid";
        std::vector<bool> heard;
        exporter.exportDataToFileAtPathWithCompletion(std::string("MThd"), path, [&](bool ok) { heard.push_back(ok); });
        ASSERT_TRUE(settleUntilDialog(ModalDialogType::ModalDialogTypeMessage));
        settle();
        ModalDialogView* m = dialog();
        EXPECT_EQ(titleOf(m).toStdString(), c.title);
        EXPECT_EQ(messageOf(m), text(c.key));
        EXPECT_EQ(heard, c.completions);
        EXPECT_EQ(cloud->uploads().size() - uploadsBefore, c.folderThere ? 1u : 0u);
        EXPECT_EQ(fs::exists(path), c.folderThere);
        closeDialogs(window);
    }
    // No data: nothing is written.
    std::vector<bool> heard;
    // No data ends like a failed write: the ExportError message, no file, and a completion that is
    // not called.
    exporter.exportDataToFileAtPathWithCompletion(std::nullopt, docs / "None.mid", [&](bool ok) { heard.push_back(ok); });
    settle();
    ASSERT_NE(dialog(), nullptr);
    EXPECT_EQ(messageOf(dialog()), text("ExportError"));
    EXPECT_FALSE(fs::exists(docs / "None.mid"));
    EXPECT_TRUE(heard.empty());
}

TEST_F(FileExportTest, MixdownAndAudioLibraryPostTheirNotificationsButNotUnderADialog) {
    auto& center = foundation::NotificationCenter::defaultCenter();
    std::vector<std::string> posted;
    // The observers hold `posted` by reference and the center is shared by the process, so the
    // tokens are kept and removed at the end, before `posted` goes out of scope.
    std::vector<int> tokens;
    for (const char* name : {"mixdown_state_changed", "dismiss_config_balloon", "show_audio_library"})
        tokens.push_back(center.addObserver(name, [&](const foundation::Notification& n) { posted.push_back(n.name); }));
    auto& app = model::ModelManager::sharedManager().appModel();
    auto& states = model::ViewStates::sharedInstance();

    // Both flags are set beforehand so that turning mixdown on can be seen to clear them;
    // otherwise the two checks for false would prove nothing.
    app.setMixdownSyncMode(true);
    model::setMixdownStartArmed(true);
    EXPECT_TRUE(exporter.mixdownButtonDidTap());
    EXPECT_TRUE(states.mixdownMode());
    EXPECT_FALSE(app.mixdownSyncMode());
    EXPECT_FALSE(model::isMixdownStartArmed());
    EXPECT_EQ(posted, (std::vector<std::string>{"mixdown_state_changed", "dismiss_config_balloon"}));
    posted.clear();
    app.setMixdownSyncMode(true);
    EXPECT_FALSE(exporter.mixdownButtonDidTap());
    EXPECT_FALSE(states.mixdownMode());
    EXPECT_FALSE(app.mixdownSyncMode());
    EXPECT_EQ(posted, std::vector<std::string>{"mixdown_state_changed"}) << "turning it off keeps the pop-up";
    posted.clear();
    exporter.audioLibraryButtonDidTap();
    EXPECT_EQ(posted, std::vector<std::string>{"show_audio_library"});
    posted.clear();

    // Under a dialog every command does nothing.
    auto* other = new ModalDialogView(ModalDialogType::ModalDialogTypeMessage, "Other", std::nullopt, QString("OK"), false);
    other->showWithCompletion([] {});
    ASSERT_TRUE(ModalDialogView::isDialogShowing());
    // Mixdown is off at this point, so a tap that was carried out would have answered true and
    // posted its notifications.
    EXPECT_FALSE(exporter.mixdownButtonDidTap());
    exporter.audioLibraryButtonDidTap();
    exporter.exportButtonDidTap();
    settle();
    EXPECT_TRUE(posted.empty());
    EXPECT_FALSE(states.mixdownMode());
    EXPECT_EQ(shownDialogCount(window), 1) << "no export dialog over it";
    EXPECT_EQ(shownDialog(window), other);
    for (int t : tokens) center.removeObserver(t);
}

// The export dialog as the file page's Export opens it over the window, on
// the loaded project's range, at each device's root size.
class FileExportScreenshots : public app::testing::WidgetTest,
                              public ::testing::WithParamInterface<model::DeviceClass> {
protected:
    void TearDown() override {
        // The device class is shared by the whole process, so the phone run has to put the tablet
        // back for the tests that follow.
        model::setDeviceClass(model::DeviceClass::Tablet);
        WidgetTest::TearDown();
    }
};

TEST_P(FileExportScreenshots, TheExportDialogOverThePage) {
    // Set before the window is built, so its root gets this device's size, which the saved picture
    // is checked against at the end.
    model::setDeviceClass(GetParam());
    const bool tablet = GetParam() == model::DeviceClass::Tablet;
    storeExportChoices(false, false, 0);
    app::testing::ManualMainClock time;
    LoadedHub loaded;
    app::AppWindow window;
    QWidget page(window.rootView());
    // No layout manages the page, so it is stretched over the root by hand. It paints the
    // palette's Window color only with autoFillBackground on.
    page.setGeometry(window.rootView()->rect());
    page.setAutoFillBackground(true);
    QPalette palette = page.palette();
    palette.setColor(QPalette::Window, QColor(28, 30, 36));
    page.setPalette(palette);
    FileExport exporter(&page);
    exporter.exportButtonDidTap();
    ASSERT_NE(shownDialog(window), nullptr);
    const auto path = app::testing::screenshotPath(std::string("filepage-export-") + (tablet ? "tablet" : "phone") + ".png");
    ASSERT_TRUE(window.rootView()->grab().save(QString::fromStdString(path.string()))) << path;
    // The size is read back from the file and not taken from the grabbed pixmap, so the check
    // covers what was really saved.
    EXPECT_EQ(QImageReader(QString::fromStdString(path.string())).size(), app::AppWindow::rootSizeForDeviceClass());
    closeDialogs(window);
}

INSTANTIATE_TEST_SUITE_P(Devices, FileExportScreenshots,
                         ::testing::Values(model::DeviceClass::Tablet, model::DeviceClass::Phone));

}  // namespace
}  // namespace nw::content::views
