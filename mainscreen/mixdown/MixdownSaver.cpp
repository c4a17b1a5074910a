/*
 * Takes a finished recording from its temporary file to a named .wav file in the same directory
 * and reports it to the filing side. Each question goes out through the dialogs, and the work
 * continues in the answer: first the confirmation after an automatic stop, then the file name,
 * then the overwrite question if the name is taken. Answers may come after the call that asked has
 * returned, so they carry their own copies of the names and paths and are tied to the saver's life
 * by a shared flag.
 */
#include "mainscreen/mixdown/MixdownSaver.h"

#include <cstdio>
#include <system_error>
#include <utility>

#include "model/store/FileManager.h"

namespace nw::mainscreen {

// Only references to the dialogs and the filing are kept, so both have to outlive the saver.
MixdownSaver::MixdownSaver(MixdownDialogs& dialogs, MixdownFiling& filing, std::filesystem::path audioDirectoryPath)
    : dialogs_(dialogs), filing_(filing), audioDirectoryPath_(std::move(audioDirectoryPath)) {}

// An answer that is just running holds a share of the flag, which then outlives the saver.
// Clearing the value makes any other answer called meanwhile do nothing.
MixdownSaver::~MixdownSaver() { *alive_ = false; }

namespace {

// An answer that runs only while the saver that asked lives.
template <class F>
auto whileAlive(const std::shared_ptr<bool>& flag, F f) {
    // The weak pointer does not prolong the flag's life. The check is made once, before `f`
    // starts.
    return [alive = std::weak_ptr<bool>(flag), f = std::move(f)](auto&&... a) {
        const auto living = alive.lock();
        if (living && *living) f(std::forward<decltype(a)>(a)...);
    };
}

}  // namespace

std::filesystem::path MixdownSaver::temporaryPath() const {
    // Without this, joining an empty directory with the name would give a path relative to the
    // working directory. Callers read the empty result as nowhere to save.
    if (audioDirectoryPath_.empty()) return {};
    return audioDirectoryPath_ / kTemporaryFileName;
}

void MixdownSaver::didStopRecording(std::int32_t reason, const std::string& proposedName) {
    if (reason == 0) {
        saveRecordedAudioWithFileName(proposedName);
        return;
    }
    // Reason 1 has its own text; every other value except 0 is reported as the time limit.
    const char* key = reason == 1 ? "MixdownAutoStopForSuspend" : "MixdownAutoStopForTimeLimit";
    dialogs_.confirm("Confirmation", key, "NO", "YES", whileAlive(alive_, [this, proposedName](bool ok) {
                         if (ok) saveRecordedAudioWithFileName(proposedName);
                     }));
}

void MixdownSaver::didCancelRecording() { dialogs_.showMessage("Error", "MixdownError"); }

void MixdownSaver::saveRecordedAudioWithFileName(const std::string& proposedName) {
    if (temporaryPath().empty()) return;
    dialogs_.askFileName(proposedName,
                         whileAlive(alive_, [this, proposedName](std::optional<std::string> typed) {
                             nameDidReturn(proposedName, typed);
                         }));
}

void MixdownSaver::nameDidReturn(const std::string& proposedName, const std::optional<std::string>& typed) {
    const std::filesystem::path temporary = temporaryPath();
    std::error_code ec;
    // No typed name means the question was cancelled, and the recording is dropped. The error code
    // overload keeps a failed removal from throwing.
    if (!typed) {
        std::filesystem::remove(temporary, ec);
        return;
    }
    if (!model::store::FileManager::isValidFileName(*typed)) {
        // Asked again with the first proposal once the error is closed.
        dialogs_.showMessage("Error", "FileSaveErrorInvalidName",
                             whileAlive(alive_, [this, proposedName] { saveRecordedAudioWithFileName(proposedName); }));
        return;
    }
    // The extension goes after the whole typed name ("a.b" -> "a.b.wav").
    const std::filesystem::path path = audioDirectoryPath_ / (*typed + ".wav");
    // symlink_status does not follow links, so a link with a missing target also counts as a taken
    // name and leads to the question.
    if (!std::filesystem::exists(std::filesystem::symlink_status(path, ec))) {
        saveAudioFileAtPath(path, false);
        return;
    }
    dialogs_.confirm("Save", "FileSaveOverwritting", "CANCEL", "SAVE",
                     whileAlive(alive_, [this, path, temporary](bool ok) {
                         // Refusing to overwrite drops the recording, just as cancelling the name
                         // does.
                         std::error_code removed;
                         if (ok)
                             saveAudioFileAtPath(path, true);
                         else
                             std::filesystem::remove(temporary, removed);
                     }));
}

bool MixdownSaver::saveAudioFileAtPath(const std::filesystem::path& path, bool overwriting) {
    const std::filesystem::path temporary = temporaryPath();
    if (path.empty() || temporary.empty()) return false;
    // One step: the old file stays until the recording has replaced it.
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        // The filing is told only after the move has worked, so a failure here leaves it without
        // an entry for a file that was not written.
        dialogs_.showMessage("Error", "MixdownError");
        return false;
    }
    // No title and no duration: the file manager takes them from the file.
    if (overwriting)
        filing_.overwriteRecordedTrackOfPath(path.string(), std::string(), 0.0);
    else
        filing_.addRecordedTrackOfPath(path.string(), std::string(), 0.0);
    return true;
}

}  // namespace nw::mainscreen
