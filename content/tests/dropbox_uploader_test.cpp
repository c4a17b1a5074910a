// The cloud-storage uploader against the Dropbox fake on loopback: sign-in
// with PKCE and the token exchange, the account name, the existence check,
// the upload's wire form, sign-out, where the token is kept, what is never
// logged and which hosts are never contacted.
#include <gtest/gtest.h>
#include <chrono>
#include <thread>
#include <atomic>

#include <sys/stat.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "content/DropboxUploader.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/log/LogChannel.h"
#include "platform/net/DropboxApi.h"
#include "platform/net/HttpClient.h"
#include "platform/net/OAuth2CodeFlow.h"
#include "platform/testing/Process.h"
#include "platform/testing/TestHome.h"
#include "tests/fakes/DropboxFake.h"

namespace nw::content {
namespace {

namespace api = net::dropbox;
using fakes::DropboxFake;

constexpr const char* kKey = "testkey7";
// Handed over at set-up, but it must appear neither in the token exchange nor in the log; the
// tests search both for this text.
constexpr const char* kSecret = "app-secret-Q9x";
const int kScreen = 0;  // stands for the presenting screen

// The uploader is one shared object, so a sign-in would carry over into the next test if SetUp and
// TearDown did not both reset it. A single fake on loopback plays all four hosts, and settings and
// token files lie in the test's own home.
class DropboxUploaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Comes first, because the later checks of isMainThread and the running of the main queue
        // depend on which thread is marked.
        dispatch::markMainThread();
        defaults_ = std::make_unique<foundation::UserDefaults>(home_.root() / "defaults.plist");
        pointHostsAt(fake_.baseUrl());
        // The fake speaks plain http, and without this setting its addresses are refused. The
        // setting after it keeps the token in a file, where the tests can look at it.
        defaults_->setBool(net::kAllowLoopbackHttpKey, true);
        defaults_->setBool(kCloudStorageTokenInFileKey, true);
        // Stands before the settings and the handler are given, because a reset makes the uploader
        // drop what it was given: the failed-exchange test passes its defaults again after
        // resetting.
        up().resetForTesting();
        up().setUserDefaultsForTesting(defaults_.get());
        up().setOpenURLHandler([this](const std::string& url) {
            // The page is recorded and not opened; answering true tells the uploader that the
            // opening worked.
            opened_.push_back(url);
            return true;
        });
    }
    void TearDown() override {
        // The uploader still holds a plain pointer to defaults_ and a handler that captures this
        // test, so it must let go before the members are destroyed. Draining then runs what is
        // left in the main queue while the test still exists.
        up().resetForTesting();
        dispatch::drainMainQueue();
    }

    static DropboxUploader& up() { return DropboxUploader::sharedUploader(); }

    void pointHostsAt(const std::string& base) {
        for (const char* key : {kCloudStorageAuthorizeHostKey, kCloudStorageTokenHostKey, kCloudStorageApiHostKey,
                                kCloudStorageContentHostKey}) {
            defaults_->setString(key, base);
        }
    }

    // The authorise URL's items, after checking where it points.
    net::QueryItems authoriseItems(const std::string& url) {
        const std::string base = fake_.baseUrl() + api::kAuthorizePath + "?";
        EXPECT_EQ(url.rfind(base, 0), 0u) << url;
        // substr throws when its start lies past the end. An address shorter than the expected
        // beginning has already failed the check above, and the limit turns it into an empty item
        // list.
        return net::parseQuery(url.substr(std::min(url.size(), base.size())));
    }

    // Signs in through the fake; answers the authorise URL's items.
    net::QueryItems signIn(const std::string& code = "CODE-1") {
        up().setUpWithAppKey(kKey, kSecret);
        int called = 0;
        EXPECT_TRUE(up().showLogInViewFromViewController(&kScreen, [&] { ++called; }));
        // Exactly one page may have been opened, so this helper works once per test and not after
        // another sign-in was started.
        EXPECT_EQ(opened_.size(), 1u);
        if (opened_.empty()) return {};
        const net::QueryItems items = authoriseItems(opened_.back());
        // Scripted before the redirect is handed over, because handling the redirect is what sends
        // the exchange.
        fake_.answerTokenExchange();
        // parseQuery has decoded the state, so it is encoded again for the address; the code is
        // put in just as the caller gave it.
        const std::string redirect =
            up().redirectURL() + "?code=" + code + "&state=" + net::percentEncode(net::queryValue(items, "state").value_or(""));
        EXPECT_TRUE(up().handleOpenURL(redirect));
        // The block has run by the time handleOpenURL returns, without waiting for the exchange.
        // It therefore does not mean that the user is signed in, which the next line waits for.
        EXPECT_EQ(called, 1);
        EXPECT_TRUE(dispatch::runMainQueueUntil([] { return up().isLoggedIn(); }, 10)) << "no sign-in";
        return items;
    }

    std::optional<std::string> userNameNow(bool* onMain = nullptr) {
        bool done = false;
        // Starts with a text that no test expects, so that an empty result means the block was
        // called without a name, not that it was never called.
        std::optional<std::string> got = "unset";
        up().userName([&](std::optional<std::string> name) {
            got = std::move(name);
            if (onMain) *onMain = dispatch::isMainThread();
            done = true;
        });
        EXPECT_TRUE(dispatch::runMainQueueUntil([&] { return done; }, 10));
        return got;
    }

    std::optional<bool> uploadNow(const std::filesystem::path& file, bool overwrite, bool* onMain = nullptr) {
        // Empty until the block has run, so it serves both as the result and as the sign that the
        // wait is over.
        std::optional<bool> got;
        up().uploadFileAtPathWithOverwritableMoving(file, overwrite, false, [&](bool ok) {
            got = ok;
            if (onMain) *onMain = dispatch::isMainThread();
        });
        EXPECT_TRUE(dispatch::runMainQueueUntil([&] { return got.has_value(); }, 10));
        return got;
    }

    std::filesystem::path writeFile(const std::string& name, const std::string& bytes) {
        const auto p = home_.root() / name;
        // The temporary stream is closed at the end of this statement, so the file is complete
        // when its path is returned.
        std::ofstream(p, std::ios::binary) << bytes;
        return p;
    }

    // Declared first and so destroyed last: the defaults file and the files for upload lie inside
    // this folder.
    testing::TestHome home_;
    std::unique_ptr<foundation::UserDefaults> defaults_;
    DropboxFake fake_;
    std::vector<std::string> opened_;
};

TEST_F(DropboxUploaderTest, SignInAsksForTheFiveScopesWithTheVerifiersChallengeAndExchangesTheCode) {
    NW_REQUIRE_PYTHON("hashlib", "base64");
    // The slash in the code tests the encoding: decoded once from the exchange's form, it must
    // read CODE/1 again.
    const net::QueryItems items = signIn("CODE/1");
    const net::QueryItems wantFixed = {{"client_id", kKey},
                                       {"response_type", "code"},
                                       {"code_challenge_method", "S256"},
                                       {"redirect_uri", "db-testkey7://2/token"},
                                       {"scope",
                                        "account_info.read files.metadata.write files.metadata.read "
                                        "files.content.write files.content.read"},
                                       {"token_access_type", "offline"}};
    for (const auto& [name, value] : wantFixed) EXPECT_EQ(net::queryValue(items, name), value) << name;
    // The six fixed items plus state and code_challenge make eight, so any further parameter would
    // fail here.
    ASSERT_EQ(items.size(), 8u);

    const auto exchanges = fake_.requestsTo(api::kTokenPath);
    ASSERT_EQ(exchanges.size(), 1u);
    const net::QueryItems form = net::parseQuery(exchanges[0].body);
    EXPECT_EQ(net::queryValue(form, "grant_type"), "authorization_code");
    EXPECT_EQ(net::queryValue(form, "code"), "CODE/1");
    EXPECT_EQ(net::queryValue(form, "client_id"), kKey);
    EXPECT_EQ(net::queryValue(form, "redirect_uri"), "db-testkey7://2/token");
    // The verifier takes the secret's place in this exchange: there is no Authorization header,
    // and the secret is not in the body.
    EXPECT_EQ(exchanges[0].header("Authorization"), std::nullopt);
    EXPECT_EQ(exchanges[0].body.find(kSecret), std::string::npos);
    const std::string verifier = net::queryValue(form, "code_verifier").value_or("");
    // PKCE asks for at least 43 characters in a verifier. Stopping here also keeps a missing one,
    // read as empty text, from reaching the hash below.
    ASSERT_GE(verifier.size(), 43u);

    // The challenge sent first is S256 of the verifier sent last, by python's hashlib.
    const auto r = testing::runPython(
        "import sys, hashlib, base64\n"
        "print(base64.urlsafe_b64encode(hashlib.sha256(sys.argv[1].encode()).digest()).decode().rstrip('='))\n",
        {verifier});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // The newline is added because python's print ends its output with one. The script strips the
    // = padding, as the challenge is sent without it.
    EXPECT_EQ(net::queryValue(items, "code_challenge").value_or("") + "\n", r.out);

    // The token sits in the 0600 file under Library/.
    EXPECT_EQ(up().tokenFilePath(), home_.home() / "Library" / kCloudStorageTokenFileName);
    struct stat st {};
    ASSERT_EQ(::stat(up().tokenFilePath().c_str(), &st), 0);
    // The mask leaves only the permission bits, which must allow reading and writing for the owner
    // and nothing for anyone else.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    std::ifstream in(up().tokenFilePath());
    const std::string stored((std::istreambuf_iterator<char>(in)), {});
    EXPECT_NE(stored.find(fake_.accessToken()), std::string::npos);

    // It survives a restart: set up again, still signed in without a new exchange.
    up().setUpWithAppKey(kKey, kSecret);
    EXPECT_TRUE(up().isLoggedIn());
    // Still the one exchange from the sign-in, so set-up took the token from its file.
    EXPECT_EQ(fake_.requestsTo(api::kTokenPath).size(), 1u);
}

TEST_F(DropboxUploaderTest, RedirectsThatAreNotACodeForThisSignInSendNothing) {
    up().setUpWithAppKey(kKey, kSecret);
    EXPECT_FALSE(up().handleOpenURL("db-testkey7://2/token?code=C&state=S")) << "no sign-in is waiting";
    ASSERT_TRUE(up().showLogInViewFromViewController(&kScreen, [] {}));
    const std::string state = net::queryValue(authoriseItems(opened_.at(0)), "state").value_or("");
    struct Case {
        std::string url;
        // What handleOpenURL returns: true when the address is this app's own and a sign-in is
        // waiting, even if the redirect is then turned down for its state or ends the sign-in.
        bool answered;
    };
    // One sign-in serves all the rows, so their order matters: the row with the error ends it and
    // has to come after those that must leave it waiting.
    const Case cases[] = {
        {"db-otherkey://2/token?code=C&state=" + state, false},
        {"noteweave://soundcloud?code=C&state=" + state, false},
        {"db-testkey7://2/token?code=C&state=not-" + state, true},  // answered, the sign-in goes on
        {"db-testkey7://2/token?error=access_denied&state=" + state, true},  // refused: the sign-in ends
        {"db-testkey7://2/token?code=C&state=" + state, false},  // ended above: nothing waits
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(up().handleOpenURL(c.url), c.answered);
        // Gives an exchange that was started by mistake 50 ms to show itself before the sign-in
        // state is checked.
        dispatch::runMainQueueUntil([] { return false; }, 0.05);
        EXPECT_FALSE(up().isLoggedIn());
    }
    // Checked once for all the rows: not one of them led to a request, the refused and the
    // mismatched ones included.
    EXPECT_EQ(fake_.server().requestCount(), 0u);
}

TEST_F(DropboxUploaderTest, AFailedExchangeLeavesTheUserSignedOut) {
    up().setUpWithAppKey(kKey, kSecret);
    ASSERT_TRUE(up().showLogInViewFromViewController(&kScreen, [] {}));
    const std::string state = net::queryValue(authoriseItems(opened_.at(0)), "state").value_or("");
    fake_.answerTokenError(400);
    // A list of optionals keeps two cases apart: an empty list means nobody was told, one empty
    // element means told once that there is no name.
    std::vector<std::optional<std::string>> told;
    up().setUserNameUpdated([&](std::optional<std::string> name) { told.push_back(std::move(name)); });
    EXPECT_TRUE(up().handleOpenURL(up().redirectURL() + "?code=C&state=" + state));
    EXPECT_TRUE(dispatch::runMainQueueUntil([&] { return fake_.requestsTo(api::kTokenPath).size() == 1; }, 10));
    // The waiting page is told the sign-in ended without a name.
    EXPECT_TRUE(dispatch::runMainQueueUntil([&] { return !told.empty(); }, 10));
    EXPECT_EQ(told, (std::vector<std::optional<std::string>>{std::nullopt}));
    up().resetForTesting();  // waits for the answer to be handled
    up().setUserDefaultsForTesting(defaults_.get());
    up().setUpWithAppKey(kKey, kSecret);
    // Set-up would pick up a stored token, so being signed out after it shows that the failed
    // exchange left nothing behind.
    EXPECT_FALSE(up().isLoggedIn());
    EXPECT_FALSE(std::filesystem::exists(up().tokenFilePath()));
}

TEST_F(DropboxUploaderTest, UserNameIsTheAccountsDisplayNameOnTheMainQueue) {
    EXPECT_EQ(userNameNow(), std::nullopt) << "signed out: none";
    EXPECT_EQ(fake_.server().requestCount(), 0u);

    std::optional<std::string> updated;
    up().setUserNameUpdated([&](std::optional<std::string> name) { updated = std::move(name); });
    // The two answers are used in order: the sign-in's own request takes the first and the
    // explicit call below the second. The different names show which answer reached which
    // receiver.
    fake_.answerCurrentAccount("Ada Lovelace");  // asked for by the sign-in, for the settings page
    fake_.answerCurrentAccount("Grace Ämsel");
    signIn();
    // Waiting for the update makes sure that the first answer is used up before userNameNow sends
    // its own request.
    EXPECT_TRUE(dispatch::runMainQueueUntil([&] { return updated.has_value(); }, 10));
    EXPECT_EQ(updated, "Ada Lovelace");

    bool onMain = false;
    EXPECT_EQ(userNameNow(&onMain), "Grace Ämsel");
    EXPECT_TRUE(onMain);
    const auto calls = fake_.requestsTo(api::kCurrentAccountPath);
    ASSERT_EQ(calls.size(), 2u);
    for (const auto& c : calls) {
        EXPECT_EQ(c.method, "POST");
        EXPECT_TRUE(fake_.authorised(c)) << c.header("Authorization").value_or("(none)");
    }
}

TEST_F(DropboxUploaderTest, ExistenceCheckAsksForTheMetadataOfTheRootPath) {
    // Signed out, or an empty name: false at once, nothing sent.
    std::optional<bool> at;
    up().fileExistsWithName("Song.mid", [&](bool b) { at = b; });
    // Checked without running the main queue, so the block must have been called before the method
    // returned.
    EXPECT_EQ(at, false);
    signIn();
    const std::size_t before = fake_.server().requestCount();
    at.reset();
    up().fileExistsWithName("", [&](bool b) { at = b; });
    EXPECT_EQ(at, false);
    EXPECT_EQ(fake_.server().requestCount(), before);

    const std::pair<bool, std::string> cases[] = {{true, "Song.mid"}, {false, "Missing Song.mid"}};
    for (const auto& [found, name] : cases) {
        SCOPED_TRACE(name);
        fake_.answerMetadata(found, name);
        // The block is called on another thread, so the result and the flag are read and written
        // under this lock. The main queue is run below only as a way to wait.
        std::mutex m;
        std::optional<bool> got;
        // Starts true, so the check below fails unless the block really set it to false.
        bool onMain = true;
        up().fileExistsWithName(name, [&](bool b) {
            std::lock_guard lock(m);
            got = b;
            onMain = dispatch::isMainThread();
        });
        EXPECT_TRUE(dispatch::runMainQueueUntil([&] { std::lock_guard lock(m); return got.has_value(); }, 10));
        std::lock_guard lock(m);
        EXPECT_EQ(got, found);
        EXPECT_FALSE(onMain) << "answered where the answer arrives, not on the main queue";
        const auto asked = fake_.requestsTo(api::kGetMetadataPath);
        // The fake keeps the requests of all rounds, so the last one belongs to this round.
        ASSERT_FALSE(asked.empty());
        EXPECT_EQ(nlohmann::json::parse(asked.back().body), nlohmann::json({{"path", "/" + name}}));
        EXPECT_TRUE(fake_.authorised(asked.back()));
    }
}

TEST_F(DropboxUploaderTest, UploadSendsTheFilesBytesWithTheWriteMode) {
    std::string bytes = "MThd";
    // The length has to be given because the literal holds zero bytes, the first right at its
    // start; without it the string would end there and nothing would be added. Zeros and bytes
    // above 0x7f show that the body is sent unchanged.
    bytes += std::string("\x00\x00\x00\x06\x00\x01\x00\x02\x01\xe0\xff\x80", 12);
    const auto file = writeFile("Test.mid", bytes);
    bool onMain = false;
    // Even this early refusal comes through the main queue, unlike the existence check's, which is
    // answered inside the call.
    EXPECT_EQ(uploadNow(file, true, &onMain), false) << "signed out";
    EXPECT_TRUE(onMain);
    EXPECT_EQ(fake_.server().requestCount(), 0u);

    signIn();
    // An overwriting upload is sent as "overwrite", any other as "add". The third row sends the
    // same request as the first but has the service refuse it, so only the answer may differ.
    struct Case {
        bool overwrite;
        bool serviceOk;
        const char* mode;
    };
    const Case cases[] = {{true, true, "overwrite"}, {false, true, "add"}, {true, false, "overwrite"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        fake_.answerUpload(c.serviceOk);
        // Cleared for each round, since the last one left it true and would hide an answer on the
        // wrong thread.
        onMain = false;
        EXPECT_EQ(uploadNow(file, c.overwrite, &onMain), c.serviceOk);
        EXPECT_TRUE(onMain);
        const auto sent = fake_.requestsTo(api::kUploadPath);
        ASSERT_FALSE(sent.empty());
        const auto& r = sent.back();
        EXPECT_EQ(r.method, "POST");
        EXPECT_EQ(r.body, bytes);
        EXPECT_TRUE(fake_.authorised(r));
        EXPECT_EQ(r.header("Content-Type"), "application/octet-stream");
        // A missing header is parsed as JSON null, which fails the comparison below; empty text
        // would make the parser throw instead.
        const nlohmann::json arg = nlohmann::json::parse(r.header(api::kApiArgHeader).value_or("null"));
        EXPECT_EQ(arg, nlohmann::json({{"path", "/Test.mid"},
                                       {"mode", c.mode},
                                       {"autorename", false},
                                       {"mute", false},
                                       {"strict_conflict", false}}));
    }
    EXPECT_TRUE(std::filesystem::exists(file)) << "the local file stays";
    // No answer is scripted for this call: a file that cannot be read is answered with false, just
    // like a refused upload.
    EXPECT_EQ(uploadNow(home_.root() / "no such.mid", true), false);
}

// The file is read on the uploader's queue: a pipe whose writer comes only
// after the call has returned would hold a caller that reads it itself.
TEST_F(DropboxUploaderTest, TheFileIsReadOffTheCallersThread) {
    signIn();
    fake_.answerUpload(true, "Pipe.mid");
    const auto pipe = home_.root() / "Pipe.mid";
    // Opening a pipe for reading blocks until someone opens it for writing, which makes the moment
    // of reading visible to the test.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    std::atomic<bool> writerOpened{false};
    std::thread writer([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        // Set before the pipe is opened, because opening it is what lets the reader go on. Set
        // afterwards, the flag could still be false while the reader was already running.
        writerOpened = true;
        std::ofstream(pipe, std::ios::binary) << "MThd-from-a-pipe";
    });
    std::optional<bool> got;
    up().uploadFileAtPathWithOverwritableMoving(pipe, true, false, [&](bool ok) { got = ok; });
    EXPECT_FALSE(writerOpened.load()) << "the call waited for the file";
    EXPECT_TRUE(dispatch::runMainQueueUntil([&] { return got.has_value(); }, 10));
    // The writer's own open waits for a reader, so it is joined only after the upload has been
    // answered.
    writer.join();
    EXPECT_EQ(got, true);
    const auto sent = fake_.requestsTo(api::kUploadPath);
    ASSERT_EQ(sent.size(), 1u);
    // A pipe has no size to ask for in advance, so the whole body arrives only if the uploader
    // reads to the end.
    EXPECT_EQ(sent[0].body, "MThd-from-a-pipe");
}

TEST_F(DropboxUploaderTest, NonAsciiNamesGoEscapedInTheHeader) {
    signIn();
    fake_.answerUpload(true, "Étude.mid");
    EXPECT_EQ(uploadNow(writeFile("Étude.mid", "x"), true), true);
    const auto sent = fake_.requestsTo(api::kUploadPath);
    ASSERT_EQ(sent.size(), 1u);
    const std::string header = sent[0].header(api::kApiArgHeader).value_or("");
    // The loop variable is unsigned because plain char may be signed: a byte such as 0xC3 would
    // then be negative and pass the comparison.
    for (unsigned char ch : header) EXPECT_LT(ch, 0x80) << header;
    // Parsing turns the escapes back into the letter, so the service sees the real name.
    EXPECT_EQ(nlohmann::json::parse(header)["path"], "/Étude.mid");
}

TEST_F(DropboxUploaderTest, SignInWhileSignedInOrWithoutAScreenAnswersNoAndKeepsNoBlock) {
    EXPECT_FALSE(up().showLogInViewFromViewController(nullptr, [] {}));
    // A refused call must not leave its block behind, where a later redirect could find it.
    EXPECT_FALSE(up().hasLogInBlock());
    signIn();
    const std::size_t opens = opened_.size();
    EXPECT_FALSE(up().showLogInViewFromViewController(&kScreen, [] {}));
    EXPECT_FALSE(up().hasLogInBlock());
    EXPECT_EQ(opened_.size(), opens);
}

TEST_F(DropboxUploaderTest, LogOutErasesTheStoredToken) {
    EXPECT_FALSE(up().logOut()) << "nobody signed in";
    signIn();
    ASSERT_TRUE(std::filesystem::exists(up().tokenFilePath()));
    EXPECT_TRUE(up().logOut());
    EXPECT_FALSE(up().isLoggedIn());
    EXPECT_FALSE(std::filesystem::exists(up().tokenFilePath()));
    // The answer says whether there was a sign-in to end, so a second call finds none and returns
    // false.
    EXPECT_FALSE(up().logOut());
    up().setUpWithAppKey(kKey, kSecret);  // a restart finds nobody
    EXPECT_FALSE(up().isLoggedIn());
}

TEST_F(DropboxUploaderTest, EmptySettingsTurnSignInOff) {
    // With a token stored, the signed-out state in every round below comes from the empty setting
    // and not from a missing sign-in.
    signIn();  // a token is stored
    struct Case {
        const char* name;
        std::string key;
        const char* emptyHost;  // nullptr: every host set
    };
    const Case cases[] = {{"no key", "", nullptr},
                          {"no authorise host", kKey, kCloudStorageAuthorizeHostKey},
                          {"no token host", kKey, kCloudStorageTokenHostKey},
                          {"no API host", kKey, kCloudStorageApiHostKey},
                          {"no content host", kKey, kCloudStorageContentHostKey}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Sets all four hosts again, undoing the last round's removal, so that only one setting is
        // missing at a time.
        pointHostsAt(fake_.baseUrl());
        if (c.emptyHost) defaults_->removeObjectForKey(c.emptyHost);
        up().setUpWithAppKey(c.key, kSecret);
        EXPECT_FALSE(up().isLoggedIn());
        EXPECT_FALSE(up().showLogInViewFromViewController(&kScreen, [] {}));
        EXPECT_FALSE(up().hasLogInBlock());
    }
    // The one page is that of the sign-in at the start; no round opened another.
    EXPECT_EQ(opened_.size(), 1u);
}

TEST_F(DropboxUploaderTest, PlainHttpHostsWithoutTheTestSettingGetNothing) {
    signIn();
    const std::size_t before = fake_.server().requestCount();
    defaults_->setBool(net::kAllowLoopbackHttpKey, false);
    // The user stays signed in, as the token is still there; it is the requests that are refused
    // once the setting is off.
    EXPECT_TRUE(up().isLoggedIn());
    EXPECT_EQ(userNameNow(), std::nullopt);
    EXPECT_EQ(uploadNow(writeFile("Test.mid", "abc"), true), false);
    // Three states in one value: -1 until the block is called, then 0 or 1 for its answer. It is
    // atomic because that block need not run on the main thread.
    std::atomic<int> exists{-1};
    up().fileExistsWithName("Test.mid", [&](bool b) { exists = b; });
    EXPECT_TRUE(dispatch::runMainQueueUntil([&] { return exists.load() != -1; }, 10));
    EXPECT_EQ(exists.load(), 0);
    EXPECT_EQ(fake_.server().requestCount(), before);

    // Nor does a new sign-in open an http page.
    ASSERT_TRUE(up().logOut());
    // The user was signed out first, since a sign-in while signed in is refused anyway and would
    // prove nothing about the address.
    const std::size_t opens = opened_.size();
    EXPECT_FALSE(up().showLogInViewFromViewController(&kScreen, [] {}));
    EXPECT_EQ(opened_.size(), opens);
}

TEST_F(DropboxUploaderTest, TheTokenIsNotCarriedAcrossARedirectToAnotherHost) {
    signIn();
    // A second loopback server, with its own address and without knowledge of the token, takes the
    // part of the other host.
    fakes::LoopbackHttpServer elsewhere;
    elsewhere.answer("POST", api::kUploadPath, fakes::ScriptedAnswer::text(200, R"({"name":"Test.mid"})"));
    // Status 307 keeps the method and the body, so the upload reaches the other server as the same
    // POST.
    fake_.server().answer("POST", api::kUploadPath,
                          fakes::ScriptedAnswer::redirect(307, elsewhere.url(api::kUploadPath)));
    uploadNow(writeFile("Test.mid", "abc"), true);
    const auto got = elsewhere.requests();
    // The redirect was followed and one request arrived, so the missing header below is not simply
    // due to a missing request.
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].header("Authorization"), std::nullopt);
}

TEST_F(DropboxUploaderTest, AnExpiredTokenIsRefreshedBeforeTheCall) {
    // The steps of signIn are written out here because that helper scripts an exchange of its own
    // with the usual lifetime.
    up().setUpWithAppKey(kKey, kSecret);
    ASSERT_TRUE(up().showLogInViewFromViewController(&kScreen, [] {}));
    const std::string state = net::queryValue(authoriseItems(opened_.at(0)), "state").value_or("");
    fake_.answerTokenExchange(1);  // expires at once
    // Answers the second token request, the refresh; the exchange scripted before it is used up by
    // the sign-in.
    fake_.answerTokenExchange();
    ASSERT_TRUE(up().handleOpenURL(up().redirectURL() + "?code=C&state=" + state));
    ASSERT_TRUE(dispatch::runMainQueueUntil([] { return up().isLoggedIn(); }, 10));
    fake_.answerCurrentAccount("Ada");
    EXPECT_EQ(userNameNow(), "Ada");
    const auto tokenCalls = fake_.requestsTo(api::kTokenPath);
    // The first call is the exchange of the code, the second the refresh made before the account
    // request. It sends the refresh token that came with the first answer.
    ASSERT_EQ(tokenCalls.size(), 2u);
    const net::QueryItems form = net::parseQuery(tokenCalls[1].body);
    EXPECT_EQ(net::queryValue(form, "grant_type"), "refresh_token");
    EXPECT_EQ(net::queryValue(form, "refresh_token"), fake_.refreshToken());
    EXPECT_EQ(net::queryValue(form, "client_id"), kKey);
}

TEST_F(DropboxUploaderTest, NoLogLineHoldsTheTokenTheSecretOrTheCode) {
    // Log lines can come from the uploader's own threads as well as from this one, so the list is
    // guarded.
    std::mutex m;
    std::vector<std::string> lines;
    DropboxUploader::log().setHandler([&](const std::string& line) {
        std::lock_guard lock(m);
        lines.push_back(line);
    });
    ::testing::internal::CaptureStderr();
    // The search below looks for the beginning SECRET-CODE, which covers this code as well as the
    // one used for the failed exchange.
    const net::QueryItems items = signIn("SECRET-CODE-77");
    fake_.answerCurrentAccount("Ada");
    userNameNow();
    // The failures are provoked on purpose: a refused upload, a 401 with a body and a failed
    // exchange each take another path to the log.
    fake_.answerUpload(false);
    uploadNow(writeFile("Test.mid", "abc"), true);
    fake_.server().answer("POST", api::kCurrentAccountPath, fakes::ScriptedAnswer::text(401, "bad token"));
    userNameNow();
    up().logOut();
    // A failed exchange logs too.
    up().setUpWithAppKey(kKey, kSecret);
    ASSERT_TRUE(up().showLogInViewFromViewController(&kScreen, [] {}));
    fake_.answerTokenError();
    up().handleOpenURL(up().redirectURL() + "?code=SECRET-CODE-78&state=" +
                       net::queryValue(authoriseItems(opened_.back()), "state").value_or(""));
    // Waits until the failed exchange has been handled, so its lines are written before the
    // captured output is taken.
    up().resetForTesting();
    const std::string err = ::testing::internal::GetCapturedStderr();
    // The handler refers to the local lock and list, so it is removed before they go out of scope.
    DropboxUploader::log().setHandler(nullptr);

    std::lock_guard lock(m);
    // Without a least number of lines the search below would also pass on an empty log.
    ASSERT_GE(lines.size(), 4u) << "the uploader's events are logged";
    // What went to standard error is searched as one more line, in case something was printed past
    // the handler.
    lines.push_back(err);
    // The verifier of the first, successful sign-in. If it were missing, the empty text would be
    // found in every line and the test would fail, not pass unnoticed.
    const std::string verifier =
        net::queryValue(net::parseQuery(fake_.requestsTo(api::kTokenPath).at(0).body), "code_verifier").value_or("");
    for (const auto& line : lines) {
        for (const std::string& secret : {fake_.accessToken(), fake_.refreshToken(), std::string(kSecret),
                                          std::string("SECRET-CODE"), verifier}) {
            EXPECT_EQ(line.find(secret), std::string::npos) << "logged: " << line;
        }
    }
}

}  // namespace
}  // namespace nw::content
