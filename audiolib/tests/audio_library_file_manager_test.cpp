// The audio library's file database against sox, soxi and Python's plistlib:
// conversion into the library format, filing and its property lists, the
// duration rule, renaming, the folder check, ids and the active track, and
// the waveform peaks.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <regex>
#include <thread>

#include "audiolib/AudioLibraryFileManager.h"
#include "audiolib/tests/support/SoxFiles.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/testing/Process.h"
#include "platform/testing/TestHome.h"

namespace nw::audiolib {
namespace {
namespace fs = std::filesystem;
using testing::soxi;

// Each test drives a real file manager over a fresh library folder and compares what it leaves on
// disk with what sox, soxi and Python read there. The manager gets the fixture's own defaults and
// notification centre, so active ids and notifications stay inside one test. Sounds are made
// straight in the library folder, then converted or filed from there. A second manager made over
// the same folder and defaults stands for the next run of the app, which is how the folder check
// and the restart of ids are reached.
class AudioLibraryFileManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        NW_REQUIRE_AVAILABLE(testing::missingSoxTools());
        fs::create_directories(folder());
    }
    fs::path folder() const { return home_.root() / "library"; }
    fs::path defaultsFile() const { return home_.root() / "defaults.plist"; }
    // The manager is given the addresses of defaults_ and center_, so it has to be destroyed
    // before the fixture. The tests hold it in a local unique_ptr for that reason.
    std::unique_ptr<AudioLibraryFileManager> makeManager() {
        return std::make_unique<AudioLibraryFileManager>(
            AudioLibraryFileManager::Dependencies{folder(), &defaults_, &center_});
    }
    // `seconds` of a 440 Hz sine, made by sox.
    fs::path makeSound(const std::string& name, const std::string& rate, const std::string& channels,
                       const std::string& seconds = "1") {
        const fs::path p = folder() / name;
        const std::string ext = p.extension().string();
        // sox applies format options to the file named after them. Following "-n", the null input,
        // the rate and channels therefore describe the file to be written, not a source.
        std::vector<std::string> args{"-n", "-r", rate, "-c", channels};
        // The sample size is fixed just for WAV and FLAC, where the later checks count on two
        // bytes a sample. The extension is compared with its case, hence both spellings of WAV.
        if (ext == ".wav" || ext == ".WAV" || ext == ".flac") args.insert(args.end(), {"-b", "16"});
        args.insert(args.end(), {p.string(), "synth", seconds, "sine", "440"});
        EXPECT_TRUE(testing::sox(args));
        return p;
    }
    std::string python(const std::string& script, const std::vector<std::string>& args) {
        const auto r = nw::testing::runPython(script, args);
        // A failing script is recorded with its error output but doesn't end the test; the caller
        // then compares whatever was printed.
        EXPECT_EQ(r.exitCode, 0) << r.err;
        return r.out;
    }

    // Declared first because the initialiser of defaults_ reads its root. Members are destroyed in
    // reverse order, so the defaults are gone before the home is.
    nw::testing::TestHome home_;
    foundation::UserDefaults defaults_{home_.root() / "defaults.plist"};
    foundation::NotificationCenter center_;
};

std::string str(const LocalTrackInfo& t, const char* key) {
    const auto it = t.find(key);
    return it != t.end() && it->second.asString() ? *it->second.asString() : std::string("<none>");
}

// Conversion consumes its source and hands back the path of the new WAV, while a file that is a
// WAV already is handed back untouched.
TEST_F(AudioLibraryFileManagerTest, OtherFormatsBecomeLibraryWavsAndWavsStayAsTheyCame) {
    auto manager = makeManager();
    struct Case {
        const char* source;
    } cases[] = {{"song.mp3"}, {"song.flac"}, {"song.ogg"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        // One mono second at 22050 Hz, so conversion has to change both the rate and the channel
        // count.
        const fs::path source = makeSound(c.source, "22050", "1");
        // An MP3 decodes in whole frames, its encoder's padding included:
        // its length is what soxi reads of the source.
        const std::int64_t sourceFrames = soxi(source).samples;
        if (fs::path(c.source).extension() != ".mp3") {
            EXPECT_EQ(sourceFrames, 22050);
        }
        std::string out;
        ASSERT_TRUE(manager->convertFileAtPath(source.string(), out));
        EXPECT_EQ(out, (folder() / "song.wav").string());
        EXPECT_FALSE(fs::exists(source));
        const auto info = soxi(out);
        ASSERT_TRUE(info.ok);
        EXPECT_EQ(info.channels, 2);
        EXPECT_EQ(info.rate, 44100);
        EXPECT_EQ(info.bits, 16);
        // Going from 22050 to 44100 Hz doubles the frames: 22050 become 44100. One frame is
        // allowed for the resampler's rounding.
        EXPECT_NEAR(static_cast<double>(info.samples), 2.0 * static_cast<double>(sourceFrames), 1);
        // The mono signal is in both channels (sox's sine has an RMS near
        // 0.5; the MP3's padding lowers it a little).
        for (const char* channel : {"1", "2"})
            EXPECT_NEAR(nw::testing::soxRmsAmplitude(out, {"remix", channel}), 0.48, 0.04) << "channel " << channel;
        // The next format converts to song.wav as well. If this one stayed, the name would be
        // taken and the result would be song-2.wav.
        fs::remove(out);
    }
    // A name taken by a WAV already there, and a WAV of any letter case.
    makeSound("song.wav", "44100", "2");
    const fs::path mp3 = makeSound("song.mp3", "22050", "1");
    std::string out;
    ASSERT_TRUE(manager->convertFileAtPath(mp3.string(), out));
    EXPECT_EQ(out, (folder() / "song-2.wav").string());
    EXPECT_FALSE(fs::exists(mp3));
    const fs::path upper = makeSound("other.WAV", "22050", "1");
    const std::string before = testing::fileBytes(upper);
    // A value that is no path, to prove that the output is set even when there was nothing to
    // convert.
    std::string same = "unchanged?";
    ASSERT_TRUE(manager->convertFileAtPath(upper.string(), same));
    EXPECT_EQ(same, upper.string());
    EXPECT_EQ(testing::fileBytes(upper), before);
    // Refused: a relative path, and a source that is no audio (which stays).
    std::ofstream(folder() / "notes.ogg") << "not audio";
    // A refusal must leave the caller's string as it was, and the check below for notes.wav shows
    // that no half-made output stays behind either.
    std::string untouched = "kept";
    EXPECT_FALSE(manager->convertFileAtPath("song.ogg", untouched));
    EXPECT_FALSE(manager->convertFileAtPath((folder() / "notes.ogg").string(), untouched));
    EXPECT_EQ(untouched, "kept");
    EXPECT_TRUE(fs::exists(folder() / "notes.ogg"));
    EXPECT_FALSE(fs::exists(folder() / "notes.wav"));
}

// A WAV header claiming `dataBytes` of 16-bit stereo 44.1 kHz, the data
// left as a hole (the file is sparse).
void writeSparseLibraryWav(const fs::path& path, std::uint32_t dataBytes) {
    // Appends the low n bytes of v, lowest first, as RIFF wants its numbers whatever the byte
    // order of the machine.
    auto le = [](std::string& s, std::uint32_t v, int n) {
        for (int i = 0; i < n; ++i) s += static_cast<char>((v >> (8 * i)) & 0xff);
    };
    std::string h = "RIFF";
    // The RIFF size leaves out its own eight bytes: 44 bytes of header less 8 is 36, plus the
    // data.
    le(h, 36 + dataBytes, 4);
    h += "WAVEfmt ";
    le(h, 16, 4);
    // The format fields in order: 1 for PCM, two channels, the rate, 44100 * 4 = 176400 bytes a
    // second, 4 bytes a frame and 16 bits a sample.
    le(h, 1, 2);
    le(h, 2, 2);
    le(h, 44100, 4);
    le(h, 176400, 4);
    le(h, 4, 2);
    le(h, 16, 2);
    h += "data";
    le(h, dataBytes, 4);
    // The stream is a temporary, closed at the end of this statement, so the header is on disk
    // before the file is resized.
    std::ofstream(path, std::ios::binary) << h;
    // Growing the file keeps the header and makes the rest read as zeros. With dataBytes 0 the
    // size stays at 44, a valid header with no audio.
    fs::resize_file(path, 44 + static_cast<std::uintmax_t>(dataBytes));
}

TEST_F(AudioLibraryFileManagerTest, FilingWritesTheSevenKeysAndMakesTheNewTrackActive) {
    NW_REQUIRE_PYTHON("plistlib");
    auto manager = makeManager();
    const fs::path ten = makeSound("ten.wav", "44100", "2", "10");
    ASSERT_EQ(soxi(ten).samples, 441000) << "1,764,000 bytes of audio data";
    // 75 minutes are 4500 s, at 176400 bytes a second 793,800,000 bytes. The length passes one
    // hour to show that the duration string goes on counting minutes, "75:00", with no hours
    // field.
    writeSparseLibraryWav(folder() / "long.wav", 75u * 60u * 176400u);
    const fs::path quarter = makeSound("mono.wav", "22050", "1");

    // Without a title the track takes the file's name less its extension, here "ten".
    ASSERT_TRUE(manager->addRecordedTrackOfPath(ten.string(), std::nullopt, 0));
    EXPECT_EQ(manager->activeTrackID(), 1);
    ASSERT_TRUE(manager->addRecordedTrackOfPath((folder() / "long.wav").string(), "Long take", 0));
    EXPECT_EQ(manager->activeTrackID(), 2) << "the second filing is active";
    ASSERT_TRUE(manager->addDownloadedTrackOfPath(quarter.string(), "Mono", 0));
    EXPECT_EQ(manager->activeTrackID(), 3);
    // Every WAV is reckoned as 44.1 kHz 16-bit stereo: a mono 22050 Hz
    // second shows a quarter of its length.
    EXPECT_EQ(manager->durationOfTrackOfID(3), 250);

    // Read by plistlib so that the lists are checked as property lists, not through the manager's
    // own reader. The keys are sorted on both sides since their order means nothing, and the type
    // of the id is printed because ids are stored as strings.
    const std::string script = R"(
import plistlib, sys
for name in sys.argv[1:]:
    for r in plistlib.load(open(name, 'rb')):
        print(sorted(r.keys()) == sorted(['id', 'file_name', 'title', 'duration', 'duration_string', 'date', 'category']),
              type(r['id']).__name__, r['id'], r['file_name'], r['title'], r['duration'], r['duration_string'],
              r['category'], len(r['date']))
)";
    // The two lists share one run of ids: the downloaded track is 3, not 1. Category 0 is the
    // recorded list and 1 the downloaded one.
    EXPECT_EQ(python(script, {(folder() / AudioLibraryFileManager::kRecordedTracksFileName).string(),
                              (folder() / AudioLibraryFileManager::kDownloadedTracksFileName).string()}),
              "True str 1 ten.wav ten 10000 0:10 0 10\n"
              "True str 2 long.wav Long take 4500000 75:00 0 10\n"
              "True str 3 mono.wav Mono 250 0:00 1 10\n");
    EXPECT_TRUE(std::regex_match(str(manager->recordedTracks()[0], "date"), std::regex(R"(\d{4}/\d{2}/\d{2})")));
    // The stored active id follows the filing at the next save.
    const std::string activeScript =
        "import plistlib,sys; print(plistlib.load(open(sys.argv[1],'rb'))['active_track_id'])";
    // The stored id is one filing behind: it is still 2 although track 3 is active by now.
    EXPECT_EQ(python(activeScript, {defaultsFile().string()}), "2\n");
    manager->saveAudioFileDatabase();
    EXPECT_EQ(python(activeScript, {defaultsFile().string()}), "3\n");

    // Nothing is filed without a file of audio data or an absolute path.
    writeSparseLibraryWav(folder() / "empty.wav", 0);
    std::ofstream(folder() / "text.wav") << "not audio";
    for (const std::string& path :
         {(folder() / "empty.wav").string(), (folder() / "text.wav").string(), std::string("ten.wav")}) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(manager->addRecordedTrackOfPath(path, std::nullopt, 0));
    }
    // The refused paths have added no record and have not moved the active id.
    EXPECT_EQ(manager->recordedTracks().size(), 2u);
    EXPECT_EQ(manager->activeTrackID(), 3);
}

TEST_F(AudioLibraryFileManagerTest, ThePropertyListsAreReplacedNotRewrittenInPlace) {
    auto manager = makeManager();
    ASSERT_TRUE(manager->addRecordedTrackOfPath(makeSound("a.wav", "44100", "2").string(), std::nullopt, 0));
    const fs::path list = folder() / AudioLibraryFileManager::kRecordedTracksFileName;
    const fs::path link = home_.root() / "seen-before";
    // Both names now lead to the same file data. A new file renamed over the list takes over just
    // the list's name, and the link goes on showing the old content.
    fs::create_hard_link(list, link);
    const std::string before = testing::fileBytes(link);
    ASSERT_TRUE(manager->addRecordedTrackOfPath(makeSound("b.wav", "44100", "2").string(), std::nullopt, 0));
    EXPECT_NE(testing::fileBytes(list), before);
    EXPECT_EQ(testing::fileBytes(link), before) << "a write in place would have changed the other link too";
}

TEST_F(AudioLibraryFileManagerTest, RenamingSanitisesTheFileNameAndKeepsTheTitle) {
    auto manager = makeManager();
    ASSERT_TRUE(manager->addRecordedTrackOfPath(makeSound("take.wav", "44100", "2").string(), std::nullopt, 0));
    ASSERT_TRUE(manager->addRecordedTrackOfPath(makeSound("other.wav", "44100", "2").string(), std::nullopt, 0));
    // These two files have no record in the lists, so the search for a free name has to look at
    // the folder. They push "name" on to name-3.wav.
    std::ofstream(folder() / "name.wav") << "another file";
    std::ofstream(folder() / "name-2.wav") << "another file";
    // The cases build on each other, as each renames the file the one before left. In the third,
    // seven ASCII characters and the yen sign, two bytes in UTF-8, give eight underscores: a
    // character is replaced whole. Its inner dot stays and ".wav" is added after it, whereas a
    // leading dot, which would hide the file, is replaced.
    struct Case {
        std::int64_t id;
        const char* title;
        bool ok;
        const char* fileName;  // of track 1 afterwards
    } cases[] = {
        {1, "a/b:c", true, "a_b_c.wav"},
        {1, ".x", true, "_x.wav"},
        {1, "*?\"<>|\\\xC2\xA5y.z", true, "________y.z.wav"},
        {1, "name", true, "name-3.wav"},
        {1, "name", true, "name-3.wav"},  // its own title: nothing moves
        {1, "", false, "name-3.wav"},
        {3, "beyond the highest id", false, "name-3.wav"},
        {-1, "negative", false, "name-3.wav"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        // Copied before the call, since a refused title must leave this one in place.
        const std::string titleBefore = str(*manager->trackInfoOfID(1), "title");
        EXPECT_EQ(manager->setTitle(c.title, c.id), c.ok);
        const LocalTrackInfo& t = *manager->trackInfoOfID(1);
        EXPECT_EQ(str(t, "file_name"), c.fileName);
        EXPECT_EQ(str(t, "title"), c.ok ? std::string(c.title) : titleBefore);
        EXPECT_TRUE(fs::exists(folder() / c.fileName));
    }
    // The renames moved the one file along; no copy stays under the first name.
    EXPECT_FALSE(fs::exists(folder() / "take.wav"));
    EXPECT_EQ(testing::fileBytes(folder() / "name.wav"), "another file");
    EXPECT_EQ(AudioLibraryFileManager::usableFileNameFromString(""), "");
    // Dots inside a name are kept, and no extension is added at this stage.
    EXPECT_EQ(AudioLibraryFileManager::usableFileNameFromString("a.b.c"), "a.b.c");
}

TEST_F(AudioLibraryFileManagerTest, TheFolderCheckMatchesNamesIgnoringCaseAndDropsLostRecords) {
    {
        // The first run files ids 1 and 2 and ends with this block, so the changes below happen
        // while no manager is there, and the next one meets them when it is made.
        auto manager = makeManager();
        ASSERT_TRUE(manager->addRecordedTrackOfPath(makeSound("a.wav", "44100", "2").string(), std::nullopt, 0));
        ASSERT_TRUE(manager->addDownloadedTrackOfPath(makeSound("gone.wav", "44100", "2").string(), "Gone", 0));
    }
    fs::rename(folder() / "a.wav", folder() / "A.WAV");
    fs::rename(folder() / "gone.wav", home_.root() / "gone.wav");
    makeSound(".hidden.wav", "44100", "2");
    makeSound("new.wav", "44100", "2");
    // Only WAVs are picked up by the check: the count of two recorded tracks below would be three
    // if this file were listed.
    std::ofstream(folder() / "project.nwp") << "not a track";
    const auto before = fs::file_size(folder() / "A.WAV");

    auto manager = makeManager();
    ASSERT_EQ(manager->recordedTracks().size(), 2u);
    EXPECT_EQ(str(manager->recordedTracks()[0], "id"), "1");
    EXPECT_EQ(str(manager->recordedTracks()[0], "file_name"), "a.wav") << "A.WAV keeps the record of a.wav";
    EXPECT_EQ(str(manager->recordedTracks()[1], "file_name"), "new.wav");
    EXPECT_EQ(str(manager->recordedTracks()[1], "title"), "new");
    // The lost record still counts towards the highest id: gone.wav had 2, so new.wav gets 3
    // although 2 is free again.
    EXPECT_EQ(str(manager->recordedTracks()[1], "id"), "3") << "ids go on from the highest found";
    EXPECT_TRUE(manager->downloadedTracks().empty()) << "the record whose file went is dropped";
    // A file found by the check becomes active just as one filed by hand does.
    EXPECT_EQ(manager->activeTrackID(), 3);
    EXPECT_EQ(fs::file_size(folder() / "A.WAV"), before);
    EXPECT_TRUE(fs::exists(home_.root() / "gone.wav"));
    EXPECT_TRUE(fs::exists(folder() / ".hidden.wav")) << "ignored, not deleted";
}

TEST_F(AudioLibraryFileManagerTest, IdsRestartFromTheHighestFoundAndADeleteLeavesTheActiveId) {
    {
        auto manager = makeManager();
        for (const char* name : {"one.wav", "two.wav", "three.wav"})
            ASSERT_TRUE(manager->addRecordedTrackOfPath(makeSound(name, "44100", "2").string(), std::nullopt, 0));
        ASSERT_EQ(manager->activeTrackID(), 3);
        ASSERT_TRUE(manager->deleteTrackOfID(3, true));
        EXPECT_FALSE(fs::exists(folder() / "three.wav"));
        EXPECT_EQ(manager->activeTrackID(), 3) << "the active id is not repaired";
        EXPECT_EQ(manager->activeTrack(), nullptr);
        EXPECT_FALSE(manager->deleteTrackOfID(3, true));
        // In the same run a new id is still higher than the deleted one.
        ASSERT_TRUE(manager->addRecordedTrackOfPath(makeSound("four.wav", "44100", "2").string(), std::nullopt, 0));
        EXPECT_EQ(manager->activeTrackID(), 4);
        // With false the record goes and the file stays.
        ASSERT_TRUE(manager->deleteTrackOfID(4, false));
        EXPECT_TRUE(fs::exists(folder() / "four.wav"));
        // Removed by hand, or the next run's folder check would find four.wav and file it again
        // under a new id.
        fs::remove(folder() / "four.wav");
        ASSERT_TRUE(manager->deleteTrackOfID(1, true));
        // Stores the active id 4, whose track is gone, so that the next run has a dangling id to
        // repair.
        manager->saveAudioFileDatabase();
    }
    // A new run starts from the highest id in the lists (2, the only one
    // left), and its active id (4, gone) falls to the first recorded track.
    auto manager = makeManager();
    EXPECT_EQ(manager->latestTrackID(), 2);
    EXPECT_EQ(manager->activeTrackID(), 2);
    ASSERT_TRUE(manager->addRecordedTrackOfPath(makeSound("five.wav", "44100", "2").string(), std::nullopt, 0));
    EXPECT_EQ(manager->activeTrackID(), 3);
    // An overwrite drops the old record and files the file under a new id.
    ASSERT_TRUE(manager->overwriteRecordedTrackOfPath((folder() / "two.wav").string(), std::nullopt, 0));
    EXPECT_EQ(manager->trackInfoOfID(2), nullptr);
    EXPECT_EQ(manager->activeTrackID(), 4);
    EXPECT_EQ(str(*manager->activeTrack(), "file_name"), "two.wav");
    EXPECT_EQ(manager->recordedTracks().size(), 2u);
}

TEST_F(AudioLibraryFileManagerTest, ResigningActiveSavesTheActiveId) {
    NW_REQUIRE_PYTHON("plistlib");
    auto manager = makeManager();
    ASSERT_TRUE(manager->addRecordedTrackOfPath(makeSound("a.wav", "44100", "2").string(), std::nullopt, 0));
    // No track has the id 7; the setter takes it unchecked, which makes it easy to tell from an id
    // that a filing stored.
    manager->setActiveTrackID(7);
    const std::string script = "import plistlib,sys; print(plistlib.load(open(sys.argv[1],'rb'))['active_track_id'])";
    // The 0 comes from the filing above, which stored the active id as it was before the new track
    // took over.
    EXPECT_EQ(python(script, {defaultsFile().string()}), "0\n") << "setting the id saves nothing";
    center_.post(AudioLibraryFileManager::kWillResignActiveNotification);
    EXPECT_EQ(python(script, {defaultsFile().string()}), "7\n");
    // Destroying the manager must end its observation, or the next post would call into a
    // destroyed object.
    manager.reset();
    center_.post(AudioLibraryFileManager::kWillResignActiveNotification);  // no longer observed
}

// Keeps a copy of each report in order of arrival, an empty one included, so a test can tell an
// aborted scan from a finished one.
class PeakReports : public AudioLibraryFileManagerDelegate {
public:
    void audioLibraryFileManagerWaveformAnalysisDidFinish(AudioLibraryFileManager&,
                                                          const std::vector<float>& peaks) override {
        reports.push_back(peaks);
    }
    // Runs the main queue while it waits, which is how the reports get here. The count is of the
    // reports since the start, not of new ones: a second wait has to ask for 2.
    bool waitFor(std::size_t count, double seconds) {
        return dispatch::runMainQueueUntil([&] { return reports.size() >= count; }, seconds);
    }
    std::vector<std::vector<float>> reports;
};

TEST_F(AudioLibraryFileManagerTest, PeaksAreTheLargestSampleOfEachColumn) {
    NW_REQUIRE_PYTHON("wave");
    // One second of a ±16383 square wave of 100 Hz, both channels.
    const fs::path square = folder() / "square.wav";
    python(R"(
import struct, sys, wave
w = wave.open(sys.argv[1], 'wb')
w.setnchannels(2); w.setsampwidth(2); w.setframerate(44100)
w.writeframes(b''.join(struct.pack('<hh', v, v) for v in ((16383 if (i // 220) % 2 == 0 else -16383) for i in range(44100))))
w.close()
)", {square.string()});
    ASSERT_EQ(soxi(square).samples, 44100);
    auto manager = makeManager();
    PeakReports delegate;
    manager->setDelegate(&delegate);
    ASSERT_TRUE(manager->addRecordedTrackOfPath(square.string(), std::nullopt, 0));

    // Width 0 reports nothing; the next request runs as usual.
    manager->startAnalyzingWaveformDataForWidth(0);
    EXPECT_FALSE(delegate.waitFor(1, 0.5));
    manager->startAnalyzingWaveformDataForWidth(50);
    ASSERT_TRUE(delegate.waitFor(1, 10));
    ASSERT_EQ(delegate.reports[0].size(), 50u);
    // 50 columns over 44100 frames are 882 frames each, more than the wave's 440-frame period, so
    // each column holds full high and low halves. 16383 / 32768 is 0.49997, within the tolerance
    // of 0.5.
    for (float peak : delegate.reports[0]) EXPECT_NEAR(peak, 0.5, 1e-4);
}

TEST_F(AudioLibraryFileManagerTest, AnAbortEmptiesTheRunningScanAndTheNextRequestRunsWhole) {
    const fs::path longTrack = makeSound("long.wav", "44100", "2", "120");
    auto manager = makeManager();
    PeakReports delegate;
    manager->setDelegate(&delegate);
    ASSERT_TRUE(manager->addRecordedTrackOfPath(longTrack.string(), std::nullopt, 0));
    // Two minutes are 5,292,000 frames, about 13 to a column. The long file and the many columns
    // keep the scan busy long enough to be caught running.
    const std::int64_t width = 400000;
    manager->startAnalyzingWaveformDataForWidth(width);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!manager->isScanningWaveform() && std::chrono::steady_clock::now() < until) std::this_thread::yield();
    // The abort has to hit a scan that has begun; one sent earlier would not test the emptying of
    // a running scan.
    ASSERT_TRUE(manager->isScanningWaveform());
    manager->abortWaveformAnalysis();
    // Requested right after the abort, before any report is awaited, so an abort that leaked into
    // the next request would empty the second report too.
    manager->startAnalyzingWaveformDataForWidth(width);
    ASSERT_TRUE(delegate.waitFor(2, 60));
    EXPECT_TRUE(delegate.reports[0].empty());
    EXPECT_EQ(delegate.reports[1].size(), static_cast<std::size_t>(width));
    // A 440 Hz period is about 100 frames, so even a 13-frame column starting at a zero crossing
    // climbs well past 0.1. A scan that stopped early would leave the middle at zero.
    EXPECT_GT(delegate.reports[1][width / 2], 0.1f);
}

}  // namespace
}  // namespace nw::audiolib
