// The screen logic's track actions against the service fake and real files:
// a download of an MP3 (made by sox) filed as a library WAV under the
// sanitised title, "-2" on a clash, the service's format kept out of the
// path, a cancel leaving nothing, the upload's fields, and "Copy Audio" on a
// 44.1 kHz and a 48 kHz file.
#include <gtest/gtest.h>

#include <fstream>
#include <future>

#include "audiolib/tests/support/AudioLibraryLogicFixture.h"
#include "audiolib/tests/support/SoxFiles.h"
#include "platform/testing/Process.h"

namespace nw::audiolib {
namespace {

namespace fs = std::filesystem;
using logictest::LogicTest;

// Shared steps for the track actions: put one downloadable service track in the list, run its
// download to the end, and make real MP3 bytes. A test sets the fake's answer first, then calls
// listServiceTrack(), then download(), because the logic downloads whichever track is selected.
class TrackActions : public LogicTest {
protected:
    fs::path library() const { return foundation::documentsDirectory(); }
    // One fixed path, so a test can both look for leftovers here and plant a file as if an earlier
    // run had left it.
    fs::path temporary() const { return foundation::cachesDirectory() / ".downloading.tmp"; }

    // A service track in the own list whose download is served at `path`.
    void listServiceTrack(const std::string& title, const std::string& format, const std::string& path) {
        signIn();
        logic->selectCategoryAtIndex(2);
        // The list's own category is set by hand next to the logic's; both have to say 2 for the
        // track to count as one of the user's own.
        list.category = 2;
        // Emptied first so that the track added below is the only row and therefore the one the
        // download acts on.
        list.list().clearAllTracks();
        // The id 41 has to agree with the "/tracks/41/..." paths the tests register with the fake.
        nlohmann::json track = {{"id", 41},          {"title", title},       {"duration", 1000},
                                {"downloadable", true}, {"streamable", true}, {"original_format", format},
                                {"download_url", fake.baseUrl() + path}};
        list.list().addServiceTracks(nlohmann::json::array({track}), false);
        // A fatal assertion returns from this helper only, not from the calling test. It also
        // needs a void function, which is why mp3Bytes(), returning a string, uses EXPECT_TRUE
        // instead.
        ASSERT_NE(list.selectedTrackInfo(), nullptr);
    }

    // Starts the download and runs until the indicator goes away. The shown count is compared with
    // the earlier dismissed count, so each earlier show must have been dismissed: with 0 dismissed
    // before, exactly 1 show is expected now.
    void download() {
        const auto before = screen.indicatorDismissed;
        logic->startDownloadOfSelectedTrack();
        ASSERT_EQ(screen.indicatorShown, 1 + before);
        ASSERT_TRUE(runUntil([&] { return screen.indicatorDismissed > before; }));
    }

    // One second of a 440 Hz tone, mono at 22050 Hz. That is deliberately unlike the stereo 44100
    // Hz library format, so a file merely renamed to .wav could not pass the checks on the result.
    std::string mp3Bytes() {
        const fs::path mp3 = home.tmp() / "tone.mp3";
        EXPECT_TRUE(testing::sox({"-n", "-r", "22050", "-c", "1", mp3.string(), "synth", "1", "sine", "440"}));
        return testing::fileBytes(mp3);
    }
};

TEST_F(TrackActions, AnMp3DownloadIsFiledAsALibraryWavUnderTheSanitisedTitle) {
    NW_REQUIRE_AVAILABLE(testing::missingSoxTools());
    const std::string bytes = mp3Bytes();
    // mp3Bytes() reports a failed sox run without stopping the test; this check stops it before an
    // empty body is served.
    ASSERT_GT(bytes.size(), 1000u);
    fake.answerDownload("/tracks/41/download", bytes, 700);
    listServiceTrack("Rain/Night: one", "mp3", "/tracks/41/download");
    download();
    EXPECT_TRUE(screen.alerts.empty());
    // The slash and the colon each become an underscore while the space stays: "Rain/Night: one"
    // gives "Rain_Night_ one".
    const fs::path wav = library() / "Rain_Night_ one.wav";
    // The lambda that lists the folder runs only when the assertion fails, since a passing gtest
    // assertion never evaluates what is streamed into it.
    ASSERT_TRUE(fs::exists(wav)) << "library holds: " << [&] {
        std::string names;
        for (auto& e : fs::directory_iterator(library())) names += e.path().filename().string() + " ";
        return names;
    }();
    const testing::SoxInfo info = testing::soxi(wav);
    ASSERT_TRUE(info.ok);
    EXPECT_EQ(info.channels, 2);
    EXPECT_EQ(info.rate, 44100);
    EXPECT_EQ(info.bits, 16);
    EXPECT_FALSE(fs::exists(library() / "Rain_Night_ one.mp3"));  // the source went with the conversion
    EXPECT_FALSE(fs::exists(temporary()));
    ASSERT_EQ(files->downloadedTracks().size(), 1u);
    EXPECT_EQ(trackrecord::text(files->downloadedTracks()[0], "file_name"), "Rain_Night_ one.wav");
    // The record keeps the title as the service gave it; only the file name is sanitised.
    EXPECT_EQ(trackrecord::text(files->downloadedTracks()[0], "title"), "Rain/Night: one");
    EXPECT_FLOAT_EQ(screen.progress.back(), -1.0f);
}

TEST_F(TrackActions, ATakenNameGetsMinusTwoBeforeConversion) {
    NW_REQUIRE_AVAILABLE(testing::missingSoxTools());
    // The temporary stream closes at the end of this statement, so the foreign file is complete on
    // disk before the download begins.
    std::ofstream(library() / "Song.mp3") << "someone else's";
    fake.answerDownload("/tracks/41/download", mp3Bytes(), 0);
    listServiceTrack("Song", "mp3", "/tracks/41/download");
    download();
    // The clash is settled on the name of the downloaded MP3, not of the WAV. Song.mp3 is taken,
    // so the download becomes Song-2.mp3 and its conversion Song-2.wav, although Song.wav was free
    // all along.
    EXPECT_TRUE(fs::exists(library() / "Song-2.wav"));
    EXPECT_EQ(testing::fileBytes(library() / "Song.mp3"), "someone else's");
    EXPECT_FALSE(fs::exists(library() / "Song.wav"));
    ASSERT_EQ(files->downloadedTracks().size(), 1u);
    EXPECT_EQ(trackrecord::text(files->downloadedTracks()[0], "file_name"), "Song-2.wav");
}

TEST_F(TrackActions, TheServicesFormatBecomesAnExtensionOnlyWhenItIsShortLettersAndDigits) {
    struct Case {
        const char* format;
        const char* extension;
    };
    // The table marks the limits: eight characters pass and nine fall back to "bin", upper case is
    // kept, and an empty format, a dot, a slash, a space or bytes beyond ASCII are refused. In the
    // last entry the letter t is no hex digit, so the escape ends before it.
    for (const Case c : {Case{"mp3", "mp3"}, Case{"FLAC", "FLAC"}, Case{"abcd1234", "abcd1234"},
                         Case{"abcd12345", "bin"}, Case{"../../x", "bin"}, Case{"", "bin"}, Case{"a.b", "bin"},
                         Case{"m p3", "bin"}, Case{"\xc3\xa9t", "bin"}}) {
        SCOPED_TRACE(c.format);
        EXPECT_EQ(safeDownloadExtension(c.format), c.extension);
    }
    EXPECT_EQ(downloadFileName(*files, "Evil", "../../x"), "Evil.bin");
    // Through a real download of bytes that are no sound: nothing lands
    // outside the library, and what cannot be converted is not filed or left
    // for the next folder check to adopt.
    const fs::path outside = library().parent_path().parent_path() / "x";
    fake.answerDownload("/tracks/41/download", "not audio at all", 0);
    listServiceTrack("Evil", "../../x", "/tracks/41/download");
    download();
    // This is where the bare format "../../x" would lead if it were joined to the library folder:
    // two levels up, then "x".
    EXPECT_FALSE(fs::exists(outside));
    EXPECT_FALSE(fs::exists(library() / "Evil.bin"));
    EXPECT_TRUE(files->downloadedTracks().empty());
    // Fatal, because back() on an empty vector in the next line would be undefined behaviour.
    ASSERT_FALSE(screen.alerts.empty());
    EXPECT_EQ(screen.alerts.back().title, std::optional<std::string>("Failed to save a file"));
}

// The track is filed as the one whose download was started, even when the
// selection has moved on meanwhile.
TEST_F(TrackActions, ADownloadIsFiledUnderTheTrackItStartedFor) {
    NW_REQUIRE_AVAILABLE(testing::missingSoxTools());
    fake.answerDownload("/tracks/41/download", mp3Bytes(), 700, 0.05);
    listServiceTrack("Started", "mp3", "/tracks/41/download");
    // download() would wait for the end, so its steps are written out here to leave room for
    // changing the selection between start and finish.
    const auto before = screen.indicatorDismissed;
    logic->startDownloadOfSelectedTrack();
    nlohmann::json other = {{"id", 42}, {"title", "Chosen later"}, {"duration", 5000}, {"streamable", true}};
    list.list().addServiceTracks(nlohmann::json::array({other}), false);
    list.selectTrackOfID(42);
    // Proves that the selection really moved; without it the test could pass with "Started" still
    // selected.
    ASSERT_EQ(trackrecord::text(*list.selectedTrackInfo(), "title"), "Chosen later");
    logic->trackSelectionDidChange();
    ASSERT_TRUE(runUntil([&] { return screen.indicatorDismissed > before; }));
    EXPECT_TRUE(screen.alerts.empty());
    EXPECT_TRUE(fs::exists(library() / "Started.wav"));
    EXPECT_FALSE(fs::exists(library() / "Chosen later.wav"));
    ASSERT_EQ(files->downloadedTracks().size(), 1u);
    EXPECT_EQ(trackrecord::text(files->downloadedTracks()[0], "title"), "Started");
}

// The client's reports played by the test itself: a finished download of
// `bytes` for the selected track, the client left without a delegate. The
// logic's work queue is held shut until open() (or the test's end).
class DownloadFiling : public TrackActions {
protected:
    // The first job on the work queue waits for this promise, so nothing queued behind it runs
    // until open() sets the value.
    std::promise<void> gate;

    void SetUp() override {
        TrackActions::SetUp();
        workQueue = dispatch::makeSerialQueue("test.download-filing");
        // The queue is serial, so one waiting job holds back everything after it. share() turns
        // the move-only future into a copyable one, which lets the closure be copied. This job
        // goes in before make(), ahead of any conversion the logic could queue.
        workQueue->async([held = gate.get_future().share()] { held.wait(); });
        make(DeviceClass::Phone, InterfaceOrientation::Portrait);
    }
    // The gate opens before the base class tears down, so a test that failed before its own open()
    // does not leave the queue blocked.
    void TearDown() override {
        open();
        TrackActions::TearDown();
    }
    // May be called twice, by the test and again by TearDown(). A second set_value() on the same
    // promise would throw, hence the flag.
    void open() {
        if (!opened_) gate.set_value();
        opened_ = true;
    }

    // Returns once the logic has handled the finish report, with the conversion still held behind
    // the gate. Both reports are made directly on the calling thread, so a test can check the
    // state at that very moment.
    void finishDownloadOf(const std::string& title, const std::string& bytes) {
        fake.answerDownload("/tracks/41/download", "x", 0);
        listServiceTrack(title, "mp3", "/tracks/41/download");
        logic->startDownloadOfSelectedTrack();
        // The client loses its delegate right after the start, so its own reports about the served
        // "x" cannot mix with the two played below.
        manager->setDelegate(nullptr);
        logic->someDataDidDownloadWithProgress(*manager, bytes, 1.0f);
        logic->downloadDidFinishInSoundCloudManager(*manager);
    }

private:
    bool opened_ = false;
};

// The report returns with the MP3 not yet decoded: the conversion waits for
// the work queue, the main thread goes on, and the indicator stays up until
// the result is filed.
TEST_F(DownloadFiling, TheConversionRunsOnTheWorkQueueWithTheIndicatorUp) {
    NW_REQUIRE_AVAILABLE(testing::missingSoxTools());
    finishDownloadOf("Off main", mp3Bytes());
    // By now the bytes have left the temporary file and lie in the library under the MP3 name;
    // only the conversion is outstanding.
    EXPECT_TRUE(fs::exists(library() / "Off main.mp3"));
    EXPECT_FALSE(fs::exists(library() / "Off main.wav"));
    EXPECT_FALSE(fs::exists(temporary()));
    // The condition is never true, so the main queue runs for the whole time limit. A result filed
    // too early would show up in the two checks that follow.
    dispatch::runMainQueueUntil([] { return false; }, 0.1);
    EXPECT_TRUE(files->downloadedTracks().empty());
    EXPECT_EQ(screen.indicatorDismissed, 0);
    open();
    ASSERT_TRUE(runUntil([&] { return screen.indicatorDismissed == 1; }));
    EXPECT_TRUE(screen.alerts.empty());
    ASSERT_EQ(files->downloadedTracks().size(), 1u);
    EXPECT_EQ(trackrecord::text(files->downloadedTracks()[0], "file_name"), "Off main.wav");
    EXPECT_FALSE(fs::exists(library() / "Off main.mp3"));
    EXPECT_FLOAT_EQ(screen.progress.back(), -1.0f);
}

// A logic gone while its download waits for conversion is not reached; the
// files are not left behind for the next folder check to adopt.
TEST_F(DownloadFiling, ALogicGoneBeforeTheConversionIsNotReachedAndNothingIsLeft) {
    NW_REQUIRE_AVAILABLE(testing::missingSoxTools());
    finishDownloadOf("Gone", mp3Bytes());
    // Cleared before the logic is destroyed, so that the file database has no delegate left to
    // call afterwards.
    files->setDelegate(nullptr);
    logic.reset();
    open();
    // With the logic gone no indicator will be dismissed, so the files themselves are polled. The
    // error_code overloads keep exists() from throwing while the work queue changes the folder.
    ASSERT_TRUE(runUntil([&] {
        std::error_code ec;
        return !fs::exists(library() / "Gone.mp3", ec) && !fs::exists(library() / "Gone.wav", ec);
    }));
    // Gives anything still posted to the main queue the chance to run, so that a late call to the
    // screen would be counted below.
    dispatch::runMainQueueUntil([] { return false; }, 0.2);
    EXPECT_EQ(screen.indicatorDismissed, 0);
    EXPECT_TRUE(screen.alerts.empty());
    EXPECT_TRUE(files->downloadedTracks().empty());
}

TEST_F(TrackActions, ACancelledDownloadLeavesNoTemporaryFileAndFilesNothing) {
    fake.answerDownload("/tracks/41/download", std::string(5000, 'd'), 100, 5);
    listServiceTrack("Slow", "mp3", "/tracks/41/download");
    logic->startDownloadOfSelectedTrack();
    // Waits until the request has reached the server, so the cancel hits a download in progress
    // and not one still being sent.
    ASSERT_TRUE(runUntil([&] { return fake.server().requestCount() == 1; }));
    // A first chunk as the client reports it.
    logic->someDataDidDownloadWithProgress(*manager, "partial", 0.1f);
    // Without this the later check for a missing file would prove nothing, as the file might never
    // have been written.
    ASSERT_TRUE(fs::exists(temporary()));
    logic->cancelButtonDidTapOnIndicatorView();
    dispatch::runMainQueueUntil([] { return false; }, 0.3);
    EXPECT_FALSE(fs::exists(temporary()));
    EXPECT_TRUE(files->downloadedTracks().empty());
    // Exactly one dismissal: the cancel itself takes the indicator down, and no late report from
    // the client does so again.
    EXPECT_EQ(screen.indicatorDismissed, 1);
    EXPECT_TRUE(screen.alerts.empty());
    // Files ending in .plist are not audio and may stay; anything else in the library counts as a
    // filed download.
    for (auto& e : fs::directory_iterator(library()))
        if (e.path().extension() != ".plist") ADD_FAILURE() << "filed: " << e.path();
    fake.server().stop();
}

TEST_F(TrackActions, ALeftoverTemporaryFileGoesWhenTheScreenAppearsAndADownloadErrorRemovesIt) {
    std::ofstream(temporary()) << "from a crash";
    logic->viewWillAppear();
    EXPECT_FALSE(fs::exists(temporary()));
    // Planted a second time because viewWillAppear() has just removed the first one. The error is
    // then reported by hand, with no request running.
    std::ofstream(temporary()) << "half";
    logic->errorDidOccurWithRequest(*manager, soundcloud::SoundCloudError{500, "x"},
                                    soundcloud::SoundCloudRequestKind::Download);
    EXPECT_FALSE(fs::exists(temporary()));
    ASSERT_EQ(screen.alerts.size(), 1u);
    EXPECT_EQ(screen.alerts[0].title, "Failed to download");
}

TEST_F(TrackActions, CopyAudioPutsA44kFilesUriOnTheClipboardAndRefuses48k) {
    NW_REQUIRE_AVAILABLE(testing::missingSoxTools());
    struct Case {
        const char* name;
        const char* rate;
        const char* bits;
        bool accepted;
    };
    // Both properties must fit: the second file fails on its rate alone and the third on its 24
    // bits alone.
    for (const Case c : {Case{"a b 44k.wav", "44100", "16", true}, Case{"c48k.wav", "48000", "16", false},
                         Case{"d24bit.wav", "44100", "24", false}}) {
        SCOPED_TRACE(c.name);
        const fs::path wav = library() / c.name;
        ASSERT_TRUE(testing::sox({"-n", "-r", c.rate, "-b", c.bits, "-c", "2", wav.string(), "synth", "0.2", "sine", "300"}));
        ASSERT_TRUE(files->addRecordedTrackOfPath(wav.string(), std::string("t"), 0));
        files->setActiveTrackID(files->latestTrackID());
        // Alerts and clipboard outlive one pass of the loop, so they are emptied to keep the
        // counts below about this case only.
        screen.alerts.clear();
        clipboard.uris.clear();
        logic->showAudioHandOffView();
        if (c.accepted) {
            EXPECT_TRUE(screen.alerts.empty());
            ASSERT_EQ(clipboard.uris.size(), 1u);
            // Each space in the name becomes %20, so "a b 44k.wav" ends in "a%20b%2044k.wav". The
            // folder part is compared as it stands, which holds only while its path needs no
            // escaping.
            EXPECT_EQ(clipboard.uris[0], "file://" + (library() / "a%20b%2044k.wav").string());
        } else {
            EXPECT_TRUE(clipboard.uris.empty());
            ASSERT_EQ(screen.alerts.size(), 1u);
            EXPECT_EQ(screen.alerts[0].title, "There is a problem with the file format");
        }
    }
    // No active track, or an empty file: the same alert, and nothing copied.
    const fs::path empty = library() / "empty.wav";
    // The braces matter: with parentheses this statement would declare a new stream variable
    // called empty and create no file.
    std::ofstream{empty};
    ASSERT_TRUE(files->addRecordedTrackOfPath(empty.string(), std::string("empty"), 1000));
    // The id 9999 belongs to no record, while the latest id is that of the empty file just added.
    for (const std::int64_t active : {std::int64_t{9999}, files->latestTrackID()}) {
        SCOPED_TRACE(active);
        files->setActiveTrackID(active);
        screen.alerts.clear();
        clipboard.uris.clear();
        logic->showAudioHandOffView();
        ASSERT_EQ(screen.alerts.size(), 1u);
        EXPECT_EQ(screen.alerts[0].title, "There is a problem with the file format");
        EXPECT_TRUE(clipboard.uris.empty());
    }
}

TEST_F(TrackActions, TheUploadSendsTheEightFieldsOfTheActiveTrack) {
    NW_REQUIRE_AVAILABLE(testing::missingSoxTools());
    const fs::path wav = library() / "take.wav";
    ASSERT_TRUE(testing::sox({"-n", "-r", "44100", "-b", "16", "-c", "2", wav.string(), "synth", "0.5", "sine", "300"}));
    ASSERT_TRUE(files->addRecordedTrackOfPath(wav.string(), std::string("Take"), 0));
    files->setActiveTrackID(files->latestTrackID());
    signIn();
    fake.answerUpload(201);
    logic->uploadWithEditedInfo({"Take", "Ambient", "rain", false, "public"});
    ASSERT_TRUE(runUntil([&] { return screen.indicatorDismissed == 1; }));
    const auto got = fake.requestsTo(soundcloud::kUploadPath);
    ASSERT_EQ(got.size(), 1u);
    ASSERT_EQ(got[0].form.size(), 8u);
    const auto* asset = got[0].formPart("track[asset_data]");
    ASSERT_NE(asset, nullptr);
    // Compared inside EXPECT_TRUE so that a mismatch does not print the whole WAV, as EXPECT_EQ
    // would.
    EXPECT_TRUE(asset->content == testing::fileBytes(wav));
    EXPECT_EQ(got[0].formPart("track[downloadable]")->content, "false");
    EXPECT_EQ(got[0].formPart("track[sharing]")->content, "public");

    // A track without duration sends nothing; the form closes all the same.
    files->setActiveTrackID(12345);
    logic->uploadWithEditedInfo({"Take", "", "", false, "private"});
    dispatch::runMainQueueUntil([] { return false; }, 0.2);
    // Still the one request from the first upload. Nothing signals that a request was not sent, so
    // the main queue is simply run for a while before counting.
    EXPECT_EQ(fake.requestsTo(soundcloud::kUploadPath).size(), 1u);
}

TEST_F(TrackActions, DeletingALocalTrackNeedsNoConfirmationAndRemovesItsFile) {
    // Kept as the screen always did it: the row's delete button deletes at once.
    const fs::path wav = library() / "gone.wav";
    // Four bytes are enough here, since deleting never needs the file to be playable.
    std::ofstream(wav) << "RIFF";
    ASSERT_TRUE(files->addRecordedTrackOfPath(wav.string(), std::string("gone"), 1000));
    logic->selectCategoryAtIndex(0);
    logic->deleteTrackOfID(files->latestTrackID());
    EXPECT_FALSE(fs::exists(wav));
    EXPECT_TRUE(files->recordedTracks().empty());
    // Nothing selected: nothing is deleted, reloaded or shown.
    const fs::path kept = library() / "kept.wav";
    std::ofstream(kept) << "RIFF";
    ASSERT_TRUE(files->addRecordedTrackOfPath(kept.string(), std::string("kept"), 1000));
    // The counters are noted after the first deletion, so the checks at the end see only what the
    // call with -1, meaning no selection, has caused.
    const int shows = list.shows, shown = screen.indicatorShown;
    logic->deleteTrackOfID(-1);
    EXPECT_TRUE(fs::exists(kept));
    ASSERT_EQ(files->recordedTracks().size(), 1u);
    EXPECT_EQ(trackrecord::text(files->recordedTracks()[0], "title"), "kept");
    EXPECT_EQ(list.shows, shows);
    EXPECT_EQ(screen.indicatorShown, shown);
}

TEST_F(TrackActions, EditsRenameALocalTrackOrUpdateAServiceOne) {
    const fs::path wav = library() / "old.wav";
    std::ofstream(wav) << "RIFF";
    ASSERT_TRUE(files->addRecordedTrackOfPath(wav.string(), std::string("old"), 1000));
    logic->selectCategoryAtIndex(0);
    // The reload brings the new record into the list; the form type and the edit both depend on a
    // selected track.
    logic->reloadTrackList();
    ASSERT_NE(list.selectedTrackInfo(), nullptr);
    EXPECT_EQ(logic->infoFormType(), kTrackInfoTypeRename);
    logic->saveEditsWithEditedInfo({"New name", "", "", false, "private"});
    EXPECT_TRUE(screen.alerts.empty());
    EXPECT_EQ(trackrecord::text(files->recordedTracks()[0], "title"), "New name");
    EXPECT_EQ(trackrecord::text(*list.selectedTrackInfo(), "title"), "New name");  // the list was reloaded
    logic->saveEditsWithEditedInfo({"", "", "", false, "private"});  // refused by the file database
    ASSERT_EQ(screen.alerts.size(), 1u);
    EXPECT_EQ(screen.alerts[0].title, "Failed to rename");

    // Moves to category 2, where the same save call sends an update to the service instead of
    // renaming a file. The download path is never requested.
    listServiceTrack("Mine", "wav", "/unused");
    EXPECT_EQ(logic->infoFormType(), kTrackInfoTypeEdit);
    fake.answerUpdate(41);
    fake.answerTrackPage(soundcloud::kOwnTracksPath, "[]", std::nullopt);  // the reload after the update
    const int shown = screen.indicatorShown;
    logic->saveEditsWithEditedInfo({"Mine 2", "Jazz", "x y", true, "public"});
    EXPECT_EQ(screen.indicatorShown, shown + 1);
    // Both conditions are needed: the list may also be idle before the reload has begun, so the
    // page request has to be seen first.
    ASSERT_TRUE(runUntil([&] { return !fake.requestsTo(soundcloud::kOwnTracksPath).empty() && !list.requestingTracks(); }));
    const auto got = fake.requestsTo("/tracks/41.json");
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].method, "PUT");
    // The form body is percent-encoded, brackets included, and a space is sent as %20 rather than
    // a plus sign.
    EXPECT_NE(got[0].body.find("track%5Btitle%5D=Mine%202"), std::string::npos) << got[0].body;
    EXPECT_EQ(got[0].body.find("license"), std::string::npos);
}

TEST_F(TrackActions, FavouritesLikeWithTheOverlayAndUnlikeAtOnceInTheLikedList) {
    listServiceTrack("Liked", "mp3", "/unused");
    // Has to follow listServiceTrack(), which itself selects category 2.
    logic->selectCategoryAtIndex(4);
    EXPECT_FALSE(logic->favoriteNeedsConfirmation());
    fake.answerLike(41);
    logic->addSelectedTrackToFavorites();
    EXPECT_EQ(screen.indicatorShown, 1);
    ASSERT_TRUE(runUntil([&] { return screen.indicatorDismissed == 1; }));
    EXPECT_EQ(fake.requestsTo("/likes/tracks/41.json").size(), 1u);

    logic->selectCategoryAtIndex(3);
    EXPECT_TRUE(logic->favoriteNeedsConfirmation());  // the tool bar asks "Delete from favorites?"
    fake.answerUnlike(41);
    // What deleting means depends on the category: in the liked list, category 3, it withdraws the
    // like, while in category 0 the same call removes a local file.
    logic->deleteTrackOfID(41);  // what the sheet's "Delete" and the phone's action sheet run
    EXPECT_EQ(screen.indicatorShown, 1);  // no overlay for an unlike
    // Like and unlike use the same path, so the count reaches 2 and the second entry, index 1,
    // must be the DELETE.
    ASSERT_TRUE(runUntil([&] { return fake.requestsTo("/likes/tracks/41.json").size() == 2; }));
    EXPECT_EQ(fake.requestsTo("/likes/tracks/41.json")[1].method, "DELETE");
}

TEST_F(TrackActions, TheActionSheetPerSetCategoryAndSignIn) {
    struct Case {
        const char* name;
        DeviceClass device;
        InterfaceOrientation orientation;
        std::int64_t category;
        bool signedIn, waveformVisible;
        std::vector<std::string> want;
    };
    using O = InterfaceOrientation;
    // Only a phone held upright gets the longer sheets, and upside down counts as upright. Its
    // first item follows the category and disappears for the own list when signed out; the last
    // item follows whether the waveform is visible.
    const std::vector<Case> cases = {
        {"pad", DeviceClass::Pad, O::Portrait, 3, true, false, {"Copy Audio"}},
        {"phone landscape", DeviceClass::Phone, O::LandscapeLeft, 2, true, false, {"Copy Audio"}},
        {"phone portrait, local", DeviceClass::Phone, O::Portrait, 0, false, false,
         {"Copy Audio", "Refresh List", "Show Waveform"}},
        {"phone portrait, liked", DeviceClass::Phone, O::Portrait, 3, true, true,
         {"Delete from Favorites", "Refresh List", "Dismiss Waveform"}},
        {"phone portrait, global", DeviceClass::Phone, O::Portrait, 4, true, false,
         {"Save to Favorites", "Refresh List", "Show Waveform"}},
        {"phone portrait, own, signed out", DeviceClass::Phone, O::PortraitUpsideDown, 2, false, false,
         {"Refresh List", "Show Waveform"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        make(c.device, c.orientation);
        // Signing out explicitly keeps a case from inheriting the sign-in of the one before it.
        if (c.signedIn) signIn(); else manager->logOut();
        screen.waveformVisible = c.waveformVisible;
        logic->selectCategoryAtIndex(c.category);
        EXPECT_EQ(logic->actionSheetTitles(), c.want);
    }
}

TEST_F(TrackActions, WhileADownloadRunsTheRefreshItemDoesNothingAndAPageLoadBlocksDownloads) {
    fake.answerDownload("/tracks/41/download", std::string(100, 'd'), 10, 2);
    listServiceTrack("Slow", "mp3", "/tracks/41/download");
    logic->startDownloadOfSelectedTrack();
    ASSERT_TRUE(manager->isDownloadingTrack());
    logic->refreshButtonDidTap();  // a reload would empty the list and ask for a first page
    EXPECT_FALSE(list.requestingTracks());
    EXPECT_EQ(list.list().records().size(), 1u);
    // The download is ended first, so that the refusal checked below comes from the page load and
    // not from a download still running.
    manager->cancelAllRequests();
    list.setRequestingTracks(true);
    EXPECT_FALSE(logic->downloadAllowed());
    fake.server().stop();
}

}  // namespace
}  // namespace nw::audiolib
