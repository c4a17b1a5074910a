/*
 * Keeps conflicting versions of an item in a folder beside it, each as two files sharing an id:
 * the bytes in .data, and the date, device and resolved flag in .json. addConflictVersion writes
 * such a pair and unresolvedConflictVersions lists the open ones, from which a caller may put one
 * in the item's place and mark it resolved. Replacing moves the .data file away but leaves the
 * record, so marking still works afterwards. The item's own date and device come from its
 * modification time and an extended attribute.
 */
#include "platform/cloud/FileVersions.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <system_error>

#include <nlohmann/json.hpp>

#include "platform/cloud/CloudTime.h"
#include "platform/cloud/ItemMoves.h"

namespace nw::cloud {

namespace {

using Clock = std::chrono::system_clock;

std::string newUuid() {
    std::random_device device;
    std::mt19937_64 generator((static_cast<std::uint64_t>(device()) << 32) ^ device());
    unsigned char bytes[16];
    for (auto& b : bytes) b = static_cast<unsigned char>(generator());
    // Sets the version digit to 4 and, below, the variant bits to binary 10, the marks of a random
    // UUID: 0xE7 here becomes 0x47.
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40);
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);
    char text[37];
    std::snprintf(text, sizeof text, "%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X",
                  bytes[0], bytes[1], bytes[2], bytes[3], bytes[4], bytes[5], bytes[6], bytes[7], bytes[8], bytes[9],
                  bytes[10], bytes[11], bytes[12], bytes[13], bytes[14], bytes[15]);
    return text;
}

std::optional<Clock::time_point> mtimeOf(const std::filesystem::path& file) {
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0) return std::nullopt;
    auto since = std::chrono::seconds(st.st_mtim.tv_sec) + std::chrono::nanoseconds(st.st_mtim.tv_nsec);
    return Clock::time_point(std::chrono::duration_cast<Clock::duration>(since));
}

std::optional<std::string> deviceAttribute(const std::filesystem::path& file) {
    char buffer[1024];
    // The value carries no terminator, so n is its length. Missing, empty or longer than the
    // buffer all end as none.
    ssize_t n = ::getxattr(file.c_str(), kDeviceAttribute, buffer, sizeof buffer);
    if (n <= 0) return std::nullopt;
    return std::string(buffer, static_cast<std::size_t>(n));
}

struct Record {
    FileVersion version;
    bool resolved = false;
    std::filesystem::path json;
};

std::optional<Record> readRecord(const std::filesystem::path& json) {
    auto text = readWholeFile(json);
    if (!text) return std::nullopt;
    // With exceptions off, broken JSON comes back as a discarded value. A field of the wrong type
    // does not reject the record; it just keeps its default.
    auto parsed = nlohmann::json::parse(*text, nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object()) return std::nullopt;
    Record record;
    record.json = json;
    // The file name alone gives the identity: X.json has id X and its bytes in X.data.
    record.version.id = json.stem().string();
    record.version.file = json.parent_path() / (record.version.id + ".data");
    if (auto it = parsed.find("modificationDate"); it != parsed.end() && it->is_number())
        record.version.modificationDate = timeOfSeconds(it->get<double>());
    if (auto it = parsed.find("savingComputer"); it != parsed.end() && it->is_string())
        record.version.savingComputer = it->get<std::string>();
    if (auto it = parsed.find("resolved"); it != parsed.end() && it->is_boolean()) record.resolved = it->get<bool>();
    return record;
}

std::string writeRecord(const std::filesystem::path& json, const FileVersion& version, bool resolved) {
    nlohmann::json object = nlohmann::json::object();
    // Absent values are left out rather than written as null, and readRecord leaves them empty
    // again.
    if (version.modificationDate) object["modificationDate"] = secondsOfTime(*version.modificationDate);
    if (version.savingComputer) object["savingComputer"] = *version.savingComputer;
    object["resolved"] = resolved;
    return writeFileAtomically(json, object.dump());
}

void setModificationTime(const std::filesystem::path& file, Clock::time_point when) {
    auto since = std::chrono::duration_cast<std::chrono::nanoseconds>(when.time_since_epoch()).count();
    struct timespec times[2];
    times[0].tv_sec = 0;
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = static_cast<time_t>(since / 1000000000);
    times[1].tv_nsec = static_cast<long>(since % 1000000000);
    // utimensat wants nanoseconds from 0 to 999999999: half a second before 1970 gives 0 and
    // -500000000, turned into -1 and 500000000.
    if (times[1].tv_nsec < 0) {
        times[1].tv_nsec += 1000000000;
        times[1].tv_sec -= 1;
    }
    ::utimensat(AT_FDCWD, file.c_str(), times, 0);
}

}  // namespace

std::filesystem::path versionsFolder(const std::filesystem::path& item) {
    return item.parent_path() / ".versions" / item.filename();
}

std::vector<FileVersion> unresolvedConflictVersions(const std::filesystem::path& item) {
    std::vector<FileVersion> versions;
    std::error_code ec;
    // A missing folder sets ec, which skips the loop and gives an empty list.
    std::filesystem::directory_iterator it(versionsFolder(item), ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        if (it->path().extension() != ".json") continue;
        auto record = readRecord(it->path());
        if (!record || record->resolved) continue;
        // A record can outlive its bytes, since replaceItemWithVersion moves the .data file away.
        if (!std::filesystem::is_regular_file(record->version.file, ec)) continue;
        versions.push_back(std::move(record->version));
    }
    // Oldest first, with undated versions at the front; equal dates fall back to the id, so the
    // result does not depend on directory order.
    std::sort(versions.begin(), versions.end(), [](const FileVersion& a, const FileVersion& b) {
        auto ta = a.modificationDate.value_or(Clock::time_point::min());
        auto tb = b.modificationDate.value_or(Clock::time_point::min());
        return ta != tb ? ta < tb : a.id < b.id;
    });
    return versions;
}

std::optional<FileVersion> currentVersion(const std::filesystem::path& item) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(item, ec)) return std::nullopt;
    FileVersion version;
    version.id = "current";
    version.file = item;
    version.isCurrent = true;
    version.modificationDate = mtimeOf(item);
    // An item without the attribute counts as saved on this computer.
    version.savingComputer = deviceAttribute(item).value_or(localDeviceName());
    return version;
}

std::string replaceItemWithVersion(const std::filesystem::path& item, const FileVersion& version) {
    if (version.isCurrent) return {};
    // rename swaps the item in one step, so a reader opening it finds the old or the new file
    // whole; version.file no longer exists afterwards.
    if (::rename(version.file.c_str(), item.c_str()) != 0) return version.file.string() + ": " + std::strerror(errno);
    // The moved file still has the time its bytes were written here, so the recorded date has to
    // be set on it.
    if (version.modificationDate) setModificationTime(item, *version.modificationDate);
    if (version.savingComputer) setDeviceName(item, *version.savingComputer);
    return {};
}

std::string markResolved(const std::filesystem::path& item, const FileVersion& version) {
    if (version.isCurrent) return {};
    auto json = versionsFolder(item) / (version.id + ".json");
    // Only the id is taken from the argument; date and device are read back from disk, so
    // rewriting the record keeps them.
    auto record = readRecord(json);
    if (!record) return json.string() + ": " + std::strerror(ENOENT);
    return writeRecord(json, record->version, true);
}

std::string removeOtherVersions(const std::filesystem::path& item) {
    std::error_code ec;
    // Takes resolved and unresolved versions alike; a folder that is not there is no error.
    std::filesystem::remove_all(versionsFolder(item), ec);
    if (ec) return versionsFolder(item).string() + ": " + ec.message();
    return {};
}

FileVersion addConflictVersion(const std::filesystem::path& item, const std::string& bytes,
                               Clock::time_point modificationDate, const std::string& savingComputer) {
    std::error_code ec;
    auto folder = versionsFolder(item);
    std::filesystem::create_directories(folder, ec);
    FileVersion version;
    version.id = newUuid();
    version.file = folder / (version.id + ".data");
    version.modificationDate = modificationDate;
    version.savingComputer = savingComputer;
    // Bytes before record: listing goes by the .json, so one made in between does not meet a
    // record without its bytes.
    writeFileAtomically(version.file, bytes);
    writeRecord(folder / (version.id + ".json"), version, false);
    return version;
}

void setDeviceName(const std::filesystem::path& item, const std::string& device) {
    ::setxattr(item.c_str(), kDeviceAttribute, device.data(), device.size(), 0);
}

std::string localDeviceName() {
    // Zero-filled and offered one byte short of its size, so a cut-off host name still ends in a
    // zero.
    char name[256] = {};
    if (::gethostname(name, sizeof name - 1) != 0 || name[0] == '\0') return "localhost";
    return name;
}

}  // namespace nw::cloud
