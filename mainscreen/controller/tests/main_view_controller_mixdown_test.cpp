// A finished mixdown through the controller: the shared recorder records the
// offline engine into its audio folder, stops for a reason, and the
// controller's save flow asks through the shell's modal dialogs, answered
// here with QTest clicks and typing on the real dialogs. The saved file is
// the recorder's own bytes, and soxi reads it.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ControllerOnHub.h"
#include "app/controls/dialog/ModalDialogView.h"
#include "app/controls/views/ViewTags.h"
#include "app/shell/Localization.h"
#include "audiolib/AudioLibraryFileManager.h"
#include "platform/audio/AudioDriver.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/testing/Process.h"
#include "sequencer/audio/AudioMixdownRecorder.h"
#include "sequencer/audio/MultiChannelAUPlayer.h"

namespace fs = std::filesystem;

namespace nw::mainscreen {
namespace {

using sequencer::AudioMixdownRecorder;
using testing::ControllerOnHub;

// An unopenable or missing file reads as an empty string, so callers either check that the file
// exists first or compare with text that is known not to be empty.
std::string contents(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

std::string localized(const char* key) { return app::localizedString(key); }

class MainViewControllerMixdown : public app::testing::WidgetTest {};

// One row is one recording from start to saved, kept or discarded. The two lists run in step:
// shown[i] is the dialog that answers[i] closes, so a row expects as many dialogs as it has
// answers.
struct Case {
    const char* what;
    // Handed to stopRecordingForReason. In these rows 2 puts a time-limit question before the name
    // dialog, while 0 goes straight to the name dialog.
    std::int32_t reason;
    const char* existing;   // already in the folder: a file, or (ending in "/") a folder the move cannot replace
    std::vector<std::string> answers;  // YES NO SAVE CANCEL OK, or name=TEXT
    std::vector<std::string> shown;    // "confirm:KEY", "name:PROPOSAL" ("name:*" the recorder's), "message:KEY"
    const char* saved;                 // holds the recording afterwards, or nullptr
    // True where the user declines to save and where the move fails. A save moves the temporary
    // away and CANCEL at the overwrite question deletes it.
    bool temporaryKept;
    // Decides how the record count must change: one more for an added track, no change for an
    // overwrite, and no change with the same active track for nullptr.
    const char* filed;                 // the library's call, or nullptr
};

TEST_F(MainViewControllerMixdown, TheRecordersStopIsSavedThroughTheModalDialogs) {
    // sox makes the audio that the overwrite row files beforehand, and soxi reads each saved
    // result.
    NW_REQUIRE_PROGRAM("soxi", "sox");
    const Case cases[] = {
        {"time limit, NO keeps the recording", 2, nullptr, {"NO"}, {"confirm:MixdownAutoStopForTimeLimit"}, nullptr,
         true, nullptr},
        {"time limit, YES, a dotted name", 2, nullptr, {"YES", "name=a.b"},
         {"confirm:MixdownAutoStopForTimeLimit", "name:*"}, "a.b.wav", false, "addRecordedTrackOfPath"},
        {"an invalid name, then the proposal again", 0, nullptr, {"name=bad/name", "OK", "name=ok"},
         {"name:*", "message:FileSaveErrorInvalidName", "name:*"}, "ok.wav", false, "addRecordedTrackOfPath"},
        {"an existing name, CANCEL discards", 0, "old.wav", {"name=old", "CANCEL"},
         {"name:*", "confirm:FileSaveOverwritting"}, nullptr, false, nullptr},
        {"an existing name, SAVE replaces", 0, "old.wav", {"name=old", "SAVE"},
         {"name:*", "confirm:FileSaveOverwritting"}, "old.wav", false, "overwriteRecordedTrackOfPath"},
        {"a move that fails keeps both", 0, "old.wav/", {"name=old", "SAVE", "OK"},
         {"name:*", "confirm:FileSaveOverwritting", "message:MixdownError"}, nullptr, true, nullptr},
    };
    ControllerOnHub f;
    AudioMixdownRecorder& recorder = AudioMixdownRecorder::sharedRecorder();
    // The recorder is shared by the process, so its stops reach this controller's dialogs only
    // while the controller's own delegate is installed.
    ASSERT_EQ(recorder.delegate(), &f.parts().delegates);
    sequencer::MultiChannelAUPlayer& engine = sequencer::MultiChannelAUPlayer::instance();
    // The test advances the engine itself through renderCycles, which it reaches through the
    // offline driver type, so another driver ends the test here.
    auto* driver = dynamic_cast<platform::audio::OfflineDriver*>(engine.driver());
    ASSERT_NE(driver, nullptr);
    engine.playAudioUnit();
    auto& library = audiolib::AudioLibraryFileManager::sharedManager();
    // The process id keeps test processes running at the same time out of each other's folder.
    const fs::path dir = fs::temp_directory_path() / ("nw_controller_mixdown_" + std::to_string(::getpid()));

    // The controller, recorder and library live on through all rows, so the folder is rebuilt for
    // each row and the library is judged by differences, not by absolute counts.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Three rows use the name old.wav, once as a folder; without the wipe a leftover from one
        // row would decide the next.
        fs::remove_all(dir);
        fs::create_directories(dir);
        recorder.setAudioDirectoryPath(dir);
        const fs::path temporary = dir / AudioMixdownRecorder::kTemporaryFileName;
        const std::string old = "an older mixdown";
        // The trailing slash selects a folder, and the file inside makes it non-empty, so a plain
        // file cannot be moved onto it. That is how the failing move is brought about.
        if (c.existing && std::string(c.existing).back() == '/') {
            fs::create_directories(dir / c.existing);
            std::ofstream(dir / c.existing / "inside") << old;
        } else if (c.existing) {
            std::ofstream(dir / c.existing) << old;
        }
        library.setDirectoryPath(dir.string());
        // An overwrite must drop the record the replaced file had: the
        // existing file gets one, filed while it held audio.
        std::int64_t replacedId = 0;
        if (c.filed && std::string(c.filed) == "overwriteRecordedTrackOfPath") {
            // A tenth of a second of 16-bit stereo sine, so that the library has real audio to
            // file.
            ASSERT_EQ(nw::testing::runProcess({"sox", "-n", "-r", "44100", "-c", "2", "-b", "16",
                                               (dir / c.existing).string(), "synth", "0.1", "sine", "440"})
                              .exitCode,
                      0);
            ASSERT_TRUE(library.addRecordedTrackOfPath((dir / c.existing).string(), std::nullopt, 0));
            // Adding a track makes it the active one, so the active id is the id of the record
            // just made.
            replacedId = library.activeTrackID();
            // Reopening truncates the file, which puts the plain text back while the record stays.
            // The contents then show whether the old file or the recording is there.
            std::ofstream(dir / c.existing) << old;
        }
        // Taken after the setup above, so the record of the file to be replaced is already counted
        // and an overwrite must leave the total as it is.
        const std::size_t recordsBefore = library.recordedTracks().size();
        const std::int64_t activeBefore = library.activeTrackID();

        ASSERT_TRUE(recorder.startRecording());
        // Work queued for the main thread runs only when drained here, so each step of the
        // recorder is followed by a drain before its effect is relied on.
        dispatch::drainMainQueue();
        ASSERT_TRUE(driver->renderCycles(20));
        ASSERT_TRUE(recorder.stopRecordingForReason(c.reason));
        dispatch::drainMainQueue();
        ASSERT_TRUE(fs::exists(temporary));
        // Copied before any dialog is answered, because saving moves the temporary away and
        // discarding removes it.
        const std::string recording = contents(temporary);
        // The bound is a 44-byte WAV header plus half of 20 × 256 × 4 bytes, 10284 in all, so a
        // file with a header and little or no sound fails.
        ASSERT_GT(recording.size(), 44u + 20u * 256u * 4u / 2u) << "the engine's cycles are in the recording";

        std::vector<std::string> shown;
        std::string firstProposal;
        for (const std::string& answer : c.answers) {
            // Fetched anew for each answer, since the previous answer may have put up another
            // dialog.
            app::ModalDialogView* d = f.parts().mixdown.dialogs().lastDialog();
            ASSERT_NE(d, nullptr) << "no dialog for " << answer;
            ASSERT_TRUE(d->isShown());
            if (d->type() == app::ModalDialogType::ModalDialogTypeFileName) {
                const std::string proposal = d->nameField()->text().toStdString();
                // The recorder's name is not known in advance, so the first proposal becomes the
                // reference. After "bad/name" is refused, the next name dialog must offer that
                // first name again and not the refused text.
                if (firstProposal.empty()) firstProposal = proposal;
                EXPECT_EQ(proposal, firstProposal) << "the name dialog proposes the recorder's name each time";
                EXPECT_FALSE(proposal.empty());
                shown.push_back("name:*");
            } else {
                auto* message = qobject_cast<QLabel*>(app::viewWithTag(d, app::ModalDialogView::kMessageTag));
                ASSERT_NE(message, nullptr);
                // The label holds translated text, so it is turned back into its key by
                // comparison. A text that matches no key stays "?" and fails the comparison with
                // the row's list.
                std::string key = "?";
                // The suspend key is tried although no row expects it, so that a mistaken stop
                // reason shows by name in the failure.
                for (const char* k : {"MixdownAutoStopForTimeLimit", "MixdownAutoStopForSuspend",
                                      "FileSaveErrorInvalidName", "FileSaveOverwritting", "MixdownError"})
                    if (localized(k) == message->text().toStdString()) key = k;
                shown.push_back((d->type() == app::ModalDialogType::ModalDialogTypeMessage ? "message:" : "confirm:") +
                                key);
            }
            // A prefix test: "name=a.b" types "a.b", the five characters of "name=" being cut off.
            // The field is cleared first because it already holds the proposal.
            if (answer.rfind("name=", 0) == 0) {
                d->nameField()->clear();
                QTest::keyClicks(d->nameField(), QString::fromStdString(answer.substr(5)));
                QTest::mouseClick(d->okButton(), Qt::LeftButton);
            } else if (answer == "NO" || answer == "CANCEL") {
                QTest::mouseClick(d->cancelButton(), Qt::LeftButton);
            } else {
                // YES, SAVE and OK all press the same button; they differ only in the label the
                // user would see.
                QTest::mouseClick(d->okButton(), Qt::LeftButton);
            }
            // Lets the controller act on the click, so that a following dialog is up before the
            // next answer looks for it.
            dispatch::drainMainQueue();
        }
        EXPECT_EQ(shown, c.shown);
        // A closed dialog can still exist until its deferred deletion is delivered, so both a null
        // and a hidden dialog count as gone.
        app::ModalDialogView* left = f.parts().mixdown.dialogs().lastDialog();
        EXPECT_TRUE(left == nullptr || !left->isShown()) << "a dialog is still up";

        EXPECT_EQ(fs::exists(temporary), c.temporaryKept);
        if (c.temporaryKept) {
            EXPECT_EQ(contents(temporary), recording);
        }
        // Whatever was in the folder must be untouched unless the row saves onto it. In the
        // failing move the text inside the folder is read instead of the folder itself.
        if (c.existing && !(c.saved && std::string(c.saved) == c.existing)) {
            const bool folder = std::string(c.existing).back() == '/';
            EXPECT_EQ(contents(folder ? dir / c.existing / "inside" : dir / c.existing), old);
        }
        if (c.saved) {
            // Byte equality shows that saving moves the recording without converting it. For the
            // name "a.b" the file is "a.b.wav": the dot does not count as an extension.
            EXPECT_EQ(contents(dir / c.saved), recording);
            const auto info = nw::testing::runProcess({"soxi", (dir / c.saved).string()});
            EXPECT_EQ(info.exitCode, 0) << info.err;
            EXPECT_NE(info.out.find("Channels       : 2"), std::string::npos) << info.out;
            EXPECT_NE(info.out.find("Sample Rate    : 44100"), std::string::npos) << info.out;
            EXPECT_NE(info.out.find("Precision      : 16-bit"), std::string::npos) << info.out;
        }
        if (c.filed) {
            // Filed with no title and a measured duration, as the active track.
            const bool overwrite = std::string(c.filed) == "overwriteRecordedTrackOfPath";
            EXPECT_EQ(library.recordedTracks().size(), recordsBefore + (overwrite ? 0 : 1));
            // An overwrite also files a new record with a higher id and does not reuse the
            // replaced one.
            EXPECT_GT(library.activeTrackID(), activeBefore);
            const audiolib::LocalTrackInfo* filed = library.activeTrack();
            ASSERT_NE(filed, nullptr);
            EXPECT_EQ(*filed->at("file_name").asString(), c.saved);
            // Given no title, the record takes the file name without its last extension, so
            // "a.b.wav" is titled "a.b".
            EXPECT_EQ(*filed->at("title").asString(), fs::path(c.saved).stem().string());
            // Milliseconds from the data size: 44100 frames of 4 bytes are 176400 bytes a second,
            // so 20480 bytes of sound would be about 116.1 ms. One millisecond of rounding is
            // allowed.
            EXPECT_NEAR(static_cast<double>(*filed->at("duration").asInteger()),
                        (recording.size() - 44.0) * 1000.0 / 176400.0, 1.0);
            if (overwrite) {
                EXPECT_EQ(library.trackInfoOfID(replacedId), nullptr) << "the replaced file's record is gone";
            }
        } else {
            // Neither keeping, discarding nor a failed move may touch the library.
            EXPECT_EQ(library.recordedTracks().size(), recordsBefore);
            EXPECT_EQ(library.activeTrackID(), activeBefore);
        }
    }

    // A cancelled recording (its file already gone) is reported.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The hidden dialog of the last row goes away only when its deferred deletion is delivered, as
    // just done. Otherwise it could be mistaken for the dialog expected next.
    ASSERT_EQ(f.parts().mixdown.dialogs().lastDialog(), nullptr) << "the last case's dialog is gone";
    recorder.cancelRecording();
    dispatch::drainMainQueue();
    app::ModalDialogView* d = f.parts().mixdown.dialogs().lastDialog();
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(d->isShown());
    // A plain message: with nothing left to save, the user is told of the error and is not asked
    // for a name.
    EXPECT_EQ(d->type(), app::ModalDialogType::ModalDialogTypeMessage);
    auto* message = qobject_cast<QLabel*>(app::viewWithTag(d, app::ModalDialogView::kMessageTag));
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->text().toStdString(), localized("MixdownError"));
    QTest::mouseClick(d->okButton(), Qt::LeftButton);
    fs::remove_all(dir);
}

}  // namespace
}  // namespace nw::mainscreen
