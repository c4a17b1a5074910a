// What the song model asks of the layers above it. The model sits below the
// content database, the hosted-instrument host and the project file store, so
// it declares here the little it needs of each; the app wires the real ones at
// start-up (ModelManager::setContentCatalog and friends), tests wire fakes.
// Main thread only, like the ModelManager that calls them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace nw::model {

// Answers of ModelManager::checkAvailabilityOfTemporaryProject.
enum ProjectAvailability : std::int32_t {
    kProjectAvailable = 0,
    kProjectContentMissing = -1,   // a voice or style the project uses is not installed
    kProjectNewerVersion = -2,     // the file, or one of its phrases, is from a newer version
    kProjectNoTemporary = -3,      // nothing was decoded (no file, or not a project)
};

// The content database's two tests.
class ContentCatalog {
public:
    virtual ~ContentCatalog() = default;
    // Each of the three already cut to its low 8 bits.
    virtual bool containsVoiceWithMSB(std::int64_t msb, std::int64_t lsb, std::int64_t program) const = 0;
    virtual bool containsStyleFileName(const std::string& fileName) const = 0;
};

// One installed instrument or generator unit, by its component codes.
struct InstalledUnit {
    std::uint32_t type = 0, subType = 0, manufacturer = 0;
};

// The hosted-instrument host's list of installed units.
class InstalledUnitLookup {
public:
    virtual ~InstalledUnitLookup() = default;
    virtual std::vector<InstalledUnit> arrayOfRemoteInstrument() const = 0;
};

// The project file store, as far as the start-up load stages use it.
class ProjectStoreHooks {
public:
    virtual ~ProjectStoreHooks() = default;
    virtual bool projectFileNamedExistsInLocation(const std::string& name, std::int64_t location) const = 0;
    // nullopt when the name or the location has no path.
    virtual std::optional<std::filesystem::path> projectFilePathWithName(const std::string& name,
                                                                         std::int64_t location) const = 0;
    // Run before a project replaces the live one, and after.
    virtual void projectWillLoad() = 0;
    virtual void projectDidLoad() = 0;
};

}  // namespace nw::model
