// ACADatabaseManager: the store of chord-assist analysis results in
// Library/aca/: one keyed archive "<persistentId>.nwv6" per analysed song
// (an AnalyzedData record, AnalyzedData.h) and the tempo table
// "ACATempoDatabase.nwv5" (persistent id -> tempo), kept in memory for the
// run and written whole after each change. At start-up removeUnnecessaryData
// prunes the results of songs that left the music library.
//
// Threads: every method runs on the main queue. Only the pruning's library
// queries run on a global queue; the file removals and table changes they
// cause are posted back to the main queue, so the instance must outlive
// them (the shared one is never destroyed).
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "chordassist/store/AnalyzedData.h"
#include "platform/foundation/PropertyList.h"
#include "platform/media/MediaItem.h"

namespace nw::foundation {
class UserDefaults;
}
namespace nw::platform::media {
class MediaLibrary;
}

namespace nw::chordassist::store {

inline constexpr const char* kStoreFolderName = "aca";
inline constexpr const char* kRecordExtension = ".nwv6";
inline constexpr const char* kTempoDatabaseFileName = "ACATempoDatabase.nwv5";
inline constexpr const char* kCorruptSuffix = ".corrupt";

// A persistent id as a file name and table key: 1 to 20 decimal digits.
bool isValidPersistentID(const std::string& id);
// The item's persistent id as a decimal string; "" for id 0 (no id).
std::string persistentIDString(const platform::media::MediaItem& item);

class ACADatabaseManager {
public:
    using TempoDatabase = std::map<std::string, std::int64_t>;

    struct Environment {
        // The library folder; the store is its "aca" subfolder. Empty: no store.
        std::filesystem::path libraryFolder;
        platform::media::MediaLibrary* library = nullptr;
        foundation::UserDefaults* defaults = nullptr;
    };

    // The one instance (Library/ of Paths.h, the default music library and
    // the standard user defaults), made on first use.
    static ACADatabaseManager& sharedManager();

    // Creates the store folder when missing and loads the tempo table. An
    // unreadable table is moved aside as "ACATempoDatabase.nwv5.corrupt"
    // and the store starts with an empty one.
    explicit ACADatabaseManager(Environment environment);
    ACADatabaseManager(const ACADatabaseManager&) = delete;
    ACADatabaseManager& operator=(const ACADatabaseManager&) = delete;

    // Stores an analysis of `item` for `tempoType`. A reanalysis keeps only
    // the old record's chord sets and beat shift; an ordinary analysis adds
    // the tempo type to what is stored. False when nothing was written.
    bool saveAnalyzedDataWithMediaItem(const platform::media::MediaItem* item, std::int64_t tempo,
                                       AudioTempoType tempoType, const plist::Array* beatData,
                                       const plist::Array* measureData, const plist::Array* chordData,
                                       bool reanalyzed);
    bool saveAnalyzedData(const plist::Dictionary* record, const std::string& mediaID);
    // Read from disk each time; nullopt for a bad id, a missing file or one
    // that is no record (only dictionaries, arrays, strings and numbers).
    std::optional<plist::Dictionary> analyzedDataWithMediaID(const std::string& mediaID) const;
    void addAudioDataWithID(const std::string& mediaID, std::int64_t tempo);
    void removeUnnecessaryData();
    const TempoDatabase& tempoDatabase() const { return tempoDatabase_; }
    const std::filesystem::path& directoryPath() const { return directoryPath_; }

private:
    std::filesystem::path recordPath(const std::string& mediaID) const;
    void writeTempoDatabase() const;

    Environment environment_;
    std::filesystem::path directoryPath_;
    TempoDatabase tempoDatabase_;
};

}  // namespace nw::chordassist::store
