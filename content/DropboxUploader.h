// The cloud-storage uploader's interface, as the export command uses it.
// (A copy kept until the uploader itself is merged here; its own header
// replaces this one then.) Called on the main thread.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace nw::content {

class DropboxUploader {
public:
    static DropboxUploader& sharedUploader();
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
};

}  // namespace nw::content
