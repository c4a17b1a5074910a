// The audio library's screen stand-in on real widgets: the calls are
// recorded, the presented screen covers its host, the mixdown folder is the
// documents folder where the file manager files the mixdowns, and the
// sound-sharing credentials never reach the record, the drawing or the log.
#include <gtest/gtest.h>

#include <QImage>
#include <filesystem>
#include <optional>
#include <map>
#include <string>
#include <vector>

#include "app/shell/testing/WidgetTestApp.h"
#include "audiolib/views/AudioLibraryViewController.h"
#include "platform/foundation/Paths.h"
#include "platform/testing/Process.h"
#include "platform/testing/TestHome.h"

namespace nw::audiolib::standin {
namespace {

class AudioLibraryStandinTest : public app::testing::WidgetTest {};

std::map<std::string, std::string> clientInfo(const std::string& id, const std::string& secret) {
    return {{"clientID", id}, {"clientSecret", secret}, {"redirectURL", "noteweave://soundcloud"}};
}

// Messages Qt (and anything on its message handler) writes meanwhile.
std::vector<std::string>& capturedMessages() {
    static std::vector<std::string> messages;
    return messages;
}

TEST_F(AudioLibraryStandinTest, CallsAreRecordedAndTheScreenCoversItsHost) {
    QWidget host;
    host.resize(1024, 768);
    AudioLibraryViewController library(clientInfo("id-1", "secret-1"));
    EXPECT_TRUE(library.isHidden());
    library.setSoundCloudAppID("123456");
    library.present(&host);
    EXPECT_TRUE(library.isPresented());
    EXPECT_FALSE(library.isHidden());
    EXPECT_EQ(library.parentWidget(), &host);
    EXPECT_EQ(library.geometry(), host.rect());
    library.dismiss();
    EXPECT_TRUE(library.isHidden());
    EXPECT_FALSE(library.isPresented());
    EXPECT_EQ(library.calls(), (std::vector<std::string>{"initWithSoundCloudClientInfo:clientID,clientSecret,redirectURL",
                                                          "setSoundCloudAppID", "present", "dismiss"}));
    // What it was given is kept for the real screen.
    EXPECT_EQ(library.soundCloudClientInfo(), clientInfo("id-1", "secret-1"));
    EXPECT_EQ(library.soundCloudAppID(), "123456");
}

TEST_F(AudioLibraryStandinTest, TheCredentialsAreNeitherRecordedDrawnNorLogged) {
    capturedMessages().clear();
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString& text) { capturedMessages().push_back(text.toStdString()); });
    QWidget host;
    host.resize(480, 320);
    // The same screen with two sets of credentials draws the same pixels.
    QImage shots[2];
    std::vector<std::string> records;
    const std::string secrets[2][2] = {{"ID-AAAA", "SECRET-AAAA"}, {"ID-BBBBBBBBBBBB", "SECRET-BBBBBBBBBBBBBBBB"}};
    for (int i = 0; i < 2; ++i) {
        AudioLibraryViewController library(clientInfo(secrets[i][0], secrets[i][1]));
        library.setSoundCloudAppID(secrets[i][0]);
        library.present(&host);
        shots[i] = library.grab().toImage();
        for (const auto& call : library.calls()) records.push_back(call);
        library.dismiss();
        for (const auto& call : library.calls()) records.push_back(call);
    }
    qInstallMessageHandler(previous);
    EXPECT_EQ(shots[0], shots[1]);
    EXPECT_FALSE(shots[0].isNull());
    for (const auto& pair : secrets)
        for (const std::string& credential : pair) {
            for (const auto& call : records) EXPECT_EQ(call.find(credential), std::string::npos) << call;
            for (const auto& message : capturedMessages()) EXPECT_EQ(message.find(credential), std::string::npos) << message;
        }
}

TEST_F(AudioLibraryStandinTest, MixdownsGoToTheDocumentsFolderAndTracksAreFiled) {
    // The only test here that makes the shared manager, so it lives in this home.
    nw::testing::TestHome home;
    auto& files = AudioLibraryFileManager::sharedManager();
    AudioLibraryViewController library(clientInfo("i", "s"));
    EXPECT_EQ(&library.audioFileManager(), &files);
    EXPECT_EQ(files.directoryPath(), foundation::documentsDirectory().string());
    EXPECT_FALSE(files.directoryPath().empty());
    // A mixdown in the library's format, 0.5 s, filed and then refiled over.
    NW_REQUIRE_PROGRAM("sox", "sox");
    std::filesystem::create_directories(files.directoryPath());
    const std::string mix = files.directoryPath() + "/Mix.wav";
    const auto made = nw::testing::runProcess(
        {"sox", "-n", "-r", "44100", "-c", "2", "-b", "16", mix, "synth", "0.5", "sine", "440"});
    ASSERT_EQ(made.exitCode, 0) << made.err;
    ASSERT_TRUE(files.addRecordedTrackOfPath(mix, std::nullopt, 0));
    const std::int64_t first = files.activeTrackID();
    ASSERT_TRUE(files.overwriteRecordedTrackOfPath(mix, "Mix", 0));
    EXPECT_GT(files.activeTrackID(), first);
    EXPECT_EQ(files.trackInfoOfID(first), nullptr);
    ASSERT_NE(files.activeTrack(), nullptr);
    EXPECT_EQ(*files.activeTrack()->at("file_name").asString(), "Mix.wav");
    EXPECT_EQ(files.durationOfTrackOfID(files.activeTrackID()), 500);
    EXPECT_TRUE(files.deleteTrackOfID(files.activeTrackID(), true));
    EXPECT_FALSE(std::filesystem::exists(mix));
}

}  // namespace
}  // namespace nw::audiolib::standin
