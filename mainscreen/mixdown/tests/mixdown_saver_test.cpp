// The mixdown save flow in a temporary audio folder: scripted dialog answers,
// a recording written by the mixdown writer, the saved file read back by soxi.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <deque>
#include <functional>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "mainscreen/mixdown/MixdownSaver.h"
#include "platform/testing/Process.h"
#include "sequencer/audio/MixdownWriter.h"

namespace fs = std::filesystem;
using nw::mainscreen::MixdownSaver;

namespace {

// At the 44100 Hz used below this is a tenth of a second. It counts frames, not samples: two
// channels make 4410 * 2 = 8820 samples, the number sox reports.
constexpr std::uint32_t kFrames = 4410;

// Answers in order; records every dialog as "kind:key-or-proposal".
struct ScriptedDialogs : nw::mainscreen::MixdownDialogs {
    // The front is used first. Only confirm and askFileName take an answer; showMessage takes
    // none.
    std::deque<std::string> answers;  // "YES"/"NO"/"SAVE"/"CANCEL", or "name=TEXT"
    std::vector<std::string> shown;
    std::string next() {
        // A question beyond the script is answered with "CANCEL" instead of reading an empty
        // deque, so the flow still ends and the extra dialog shows up in `shown`.
        if (answers.empty()) return "CANCEL";
        std::string a = answers.front();
        answers.pop_front();
        return a;
    }
    void confirm(const std::string& title, const std::string& key, const std::string& cancel, const std::string& ok,
                 std::function<void(bool)> answer) override {
        shown.push_back("confirm:" + title + ":" + key);
        const std::string a = next();
        // The scripted answer must be one of the two labels the flow passed, so "YES" or "SAVE" in
        // a row also checks the wording of the buttons.
        EXPECT_TRUE(a == ok || a == cancel) << a << " is not a button of " << key;
        answer(a == ok);
    }
    void askFileName(const std::string& proposal, std::function<void(std::optional<std::string>)> answer) override {
        shown.push_back("name:" + proposal);
        const std::string a = next();
        // The prefix is five characters long: "name=a.b" gives "a.b", and "name=" gives an empty
        // string, which is a typed name and not the nullopt that stands for cancelling.
        if (a.rfind("name=", 0) == 0)
            answer(a.substr(5));
        else
            answer(std::nullopt);
    }
    void showMessage(const std::string& title, const std::string& key, std::function<void()> closed) override {
        shown.push_back("message:" + title + ":" + key);
        // The callback defaults to an empty std::function, and calling an empty one throws.
        if (closed) closed();
    }
};

struct RecordingFiling : nw::mainscreen::MixdownFiling {
    std::vector<std::string> calls;
    void addRecordedTrackOfPath(const std::string& p, const std::string& t, double d) override {
        calls.push_back("add " + fs::path(p).filename().string() + " '" + t + "' " + std::to_string(d));
    }
    void overwriteRecordedTrackOfPath(const std::string& p, const std::string& t, double d) override {
        calls.push_back("overwrite " + fs::path(p).filename().string() + " '" + t + "' " + std::to_string(d));
    }
};

// Binary mode keeps the bytes as they are. A file that cannot be opened gives an empty string, so
// a missing file differs from any non-empty expectation.
std::string contents(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The return type has to be void, since the ASSERT macros leave the function with a plain return.
void writeRecording(const fs::path& path) {
    nw::sequencer::MixdownWriter writer;
    ASSERT_TRUE(writer.open(path, 44100));
    std::vector<std::int16_t> frames(kFrames * 2);
    // Both channels get the same ramp, interleaved left then right. It restarts every 100 frames
    // and peaks at 99 * 300 = 29700, which fits in 16 bits.
    for (std::uint32_t i = 0; i < kFrames; ++i) frames[2 * i] = frames[2 * i + 1] = std::int16_t((i % 100) * 300);
    ASSERT_TRUE(writer.push(frames.data(), kFrames));
    ASSERT_TRUE(writer.close());
}

// One row of the table: the folder's state beforehand, the scripted answers, and what must be seen
// afterwards. Rows are filled by position, so a new field belongs at the end with a default, as
// recordingGone has.
struct Case {
    const char* name;
    std::int32_t reason;
    std::vector<std::string> answers;
    const char* existing;                 // a file already in the folder, or nullptr
    bool existingIsFolder;                // the target is a folder the rename cannot replace
    std::vector<std::string> shown;       // the dialogs in order
    const char* saved;                    // the file holding the recording afterwards, or nullptr
    // True when the recording must still lie under its temporary name with its bytes unchanged;
    // false when it was moved, discarded or removed beforehand.
    bool temporaryKept;
    bool existingKept;                    // the old file's contents unchanged
    std::vector<std::string> filed;
    bool recordingGone = false;           // the recording vanished before the move
};

// The rows spell this text out again in their "name:" entries. It must reach the dialog unchanged,
// also when the question is repeated after an invalid name.
const char* kProposal = "2026_12_29-10_00_00";

TEST(MixdownSaver, QuestionsMovesAndFilingFollowTheAnswers) {
    // Messages use up no answer, so the invalid-name row needs three answers for its five dialogs:
    // ".hidden" and the empty name each lead to a message and a new question, and "ok" ends the
    // flow.
    const std::vector<Case> cases = {
        {"user stop, plain save", 0, {"name=take"}, nullptr, false,
         {"name:2026_12_29-10_00_00"}, "take.wav", false, false, {"add take.wav '' 0.000000"}},
        {"time limit, NO keeps the recording", 2, {"NO"}, nullptr, false,
         {"confirm:Confirmation:MixdownAutoStopForTimeLimit"}, nullptr, true, false, {}},
        {"suspend, YES then save", 1, {"YES", "name=s"}, nullptr, false,
         {"confirm:Confirmation:MixdownAutoStopForSuspend", "name:2026_12_29-10_00_00"}, "s.wav", false, false,
         {"add s.wav '' 0.000000"}},
        {"a dotted name keeps its dot", 0, {"name=a.b"}, nullptr, false,
         {"name:2026_12_29-10_00_00"}, "a.b.wav", false, false, {"add a.b.wav '' 0.000000"}},
        {"invalid names ask again with the proposal", 0, {"name=.hidden", "name=", "name=ok"}, nullptr, false,
         {"name:2026_12_29-10_00_00", "message:Error:FileSaveErrorInvalidName", "name:2026_12_29-10_00_00",
          "message:Error:FileSaveErrorInvalidName", "name:2026_12_29-10_00_00"},
         "ok.wav", false, false, {"add ok.wav '' 0.000000"}},
        {"cancelling the name discards", 0, {"CANCEL"}, nullptr, false,
         {"name:2026_12_29-10_00_00"}, nullptr, false, false, {}},
        {"existing name, CANCEL discards", 0, {"name=old", "CANCEL"}, "old.wav", false,
         {"name:2026_12_29-10_00_00", "confirm:Save:FileSaveOverwritting"}, nullptr, false, true, {}},
        {"existing name, SAVE replaces", 0, {"name=old", "SAVE"}, "old.wav", false,
         {"name:2026_12_29-10_00_00", "confirm:Save:FileSaveOverwritting"}, "old.wav", false, false,
         {"overwrite old.wav '' 0.000000"}},
        {"a failed move keeps both", 0, {"name=old", "SAVE"}, "old.wav", true,
         {"name:2026_12_29-10_00_00", "confirm:Save:FileSaveOverwritting", "message:Error:MixdownError"},
         nullptr, true, true, {}},
        {"a vanished recording leaves the old file", 0, {"name=old", "SAVE"}, "old.wav", false,
         {"name:2026_12_29-10_00_00", "confirm:Save:FileSaveOverwritting", "message:Error:MixdownError"},
         nullptr, false, true, {}, true},
    };
    NW_REQUIRE_PROGRAM("soxi", "sox");
    NW_REQUIRE_PROGRAM("sox", "sox");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The process id keeps test processes running side by side apart. The rows share this one
        // path, so it is emptied before each of them.
        const fs::path dir = fs::temp_directory_path() / ("nw_mixdown_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        const fs::path temporary = dir / MixdownSaver::kTemporaryFileName;
        writeRecording(temporary);
        // The bytes are read before the flow runs, because a successful move takes the temporary
        // file away; recordingGone also removes it only after this.
        const std::string recording = contents(temporary);
        if (c.recordingGone) fs::remove(temporary);
        std::string old = "an older mixdown";
        // The folder gets a file inside. A rename cannot put a plain file over a directory, so
        // this row forces the move to fail even for root.
        if (c.existing && c.existingIsFolder) {
            fs::create_directories(dir / c.existing);
            std::ofstream(dir / c.existing / "inside") << old;
        } else if (c.existing) {
            std::ofstream(dir / c.existing) << old;
        }

        ScriptedDialogs dialogs;
        dialogs.answers.assign(c.answers.begin(), c.answers.end());
        RecordingFiling filing;
        MixdownSaver saver(dialogs, filing, dir);
        // The scripted dialogs answer inside their own calls, and the checks below count on the
        // flow being finished when this returns.
        saver.didStopRecording(c.reason, kProposal);

        EXPECT_EQ(dialogs.shown, c.shown);
        // Leftover answers mean that the flow asked fewer questions than the row expects.
        EXPECT_TRUE(dialogs.answers.empty());
        EXPECT_EQ(filing.calls, c.filed);
        EXPECT_EQ(fs::exists(temporary), c.temporaryKept);
        if (c.temporaryKept) {
            EXPECT_EQ(contents(temporary), recording);
        }
        if (c.existing && c.existingKept) {
            EXPECT_EQ(contents(c.existingIsFolder ? dir / c.existing / "inside" : dir / c.existing), old);
        }
        if (c.saved) {
            EXPECT_EQ(contents(dir / c.saved), recording);
            const auto info = nw::testing::runProcess({"soxi", "-s", (dir / c.saved).string()});
            EXPECT_EQ(info.exitCode, 0) << info.err;
            // soxi -s counts samples per channel, hence 4410 here and not 8820.
            EXPECT_EQ(info.out, std::to_string(kFrames) + "\n");
            const auto rate = nw::testing::runProcess({"soxi", "-r", (dir / c.saved).string()});
            EXPECT_EQ(rate.out, "44100\n");
            const auto channels = nw::testing::runProcess({"soxi", "-c", (dir / c.saved).string()});
            EXPECT_EQ(channels.out, "2\n");
            // soxi reads the header; sox reads the samples themselves.
            const auto stat = nw::testing::runProcess({"sox", (dir / c.saved).string(), "-n", "stat"});
            // The stat effect writes its report to standard error, and its count covers both
            // channels: 4410 * 2 = 8820.
            EXPECT_NE(stat.err.find("Samples read:              8820"), std::string::npos) << stat.err;
            // The ramp's peak over 16-bit full scale: 29700 / 32768 = 0.906372.
            EXPECT_NE(stat.err.find("Maximum amplitude:     0.906372"), std::string::npos) << stat.err;
        }
        // Nothing else appears in the folder.
        std::size_t entries = std::distance(fs::directory_iterator(dir), fs::directory_iterator());
        // An existing file that was replaced counts once, as the saved one. Replacing old.wav
        // gives 0 + 1 + 0 = 1, and the failed move gives 1 + 0 + 1 = 2. The iterator does not
        // descend, so a folder counts as one entry whatever it holds.
        EXPECT_EQ(entries, std::size_t(c.temporaryKept) + (c.saved ? 1 : 0) +
                               (c.existing && !(c.saved && std::string(c.saved) == c.existing) ? 1 : 0));
        fs::remove_all(dir);
    }
}

// A folder the process may not write to: the move fails, nothing is lost.
// Permissions do not bind root, so under root the flow runs in a child that
// has dropped to an unprivileged user.
TEST(MixdownSaver, AReadOnlyFolderKeepsTheOldFileAndTheRecording) {
    const fs::path dir = fs::temp_directory_path() / ("nw_mixdown_ro_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path temporary = dir / MixdownSaver::kTemporaryFileName;
    writeRecording(temporary);
    const std::string recording = contents(temporary);
    std::ofstream(dir / "old.wav") << "older";
    ::chmod(temporary.c_str(), 0644);
    ::chmod((dir / "old.wav").c_str(), 0644);
    ::chmod(dir.c_str(), 0555);
    // The result is returned as a bool because this may run in a forked child, where a failed
    // EXPECT would be recorded only in the child's copy of the test state.
    const auto run = [&] {
        ScriptedDialogs dialogs;
        dialogs.answers = {"name=old", "SAVE"};
        RecordingFiling filing;
        MixdownSaver saver(dialogs, filing, dir);
        saver.didStopRecording(0, kProposal);
        // The same dialogs as in the table's failed-move row. Renaming changes the folder's
        // entries, so the folder's missing write permission stops it although the files themselves
        // are writable by their owner.
        const std::vector<std::string> expected = {"name:2026_12_29-10_00_00", "confirm:Save:FileSaveOverwritting",
                                                   "message:Error:MixdownError"};
        return dialogs.shown == expected && filing.calls.empty();
    };
    bool flowOk = false;
    if (::geteuid() != 0) {
        flowOk = run();
    } else {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        // The child reports only through its exit status: 0 for the expected flow, 1 for a
        // different one, 3 when it could not drop its privileges. _exit ends it without running
        // the parent's exit handlers or the rest of the tests.
        if (child == 0) {
            // The group goes first: once the user id is dropped, the process may no longer change
            // its group.
            if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(3);
            ::_exit(run() ? 0 : 1);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        // The exit code is meaningful only after a normal exit, not when a signal ended the child.
        ASSERT_TRUE(WIFEXITED(status));
        ASSERT_NE(WEXITSTATUS(status), 3) << "could not drop to an unprivileged user";
        flowOk = WEXITSTATUS(status) == 0;
    }
    ::chmod(dir.c_str(), 0755);
    EXPECT_TRUE(flowOk) << "the dialogs or the filing differ from a failed move's";
    // The files are shared with the child, unlike its memory, so the parent can check them here in
    // both branches.
    EXPECT_EQ(contents(temporary), recording);
    EXPECT_EQ(contents(dir / "old.wav"), "older");
    fs::remove_all(dir);
}

TEST(MixdownSaver, CancelledRecordingReportsAnError) {
    ScriptedDialogs dialogs;
    RecordingFiling filing;
    MixdownSaver saver(dialogs, filing, fs::temp_directory_path());
    saver.didCancelRecording();
    EXPECT_EQ(dialogs.shown, std::vector<std::string>{"message:Error:MixdownError"});
}

}  // namespace
