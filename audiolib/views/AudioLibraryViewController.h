// The audio library screen: the category panel at the left, the track list
// over it (with the navigation bar at its top and the tool bar at its
// bottom), the waveform strip that slides up above the tool bar and the busy
// overlay over everything. The main screen makes it once, with the
// sound-sharing client info ("clientID", "clientSecret", "redirectURL", read
// from the settings), presents it over itself on "show_audio_library" and
// files every mixdown through its audioFileManager().
//
// It owns the preview player and the service client, uses the process's file
// database, and holds the screen's plain logic (AudioLibraryLogic), which is
// their delegate; the screen is its views' delegate, forwards their taps to
// the logic and carries out what the logic asks of the widgets. The client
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
#include "audiolib/AudioLibraryLogic.h"
#include "audiolib/AudioLibraryPlayer.h"
#include "audiolib/soundcloud/SoundCloudManager.h"
#include "audiolib/views/AudioLibraryCategoryView.h"
#include "audiolib/views/AudioLibraryListView.h"
#include "audiolib/views/AudioLibraryToolBar.h"
#include "audiolib/views/AudioLibraryTrackInfoViewController.h"
#include "audiolib/views/AudioLibraryWaveformView.h"

namespace nw::platform::audio {
class AudioDriver;
}

namespace nw::audiolib {

class AudioLibraryIndicatorView;
class AudioLibraryNavigationBar;
class AudioLibraryTrackInfoViewController;

class AudioLibraryViewController : public QWidget,
                                   private AudioLibraryLogicScreen,
                                   private AudioLibraryListViewDelegate,
                                   private AudioLibraryCategoryViewDelegate,
                                   private AudioLibraryWaveformViewDelegate,
                                   private AudioLibraryTrackInfoViewControllerDelegate {
public:
    // What the screen stands on; the defaults are the app's own.
    struct Environment {
        // The client's settings and seams; the client info given to the
        // constructor is put into `service.clientInfo`. The reachability
        // here is also the screen's.
        soundcloud::SoundCloudManager::Options service;
        AudioLibraryFileManager* fileManager = nullptr;  // nullptr: the shared one
        // What the preview player plays on; nullptr: the platform's default.
        std::shared_ptr<platform::audio::AudioDriver> previewDriver;
        net::HttpClientOptions pictures;  // the list's and the panel's picture fetches
        // Where "Copy Audio" puts the file URI; nullptr: the system clipboard.
        AudioLibraryClipboard* clipboard = nullptr;
    };

    explicit AudioLibraryViewController(std::map<std::string, std::string> soundCloudClientInfo,
                                        QWidget* parent = nullptr);
    AudioLibraryViewController(std::map<std::string, std::string> soundCloudClientInfo, Environment environment,
                               QWidget* parent = nullptr);
    ~AudioLibraryViewController() override;

    void setSoundCloudAppID(const std::string& appID);
    const std::string& soundCloudAppID() const { return logic_->soundCloudAppID(); }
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
    int selectedCategoryIndexValue() const { return static_cast<int>(logic_->selectedCategoryIndex()); }
    bool isLocalCategorySelected() const { return logic_->isLocalCategorySelected(); }
    bool canAccessInternet() const { return logic_->canAccessInternet(); }
    bool canAccessSoundCloud() const { return logic_->canAccessSoundCloud(); }
    bool categoryViewVisible() const override { return categoryViewVisible_; }

    // The frame: the panel's slide and the layout for the screen's size
    // (wider than high is landscape).
    void setCategoryViewVisible(bool visible);
    void showCategoryViewAnimated(bool animated);
    void dismissCategoryViewAnimated(bool animated);
    void updateForOrientation();
    bool isLandscape() const { return width() > height(); }
    bool sideBySide() const;

    // The pan of both recognisers: the phase, the horizontal translation
    // (points) and velocity (points per second) in the screen, and where it
    // began in the list.
    enum class PanPhase { Began, Changed, Ended, Cancelled };
    void listViewDidPan(PanPhase phase, double translationX, double velocityX, QPoint startInList);

    // Tool-bar and navigation actions; `fromBar` is the sender check (a tap
    // on the bar, or a call from a sheet or the screen itself).
    void doneButtonDidTap();
    // The escape gesture: refused while the busy overlay is up, else Done.
    bool accessibilityPerformEscape();
    void categoryButtonDidTap();
    void toolBarItemDidTap(AudioLibraryToolBar::Item item, bool fromBar = true);
    bool dismissVisibleActionSheetAndTrackInfo();
    void refreshBottomToolbarItems();

    // The track information form, presented over the screen.
    void showTrackInfoView(std::int32_t type);
    void dismissTrackInfoViewAnimated(bool animated);
    bool isTrackInfoViewVisible() const;

    // The app's life cycle.
    void applicationWillResignActive();
    void applicationWillEnterForeground();

    // What the tests look at.
    AudioLibraryLogic& logic() { return *logic_; }
    AudioLibraryPlayer& audioPlayer() { return *player_; }
    soundcloud::SoundCloudManager& soundCloudManager() { return *service_; }
    AudioLibraryListView* listView() const { return list_; }
    AudioLibraryCategoryView* categoryView() const { return panel_; }
    AudioLibraryWaveformView* waveformView() const { return waveform_; }
    AudioLibraryIndicatorView* indicatorView() const { return indicator_; }
    AudioLibraryToolBar* toolBar() const { return toolBar_; }
    AudioLibraryNavigationBar* navigationBar() const { return navigationBar_; }
    AudioLibraryTrackInfoViewController* trackInfoViewController() const { return trackInfo_; }
    app::AlertController* activeAlert() const { return activeAlert_; }
    app::AlertController* activeActionSheet() const { return activeActionSheet_; }

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    class ListAdapter;
    class SystemClipboard;

    // What the logic asks of the widgets.
    void showAlert(const AlertText& alert) override;
    void showProgressIndicator() override;
    void dismissProgressIndicator() override;
    void updateProgressBar(float progress) override;
    void toolBarDidChange(const ToolBarState& state) override;
    void setNavigationBarTitle(const std::string& title) override;
    void setUserInfo(const std::optional<std::string>& name, const std::optional<std::string>& avatarURL) override;
    void updateAuthenticationButton() override;
    void updateDiskCapacityInfo() override;
    void dismissCategoryView() override { dismissCategoryViewAnimated(true); }
    void updateTrackInfo(const TrackRecord* record) override;
    void dismissTrackInfo() override { dismissTrackInfoViewAnimated(true); }
    bool isWaveformVisible() const override;
    void showWaveform() override;
    void dismissWaveform() override;
    void setWaveformTimeText(const std::string& text) override;
    void setWaveformPosition(double fraction) override;
    bool isWaveformTouching() const override;
    double waveformTouchPosition() const override;
    std::int64_t waveformWidth() const override;
    void setWaveformIndicatorAnimated(bool animated) override;
    void setWaveformActive() override;
    void scheduleTitleScroll(double seconds) override;
    // List.
    std::int64_t selectedCategoryIndex() override { return logic_->selectedCategoryIndex(); }
    void trackSelectionDidChangeInAudioLibraryListView(AudioLibraryListView&) override;
    void loadingCellDidAppearInAudioLibraryListView(AudioLibraryListView&) override;
    void audioLibraryListViewDeleteButtonOnCellDidTapForTrackOfID(AudioLibraryListView&, std::int64_t id) override;
    void highDefArtworkDidDownloadInAudioLibraryListView(AudioLibraryListView&) override;
    void cellMovingAnimationDidFinishInAudioLibraryListView(AudioLibraryListView&) override;
    // Panel.
    void categoryDidChangeInAudioLibraryCategoryView(AudioLibraryCategoryView&) override;
    void audioLibraryCategoryViewAuthenticationButtonDidTap(AudioLibraryCategoryView&) override;
    // Waveform strip.
    void audioLibraryWaveformViewWillAppearAnimated(AudioLibraryWaveformView&, bool) override {}
    void audioLibraryWaveformViewWillDissappearAnimated(AudioLibraryWaveformView&, bool) override {}
    void touchDidMoveInAudioLibraryWaveformView(AudioLibraryWaveformView&) override;
    void audioLibraryWaveformViewPositionDidChange(AudioLibraryWaveformView&, double position) override;
    void drawingDidFinishInAudioLibraryWaveformView(AudioLibraryWaveformView&) override {}
    // Track information form.
    void doneButtonDidTap(AudioLibraryTrackInfoViewController& form, QAbstractButton* button) override;
    void cancelButtonDidTap(AudioLibraryTrackInfoViewController& form, QAbstractButton* button) override;
    void audioLibraryTrackInfoViewWillAppear(AudioLibraryTrackInfoViewController& form) override;

    void loadView();
    void viewWillAppear();
    void layOutWaveform();
    void setListX(int x);
    void showConfirmationSheet(const std::string& title, const std::string& confirm, bool destructive,
                               std::function<void()> action);
    void showActionSheet();
    void presentSheet(std::unique_ptr<app::AlertController> sheet);
    void sheetDidFinish();
    void scrollTitleOnNavigationBar();
    InterfaceOrientation orientation() const;

    std::string soundCloudClientID_;
    std::string redirectURL_;
    Environment env_;
    AudioLibraryFileManager* files_ = nullptr;
    std::unique_ptr<AudioLibraryPlayer> player_;
    std::unique_ptr<soundcloud::SoundCloudManager> service_;
    std::unique_ptr<SystemClipboard> systemClipboard_;
    std::unique_ptr<ListAdapter> listAdapter_;
    std::unique_ptr<AudioLibraryLogic> logic_;

    bool presented_ = false;
    bool categoryViewVisible_ = true;
    bool voiceOverInJapanese_ = false;
    int observerTokens_[2] = {-1, -1};
    int laidOutLandscape_ = -1;  // the orientation of the last layout; -1 before the first

    AudioLibraryCategoryView* panel_ = nullptr;
    AudioLibraryListView* list_ = nullptr;
    AudioLibraryNavigationBar* navigationBar_ = nullptr;
    AudioLibraryToolBar* toolBar_ = nullptr;
    AudioLibraryWaveformView* waveform_ = nullptr;
    AudioLibraryIndicatorView* indicator_ = nullptr;
    AudioLibraryTrackInfoViewController* trackInfo_ = nullptr;
    QPointer<app::AlertController> activeAlert_;
    QPointer<app::AlertController> activeActionSheet_;

    // The pan in progress: where it began (screen points and in the list),
    // and the last sample for the velocity.
    struct Pan {
        bool tracking = false, active = false;
        QPoint start, startInList;
        double lastX = 0, lastTime = 0, velocity = 0;
    } pan_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace nw::audiolib
