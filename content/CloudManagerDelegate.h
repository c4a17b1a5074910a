// What the cloud mirror (CloudManager, the one mirror of the user's files in
// the cloud documents container) reports to its delegate, and the kinds of
// the file operations it reports as finished. Cloud files are named by their
// addresses (absolute file URL strings); finished operations carry a file
// name, a list of file names, or nothing. Every report is delivered on the
// main queue; the delegate is not owned by the mirror.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace nw::content {

class CloudManager;

// The operation a finished-processing report is about.
enum class CloudProcessKind : std::int64_t {
    MoveToCloud = 0,
    MoveToLocal = 1,
    CopyToCloud = 2,
    CopyToLocal = 3,
    Remove = 4,
    Rename = 5,
    // A one-shot gathering of the container ended (no object, no error).
    FirstGatheringDone = 6,
};

// The object of a finished-processing report: none, one file name, or a
// list of file names (in the order of the paths the operation was given).
using CloudReportObject = std::variant<std::monostate, std::string, std::vector<std::string>>;

// The platform's error of the step that failed.
struct CloudError {
    std::int64_t code = 0;
    std::string description;
};

class CloudManagerDelegate {
public:
    virtual ~CloudManagerDelegate() = default;
    // A file operation ended, or a one-shot gathering (FirstGatheringDone).
    virtual void cloudManagerDidFinishProcessingObjError(CloudManager* manager, CloudProcessKind kind,
                                                         const CloudReportObject& object,
                                                         const std::optional<CloudError>& error) = 0;
    // The project list of a pass differs from the previous pass's.
    virtual void cloudManagerDidUpdateProjectFileList(CloudManager* manager,
                                                      const std::vector<std::string>& projectAddresses) = 0;
    // Phrase or phrase-set files that were listed before and are gone.
    virtual void cloudManagerDidRemovePhraseFileList(CloudManager* manager,
                                                     const std::vector<std::string>& addresses) = 0;
    virtual void cloudManagerDidRemovePhraseSetFileList(CloudManager* manager,
                                                        const std::vector<std::string>& addresses) = 0;
    // Phrase or phrase-set files whose requested download completed.
    virtual void cloudManagerDidFinishDownloadingPhrase(CloudManager* manager,
                                                        const std::vector<std::string>& addresses) = 0;
    virtual void cloudManagerDidFinishDownloadingPhraseSet(CloudManager* manager,
                                                           const std::vector<std::string>& addresses) = 0;
    // A new download of the rating database was seen complete.
    virtual void cloudManagerDidFinishDownloadingRatingDatabaseOfURL(CloudManager* manager,
                                                                     const std::string& address) = 0;
};

}  // namespace nw::content
