// Saving a finished mixdown: the recorder leaves ".audio_rec_temporary.wav" in
// the audio folder and reports why it stopped; this asks for a name (proposing
// the recorder's date-based one), refuses invalid names, asks before replacing
// a file, moves the recording into place and files it with the audio library.
//
// The move is a single rename(2) of the recording over the target, so a failed
// move leaves both the old file and the recording where they were.
//
// Main thread only (the recorder reports there; the dialogs answer there).
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace nw::mainscreen {

// The dialogs the flow opens. Each answers through its callback once the
// user has answered (at once or later, on the main thread); a dialog that
// cannot open never answers, and the flow stops there.
class MixdownDialogs {
public:
    virtual ~MixdownDialogs() = default;
    // A confirmation (title, message key, cancel and OK labels): true for OK.
    virtual void confirm(const std::string& title, const std::string& messageKey, const std::string& cancelLabel,
                         const std::string& okLabel, std::function<void(bool ok)> answer) = 0;
    // The file-name dialog showing `proposal`: the typed text, nullopt for "CANCEL".
    virtual void askFileName(const std::string& proposal,
                             std::function<void(std::optional<std::string> typed)> answer) = 0;
    // A message with one "OK" button; `closed` follows its closing.
    virtual void showMessage(const std::string& title, const std::string& messageKey,
                             std::function<void()> closed = {}) = 0;
};

// Where saved recordings are filed (the audio library's file manager).
class MixdownFiling {
public:
    virtual ~MixdownFiling() = default;
    virtual void addRecordedTrackOfPath(const std::string& path, const std::string& title, double duration) = 0;
    virtual void overwriteRecordedTrackOfPath(const std::string& path, const std::string& title, double duration) = 0;
};

class MixdownSaver {
public:
    static constexpr const char* kTemporaryFileName = ".audio_rec_temporary.wav";

    MixdownSaver(MixdownDialogs& dialogs, MixdownFiling& filing, std::filesystem::path audioDirectoryPath);
    // An answer that arrives after the saver went is dropped.
    ~MixdownSaver();
    MixdownSaver(const MixdownSaver&) = delete;
    MixdownSaver& operator=(const MixdownSaver&) = delete;

    // The recorder's stop (reason 0 user, 1 left the foreground, 2 time limit).
    void didStopRecording(std::int32_t reason, const std::string& proposedName);
    void didCancelRecording();

    void saveRecordedAudioWithFileName(const std::string& proposedName);
    // Moves the recording to `path` and files it; false when nothing was moved.
    bool saveAudioFileAtPath(const std::filesystem::path& path, bool overwriting);

    std::filesystem::path temporaryPath() const;
    const std::filesystem::path& audioDirectoryPath() const { return audioDirectoryPath_; }

private:
    void nameDidReturn(const std::string& proposedName, const std::optional<std::string>& typed);
    MixdownDialogs& dialogs_;
    MixdownFiling& filing_;
    std::filesystem::path audioDirectoryPath_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace nw::mainscreen
