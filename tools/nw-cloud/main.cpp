// nw-cloud: a cloud container folder as the mirror sees it.
//   nw-cloud ROOT list                  one line per item of ROOT/Documents, then the counts
//   nw-cloud ROOT agent REMOTE [NAME..] serve stubs of REMOTE's files and complete the
//                                       downloads asked for, until SIGTERM or SIGINT
// Exit status 0 on success, 2 for bad usage, otherwise 1 with one line on
// standard error saying why (tools/common/Tool.h).
#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "platform/cloud/MetadataQuery.h"
#include "platform/cloud/SyncAgent.h"
#include "tools/common/Tool.h"
#include "tools/nw-cloud/CloudListing.h"

namespace {

// The KIND and STATUS words repeat what kindText and statusText return in CloudListing.cpp;
// nothing ties them together, so a new word must be added in both places.
constexpr nw::tools::ToolSpec kSpec{
    "nw-cloud", "nw-cloud ROOT list | ROOT agent REMOTE [NAME...]",
    "  list   print \"KIND STATUS NAME\" for each item of ROOT/Documents (KIND: project, phrase,\n"
    "         set, ratings, other; STATUS: current, not-downloaded, other, downloading), then\n"
    "         \"projects N phrases N sets N\"\n"
    "  agent  write a stub into ROOT/Documents for each NAME of REMOTE (every file when none),\n"
    "         print \"served N\", then download each item a program asks for (a\n"
    "         \".NAME.request\" file) from REMOTE, printing \"downloaded NAME\", until\n"
    "         SIGTERM or SIGINT (exit 0)"};

std::atomic<bool> stopRequested{false};

// Sets the flag and nothing more, as little else is allowed in a signal handler; agent's loop sees
// it and returns normally.
void onStopSignal(int) { stopRequested = true; }

// One line naming the folder when it is missing or not a folder.
bool requireFolder(const std::filesystem::path& folder, std::string* error) {
    // stat follows symbolic links, so a link to a folder passes.
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0) {
        *error = "cannot read " + folder.string() + ": " + std::strerror(errno);
        return false;
    }
    // stat succeeded here and errno holds no reason, so the text is taken from ENOTDIR itself.
    if (!S_ISDIR(st.st_mode)) {
        *error = "cannot read " + folder.string() + ": " + std::strerror(ENOTDIR);
        return false;
    }
    return true;
}

// An empty scan still prints the counts line, with three zeros, and exits 0.
int list(const std::filesystem::path& root) {
    for (const auto& line : nw::tools::cloud::listingLines(nw::cloud::scanDocumentsFolder(root / "Documents")))
        std::cout << line << '\n';
    return nw::tools::kExitOk;
}

// Serves the stubs first, then polls for requests until a stop signal. A failure reported before
// the "served" line ends the run with an error; after it, a failed download only prints a line and
// the loop goes on.
int agent(const std::filesystem::path& root, const std::filesystem::path& remote, std::vector<std::string> names) {
    std::string error;
    if (!requireFolder(remote, &error)) return nw::tools::failure(kSpec, error);
    auto documents = root / "Documents";
    std::error_code ec;
    // A folder that already exists is no error here.
    std::filesystem::create_directories(documents, ec);
    if (ec) return nw::tools::failure(kSpec, "cannot make " + documents.string() + ": " + ec.message());
    if (names.empty()) {
        // Subfolders are not entered, and names starting with a dot are left out.
        for (std::filesystem::directory_iterator it(remote, ec), end; !ec && it != end; it.increment(ec)) {
            auto name = it->path().filename().string();
            if (name.front() != '.' && it->is_regular_file()) names.push_back(name);
        }
        // Directory order is unspecified; sorting fixes the order of serving.
        std::sort(names.begin(), names.end());
    }
    nw::cloud::FolderSyncAgent folderAgent(remote, documents);
    // The first name that fails ends the run; stubs written for earlier names are not taken back.
    for (const auto& name : names)
        if (!folderAgent.serveStub(name)) return nw::tools::failure(kSpec, "cannot serve " + (remote / name).string());
    // endl flushes, so a program reading through a pipe sees the line at once; the lines in the
    // loop do the same.
    std::cout << "served " << names.size() << std::endl;

    struct sigaction action {};
    action.sa_handler = onStopSignal;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
    // Index of the first request not yet printed. It relies on requested() keeping its order and
    // growing only at the end: with 2 printed and 3 in the list, just the third is handled.
    std::size_t reported = 0;
    while (!stopRequested) {
        folderAgent.collectSpooledRequests();
        auto requested = folderAgent.requested();
        for (; reported < requested.size(); ++reported) {
            auto name = requested[reported].filename();
            // Done means the file is there and its stub is gone; a file with its stub still beside
            // it prints "failed".
            bool done = std::filesystem::exists(documents / name) &&
                        !std::filesystem::exists(documents / ("." + name.string() + ".cloudstub"));
            std::cout << (done ? "downloaded " : "failed ") << name.string() << std::endl;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return nw::tools::kExitOk;
}

}  // namespace

int main(int argc, char** argv) {
    return nw::tools::runTool(kSpec, argc, argv, [](const nw::tools::Args& args) {
        // Arguments are checked before any folder is touched, so bad usage gives 2 even when ROOT
        // does not exist.
        if (args.size() < 2) return nw::tools::usageError(kSpec, "a ROOT and a command are needed");
        std::filesystem::path root = args[0];
        const std::string& command = args[1];
        if (command == "list" && args.size() != 2) return nw::tools::usageError(kSpec, "list takes nothing more");
        if (command == "agent" && args.size() < 3) return nw::tools::usageError(kSpec, "agent needs a REMOTE folder");
        if (command != "list" && command != "agent")
            return nw::tools::usageError(kSpec, "unknown command \"" + command + "\"");
        std::string error;
        if (!requireFolder(root, &error)) return nw::tools::failure(kSpec, error);
        if (command == "list") return list(root);
        // The check above ensures three arguments for agent, so begin() + 3 is at most end(); with
        // exactly three, names is empty and agent picks the files itself.
        return agent(root, args[2], std::vector<std::string>(args.begin() + 3, args.end()));
    });
}
