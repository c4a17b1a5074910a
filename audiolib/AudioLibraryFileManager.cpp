/*
 * Keeps two in-memory lists of track records in step with the WAV files of one folder.
 * Construction reads the stored lists, seeds the id counter from the highest id found, and then
 * runs the folder check, which refreshes known files, files unknown ones as recorded and drops
 * records left without a file. A successful add, delete or retitle changes a list and saves both
 * before returning. Lookups go by id and hand out pointers into the lists, so such a pointer must
 * not be kept across an add or a delete.
 */
#include "audiolib/AudioLibraryFileManager.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <strings.h>

#include "audiolib/TrackRecordMapper.h"
#include "platform/audio/AudioFile.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/PlistIO.h"
#include "platform/foundation/UserDefaults.h"

namespace nw::audiolib {
namespace fs = std::filesystem;

namespace {

// A missing key and a value that is not a string both give an empty string, so callers can't tell
// them apart.
std::string stringOf(const LocalTrackInfo& track, const char* key) {
    const auto it = track.find(key);
    if (it == track.end()) return {};
    const std::string* s = it->second.asString();
    return s ? *s : std::string();
}

// The sizes must match first, because strncasecmp stops at the given length: without that test
// ".wav" would equal ".wave".
bool equalsIgnoringCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && ::strncasecmp(a.c_str(), b.c_str(), a.size()) == 0;
}

// The day is taken in local time, so the same file can give another date after a time zone change.
std::optional<std::string> modificationDate(const fs::path& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return std::nullopt;
    std::tm tm{};
    if (::localtime_r(&st.st_mtime, &tm) == nullptr) return std::nullopt;
    char text[32];
    if (std::strftime(text, sizeof text, "%Y/%m/%d", &tm) == 0) return std::nullopt;
    return std::string(text);
}

// An unreadable file or one whose root is not an array gives an empty list; entries that are not
// dictionaries are skipped.
std::vector<LocalTrackInfo> readList(const fs::path& file) {
    std::vector<LocalTrackInfo> list;
    const auto value = plist::readFile(file);
    if (!value) return list;
    if (const plist::Array* array = value->asArray())
        for (const plist::Value& entry : *array)
            if (const plist::Dictionary* d = entry.asDictionary()) list.push_back(*d);
    return list;
}

void writeList(const fs::path& file, const std::vector<LocalTrackInfo>& list) {
    plist::Array array;
    for (const LocalTrackInfo& track : list) array.emplace_back(track);
    plist::writeFile(file, plist::Value(std::move(array)), plist::Format::Xml);
}

}  // namespace

AudioLibraryFileManager& AudioLibraryFileManager::sharedManager() {
    static AudioLibraryFileManager manager;
    return manager;
}

AudioLibraryFileManager::AudioLibraryFileManager() : AudioLibraryFileManager(Dependencies{}) {}

AudioLibraryFileManager::AudioLibraryFileManager(Dependencies deps)
    : directory_(deps.directory.empty() ? foundation::documentsDirectory() : deps.directory),
      defaults_(deps.defaults ? deps.defaults : &foundation::UserDefaults::standardUserDefaults()),
      center_(deps.center ? deps.center : &foundation::NotificationCenter::defaultCenter()),
      self_(std::make_shared<AudioLibraryFileManager*>(this)) {
    // The order matters here: the lists must be loaded before the highest id is taken, and that
    // must be known before the folder check, which hands out latestTrackID_ + 1 to new files.
    loadAudioFileDatabase();
    for (const auto* list : {&recorded_, &downloaded_})
        for (const LocalTrackInfo& track : *list)
            latestTrackID_ = std::max(latestTrackID_, trackrecord::integer(track, "id"));
    updateAudioFileDatabase();
    // The stored id may name a record that is gone. The first recorded track then takes its place,
    // else the first downloaded one, else 0.
    if (activeTrack() == nullptr) {
        activeTrackID_ = !recorded_.empty() ? trackrecord::integer(recorded_.front(), "id")
                         : !downloaded_.empty() ? trackrecord::integer(downloaded_.front(), "id")
                                                : 0;
    }
    // The callback captures `this`, so the destructor has to remove the observer.
    resignToken_ = center_->addObserver(kWillResignActiveNotification,
                                        [this](const foundation::Notification&) { saveAudioFileDatabase(); });
}

AudioLibraryFileManager::~AudioLibraryFileManager() {
    center_->removeObserver(resignToken_);
    *self_ = nullptr;
    // These flags are held through shared pointers, so setting them still reaches a scan thread
    // that outlives the manager.
    closing_->store(true);
    abortRequested_->store(true);
}

void AudioLibraryFileManager::loadAudioFileDatabase() {
    const fs::path recorded = directory_ / kRecordedTracksFileName;
    const fs::path downloaded = directory_ / kDownloadedTracksFileName;
    std::error_code ec;
    // A missing file leaves the list in memory as it was.
    if (fs::exists(recorded, ec)) recorded_ = readList(recorded);
    if (fs::exists(downloaded, ec)) downloaded_ = readList(downloaded);
    activeTrackID_ = defaults_->integerForKey(kActiveTrackIdKey, 0);
}

void AudioLibraryFileManager::saveAudioFileDatabase() {
    writeList(directory_ / kRecordedTracksFileName, recorded_);
    writeList(directory_ / kDownloadedTracksFileName, downloaded_);
    defaults_->setInteger(kActiveTrackIdKey, activeTrackID_);
    defaults_->synchronize();
}

// `working` starts with the id of each record, and a file that matches a record takes that id out;
// what remains has no file and is dropped. With records 1 (a.wav) and 2 (b.wav) and a folder
// holding a.wav and c.wav, 1 is refreshed, c.wav is filed as 3 if its length can be measured, and
// 2 is dropped.
void AudioLibraryFileManager::updateAudioFileDatabase() {
    std::vector<std::string> entries;
    std::error_code ec;
    for (fs::directory_iterator it(directory_, ec), end; !ec && it != end; it.increment(ec))
        entries.push_back(it->path().filename().string());
    std::vector<std::int64_t> working;
    for (const auto* list : {&recorded_, &downloaded_})
        for (const LocalTrackInfo& track : *list) working.push_back(trackrecord::integer(track, "id"));
    std::vector<std::string> newFiles;
    for (const std::string& name : entries) {
        const std::string extension = fs::path(name).extension().string();
        // Hidden names are passed over, which also keeps out a conversion's partial file.
        if (name.empty() || name[0] == '.' || !equalsIgnoringCase(extension, ".wav")) continue;
        const auto found = std::find_if(working.begin(), working.end(), [&](std::int64_t id) {
            const LocalTrackInfo* t = trackInfoOfID(id);
            return t && equalsIgnoringCase(stringOf(*t, "file_name"), name);
        });
        if (found == working.end()) {
            newFiles.push_back(name);
            continue;
        }
        // The id is read through `found` before erase() invalidates that iterator.
        LocalTrackInfo* track = mutableTrackInfoOfID(*found);
        working.erase(found);
        updateDurationOfTrack(*track);
        updateModificationDateOfTrack(*track);
    }
    // Filing waits until the loop is over, so the search above sees just the records that were
    // there at the start. No title and a duration of 0 make the add use the file's stem and
    // measure its length.
    for (const std::string& name : newFiles) addRecordedTrackOfPath((directory_ / name).string(), std::nullopt, 0);
    for (std::int64_t id : working) deleteTrackOfID(id, false);
    saveAudioFileDatabase();
}

// The recorded list is searched first and wins if both lists hold the id. The pointer goes stale
// once its list grows or loses an element.
const LocalTrackInfo* AudioLibraryFileManager::trackInfoOfID(std::int64_t id) const {
    for (const auto* list : {&recorded_, &downloaded_})
        for (const LocalTrackInfo& track : *list)
            if (trackrecord::integer(track, "id") == id) return &track;
    return nullptr;
}

// The cast is valid because the lists are not const and this overload is reached from a non-const
// manager.
LocalTrackInfo* AudioLibraryFileManager::mutableTrackInfoOfID(std::int64_t id) {
    return const_cast<LocalTrackInfo*>(trackInfoOfID(id));
}

std::int64_t AudioLibraryFileManager::durationOfTrackOfID(std::int64_t id) const {
    const LocalTrackInfo* track = trackInfoOfID(id);
    return track ? trackrecord::integer(*track, "duration") : 0;
}

std::uint64_t AudioLibraryFileManager::audioDataSizeOfFileAtPath(const std::string& path) {
    if (path.empty() || path[0] != '/') return 0;
    std::unique_ptr<platform::audio::AudioFile> file;
    if (platform::audio::AudioFile::open(path, file) != platform::audio::kAudioStatusOK) return 0;
    std::uint64_t bytes = 0;
    if (file->audioDataByteCount(bytes) != platform::audio::kAudioStatusOK) return 0;
    return bytes;
}

// 441000 bytes give 2500 ms. A result of 0 also stands for a file that could not be read, and
// addTrackOfPath refuses it.
std::int64_t AudioLibraryFileManager::durationOfFileAtPath(const std::string& path) {
    const std::uint64_t bytes = audioDataSizeOfFileAtPath(path);
    if (bytes == 0) return 0;
    return static_cast<std::int64_t>(std::llround(static_cast<double>(bytes) * 1000.0 / kLibraryBytesPerSecond));
}

// Part seconds are cut off and hours are not split out: 125999 ms gives "2:05" and 3600000 ms
// gives "60:00".
std::string AudioLibraryFileManager::durationString(std::int64_t ms) {
    char text[48];
    std::snprintf(text, sizeof text, "%d:%02d", static_cast<int>(ms / 60000), static_cast<int>(ms / 1000 % 60));
    return text;
}

fs::path AudioLibraryFileManager::pathOf(const LocalTrackInfo& track) const {
    return directory_ / stringOf(track, "file_name");
}

// The number and its text are written together so that they agree. Saving is left to the caller;
// the folder check does it once at its end.
void AudioLibraryFileManager::updateDurationOfTrack(LocalTrackInfo& track) {
    const std::int64_t duration = durationOfFileAtPath(pathOf(track).string());
    if (duration == trackrecord::integer(track, "duration")) return;
    track["duration"] = plist::Value(static_cast<long long>(duration));
    track["duration_string"] = plist::Value(durationString(duration));
}

// When the date can't be read, the one already in the record stays.
void AudioLibraryFileManager::updateModificationDateOfTrack(LocalTrackInfo& track) {
    const auto date = modificationDate(pathOf(track));
    if (date && *date != stringOf(track, "date")) track["date"] = plist::Value(*date);
}

bool AudioLibraryFileManager::addRecordedTrackOfPath(const std::string& path, const std::optional<std::string>& title,
                                                     std::int64_t duration) {
    return addTrackOfPath(path, title, duration, true);
}

bool AudioLibraryFileManager::addDownloadedTrackOfPath(const std::string& path,
                                                       const std::optional<std::string>& title, std::int64_t duration) {
    return addTrackOfPath(path, title, duration, false);
}

// Both public adds end here, and the flag picks the list and the category. All refusals come
// before the id counter moves, so a refused file uses up no id.
bool AudioLibraryFileManager::addTrackOfPath(const std::string& path, const std::optional<std::string>& title,
                                             std::int64_t duration, bool recorded) {
    if (path.empty() || path[0] != '/') return false;
    const fs::path file(path);
    const std::string fileName = file.filename().string();
    const std::string shownTitle = title ? *title : file.stem().string();
    // A caller's duration of 1 ms or more is taken as given, without opening the file.
    if (duration < 1) duration = durationOfFileAtPath(path);
    // Very short audio is refused too: 88 bytes round to 0 ms, while 89 round to 1.
    if (shownTitle.empty() || duration < 1) return false;
    LocalTrackInfo track;
    latestTrackID_ += 1;
    track["id"] = plist::Value(std::to_string(latestTrackID_));
    track["file_name"] = plist::Value(fileName);
    track["title"] = plist::Value(shownTitle);
    track["duration"] = plist::Value(static_cast<long long>(duration));
    track["duration_string"] = plist::Value(durationString(duration));
    if (const auto date = modificationDate(file)) track["date"] = plist::Value(*date);
    // deleteTrackOfID picks the list from this value, so it must agree with the list the record is
    // put in.
    track["category"] = plist::Value(recorded ? 0 : 1);
    (recorded ? recorded_ : downloaded_).push_back(std::move(track));
    saveAudioFileDatabase();
    activeTrackID_ = latestTrackID_;
    return true;
}

bool AudioLibraryFileManager::overwriteRecordedTrackOfPath(const std::string& path,
                                                           const std::optional<std::string>& title,
                                                           std::int64_t duration) {
    if (path.empty() || path[0] != '/') return false;
    for (const auto* list : {&recorded_, &downloaded_}) {
        // Paths are compared as text, so `path` must be spelled just as the library folder joined
        // with the file name.
        const auto it = std::find_if(list->begin(), list->end(),
                                     [&](const LocalTrackInfo& t) { return pathOf(t).string() == path; });
        if (it != list->end()) {
            // The file stays, since it is the new recording about to be filed. The delete changes
            // the list being searched and leaves `it` invalid, hence the break right after it.
            deleteTrackOfID(trackrecord::integer(*it, "id"), false);
            break;
        }
    }
    return addRecordedTrackOfPath(path, title, duration);
}

// True means that a record with this id was found; an error from removing the file is not
// reported.
bool AudioLibraryFileManager::deleteTrackOfID(std::int64_t id, bool deletingFile) {
    const LocalTrackInfo* track = trackInfoOfID(id);
    if (track == nullptr) return false;
    if (deletingFile) {
        std::error_code ec;
        fs::remove(pathOf(*track), ec);
    }
    // Read before the drop, because erasing the record leaves `track` dangling.
    const std::int64_t category = trackrecord::integer(*track, "category");
    auto drop = [id](std::vector<LocalTrackInfo>& list) {
        list.erase(std::remove_if(list.begin(), list.end(),
                                  [id](const LocalTrackInfo& t) { return trackrecord::integer(t, "id") == id; }),
                   list.end());
    };
    if (category == 0) drop(recorded_);
    if (category == 1) drop(downloaded_);
    saveAudioFileDatabase();
    return true;
}

// The title is stored as given, while the file name comes from its usable form. A base of "Mix"
// becomes "Mix.wav", or "Mix-2.wav" when the index is 2.
bool AudioLibraryFileManager::setTitle(const std::string& title, std::int64_t id) {
    if (title.empty() || id < 0 || id > latestTrackID_) return false;
    LocalTrackInfo* track = mutableTrackInfoOfID(id);
    if (track == nullptr) return false;
    const std::string base = usableFileNameFromString(title);
    const std::string old = stringOf(*track, "file_name");
    std::string candidate = base + ".wav";
    // The track's present name is passed as the excludable one, so that its own file need not
    // count as a clash when the title maps to the same name.
    const int index = nextIndexOfFileName(candidate, old);
    if (index > 1) candidate = base + "-" + std::to_string(index) + ".wav";
    if (candidate != old) {
        std::error_code ec;
        // The file is renamed before the record changes, so a failed rename leaves the name and
        // title as they were. On POSIX a rename replaces a file already at the target, which is
        // why the candidate has to be a free name by now.
        fs::rename(directory_ / old, directory_ / candidate, ec);
        if (ec) return false;
        (*track)["file_name"] = plist::Value(candidate);
    }
    (*track)["title"] = plist::Value(title);
    saveAudioFileDatabase();
    return true;
}

}  // namespace nw::audiolib
