/*
 * Points the app's shared uploader at a local Dropbox fake and reads back what it sent. The
 * constructor fills a settings store with the fake's base URL and hands it to the uploader; signIn
 * then plays the browser's part of the code flow, starting from the login URL that the open-URL
 * handler put in opened_. The query methods decode the fake's recorded requests anew at each call.
 */
#include "support/CloudStorageFake.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/dispatch/Dispatch.h"
#include "platform/net/DropboxApi.h"
#include "platform/net/HttpClient.h"
#include "platform/net/OAuth2CodeFlow.h"

namespace nw::content::views::test {

namespace {

namespace api = net::dropbox;
constexpr const char* kKey = "exportkey3";
constexpr const char* kSecret = "export-secret-7Kq";
const int kScreen = 0;  // stands for the presenting screen

DropboxUploader& up() { return DropboxUploader::sharedUploader(); }

}  // namespace

CloudStorageFake::CloudStorageFake(const std::filesystem::path& folder)
    : defaults_(std::make_unique<foundation::UserDefaults>(folder / "cloud-storage-defaults.plist")),
      fake_(std::make_unique<fakes::DropboxFake>()) {
    for (const char* key : {kCloudStorageAuthorizeHostKey, kCloudStorageTokenHostKey, kCloudStorageApiHostKey,
                            kCloudStorageContentHostKey})
        defaults_->setString(key, fake_->baseUrl());
    defaults_->setBool(net::kAllowLoopbackHttpKey, true);
    defaults_->setBool(kCloudStorageTokenInFileKey, true);
    // The uploader is one object shared by the whole process, so it is reset before it gets this
    // test's settings, folder and handler.
    up().resetForTesting();
    up().setUserDefaultsForTesting(defaults_.get());
    up().setTokenFolderForTesting(folder);
    up().setOpenURLHandler([this](const std::string& url) {
        opened_.push_back(url);
        return true;
    });
}

CloudStorageFake::~CloudStorageFake() {
    // The uploader outlives this object but was given a pointer to defaults_ and a handler that
    // captures this, so the reset has to run here, before the members are destroyed.
    up().resetForTesting();
    dispatch::drainMainQueue();
}

bool CloudStorageFake::signIn() {
    up().setUpWithAppKey(kKey, kSecret);
    if (!up().showLogInViewFromViewController(&kScreen, [] {}) || opened_.empty()) return false;
    const std::string& url = opened_.back();
    // Without a '?' find gives npos, and npos + 1 wraps to 0, so the whole URL is parsed; min
    // keeps substr within the string. The state read here must go back in the redirect, as the
    // code flow ties the answer to its request by it.
    const net::QueryItems items = net::parseQuery(url.substr(std::min(url.size(), url.find('?') + 1)));
    fake_->answerTokenExchange();
    const std::string redirect = up().redirectURL() + "?code=EXPORT-1&state=" +
                                 net::percentEncode(net::queryValue(items, "state").value_or(""));
    if (!up().handleOpenURL(redirect)) return false;
    return dispatch::runMainQueueUntil([] { return up().isLoggedIn(); }, 10);
}

std::vector<std::string> CloudStorageFake::metadataPaths() const {
    std::vector<std::string> out;
    for (const auto& r : fake_->requestsTo(api::kGetMetadataPath))
        out.push_back(nlohmann::json::parse(r.body, nullptr, false).value("path", std::string("(none)")));
    return out;
}

std::vector<SentUpload> CloudStorageFake::uploads() const {
    std::vector<SentUpload> out;
    for (const auto& r : fake_->requestsTo(api::kUploadPath)) {
        // A request without the argument header parses as null, not as an object: it is still
        // listed, with empty path and mode, so the number of uploads stays right.
        const auto arg = nlohmann::json::parse(r.header(api::kApiArgHeader).value_or("null"), nullptr, false);
        SentUpload u;
        if (arg.is_object()) {
            u.path = arg.value("path", std::string());
            u.mode = arg.value("mode", std::string());
        }
        u.bytes = r.body;
        out.push_back(std::move(u));
    }
    return out;
}

std::size_t CloudStorageFake::requestCount() const { return fake_->server().requests().size(); }

}  // namespace nw::content::views::test
