// Helpers for the cloud layer's tests: a documents folder in a fresh test
// home, plain POSIX writes (as another program would make them), file times.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

#include "platform/cloud/CloudTime.h"
#include "platform/testing/TestHome.h"

namespace nw::cloud::testing {

// Writes `text` with open/write/close (no temporary, no rename).
void writeWithPosix(const std::filesystem::path& path, const std::string& text);
// The whole file as text; "" when it cannot be read.
std::string fileText(const std::filesystem::path& path);
void setModificationTime(const std::filesystem::path& path, double secondsSince1970);
using nw::cloud::timeOfSeconds;

// Drains the main queue until `done` or `seconds` of real time pass.
bool pumpMainQueueUntil(const std::function<bool()>& done, double seconds);
// Drains the main queue for `seconds` of real time.
void pumpMainQueueFor(double seconds);

// A fresh home with <root>/Documents and <root>/remote.
struct CloudFolders {
    nw::testing::TestHome home;
    std::filesystem::path root = home.root() / "cloud";
    std::filesystem::path documents = root / "Documents";
    std::filesystem::path remote = home.root() / "remote";
    CloudFolders();
};

}  // namespace nw::cloud::testing
