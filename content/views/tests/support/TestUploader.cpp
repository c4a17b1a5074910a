/*
 * Defines the uploader's operations for the test program on top of one global state that tests
 * read and set. Existence checks and uploads record their call, fix the answer on the calling
 * thread and deliver it from a new thread kept in gAnswers. Neither global has a lock, so these
 * calls and the reset belong on one thread, and a completion must not start another check or
 * upload directly from its answer thread.
 */
#include "support/TestUploader.h"

#include <fstream>
#include <iterator>
#include <thread>

#include "content/DropboxUploader.h"

namespace nw::content::views::test {

namespace {

TestUploaderState gState;
std::vector<std::thread> gAnswers;

std::string readAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

TestUploaderState& testUploader() { return gState; }

void joinTestUploaderAnswers() {
    // A std::thread destroyed while joinable ends the program, so each one is joined before the
    // vector is cleared. A completion that waits for the joining thread would block here for good.
    for (std::thread& t : gAnswers) t.join();
    gAnswers.clear();
}

void resetTestUploader() {
    // Joining first means no answer from the last test can arrive once the state is fresh.
    joinTestUploaderAnswers();
    gState = TestUploaderState{};
}

}  // namespace nw::content::views::test

namespace nw::content {

using views::test::gAnswers;
using views::test::gState;

struct DropboxUploader::State {};
DropboxUploader::DropboxUploader() = default;
DropboxUploader::~DropboxUploader() = default;
DropboxUploader& DropboxUploader::sharedUploader() {
    static DropboxUploader* uploader = new DropboxUploader;  // never destroyed, as the uploader
    return *uploader;
}
void DropboxUploader::setUpWithAppKey(const std::string&, const std::string&) {}
void DropboxUploader::setOpenURLHandler(std::function<bool(const std::string&)>) {}
bool DropboxUploader::isLoggedIn() const { return gState.loggedIn; }
bool DropboxUploader::showLogInViewFromViewController(const void*, std::function<void()>) { return false; }
bool DropboxUploader::logOut() { return false; }
bool DropboxUploader::handleOpenURL(const std::string&) { return false; }
// Unlike the checks and uploads, this answers at once, on the caller's thread.
void DropboxUploader::userName(std::function<void(std::optional<std::string>)> block) { block(std::nullopt); }
void DropboxUploader::fileExistsWithName(const std::string& name, std::function<void(bool)> completion) {
    gState.existenceChecks.push_back(name);
    // Decided before the thread starts, so a later change to gState does not alter an answer under
    // way. Signed out, a name in the account still gives false unless checkIgnoresSignIn is set.
    const bool found = (gState.loggedIn || gState.checkIgnoresSignIn) && gState.namesInAccount.count(name) > 0;
    gAnswers.emplace_back([completion = std::move(completion), found] { completion(found); });
}
void DropboxUploader::uploadFileAtPathWithOverwritableMoving(const std::filesystem::path& path, bool overwritable,
                                                             bool moving, std::function<void(bool)> completion) {
    // The bytes are copied now, since the caller may change or delete the file after the answer.
    // The moving flag is only recorded; the file stays where it is.
    gState.uploads.push_back({path, overwritable, moving, views::test::readAll(path)});
    const bool ok = gState.uploadSucceeds;
    gAnswers.emplace_back([completion = std::move(completion), ok] { completion(ok); });
}
void DropboxUploader::setUserNameUpdated(std::function<void(std::optional<std::string>)>) {}
void DropboxUploader::resetForTesting() { views::test::resetTestUploader(); }

}  // namespace nw::content
