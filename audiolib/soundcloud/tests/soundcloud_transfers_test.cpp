// Transfers against the service fake: the multipart upload with its eight
// fields and the WAV byte for byte, progress up to 1; a download joined from
// its chunks; single-track operations; streamed playback; cancels and the
// background rule.
#include <gtest/gtest.h>

#include <fstream>

#include "audiolib/soundcloud/tests/SoundCloudTestSupport.h"
#include "platform/net/OAuth2CodeFlow.h"

namespace nw::audiolib::soundcloud {
namespace {

using testsupport::SoundCloudTest;

// A 16-bit stereo 44.1 kHz WAV of `frames` frames of a ramp, as bytes.
std::string wavBytes(std::uint32_t frames) {
    // A frame is two channels of two bytes, so 300000 frames make 1200000 bytes of samples.
    const std::uint32_t data = frames * 4;
    std::string b;
    // Writes the low byte first whatever the host's byte order, as WAV requires: 44100 is 0xAC44
    // and becomes 44 AC 00 00.
    auto u32 = [&](std::uint32_t v) { for (int i = 0; i < 4; ++i) b += static_cast<char>((v >> (8 * i)) & 0xFF); };
    auto u16 = [&](std::uint16_t v) { b += static_cast<char>(v & 0xFF); b += static_cast<char>(v >> 8); };
    // The RIFF size leaves out its own first 8 bytes: a 44-byte header plus data gives 36 + data.
    // The fmt chunk then holds 16 bytes: PCM, two channels, the rate, 176400 bytes a second, 4
    // bytes a frame and 16 bits a sample.
    b += "RIFF"; u32(36 + data); b += "WAVEfmt "; u32(16); u16(1); u16(2); u32(44100); u32(44100 * 4); u16(4); u16(16);
    b += "data"; u32(data);
    // Two samples for each frame. The cast wraps at 65536, so sample 1772 (65564) is stored as 28;
    // the changing values make lost or shifted bytes visible.
    for (std::uint32_t i = 0; i < frames * 2; ++i) u16(static_cast<std::uint16_t>(i * 37));
    return b;
}

class SoundCloudTransfers : public SoundCloudTest {
protected:
    std::filesystem::path writeWav(const std::string& name, const std::string& bytes) {
        const auto path = home.tmp() / name;
        // The unnamed stream closes at the end of the statement, so the file is complete when its
        // path is returned. Binary mode keeps the bytes unchanged.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    // The fourth value ends up as track[downloadable]. The quotation marks in the tags check that
    // a form carries them through unaltered.
    TrackFields fields() { return {"Take one", "Ambient", "rain \"night\"", true, "private"}; }
};

TEST_F(SoundCloudTransfers, TheUploadIsAMultipartFormOfTheEightFieldsWithTheWavAsItsAsset) {
    const std::string wav = wavBytes(300000);  // 1.2 MB: several progress steps
    const auto path = writeWav("Take one.wav", wav);
    fake.answerUpload(201);
    storeToken();
    auto manager = makeManager();
    manager->uploadTrackWithParameters(uploadParameters(fields(), path.string()));
    ASSERT_TRUE(waitForReports(1));
    EXPECT_EQ(delegate.log, std::vector<std::string>{"uploaded"});

    const auto got = fake.requestsTo("/tracks.json");
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].method, "POST");
    EXPECT_TRUE(fake.authorised(got[0]));
    // Just the beginning is compared, since the boundary that follows is free to vary.
    EXPECT_EQ(got[0].header("Content-Type").value_or("").rfind("multipart/form-data; boundary=", 0), 0u);
    // The seven text fields; the eighth, the asset, is checked by itself below, which is why the
    // form must have want.size() + 1 parts.
    const std::vector<std::pair<std::string, std::string>> want = {
        {"track[title]", "Take one"},  {"track[genre]", "Ambient"},       {"track[license]", "all-rights-reserved"},
        {"track[tag_list]", "rain \"night\""}, {"track[streamable]", "true"}, {"track[downloadable]", "true"},
        {"track[sharing]", "private"}};
    ASSERT_EQ(got[0].form.size(), want.size() + 1);
    for (const auto& [name, value] : want) {
        SCOPED_TRACE(name);
        const auto* part = got[0].formPart(name);
        ASSERT_NE(part, nullptr);
        EXPECT_EQ(part->content, value);
        // A text field must not look like a file, so its part has no file name.
        EXPECT_EQ(part->fileName, "");
    }
    const auto* asset = got[0].formPart("track[asset_data]");
    ASSERT_NE(asset, nullptr);
    EXPECT_EQ(asset->fileName, "Take one.wav");
    EXPECT_EQ(asset->content.size(), wav.size());
    // Compared inside EXPECT_TRUE so that a mismatch prints the short message and not two strings
    // of 1.2 MB.
    EXPECT_TRUE(asset->content == wav) << "the asset part differs from the WAV";

    ASSERT_GE(delegate.uploadProgress.size(), 2u);
    // Progress may repeat a value but must not go back.
    for (std::size_t i = 1; i < delegate.uploadProgress.size(); ++i)
        EXPECT_GE(delegate.uploadProgress[i], delegate.uploadProgress[i - 1]);
    // The first report lies strictly between 0 and 1, so it was made while the upload was still
    // under way and not merely at its end.
    EXPECT_GT(delegate.uploadProgress.front(), 0.0f);
    EXPECT_LT(delegate.uploadProgress.front(), 1.0f);
    EXPECT_FLOAT_EQ(delegate.uploadProgress.back(), 1.0f);
}

TEST_F(SoundCloudTransfers, TheUpdateFormHasSixFieldsWithoutLicenseOrAsset) {
    // QueryItems are compared as a sequence, so the order of the fields counts as well as their
    // values.
    EXPECT_EQ(updateParameters(fields()),
              (net::QueryItems{{"track[title]", "Take one"}, {"track[genre]", "Ambient"},
                               {"track[tag_list]", "rain \"night\""}, {"track[streamable]", "true"},
                               {"track[downloadable]", "true"}, {"track[sharing]", "private"}}));
    // The path has a space and a percent sign, which become %20 and %25. The percent sign must be
    // escaped too, or decoding the address could not give the same path back.
    const auto up = uploadParameters({"t", "", "", false, "public"}, "/lib/a b%.wav");
    EXPECT_EQ(up.back(), (std::pair<std::string, std::string>{"track[asset_data]", "file:///lib/a%20b%25.wav"}));
    EXPECT_EQ(pathOfFileUrl(up.back().second), "/lib/a b%.wav");
    EXPECT_EQ(net::queryValue(up, "track[downloadable]"), "false");
}

TEST_F(SoundCloudTransfers, ADownloadJoinsItsChunksIntoTheServedFile) {
    std::string file(150000, '\0');
    // A pattern that runs through many byte values, zero included: index 0 gives 0, and index 100
    // gives 1637, stored as 101. Chunks joined in the wrong order or cut at a zero byte would
    // differ.
    for (std::size_t i = 0; i < file.size(); ++i) file[i] = static_cast<char>((i * 131) >> 3);
    struct Case {
        const char* name;
        std::size_t chunk;  // 0: whole, with a Content-Length
    };
    for (const Case c : {Case{"chunked", 1000}, Case{"whole", 0}}) {
        SCOPED_TRACE(c.name);
        // Clears the log, the bytes and the progress of the previous case, so waitForReports(1)
        // counts this download alone.
        delegate = {};
        const std::string path = std::string("/tracks/5/download-") + c.name;
        fake.answerDownload(path, file, c.chunk);
        auto manager = makeManager();
        manager->downloadTrackOfURL(fake.baseUrl() + path);
        // Asked before the main queue runs again: the download counts as active from the call
        // itself.
        EXPECT_TRUE(manager->isDownloadingTrack());
        ASSERT_TRUE(waitForReports(1));
        EXPECT_EQ(delegate.log, std::vector<std::string>{"downloaded"});
        EXPECT_FALSE(manager->isDownloadingTrack());
        EXPECT_TRUE(delegate.downloaded == file) << delegate.downloaded.size() << " of " << file.size() << " bytes";
        ASSERT_GE(delegate.downloadProgress.size(), 3u);
        EXPECT_FLOAT_EQ(delegate.downloadProgress.back(), 1.0f);
        // With a Content-Length the total is known from the start, so the first report must be a
        // true fraction. A chunked answer does not announce its total, so there only the final 1
        // is checked.
        if (c.chunk == 0) {
            EXPECT_GT(delegate.downloadProgress.front(), 0.0f);
            EXPECT_LT(delegate.downloadProgress.front(), 1.0f);
        }
    }
}

TEST_F(SoundCloudTransfers, SingleTrackOperationsUseTheirResourceAndReportTheirOutcome) {
    // Each case scripts two answers, a success and then a refusal, and makes its call twice; kind
    // is the number expected in the error report.
    struct Case {
        std::function<void(SoundCloudManager&)> call;
        std::function<void()> script;
        std::string method, path, success;
        int kind;
    };
    const std::vector<Case> cases = {
        {[](auto& m) { m.setTrackOfID(11, true); }, [&] { fake.answerLike(11); fake.answerLike(11, 404); },
         "POST", "/likes/tracks/11.json", "favourite", 3},
        {[](auto& m) { m.setTrackOfID(12, false); }, [&] { fake.answerUnlike(12); fake.answerUnlike(12, 404); },
         "DELETE", "/likes/tracks/12.json", "favourite", 4},
        {[](auto& m) { m.deleteTrackOfID(13); }, [&] { fake.answerDelete(13); fake.answerDelete(13, 403); },
         "DELETE", "/tracks/13.json", "deleted", 5},
        {[](auto& m) { m.updateTrackInfoOfID(14, {{"track[title]", "A&B"}}); },
         [&] { fake.answerUpdate(14); fake.answerUpdate(14, 422); }, "PUT", "/tracks/14.json", "updated", 6},
    };
    storeToken();
    auto manager = makeManager();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // Emptied for each case because waitForReports counts the entries in the log.
        delegate.log.clear();
        c.script();
        c.call(*manager);
        ASSERT_TRUE(waitForReports(1));
        // The second call waits for the first report, so the two scripted answers are used in
        // order and the log has a fixed sequence.
        c.call(*manager);
        ASSERT_TRUE(waitForReports(2));
        // For track 12 this is "favourite" followed by "error 4 with error".
        EXPECT_EQ(delegate.log, (std::vector<std::string>{c.success, "error " + std::to_string(c.kind) + " with error"}));
        const auto got = fake.requestsTo(c.path);
        ASSERT_EQ(got.size(), 2u);
        EXPECT_EQ(got[0].method, c.method);
        EXPECT_TRUE(fake.authorised(got[0]));
        if (c.method == "PUT") {
            // Brackets become %5B and %5D, and the ampersand %26; left as it is, it would split
            // the value into a second field.
            EXPECT_EQ(got[0].body, "track%5Btitle%5D=A%26B");
        }
    }
}

TEST_F(SoundCloudTransfers, StreamingResumesThePausedAddressAndFetchesOthersWhenThePlayerStops) {
    fake.answerStream("/stream/1", "first");
    fake.answerStream("/stream/2", "second");
    auto manager = makeManager();
    const std::string one = fake.baseUrl() + "/stream/1";
    // These three starts are refused before anything happens: the player's calls and the request
    // count at the end hold no trace of them.
    EXPECT_FALSE(manager->startStreamingTrackOfURL("ftp://x/1", 1000, "client-7"));
    EXPECT_FALSE(manager->startStreamingTrackOfURL(one, -1, "client-7"));
    EXPECT_FALSE(manager->startStreamingTrackOfURL(one, 1000, ""));  // signed out, no client id
    EXPECT_TRUE(manager->startStreamingTrackOfURL(one, 1500, "client-7"));
    ASSERT_TRUE(dispatch::runMainQueueUntil([&] { return player.playedData == "first"; }, 10));
    player.paused = true;
    // The same address on a paused player resumes what is loaded; the request count stays at one.
    EXPECT_TRUE(manager->startStreamingTrackOfURL(one, 1500, "client-7"));
    player.paused = true;
    // A player that will not stop blocks the change to another address, so the start fails and
    // /stream/2 is never fetched.
    player.refusesStop = true;
    EXPECT_FALSE(manager->startStreamingTrackOfURL(fake.baseUrl() + "/stream/2", 900, "client-7"));
    // The first start gives "stop" and "play 1500", the second "resume", and the last "stop" is
    // the refused one.
    EXPECT_EQ(player.calls, (std::vector<std::string>{"stop", "play 1500", "resume", "stop"}));
    EXPECT_EQ(fake.server().requestCount(), 1u);
}

TEST_F(SoundCloudTransfers, CancellingDuringAnUploadAndADownloadReportsOneCancelOfTheDownload) {
    const auto path = writeWav("t.wav", wavBytes(1000));
    // Both answers are held back so that the two transfers are still running when the cancel
    // comes.
    fake.answerUpload(201, 5);
    fake.answerDownload("/tracks/5/download", std::string(5000, 'd'), 100, 5);
    auto manager = makeManager();
    EXPECT_FALSE(manager->cancelActiveRequest());
    manager->uploadTrackWithParameters(uploadParameters(fields(), path.string()));
    manager->downloadTrackOfURL(fake.baseUrl() + "/tracks/5/download");
    // Both requests must have reached the server first; otherwise the cancel could come before a
    // transfer is really under way.
    ASSERT_TRUE(dispatch::runMainQueueUntil([&] { return fake.server().requestCount() == 2; }, 10));
    EXPECT_TRUE(manager->cancelActiveRequest());
    EXPECT_FALSE(manager->isDownloadingTrack());
    // One cancel ended both transfers, so nothing is left for a second.
    EXPECT_FALSE(manager->cancelActiveRequest());
    // Half a second more for a late report, such as one for the upload, to appear in the log.
    dispatch::runMainQueueUntil([] { return false; }, 0.5);
    EXPECT_EQ(delegate.log, std::vector<std::string>{"cancel 8"});
    EXPECT_TRUE(delegate.downloaded.empty());
    fake.server().stop();
}

TEST_F(SoundCloudTransfers, GoingToTheBackgroundEndsDownloadsAndUploadsButNotLists) {
    const auto path = writeWav("t.wav", wavBytes(1000));
    struct Case {
        const char* name;
        std::function<void(SoundCloudManager&)> start;
        std::vector<std::string> atOnce;   // reported by the move to the background itself
        std::vector<std::string> reports;  // all, once the held-back answer came
    };
    fake.answerUpload(201, 1.5);
    fake.answerDownload("/tracks/5/download", std::string(500, 'd'), 100, 1.5);
    fakes::ScriptedAnswer slowList = fakes::ScriptedAnswer::text(200, R"({"collection":[]})");
    slowList.delaySeconds = 1.5;
    fake.server().answer("GET", "/tracks", slowList);
    const std::vector<Case> cases = {
        {"download", [&](auto& m) { m.downloadTrackOfURL(fake.baseUrl() + "/tracks/5/download"); },
         {"error 8 without error"}, {"error 8 without error"}},
        {"upload", [&](auto& m) { m.uploadTrackWithParameters(uploadParameters(fields(), path.string())); },
         {"error 7 without error"}, {"error 7 without error"}},
        {"list", [&](auto& m) { m.requestGlobalTrackInfoWithFilters({}); }, {}, {"list"}},
    };
    auto manager = makeManager();
    // The one manager and server serve all cases, so the request count keeps growing and each case
    // waits for one more than before.
    std::size_t sent = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        delegate.log.clear();
        c.start(*manager);
        ASSERT_TRUE(dispatch::runMainQueueUntil([&] { return fake.server().requestCount() == sent + 1; }, 10));
        ++sent;
        manager->applicationDidEnterBackground();
        // Read before the main queue runs again, so it shows only what was reported during the
        // call itself.
        EXPECT_EQ(delegate.log, c.atOnce);
        // Two seconds outlast the 1.5 by which the answers are held back: the list's answer
        // arrives and is reported, while an ended transfer must add nothing.
        dispatch::runMainQueueUntil([] { return false; }, 2.0);
        EXPECT_EQ(delegate.log, c.reports);
    }
}

}  // namespace
}  // namespace nw::audiolib::soundcloud
