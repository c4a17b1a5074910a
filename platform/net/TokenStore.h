// Where a sign-in's secret (a serialized token) is kept between runs: the
// desktop's secret service through libsecret, else a file of mode 0600 (in
// a folder the caller names, the app's Library/). The file backend can be
// forced (tests do). Any thread, one call at a time per store.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace nw::net {

class TokenStore {
public:
    enum class Backend { SecretServiceElseFile, FileOnly };

    // `service` and `account` name the secret-service item; `file` is the fallback file.
    TokenStore(std::string service, std::string account, std::filesystem::path file,
               Backend backend = Backend::SecretServiceElseFile);

    // Replaces the stored secret. False (why in `error`) when neither backend took it.
    bool save(const std::string& secret, std::string* error = nullptr);
    std::optional<std::string> load() const;
    // Removes it from both backends; true when nothing is left.
    bool erase();

    const std::filesystem::path& file() const { return file_; }
    Backend backend() const { return backend_; }

private:
    std::string service_;
    std::string account_;
    std::filesystem::path file_;
    Backend backend_;
};

}  // namespace nw::net
