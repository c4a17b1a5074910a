// A test double of the cloud-storage uploader (a temporary stand-in until
// the uploader's implementation and its loopback fake are merged: it defines
// the uploader's operations in the test program): its calls are recorded, its sign-in state,
// the names "in the account" and the upload's outcome are set by the test.
// Like the uploader, an existence check answers false while signed out, and
// each answer comes on another thread. Main thread, but the answers.
#pragma once

#include <filesystem>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace nw::content::views::test {

struct UploadCall {
    std::filesystem::path path;
    bool overwritable = false;
    bool moving = false;
    std::string bytes;  // the file's bytes when the upload was asked for
};

struct TestUploaderState {
    bool loggedIn = false;
    bool uploadSucceeds = true;
    // An existence check that answers from a stale listing even while
    // signed out (the command must not trust it then).
    bool checkIgnoresSignIn = false;
    std::set<std::string> namesInAccount;
    std::vector<std::string> existenceChecks;
    std::vector<UploadCall> uploads;
};

// The double's state; reset() between tests.
TestUploaderState& testUploader();
void resetTestUploader();
// Waits until every answer handed to another thread was given.
void joinTestUploaderAnswers();

}  // namespace nw::content::views::test
