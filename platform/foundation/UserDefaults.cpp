/*
 * Settings live in a dictionary in memory, guarded with the dirty flag by one mutex. The
 * constructor fills it from the file, changes mark it dirty, and synchronizeLocked writes the
 * whole dictionary back. The typed reads go through objectForKey, which hands out a copy, so they
 * convert after the lock is released.
 */
#include "platform/foundation/UserDefaults.h"

#include <cstdlib>
#include <system_error>

#include "platform/foundation/Paths.h"

namespace nw::foundation {

// Never destroyed, since other threads may still set values while the process
// exits; the orderly-exit write is an exit handler instead of the destructor.
UserDefaults& UserDefaults::standardUserDefaults() {
    // A function-local static is initialised once even when several threads make the first call,
    // so only one exit handler is registered.
    static UserDefaults* defaults = [] {
        auto* d = new UserDefaults(defaultsFilePath());
        std::atexit([] { standardUserDefaults().synchronize(); });
        return d;
    }();
    return *defaults;
}

std::filesystem::path UserDefaults::defaultsFilePath() {
    return libraryDirectory() / "Preferences" / "noteweave.plist";
}

UserDefaults::UserDefaults(std::filesystem::path file) : file_(std::move(file)) {
    std::error_code ec;
    if (!std::filesystem::exists(file_, ec)) return;
    plist::PlistError err = plist::PlistError::None;
    auto v = plist::readFile(file_, &err);
    if (v && v->asDictionary()) {
        values_ = std::move(*v->asDictionary());
    } else {
        // A file that parses but whose root is, say, an array leaves `err` at None, so Malformed
        // is set here.
        loadError_ = v ? plist::PlistError::Malformed : err;
    }
}

UserDefaults::~UserDefaults() {
    std::lock_guard lock(mutex_);
    synchronizeLocked();
}

std::optional<plist::Value> UserDefaults::objectForKey(const std::string& key) const {
    std::lock_guard lock(mutex_);
    auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    // Copied while the lock is held; a reference could dangle as soon as another thread replaced
    // or removed the entry.
    return it->second;
}

std::optional<std::string> UserDefaults::stringForKey(const std::string& key) const {
    auto v = objectForKey(key);
    if (!v || !v->asString()) return std::nullopt;
    return *v->asString();
}

std::int64_t UserDefaults::integerForKey(const std::string& key, std::int64_t fallback) const {
    auto v = objectForKey(key);
    // A value of a non-numeric type also ends in the fallback: the string "5" is not parsed.
    auto i = v ? v->integerValue() : std::nullopt;
    return i ? *i : fallback;
}

bool UserDefaults::boolForKey(const std::string& key, bool fallback) const {
    auto v = objectForKey(key);
    auto b = v ? v->boolValue() : std::nullopt;
    return b ? *b : fallback;
}

double UserDefaults::doubleForKey(const std::string& key, double fallback) const {
    auto v = objectForKey(key);
    auto d = v ? v->realValue() : std::nullopt;
    return d ? *d : fallback;
}

std::optional<plist::Data> UserDefaults::dataForKey(const std::string& key) const {
    auto v = objectForKey(key);
    if (!v || !v->asData()) return std::nullopt;
    return *v->asData();
}

void UserDefaults::setObject(const std::string& key, plist::Value value) {
    if (value.isNull()) {
        // Must come before the lock below: removeObjectForKey takes the same non-recursive mutex.
        // A stored Null would also make every later write fail, as property lists cannot hold one.
        removeObjectForKey(key);
        return;
    }
    std::lock_guard lock(mutex_);
    values_.insert_or_assign(key, std::move(value));
    dirty_ = true;
}

void UserDefaults::removeObjectForKey(const std::string& key) {
    std::lock_guard lock(mutex_);
    // Removing an absent key changes nothing, so it causes no write.
    if (values_.erase(key) > 0) dirty_ = true;
}

bool UserDefaults::synchronize() {
    std::lock_guard lock(mutex_);
    return synchronizeLocked();
}

// The caller holds mutex_, and keeps it through the write: a value set between writing and
// clearing dirty_ would otherwise never reach the file. A failed write leaves dirty_ set, so the
// next call tries again.
bool UserDefaults::synchronizeLocked() {
    if (!dirty_) return true;
    std::error_code ec;
    // The error code is not examined, since a folder that could not be made shows up as a failed
    // write.
    std::filesystem::create_directories(file_.parent_path(), ec);
    if (!plist::writeFile(file_, plist::Value(values_), plist::Format::Binary)) return false;
    dirty_ = false;
    return true;
}

}  // namespace nw::foundation
