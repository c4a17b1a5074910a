// Test helpers: every test gets its own home and temporary folder, so tests
// never see each other's files or the developer's real settings.
#pragma once

#include <filesystem>
#include <string>

namespace nw::testing {

// Creates a fresh folder and points NOTEWEAVE_HOME and TMPDIR at it (home/ and
// tmp/ inside it) for the lifetime of the object; the previous values come back
// and the folder is removed on destruction.
class TestHome {
public:
    TestHome();
    ~TestHome();
    TestHome(const TestHome&) = delete;
    TestHome& operator=(const TestHome&) = delete;

    const std::filesystem::path& root() const { return root_; }
    std::filesystem::path home() const { return root_ / "home"; }
    std::filesystem::path tmp() const { return root_ / "tmp"; }

private:
    std::filesystem::path root_;
    std::string oldHome_, oldTmp_;
    bool hadHome_ = false, hadTmp_ = false;
};

// Sets (or, with nullptr, unsets) an environment variable for the lifetime of
// the object and puts the previous value back after: a test that points the
// bundle (NOTEWEAVE_RESOURCES) elsewhere leaves the next test the build's.
class ScopedEnvironmentVariable {
public:
    ScopedEnvironmentVariable(const char* name, const char* value);
    ~ScopedEnvironmentVariable();
    ScopedEnvironmentVariable(const ScopedEnvironmentVariable&) = delete;
    ScopedEnvironmentVariable& operator=(const ScopedEnvironmentVariable&) = delete;

private:
    std::string name_, old_;
    bool had_ = false;
};

}  // namespace nw::testing
