// The export tests' cloud storage: the app's uploader with every host
// setting pointing at the Dropbox fake on loopback (plain http allowed only
// there, the token kept in a file in the test's folder), signed out until
// signIn() goes through the code flow with the fake's token exchange. What
// the export sent is read back from the fake's recorded requests. Main thread.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "content/DropboxUploader.h"
#include "platform/foundation/UserDefaults.h"
#include "tests/fakes/DropboxFake.h"

namespace nw::content::views::test {

struct SentUpload {
    std::string path;  // the Dropbox path of the call's argument
    std::string mode;  // "add" or "overwrite"
    std::string bytes;
};

class CloudStorageFake {
public:
    explicit CloudStorageFake(const std::filesystem::path& folder);
    ~CloudStorageFake();
    CloudStorageFake(const CloudStorageFake&) = delete;
    CloudStorageFake& operator=(const CloudStorageFake&) = delete;

    // Signs in through the fake; false when that did not end signed in.
    bool signIn();
    fakes::DropboxFake& fake() { return *fake_; }
    // The names the existence checks asked for, the uploads sent.
    std::vector<std::string> metadataPaths() const;
    std::vector<SentUpload> uploads() const;
    // Requests of any kind the fake got.
    std::size_t requestCount() const;

private:
    std::unique_ptr<foundation::UserDefaults> defaults_;
    std::unique_ptr<fakes::DropboxFake> fake_;
    std::vector<std::string> opened_;
};

}  // namespace nw::content::views::test
