// User defaults: small settings (crash guards, last version, catalogue state…)
// kept as a binary property list at <home>/Library/Preferences/noteweave.plist.
// The file is read when the defaults object is made, written atomically on
// synchronize() and again at orderly exit (the destructor, and for
// standardUserDefaults() an exit handler, since that one is never destroyed).
#pragma once

#include <filesystem>
#include <mutex>
#include <optional>
#include <string>

#include "platform/foundation/PlistIO.h"
#include "platform/foundation/PropertyList.h"

namespace nw::foundation {

// Every method may be called from any thread.
class UserDefaults {
public:
    // The process-wide defaults, at defaultsFilePath() as it was on first use.
    static UserDefaults& standardUserDefaults();
    // <home>/Library/Preferences/noteweave.plist
    static std::filesystem::path defaultsFilePath();

    // Defaults kept in `file`, loaded now. A missing file gives empty defaults;
    // an unreadable or corrupt one too (loadError() tells), and it is only
    // replaced once something is set and synchronised.
    explicit UserDefaults(std::filesystem::path file);
    ~UserDefaults();  // synchronises pending changes
    UserDefaults(const UserDefaults&) = delete;
    UserDefaults& operator=(const UserDefaults&) = delete;

    // Typed reads: the fallback when the key is missing or holds another type
    // (integer, real and bool convert into one another like number objects).
    std::optional<plist::Value> objectForKey(const std::string& key) const;
    std::optional<std::string> stringForKey(const std::string& key) const;
    std::int64_t integerForKey(const std::string& key, std::int64_t fallback = 0) const;
    bool boolForKey(const std::string& key, bool fallback = false) const;
    double doubleForKey(const std::string& key, double fallback = 0.0) const;
    std::optional<plist::Data> dataForKey(const std::string& key) const;

    // A Null value removes the key, as setting nil does.
    void setObject(const std::string& key, plist::Value value);
    void setString(const std::string& key, std::string value) { setObject(key, plist::Value(std::move(value))); }
    void setInteger(const std::string& key, std::int64_t value) { setObject(key, plist::Value(static_cast<long long>(value))); }
    void setBool(const std::string& key, bool value) { setObject(key, plist::Value(value)); }
    void setDouble(const std::string& key, double value) { setObject(key, plist::Value(value)); }
    void removeObjectForKey(const std::string& key);

    // Writes pending changes (atomically; the folder is made when missing).
    // True when nothing was pending or the write succeeded.
    bool synchronize();

    const std::filesystem::path& filePath() const { return file_; }
    plist::PlistError loadError() const { return loadError_; }

private:
    bool synchronizeLocked();

    mutable std::mutex mutex_;
    std::filesystem::path file_;
    plist::Dictionary values_;
    bool dirty_ = false;
    plist::PlistError loadError_ = plist::PlistError::None;
};

}  // namespace nw::foundation
