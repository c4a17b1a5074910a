// The cloud-storage uploader: signs the user in to Dropbox (OAuth 2 code flow
// with PKCE), signs out, asks for the account's display name, checks whether a
// file exists in the app's folder and uploads a file to "/" + its name.
//
// Settings (user defaults, all empty by default; while the key or a host is
// empty, sign-in is off and isLoggedIn() answers false):
//   "CloudStorageAppKey", "CloudStorageAppSecret"  the app's key and secret
//       (the shell reads them and hands them to setUpWithAppKey)
//   "CloudStorageAuthorizeHost"  the sign-in page's host
//   "CloudStorageTokenHost"      the token exchange's host
//   "CloudStorageApiHost"        the account and metadata calls' host
//   "CloudStorageContentHost"    the upload's host
//   A host is "name[:port]" (https) or a base "scheme://name[:port]"; plain
//   http reaches only 127.0.0.1, and only under "allow loopback http".
//   "CloudStorageTokenInFile" (bool)  keep the token in the 0600 file under
//       Library/ even when the desktop's secret service is there (tests set it).
// The token goes only to the configured API and content hosts (the HTTP
// client never carries it across a redirect to another host); neither the
// token nor the secret is ever logged. logOut() erases the stored token.
//
// Threads: every public call on the main thread. The HTTP answers arrive on
// the uploader's own serial queue ("nw.content.cloudstorage"); userName() and
// the upload deliver their blocks on the main queue, fileExistsWithName()
// calls its block on that serial queue, where the answer arrives.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace nw::foundation {
class UserDefaults;
}
namespace nw::platform {
class LogChannel;
}

namespace nw::content {

inline constexpr const char* kCloudStorageAppKeyKey = "CloudStorageAppKey";
inline constexpr const char* kCloudStorageAppSecretKey = "CloudStorageAppSecret";
inline constexpr const char* kCloudStorageAuthorizeHostKey = "CloudStorageAuthorizeHost";
inline constexpr const char* kCloudStorageTokenHostKey = "CloudStorageTokenHost";
inline constexpr const char* kCloudStorageApiHostKey = "CloudStorageApiHost";
inline constexpr const char* kCloudStorageContentHostKey = "CloudStorageContentHost";
inline constexpr const char* kCloudStorageTokenInFileKey = "CloudStorageTokenInFile";
// The token file's name under Library/ (the file backend).
inline constexpr const char* kCloudStorageTokenFileName = "CloudStorageToken";

class DropboxUploader {
public:
    static DropboxUploader& sharedUploader();
    DropboxUploader(const DropboxUploader&) = delete;
    DropboxUploader& operator=(const DropboxUploader&) = delete;

    void setUpWithAppKey(const std::string& key, const std::string& secret);   // empty key: sign-in off
    // The shell's open-URL hook (opens the sign-in page in the browser); the app sets it at start-up.
    void setOpenURLHandler(std::function<bool(const std::string& url)> open);
    bool isLoggedIn() const;
    // presenter: an opaque screen pointer (nullptr = none).
    bool showLogInViewFromViewController(const void* presenter, std::function<void()> completion);
    bool logOut();
    bool handleOpenURL(const std::string& url);
    void userName(std::function<void(std::optional<std::string>)> block);
    void fileExistsWithName(const std::string& name, std::function<void(bool)> completion);
    void uploadFileAtPathWithOverwritableMoving(const std::filesystem::path& path, bool overwritable, bool moving,
                                                std::function<void(bool)> completion);
    void setUserNameUpdated(std::function<void(std::optional<std::string>)> block);
    void resetForTesting();

    // Test hooks. The settings come from these defaults (nullptr: the
    // standard ones); the token file sits in `folder` (empty: Library/).
    void setUserDefaultsForTesting(foundation::UserDefaults* defaults);
    void setTokenFolderForTesting(const std::filesystem::path& folder);
    std::filesystem::path tokenFilePath() const;
    // The redirect address sign-in waits for: "db-<key>://2/token".
    std::string redirectURL() const;
    bool hasLogInBlock() const;
    // The channel the uploader logs on (tests capture it).
    static platform::LogChannel& log();

private:
    DropboxUploader();
    ~DropboxUploader();
    struct State;
    std::shared_ptr<State> state_;
};

}  // namespace nw::content
