/*
 * Keeps one secret either in the desktop's keyring or in a private file. Saving and loading try
 * the keyring first, if the backend setting and the session bus allow it, and turn to the file
 * when that yields nothing. Erasing goes through both places. The service and account strings are
 * the lookup key in the keyring, so all three operations must pass the same pair.
 */
#include "platform/net/TokenStore.h"

#include <fcntl.h>
#include <libsecret/secret.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace nw::net {

namespace {

// The attribute names here must match those passed to the store, lookup and clear calls; the null
// entry ends the list.
const SecretSchema* schema() {
    static const SecretSchema s = {"org.noteweave.Token",
                                   SECRET_SCHEMA_NONE,
                                   {{"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                    {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                    {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
                                   0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    return &s;
}

// Without a session bus libsecret cannot work; asking it then only spends time.
bool secretServiceReachable() {
    const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    return bus != nullptr && *bus != '\0';
}

// Writes a temporary file in the target's own folder and renames it over the target, so a reader
// finds either the old secret or the whole new one. On failure the temporary is removed and the
// target is left as it was.
bool writeFile0600(const std::filesystem::path& file, const std::string& bytes, std::string* error) {
    std::error_code ec;
    // The error is not looked at here; a folder that could not be made shows up as a failed open
    // below.
    std::filesystem::create_directories(file.parent_path(), ec);
    const std::string temporary = file.string() + ".tmp-" + std::to_string(::getpid());
    // O_NOFOLLOW makes the open fail if the temporary name is a symbolic link, so the secret is
    // not written through it.
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    // Reads errno, so it has to run before close or unlink can change it.
    const auto fail = [&](const char* what) {
        if (error) *error = std::string(what) + " " + temporary + ": " + std::strerror(errno);
        return false;
    };
    if (fd < 0) return fail("cannot create");
    // The umask may only narrow the mode, but an old file of that name may not.
    bool ok = ::fchmod(fd, 0600) == 0;
    std::size_t done = 0;
    while (ok && done < bytes.size()) {
        // A write may take only part of the bytes; the loop carries on from `done`, and an
        // interrupted call is simply repeated.
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) ok = false; else done += static_cast<std::size_t>(n);
    }
    // Flushed before the rename, so that the new name does not reach the disk ahead of its
    // contents.
    ok = ok && ::fsync(fd) == 0;
    if (!ok) {
        fail("cannot write");
        ::close(fd);
        ::unlink(temporary.c_str());
        return false;
    }
    ::close(fd);
    if (::rename(temporary.c_str(), file.c_str()) != 0) {
        fail("cannot rename");
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}

}  // namespace

TokenStore::TokenStore(std::string service, std::string account, std::filesystem::path file, Backend backend)
    : service_(std::move(service)), account_(std::move(account)), file_(std::move(file)), backend_(backend) {}

// A keyring failure is not reported: its message is freed and the file is tried, so `error` only
// ever describes the file.
bool TokenStore::save(const std::string& secret, std::string* error) {
    if (backend_ == Backend::SecretServiceElseFile && secretServiceReachable()) {
        GError* gerror = nullptr;
        const std::string label = service_ + " (" + account_ + ")";
        const gboolean stored = secret_password_store_sync(schema(), SECRET_COLLECTION_DEFAULT, label.c_str(),
                                                           secret.c_str(), nullptr, &gerror, "service",
                                                           service_.c_str(), "account", account_.c_str(), nullptr);
        if (gerror) g_error_free(gerror);
        if (stored) {
            std::error_code ec;
            std::filesystem::remove(file_, ec);  // one place only
            return true;
        }
    }
    return writeFile0600(file_, secret, error);
}

std::optional<std::string> TokenStore::load() const {
    if (backend_ == Backend::SecretServiceElseFile && secretServiceReachable()) {
        GError* gerror = nullptr;
        gchar* found = secret_password_lookup_sync(schema(), nullptr, &gerror, "service", service_.c_str(), "account",
                                                   account_.c_str(), nullptr);
        if (gerror) g_error_free(gerror);
        // Null means either no such entry or a failed lookup; both lead on to the file.
        if (found) {
            std::string out(found);
            // The string belongs to libsecret's allocator, so it is copied first and then released
            // with the matching call.
            secret_password_free(found);
            return out;
        }
    }
    std::ifstream in(file_, std::ios::binary);
    // A file that cannot be opened means no secret, while an empty file gives an empty string.
    if (!in) return std::nullopt;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

bool TokenStore::erase() {
    bool keyringCleared = true;  // a keyring entry that could not be cleared would sign the user in again
    if (backend_ == Backend::SecretServiceElseFile && secretServiceReachable()) {
        GError* gerror = nullptr;
        secret_password_clear_sync(schema(), nullptr, &gerror, "service", service_.c_str(), "account",
                                   account_.c_str(), nullptr);
        // Judged by the error and not by the return value, which is also false when there was
        // simply no entry to clear.
        if (gerror) {
            keyringCleared = false;
            g_error_free(gerror);
        }
    }
    std::error_code ec;
    std::filesystem::remove(file_, ec);
    // Asks whether the file is still there, so one that never existed counts as erased.
    return keyringCleared && !std::filesystem::exists(file_, ec);
}

}  // namespace nw::net
