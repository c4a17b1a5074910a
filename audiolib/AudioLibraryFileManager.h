// The audio library's file database: the recorded (mixdown) and downloaded
// tracks that live as WAV files in the library folder (the documents
// folder), one record per file in two property lists, the active track id in
// the user defaults, the folder check that brings the lists in line with the
// files, filing, renaming, deleting, conversion into the library's format
// (44100 Hz, 16-bit, stereo WAV), and the waveform peaks.
//
// Main thread, except the waveform scan, which runs on a thread of its own
// per request and reports through the main queue (platform/dispatch).
// Records are dictionaries with the keys below; ids are decimal strings.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/PropertyList.h"

namespace nw::foundation {
class NotificationCenter;
class UserDefaults;
}  // namespace nw::foundation

namespace nw::audiolib {

// One local track. Keys: "id", "file_name", "title", "duration" (ms),
// "duration_string", "date" (absent when the file's date was unreadable),
// "category" (0 recorded, 1 downloaded).
using LocalTrackInfo = plist::Dictionary;

class AudioLibraryFileManager;

class AudioLibraryFileManagerDelegate {
public:
    virtual ~AudioLibraryFileManagerDelegate() = default;
    // Main thread.
    virtual void audioLibraryFileManagerWaveformAnalysisDidFinish(AudioLibraryFileManager& manager,
                                                                  const std::vector<float>& peaks) = 0;
};

class AudioLibraryFileManager {
public:
    static constexpr const char* kRecordedTracksFileName = "recorded_audio_tracks.plist";
    static constexpr const char* kDownloadedTracksFileName = "downloaded_audio_tracks.plist";
    static constexpr const char* kActiveTrackIdKey = "active_track_id";
    static constexpr const char* kWillResignActiveNotification = "UIApplicationWillResignActiveNotification";
    // Bytes per second of the library's format: 44100 frames of 4 bytes.
    static constexpr std::int64_t kLibraryBytesPerSecond = 176400;

    struct Dependencies {
        std::filesystem::path directory;               // empty: the documents folder
        foundation::UserDefaults* defaults = nullptr;  // null: the standard defaults
        foundation::NotificationCenter* center = nullptr;  // null: the default centre
    };

    // The process-wide manager the main screen files mixdowns through, made
    // on first use over the documents folder.
    static AudioLibraryFileManager& sharedManager();

    AudioLibraryFileManager();
    explicit AudioLibraryFileManager(Dependencies deps);
    ~AudioLibraryFileManager();
    AudioLibraryFileManager(const AudioLibraryFileManager&) = delete;
    AudioLibraryFileManager& operator=(const AudioLibraryFileManager&) = delete;

    void setDelegate(AudioLibraryFileManagerDelegate* delegate) { delegate_ = delegate; }
    std::string directoryPath() const { return directory_.string(); }
    void setDirectoryPath(const std::string& path) { directory_ = path; }

    // Storage.
    void loadAudioFileDatabase();
    // Both lists, each replaced atomically (a failed write is ignored), and
    // the active id into the defaults.
    void saveAudioFileDatabase();
    // The folder check.
    void updateAudioFileDatabase();

    // Reading.
    const std::vector<LocalTrackInfo>& recordedTracks() const { return recorded_; }
    const std::vector<LocalTrackInfo>& downloadedTracks() const { return downloaded_; }
    const LocalTrackInfo* trackInfoOfID(std::int64_t id) const;
    const LocalTrackInfo* activeTrack() const { return trackInfoOfID(activeTrackID_); }
    std::int64_t activeTrackID() const { return activeTrackID_; }
    void setActiveTrackID(std::int64_t id) { activeTrackID_ = id; }
    std::int64_t latestTrackID() const { return latestTrackID_; }
    std::int64_t durationOfTrackOfID(std::int64_t id) const;
    // The stored audio data's byte count; 0 for a relative path or an
    // unreadable file.
    static std::uint64_t audioDataSizeOfFileAtPath(const std::string& path);
    // The length in ms as if the file were in the library's format, whatever
    // its real format: round(bytes × 1000 / 176400).
    static std::int64_t durationOfFileAtPath(const std::string& path);
    // "%d:%02d" of whole minutes and seconds.
    static std::string durationString(std::int64_t ms);

    // Filing and editing: true on success. `duration` in ms, 0 to measure.
    bool addRecordedTrackOfPath(const std::string& path, const std::optional<std::string>& title, std::int64_t duration);
    bool addDownloadedTrackOfPath(const std::string& path, const std::optional<std::string>& title,
                                  std::int64_t duration);
    // For a file just replaced on disk: its record is dropped and the file
    // filed again as a new recorded track, under a new id.
    bool overwriteRecordedTrackOfPath(const std::string& path, const std::optional<std::string>& title,
                                      std::int64_t duration);
    // The active id is left as it is, even when it named the deleted track.
    bool deleteTrackOfID(std::int64_t id, bool deletingFile);
    bool setTitle(const std::string& title, std::int64_t id);
    // `path`: absolute, in the library folder. A WAV (any letter case) is
    // kept as it is; another file becomes a library-format WAV of the same
    // name (made unique in the source's folder), the source removed.
    // `outPath` is set on success. Any thread: it touches only the files, so
    // a download's decoding runs off the main thread.
    static bool convertFileAtPath(const std::string& path, std::string& outPath);

    // File-name rules.
    static std::string usableFileNameFromString(const std::string& text);
    int nextIndexOfFileName(const std::string& name, const std::optional<std::string>& excludable) const;

    // Waveform: a scan of the active track on a thread of its own; one
    // request runs at a time, later ones wait. A width below 1 reports
    // nothing. The peaks reach the delegate on the main queue.
    void startAnalyzingWaveformDataForWidth(std::int64_t width);
    void abortWaveformAnalysis() { abortRequested_->store(true); }
    // Any thread. True while a scan is past its start (for the screen and
    // tests that wait for one).
    bool isScanningWaveform() const { return scanning_->load(); }

private:
    bool addTrackOfPath(const std::string& path, const std::optional<std::string>& title, std::int64_t duration,
                        bool recorded);
    LocalTrackInfo* mutableTrackInfoOfID(std::int64_t id);
    void updateDurationOfTrack(LocalTrackInfo& track);
    void updateModificationDateOfTrack(LocalTrackInfo& track);
    std::filesystem::path pathOf(const LocalTrackInfo& track) const;
    void waveformDidFinish(std::vector<float> peaks);

    AudioLibraryFileManagerDelegate* delegate_ = nullptr;
    std::int64_t activeTrackID_ = 0;
    std::int64_t latestTrackID_ = 0;
    std::vector<LocalTrackInfo> recorded_;
    std::vector<LocalTrackInfo> downloaded_;
    std::filesystem::path directory_;
    foundation::UserDefaults* defaults_;
    foundation::NotificationCenter* center_;
    int resignToken_ = -1;

    // Shared with the scan threads, which may outlive a request's caller.
    std::shared_ptr<std::atomic<bool>> analyzing_ = std::make_shared<std::atomic<bool>>(false);
    std::shared_ptr<std::atomic<bool>> abortRequested_ = std::make_shared<std::atomic<bool>>(false);
    std::shared_ptr<std::atomic<bool>> scanning_ = std::make_shared<std::atomic<bool>>(false);
    std::shared_ptr<std::atomic<bool>> closing_ = std::make_shared<std::atomic<bool>>(false);
    // Main thread: the manager still lives when a report arrives.
    std::shared_ptr<AudioLibraryFileManager*> self_;
};

}  // namespace nw::audiolib
