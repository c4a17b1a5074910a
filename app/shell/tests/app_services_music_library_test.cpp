// The real services' music library is the library browser's cache: a forced
// update from start-up scans the music folder setting and writes the song
// list into the temporary folder.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/shell/AppServices.h"
#include "audiolib/medialib/MediaLibraryDatabase.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/media/MusicFolder.h"
#include "platform/testing/Process.h"
#include "platform/testing/TestHome.h"

namespace nw::app {
namespace {

namespace fs = std::filesystem;

// Makes a half-second WAV with sox, stores its folder under the music folder key, asks the real
// services for a forced update and reads the result back through the shared database. The folder
// setting has to be stored before the update is requested, because the scan reads it.
TEST(AppServicesMusicLibrary, StartUpsForcedUpdateWritesTheSongCache) {
    NW_REQUIRE_PROGRAM("sox", "sox");
    testing::TestHome home;
    dispatch::markMainThread();
    fs::path music = home.root() / "Music";
    fs::create_directories(music);
    ASSERT_EQ(testing::runProcess({"sox", "-n", "-r", "44100", "-c", "2", (music / "Tone.wav").string(), "synth",
                                   "0.5", "sine", "440"})
                  .exitCode,
              0);
    foundation::UserDefaults& defaults = foundation::UserDefaults::standardUserDefaults();
    defaults.setString(platform::media::kMusicFolderDefaultsKey, music.string());

    realAppServices().musicLibrary->updateDefaultDataForced(true);
    auto& db = audiolib::medialib::MediaLibraryDatabase::sharedDatabase();
    // The update may still be running when the request returns, so the main queue is run here
    // until the database's flag drops. Reading the songs earlier could find an unfinished list.
    ASSERT_TRUE(dispatch::runMainQueueUntil([&] { return !db.updatingDefaultData(); }, 30));
    auto songs = db.mediaDataOfFileName(audiolib::medialib::kSongsCacheFileName);
    ASSERT_TRUE(songs);
    EXPECT_TRUE(fs::exists(foundation::temporaryDirectory() / audiolib::medialib::kSongsCacheFileName));
    // Songs are grouped by initial: 'T' - 'A' is 19, so "Tone" belongs in section 19.
    EXPECT_EQ((*songs)[size_t('T' - 'A')].size(), 1u);
    // The size check above only records a failure; this one stops the test before front() is
    // called on an empty section.
    ASSERT_FALSE((*songs)[size_t('T' - 'A')].empty());
    EXPECT_EQ((*songs)[size_t('T' - 'A')].front()->title(), "Tone");
    EXPECT_TRUE(defaults.objectForKey(audiolib::medialib::kMediaLibraryLastUpdateDateKey));
}

}  // namespace
}  // namespace nw::app
