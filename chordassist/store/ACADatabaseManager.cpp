/*
 * Keeps the chord analysis of each song in an archive file named by the song's persistent id, next
 * to one table of tempos under the same ids. The table is loaded at construction, held in memory
 * and written out whole after a change, while records are read from disk on each request. Saving
 * an analysis merges it into the record on disk and leaves the tempo table alone, which has its
 * own call. Cleanup compares the table's ids with the library on the global queue, then deletes on
 * the main queue. No lock guards the table, so other uses of it belong on the main queue too.
 */
#include "chordassist/store/ACADatabaseManager.h"

#include <cerrno>
#include <cstdlib>
#include <unordered_set>
#include <system_error>
#include <vector>

#include "audiolib/medialib/MediaLibraryDatabase.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/media/MediaLibrary.h"

namespace nw::chordassist::store {

namespace fs = std::filesystem;

namespace {

// Records and the table hold dictionaries, arrays, strings and numbers only.
bool isPlainValue(const plist::Value& v, int depth = 0) {
    // The root has depth 0, so values down to depth 16 pass and anything deeper is refused, which
    // bounds the recursion on a damaged or odd file.
    if (depth > 16) return false;
    switch (v.type()) {
    case plist::Value::Type::Bool:
    case plist::Value::Type::Integer:
    case plist::Value::Type::Real:
    case plist::Value::Type::String: return true;
    case plist::Value::Type::Array:
        for (const auto& e : *v.asArray())
            if (!isPlainValue(e, depth + 1)) return false;
        return true;
    case plist::Value::Type::Dictionary:
        for (const auto& [k, e] : *v.asDictionary())
            if (!isPlainValue(e, depth + 1)) return false;
        return true;
    // Any other type refuses the whole file, because the false travels up through each enclosing
    // container.
    default: return false;
    }
}

// A missing file, a failed unarchive, a root that is not a dictionary and a forbidden value all
// give nullopt. A caller that must tell a missing file from a bad one has to test for existence
// first, as the constructor does.
std::optional<plist::Dictionary> readDictionaryFile(const fs::path& path) {
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) return std::nullopt;
    foundation::ArchiveError error = foundation::ArchiveError::None;
    auto value = foundation::KeyedUnarchiver::unarchiveValueWithFile(path, &error);
    if (!value || error != foundation::ArchiveError::None || !value->asDictionary() || !isPlainValue(*value))
        return std::nullopt;
    return *value->asDictionary();
}

// The id as the library's unsigned 64-bit persistent id; nullopt past 2^64 - 1.
std::optional<std::uint64_t> persistentIDValue(const std::string& id) {
    if (!isValidPersistentID(id)) return std::nullopt;
    // The digit check admits 20 digits, and some of those exceed 64 bits, such as
    // 99999999999999999999. strtoull reports that only through errno and never resets it on
    // success, so it is cleared beforehand.
    errno = 0;
    char* end = nullptr;
    const unsigned long long v = std::strtoull(id.c_str(), &end, 10);
    if (errno == ERANGE || !end || *end != '\0') return std::nullopt;
    return static_cast<std::uint64_t>(v);
}

}  // namespace

// The largest 64-bit value, 18446744073709551615, has 20 digits, hence the limit. Ids become file
// names in recordPath, and digits alone cannot add a separator or a dot to the path.
bool isValidPersistentID(const std::string& id) {
    if (id.empty() || id.size() > 20) return false;
    for (char c : id)
        if (c < '0' || c > '9') return false;
    return true;
}

// An id of 0 counts as no id; the empty string it gives is refused by isValidPersistentID.
std::string persistentIDString(const platform::media::MediaItem& item) {
    return item.persistentID == 0 ? std::string() : std::to_string(item.persistentID);
}

// The manager is never deleted, so cleanup work still queued at exit does not meet a destroyed
// object.
ACADatabaseManager& ACADatabaseManager::sharedManager() {
    // A function-local static is made once, even with callers on several threads.
    static ACADatabaseManager* manager = new ACADatabaseManager(
        Environment{foundation::libraryDirectory(), &platform::media::MediaLibrary::defaultMediaLibrary(),
                    &foundation::UserDefaults::standardUserDefaults()});
    return *manager;
}

ACADatabaseManager::ACADatabaseManager(Environment environment) : environment_(std::move(environment)) {
    // Without a library folder directoryPath_ stays empty. Records are then neither saved nor
    // loaded, while the tempo table still works in memory.
    if (environment_.libraryFolder.empty()) return;
    directoryPath_ = environment_.libraryFolder / kStoreFolderName;
    std::error_code ec;
    if (!fs::is_directory(directoryPath_, ec)) fs::create_directory(directoryPath_, ec);
    const fs::path tablePath = directoryPath_ / kTempoDatabaseFileName;
    if (!fs::exists(tablePath, ec)) return;
    auto table = readDictionaryFile(tablePath);
    bool readable = table.has_value();
    if (table) {
        for (const auto& [key, value] : *table) {
            // One bad key or one value that is not an integer rejects the whole table, including
            // the entries already copied, which are cleared below.
            if (!isValidPersistentID(key) || !value.asInteger()) {
                readable = false;
                break;
            }
            tempoDatabase_[key] = *value.asInteger();
        }
    }
    if (!readable) {
        // Keep the unreadable file for inspection; later additions then write
        // a fresh table instead of being lost.
        tempoDatabase_.clear();
        fs::path aside = tablePath;
        aside += kCorruptSuffix;
        // The rename replaces a file set aside earlier under the same name, so only the latest
        // unreadable table is kept. Errors go to ec and do not throw.
        fs::rename(tablePath, aside, ec);
    }
}

fs::path ACADatabaseManager::recordPath(const std::string& mediaID) const {
    return directoryPath_ / (mediaID + kRecordExtension);
}

bool ACADatabaseManager::saveAnalyzedDataWithMediaItem(const platform::media::MediaItem* item, std::int64_t tempo,
                                                       AudioTempoType tempoType, const plist::Array* beatData,
                                                       const plist::Array* measureData,
                                                       const plist::Array* chordData, bool reanalyzed) {
    const auto suffix = tempoTypeSuffix(tempoType);
    if (!suffix || !item || !beatData || !measureData || !chordData) return false;
    const std::string mediaID = persistentIDString(*item);
    if (mediaID.empty()) return false;

    const auto existing = analyzedDataWithMediaID(mediaID);
    plist::Dictionary record;
    // A reanalysis carries over just the chord sets and the beat shift, so results for the other
    // tempo types are dropped. Otherwise the whole record is kept and only the four entries with
    // this type's suffix are replaced. An unreadable record counts as none.
    if (existing && reanalyzed) {
        for (const char* key : {kChordSetKey, kBeatShiftKey}) {
            auto it = existing->find(key);
            if (it != existing->end()) record[key] = it->second;
        }
    } else if (existing) {
        record = *existing;
    }
    record[kBeatKey + *suffix] = *beatData;
    record[kMeasureKey + *suffix] = *measureData;
    record[kChordKey + *suffix] = *chordData;
    record[kTempoKey + *suffix] = static_cast<long long>(tempo);
    // Default chord sets are added only when the record has none, so sets carried over from the
    // old record survive the save.
    if (!record.count(kChordSetKey)) {
        plist::Array sets;
        for (int i = 0; i < kNumberOfChordSets; ++i) sets.emplace_back(makeDefaultChordSet());
        record[kChordSetKey] = std::move(sets);
    }
    // Names the tempo type saved last, even when the record holds results for several.
    record[kTempoTypeKey] = static_cast<int>(tempoType);
    if (!record.count(kBeatShiftKey)) record[kBeatShiftKey] = 0;
    record[kTitleKey] = item->title;
    record[kArtistNameKey] = item->artist;
    record[kAlbumTitleKey] = item->albumTitle;
    return saveAnalyzedData(&record, mediaID);
}

// The record is written as given and takes the place of the old file, so pass it complete. It must
// hold only the plain types and depth that isPlainValue accepts, or the next load refuses it.
bool ACADatabaseManager::saveAnalyzedData(const plist::Dictionary* record, const std::string& mediaID) {
    if (!record || !isValidPersistentID(mediaID) || directoryPath_.empty()) return false;
    return foundation::KeyedArchiver::archiveRootValue(plist::Value(*record), recordPath(mediaID));
}

std::optional<plist::Dictionary> ACADatabaseManager::analyzedDataWithMediaID(const std::string& mediaID) const {
    if (!isValidPersistentID(mediaID) || directoryPath_.empty()) return std::nullopt;
    return readDictionaryFile(recordPath(mediaID));
}

// Replaces a tempo already stored for the id. Memory is updated first, so the new value counts
// even if the write fails.
void ACADatabaseManager::addAudioDataWithID(const std::string& mediaID, std::int64_t tempo) {
    if (!isValidPersistentID(mediaID)) return;
    tempoDatabase_[mediaID] = tempo;
    writeTempoDatabase();
}

void ACADatabaseManager::writeTempoDatabase() const {
    if (directoryPath_.empty()) return;
    plist::Dictionary table;
    for (const auto& [key, tempo] : tempoDatabase_) table[key] = static_cast<long long>(tempo);
    // A failed write leaves the old file; the table in memory stays right.
    foundation::KeyedArchiver::archiveRootValue(plist::Value(std::move(table)), directoryPath_ / kTempoDatabaseFileName);
}

// Returns before the work is done. Both queued blocks use this object, so the manager must outlive
// them.
void ACADatabaseManager::removeUnnecessaryData() {
    if (!environment_.library || directoryPath_.empty()) return;
    // The stored date is read here; the library's own date walks the music
    // folder, so it is read on the global queue with the other queries.
    std::optional<double> storedDate;
    // With no defaults, or a stored value that is not a date, storedDate stays empty and the scan
    // runs regardless of the library's date.
    if (environment_.defaults) {
        const auto stored = environment_.defaults->objectForKey(audiolib::medialib::kMediaLibraryLastUpdateDateKey);
        if (stored && stored->asDate()) storedDate = stored->asDate()->secondsSinceReferenceDate;
    }
    // The ids are copied so that the global queue need not read the table. A song added during the
    // scan is not among them and so cannot be removed by it.
    std::vector<std::string> keys;
    keys.reserve(tempoDatabase_.size());
    for (const auto& [key, tempo] : tempoDatabase_) keys.push_back(key);
    platform::media::MediaLibrary* library = environment_.library;
    const fs::path directory = directoryPath_;

    // Global queue: library queries only; nothing of the store is touched here.
    dispatch::globalQueue()->async([this, library, directory, storedDate, keys = std::move(keys)] {
        // Equal dates count as up to date: stored 100 against modified 100 stops here, against 101
        // the scan goes on.
        if (storedDate && !(*storedDate < library->lastModifiedDate())) return;
        // One scan of the library for every stored song.
        std::unordered_set<std::uint64_t> present;
        if (const auto snapshot = library->snapshot())
            for (const auto& song : snapshot->songs) present.insert(song.persistentID);
        std::vector<std::string> gone;
        for (const auto& key : keys) {
            const auto id = persistentIDValue(key);
            if (!id) continue;  // no library id can match it; left alone
            if (present.count(*id)) continue;
            gone.push_back(key);
        }
        if (gone.empty()) return;
        // One post for the files and the table.
        dispatch::mainQueue()->async([this, directory, gone = std::move(gone)] {
            for (const auto& key : gone) {
                std::error_code ec;
                // A record that does not exist is no error for remove, and the table entry goes
                // whatever the outcome. The table is written once after the loop, not once per
                // song.
                fs::remove(directory / (key + kRecordExtension), ec);
                tempoDatabase_.erase(key);
            }
            writeTempoDatabase();
        });
    });
}

}  // namespace nw::chordassist::store
