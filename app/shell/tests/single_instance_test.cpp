// The single running instance in one process: which URLs the socket takes,
// the socket's name, and the hand-over from a second claim (on a thread of
// its own, as a second process would be) to the first one's handlers.
#include <gtest/gtest.h>
#include <fstream>

#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/shell/SingleInstance.h"
#include "app/shell/testing/WidgetTestApp.h"
#include "platform/testing/TestHome.h"

namespace nw::app {
namespace {

// Checks the link filter, the naming of the socket and the claim protocol against real sockets
// below a throwaway home. The first two tests call free functions; the rest go through a fixture
// that runs this thread's event loop while a second claimant waits on another thread. That split
// matters because the first instance answers from the loop, so a claim made on the same thread
// would have nobody to reply to it. Each test computes or picks a socket path, claims it, and
// compares the outcome, the error text and what is left on disk.
TEST(SingleInstanceURLs, TakesOnlyNoteweaveAndDropboxRedirectLinks) {
    // The scheme is compared without regard to case, and control characters such as a line feed or
    // 0x7f are refused anywhere in the link. The last two rows sit on the length limit:
    // "noteweave:" is 10 bytes, so the limit minus 10 letters makes exactly the limit and one
    // letter more goes over it.
    const struct {
        std::string url;
        bool taken;
    } cases[] = {
        {"noteweave://soundcloud?code=abc", true},
        {"NoteWeave:open", true},
        {"db-k3y7://2/token?code=xyz&state=s", true},
        {"db-://2/token", false},  // no key
        {"db:x", false},
        {"http://example.com/", false},
        {"file:///etc/passwd", false},
        {"noteweavex://a", false},
        {"xnoteweave://a", false},
        {"noteweave", false},  // no scheme at all
        {"://noteweave", false},
        {"1db-k://a", false},  // a scheme starts with a letter
        {"db-k y://a", false},
        {"noteweave://a\nb", false},
        {"noteweave://a\x7f", false},
        {"", false},
        {"noteweave:" + std::string(kMaxForwardedURLBytes - 10, 'a'), true},
        {"noteweave:" + std::string(kMaxForwardedURLBytes - 9, 'a'), false},
    };
    // The label is cut to 40 characters because the rows at the length limit would flood the
    // failure message.
    for (const auto& c : cases) EXPECT_EQ(isForwardableURL(c.url), c.taken) << c.url.substr(0, 40);
}

TEST(SingleInstanceURLs, TheSocketIsTheUsersAndTheHomes) {
    nw::testing::TestHome home;
    nw::testing::ScopedEnvironmentVariable runtime("XDG_RUNTIME_DIR", home.tmp().c_str());
    // The path is worked out from the environment at the time of the call, so the variable has to
    // be set before this line.
    const std::string a = singleInstanceSocketPath(home.home());
    // rfind with position 0 can match at the very start and nowhere else, so a result of 0 means
    // "begins with". The user id in the name keeps users who share a folder apart.
    EXPECT_EQ(a.rfind(home.tmp().string() + "/noteweave-" + std::to_string(::getuid()) + "-", 0), 0u) << a;
    // Another spelling of the same home must give the same name, or two instances of one home
    // would each listen on a socket of their own.
    EXPECT_EQ(a, singleInstanceSocketPath(home.home() / "Documents" / ".."));
    // A different home gets a different name, so it has a running instance of its own.
    EXPECT_NE(a, singleInstanceSocketPath(home.root() / "other"));
    // No runtime folder: the temporary one.
    nw::testing::ScopedEnvironmentVariable none("XDG_RUNTIME_DIR", nullptr);
    EXPECT_EQ(singleInstanceSocketPath(home.home()).rfind(home.home().string() + "/tmp/noteweave-", 0), 0u);
}

class SingleInstanceTest : public testing::WidgetTest {
protected:
    // A second claim on its own thread while this thread runs the first's loop.
    static SingleInstance::Outcome claimFromAnotherThread(const std::string& path, const std::optional<std::string>& url,
                                                          std::string* error) {
        // This flag is atomic because both threads touch it while they run. The outcome and the
        // error text are plain, and are read after the join, which makes the other thread's writes
        // visible.
        std::atomic<bool> done{false};
        SingleInstance::Outcome outcome = SingleInstance::Outcome::NotListening;
        std::thread second([&] {
            SingleInstance other(path);
            outcome = other.claim(url, error);
            done = true;
        });
        // The loop must keep turning here, since the first instance accepts and answers from it.
        // After 15 s the pumping ends, and the join below still waits for the claim itself to
        // return.
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        while (!done && std::chrono::steady_clock::now() < limit) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        second.join();
        return outcome;
    }
    // Gives late deliveries up to about 20 times 5 ms to arrive, so that a handler called once too
    // often is counted too.
    static void settle() {
        for (int i = 0; i < 20; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
};

TEST_F(SingleInstanceTest, ASecondClaimHandsItsURLToTheFirst) {
    nw::testing::TestHome home;
    const std::string path = singleInstanceSocketPath(home.home());
    // A claim does not create the folder of its socket, so the test has to.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    SingleInstance first(path);
    ASSERT_EQ(first.claim(std::nullopt), SingleInstance::Outcome::Listening);
    // Only the user may connect.
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_TRUE(S_ISSOCK(info.st_mode));
    // The mask 077 covers the rights of group and others: mode 0600 leaves 0, while 0660 would
    // leave 060 and fail.
    EXPECT_EQ(info.st_mode & 077, 0u) << std::oct << info.st_mode;

    std::vector<std::string> received;
    int activations = 0;
    // Both handlers are in place before the first hand-over, and they write to locals of this
    // test, which are declared after the instance but used no later than the last settle.
    first.setURLHandler([&](const std::string& url) { received.push_back(url); });
    first.setActivationHandler([&] { ++activations; });
    // Exactly as long as the limit allows, to show that the whole link arrives and not just its
    // first part.
    const std::string longest = "noteweave:" + std::string(kMaxForwardedURLBytes - 10, 'q');
    const struct {
        std::optional<std::string> url;
        SingleInstance::Outcome outcome;
    } cases[] = {
        {"db-key1://2/token?code=c0de&state=st", SingleInstance::Outcome::HandedOver},
        {longest, SingleInstance::Outcome::HandedOver},
        {std::nullopt, SingleInstance::Outcome::HandedOver},  // come to the front
        {"https://example.com/x", SingleInstance::Outcome::Unanswered},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_EQ(claimFromAnotherThread(path, c.url, &error), c.outcome) << error;
        // The refusal is the receiver's: the second claimant learns that its link was dropped,
        // instead of being told it was handed over.
        if (c.outcome == SingleInstance::Outcome::Unanswered) {
            EXPECT_EQ(error, "the running noteweave dropped the URL");
        }
    }
    settle();
    // Order counts as well as content, and the https link must be absent.
    EXPECT_EQ(received, (std::vector<std::string>{"db-key1://2/token?code=c0de&state=st", longest}));
    // One of the four claims came without a link; a claim with a link does not also call the
    // activation handler.
    EXPECT_EQ(activations, 1);
    EXPECT_TRUE(first.isListening());
}

TEST_F(SingleInstanceTest, TheFirstToGoLeavesTheNextOneTheSocket) {
    nw::testing::TestHome home;
    const std::string path = singleInstanceSocketPath(home.home());
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    {
        // The inner scope ends the first instance before the next one claims the same path.
        SingleInstance first(path);
        ASSERT_EQ(first.claim(std::nullopt), SingleInstance::Outcome::Listening);
    }
    SingleInstance next(path);
    std::string error;
    // With nobody left to take it, the link does not change the outcome: the claimant becomes the
    // listener.
    EXPECT_EQ(next.claim(std::string("noteweave://x"), &error), SingleInstance::Outcome::Listening) << error;
}

TEST_F(SingleInstanceTest, ASocketItCannotServeIsSaid) {
    nw::testing::TestHome home;
    // The parent folder is deliberately not created, so the socket cannot be bound.
    SingleInstance instance((home.root() / "missing-folder" / "socket").string());
    std::string error;
    EXPECT_EQ(instance.claim(std::nullopt, &error), SingleInstance::Outcome::NotListening);
    EXPECT_NE(error.find("cannot listen on"), std::string::npos) << error;
    EXPECT_FALSE(instance.isListening());
}

// A place others can write to, or a file there that is not a socket, is
// neither served nor connected to; without a runtime folder the socket goes
// into a folder of the user's own, closed to others.
TEST_F(SingleInstanceTest, ASocketPlaceOpenToOthersIsNeitherServedNorTrusted) {
    nw::testing::TestHome home;
    const std::filesystem::path open = home.root() / "open";
    std::filesystem::create_directories(open);
    ::chmod(open.c_str(), 01777);
    // Mode 01777 lets everyone write, with the sticky bit set, as on a shared temporary folder.
    SingleInstance inOpen((open / "socket").string());
    std::string error;
    EXPECT_EQ(inOpen.claim(std::string("noteweave://x"), &error), SingleInstance::Outcome::NotListening);
    EXPECT_NE(error.find("is not the user's own"), std::string::npos) << error;
    // The folder is refused before anything is created in it.
    EXPECT_FALSE(std::filesystem::exists(open / "socket"));

    const std::filesystem::path closed = home.root() / "closed";
    std::filesystem::create_directories(closed);
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // claim looks at it.
    std::ofstream(closed / "socket") << "not a socket";
    SingleInstance onFile((closed / "socket").string());
    EXPECT_EQ(onFile.claim(std::nullopt, &error), SingleInstance::Outcome::NotListening);
    EXPECT_TRUE(std::filesystem::is_regular_file(closed / "socket")) << "someone else's file is left alone";

    nw::testing::ScopedEnvironmentVariable none("XDG_RUNTIME_DIR", nullptr);
    // Asking for the path is enough to create the fallback folder: the check below finds it before
    // any claim is made there.
    const std::filesystem::path fallback = std::filesystem::path(singleInstanceSocketPath(home.home())).parent_path();
    struct stat info {};
    // lstat does not follow links, so a symbolic link to a folder would fail the directory check.
    ASSERT_EQ(::lstat(fallback.c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_EQ(info.st_mode & 077, 0u) << std::oct << info.st_mode;
    SingleInstance there(singleInstanceSocketPath(home.home()));
    EXPECT_EQ(there.claim(std::nullopt, &error), SingleInstance::Outcome::Listening) << error;
}

}  // namespace
}  // namespace nw::app
