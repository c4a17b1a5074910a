// The audio library screen: the category panel at the left, the track list
// over it (with the navigation bar at its top and the tool bar at its
// bottom), the waveform strip that slides up above the tool bar and the busy
// overlay over everything. The main screen makes it once, with the
// sound-sharing client info ("clientID", "clientSecret", "redirectURL", read
// from the settings), presents it over itself on "show_audio_library" and
// files every mixdown through its audioFileManager().
//
// It owns the preview player and the service client, uses the process's file
// database, and is the delegate of all of them and of its views. The client
// id and secret are handed to the client only: never drawn, logged or kept
// beyond the id's copy the streaming requests need.
//
// The layout follows the screen's own size: wider than high is landscape.
// The device class is model::deviceClass(): a tablet lays the panel beside
// the list in landscape; a phone in portrait shows the compact tool bar.
//
// Main thread only: every call, every delegate report it receives.
#pragma once

#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/shell/AlertController.h"
#include "audiolib/AudioLibraryFileManager.h"
#include "audiolib/AudioLibraryPlayer.h"
#include "audiolib/soundcloud/SoundCloudManager.h"
#include "audiolib/views/AudioLibraryCategoryView.h"
#include "audiolib/views/AudioLibraryListView.h"
#include "audiolib/views/AudioLibraryToolBar.h"
#include "audiolib/views/AudioLibraryWaveformView.h"

namespace nw::platform::audio {
class AudioDriver;
}

namespace nw::audiolib {

class AudioLibraryIndicatorView;
class AudioLibraryNavigationBar;
class AudioLibraryPlayerStream;

class AudioLibraryViewController : public QWidget,
                                   private AudioLibraryPlayerDelegate,
                                   private AudioLibraryFileManagerDelegate,
                                   private soundcloud::SoundCloudManagerDelegate,
                                   private AudioLibraryListViewDelegate,
                                   private AudioLibraryCategoryViewDelegate,
                                   private AudioLibraryWaveformViewDelegate {
public:
    // What the screen stands on; the defaults are the app's own.
    struct Environment {
        // The client's settings and seams; the client info given to the
        // constructor is put into `service.clientInfo`.
        soundcloud::SoundCloudManager::Options service;
        AudioLibraryFileManager* fileManager = nullptr;  // nullptr: the shared one
        // What the preview player plays on; nullptr: the platform's default.
        std::shared_ptr<platform::audio::AudioDriver> previewDriver;
        net::HttpClientOptions pictures;  // the list's and the panel's picture fetches
        // Puts a file URI on the clipboard as text/uri-list; empty: QClipboard.
        std::function<void(const std::string& uri)> copyFileURI;
    };

    explicit AudioLibraryViewController(std::map<std::string, std::string> soundCloudClientInfo,
                                        QWidget* parent = nullptr);
    AudioLibraryViewController(std::map<std::string, std::string> soundCloudClientInfo, Environment environment,
                               QWidget* parent = nullptr);
    ~AudioLibraryViewController() override;

    void setSoundCloudAppID(const std::string& appID);
    const std::string& soundCloudAppID() const { return appID_; }
    AudioLibraryFileManager& audioFileManager() { return *files_; }
    // What the client goes by (read back from it; the screen keeps only the id).
    std::map<std::string, std::string> soundCloudClientInfo() const;

    // Covers `over` whole (made its child), builds the views on the first
    // presentation and runs the appearance; dismiss hides it again.
    void present(QWidget* over);
    void dismiss();
    bool isPresented() const { return presented_; }

    // Categories and queries.
    void selectCategoryAtIndex(int index);
    int selectedCategoryIndexValue() const;
    bool isLocalCategorySelected() const { return selectedCategoryIndexValue() < 2; }
    bool canAccessInternet() const;
    bool canAccessSoundCloud() const;
    bool categoryViewVisible() const { return categoryViewVisible_; }

    // Filling the list.
    void reloadTrackList();
    void requestSoundCloudTracksFromOffset(std::int64_t offset);

    // The tool bar, the title and the panel.
    void updateBottomToolbarItems();
    void updateRefreshButton();
    void refreshBottomToolbarItems();
    void setNavigationBarTitle(const std::string& title);
    void setCategoryViewVisible(bool visible);
    void showCategoryViewAnimated(bool animated);
    void dismissCategoryViewAnimated(bool animated);
    void updateForOrientation(bool landscape);
    bool isLandscape() const { return width() > height(); }
    bool sideBySide() const;

    // The pan of both recognisers: the phase, the horizontal translation
    // (points) and velocity (points per second) in the screen.
    enum class PanPhase { Began, Changed, Ended, Cancelled };
    void listViewDidPan(PanPhase phase, double translationX, double velocityX, QPoint startInList);

    // Tool-bar and navigation actions; `fromBar` is the sender check (a tap
    // on the bar, or a call from a sheet or the screen itself).
    void doneButtonDidTap();
    void categoryButtonDidTap();
    void refreshButtonDidTap(bool fromBar);
    void playButtonDidTap(bool fromBar);
    void pauseButtonDidTap(bool fromBar);
    void waveformButtonDidTap(bool fromBar);
    void downloadButtonDidTap(bool fromBar);
    void favoriteButtonDidTap(bool fromBar);
    void trashButtonDidTap(bool fromBar);
    void actionButtonDidTap(bool fromBar);
    void deleteTrackOfID(std::int64_t id);
    void showAudioHandOffView();
    bool dismissVisibleActionSheetAndTrackInfo();

    // Alerts: one at a time, each replacing the last.
    void showAlertViewWithTitle(const std::optional<std::string>& title, const std::optional<std::string>& message);
    app::AlertController* activeAlert() const { return activeAlert_; }
    app::AlertController* activeActionSheet() const { return activeActionSheet_; }

    // The temporary download file: Library/Caches/.downloading.tmp.
    std::optional<std::string> downloadTemporaryFilePath() const;
    void deleteDownloadTemporaryFile();

    // Playback display.
    void updateWaveform();
    void updateWaveformInfo();
    void updateForPlaybackStop();

    // The app's life cycle.
    void applicationWillResignActive();
    void applicationWillEnterForeground();

    // What the tests look at.
    AudioLibraryPlayer& audioPlayer() { return *player_; }
    soundcloud::SoundCloudManager& soundCloudManager() { return *service_; }
    AudioLibraryListView* listView() const { return list_; }
    AudioLibraryCategoryView* categoryView() const { return panel_; }
    AudioLibraryWaveformView* waveformView() const { return waveform_; }
    AudioLibraryIndicatorView* indicatorView() const { return indicator_; }
    AudioLibraryToolBar* toolBar() const { return toolBar_; }
    AudioLibraryNavigationBar* navigationBar() const { return navigationBar_; }
    bool allBarButtonsOut() const { return allBarButtonsOut_; }
    std::int64_t waveformDrawnTrackID() const { return waveformDrawnTrackID_; }
    bool readyForTitleScrolling() const { return readyForTitleScrolling_; }

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // Player.
    void stateDidChangeInAudioLibraryPlayer(AudioLibraryPlayer& player) override;
    void onTimerInAudioLibraryPlayer(AudioLibraryPlayer& player) override;
    void audioLibraryPlayerErrorDidOccur(AudioLibraryPlayer& player, const std::string& error) override;
    // File database.
    void audioLibraryFileManagerWaveformAnalysisDidFinish(AudioLibraryFileManager& manager,
                                                          const std::vector<float>& peaks) override;
    // Service client.
    void authenticationDidSucceedInSoundCloudManager(soundcloud::SoundCloudManager&) override;
    void authenticationDidFailWithError(soundcloud::SoundCloudManager&, const soundcloud::SoundCloudError&) override;
    void userInfoReceptionDidFinishWithInfo(soundcloud::SoundCloudManager&, const nlohmann::json& profile) override;
    void trackInfoReceptionDidFinishWithInfo(soundcloud::SoundCloudManager&, const nlohmann::json& tracks,
                                             bool nextPageRequestable) override;
    void favoriteStateDidChangeInSoundCloudManager(soundcloud::SoundCloudManager&) override;
    void trackDidDeleteInSoundCloudManager(soundcloud::SoundCloudManager&) override;
    void trackInfoDidUpdateInSoundCloudManager(soundcloud::SoundCloudManager&) override;
    void uploadDidFinishInSoundCloudManager(soundcloud::SoundCloudManager&) override;
    void downloadDidFinishInSoundCloudManager(soundcloud::SoundCloudManager&) override;
    void isUploadingTrackWithProgress(soundcloud::SoundCloudManager&, float progress) override;
    void someDataDidDownloadWithProgress(soundcloud::SoundCloudManager&, std::string_view chunk,
                                         float progress) override;
    void errorDidOccurWithRequest(soundcloud::SoundCloudManager&, const std::optional<soundcloud::SoundCloudError>&,
                                  soundcloud::SoundCloudRequestKind kind) override;
    void requestDidCancel(soundcloud::SoundCloudManager&, soundcloud::SoundCloudRequestKind kind) override;
    // List.
    std::int64_t selectedCategoryIndex() override { return selectedCategoryIndexValue(); }
    void trackSelectionDidChangeInAudioLibraryListView(AudioLibraryListView&) override;
    void loadingCellDidAppearInAudioLibraryListView(AudioLibraryListView&) override;
    void audioLibraryListViewDeleteButtonOnCellDidTapForTrackOfID(AudioLibraryListView&, std::int64_t id) override;
    // Panel.
    void categoryDidChangeInAudioLibraryCategoryView(AudioLibraryCategoryView&) override;
    void audioLibraryCategoryViewAuthenticationButtonDidTap(AudioLibraryCategoryView&) override;
    // Waveform strip.
    void audioLibraryWaveformViewWillAppearAnimated(AudioLibraryWaveformView&, bool) override {}
    void audioLibraryWaveformViewWillDissappearAnimated(AudioLibraryWaveformView&, bool) override {}
    void touchDidMoveInAudioLibraryWaveformView(AudioLibraryWaveformView&) override { updateWaveformInfo(); }
    void audioLibraryWaveformViewPositionDidChange(AudioLibraryWaveformView&, double position) override;
    void drawingDidFinishInAudioLibraryWaveformView(AudioLibraryWaveformView&) override;

    void loadView();
    void viewWillAppear();
    void layOutWaveform();
    void setUpBottomToolbar();
    void toolBarItemDidTap(AudioLibraryToolBar::Item item);
    void setPlayPauseButtonToButton(AudioLibraryToolBar::Item item);
    void updateSoundCloudUserInfo();
    void startAnalyzingWaveformDataOfActiveTrack();
    void redrawWaveformOfSelection(std::int64_t id);
    void setListX(int x);
    void showConfirmationSheet(const std::string& title, const std::string& confirm, bool destructive,
                               std::function<void()> action);
    void presentSheet(std::unique_ptr<app::AlertController> sheet);
    void sheetDidFinish();
    void scrollTitleOnNavigationBar();

    std::string redirectURL_;
    std::string appID_;
    std::string soundCloudClientID_;
    Environment env_;
    AudioLibraryFileManager* files_ = nullptr;
    std::unique_ptr<AudioLibraryPlayer> player_;
    std::unique_ptr<AudioLibraryPlayerStream> stream_;
    std::unique_ptr<soundcloud::SoundCloudManager> service_;

    bool presented_ = false;
    bool userInfoReceived_ = false;
    bool readyForTitleScrolling_ = false;
    bool allBarButtonsOut_ = true;
    bool categoryViewVisible_ = true;
    bool voiceOverInJapanese_ = false;
    int selectingCategoryIndex_ = 0;
    int observerTokens_[2] = {-1, -1};
    std::int64_t waveformDrawnTrackID_ = -1;

    AudioLibraryCategoryView* panel_ = nullptr;
    AudioLibraryListView* list_ = nullptr;
    AudioLibraryNavigationBar* navigationBar_ = nullptr;
    AudioLibraryToolBar* toolBar_ = nullptr;
    AudioLibraryWaveformView* waveform_ = nullptr;
    AudioLibraryIndicatorView* indicator_ = nullptr;
    QPointer<app::AlertController> activeAlert_;
    QPointer<app::AlertController> activeActionSheet_;

    // The pan in progress: where it began (screen points), the list's x then,
    // and the last two samples for the velocity.
    struct Pan {
        bool tracking = false, active = false;
        QPoint start, startInList;
        double lastX = 0, lastTime = 0, velocity = 0;
    } pan_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace nw::audiolib
