// The audio library screen's state and reactions without widgets: what each
// category's list shows (records, a page request, or the error row), the
// paging, the category and selection changes, sign-in and sign-out, the
// alerts, the tool-bar state, the track actions (upload, edit, download,
// favourites, delete, "Copy Audio") and playback (play, pause, the waveform
// strip's time text and position, the title scroll).
//
// The widget screen holds one, gives it the list (AudioLibraryListModel) and
// itself (AudioLibraryLogicScreen), and forwards its taps; the logic is the
// delegate of the service client, the player and the file database (the
// screen sets it as theirs). The service is reached only through the injected
// SoundCloudManager, the network's state only through the injected
// Reachability; tests run it against the service fake.
//
// Threads: main thread only. Every call, every delegate report it receives
// (the client, the player and the file database all report on the main
// queue) and every call it makes into the list, the screen and the clipboard.
// One piece runs elsewhere: a finished download's conversion into the
// library format goes to the work queue and its result back to the main queue.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "audiolib/AudioLibraryFileManager.h"
#include "audiolib/AudioLibraryLogicAlerts.h"
#include "audiolib/AudioLibraryPlayer.h"
#include "audiolib/AudioLibraryToolBarRules.h"
#include "audiolib/AudioLibraryTrackActions.h"
#include "audiolib/TrackInfoForm.h"
#include "audiolib/TrackRecordMapper.h"
#include "audiolib/soundcloud/Reachability.h"
#include "audiolib/soundcloud/SoundCloudApi.h"
#include "audiolib/soundcloud/SoundCloudManagerDelegate.h"
#include "platform/dispatch/Dispatch.h"

namespace nw::audiolib {

namespace soundcloud {
class SoundCloudManager;
}

// The track list as the logic drives it (the list view's operations). The
// screen implements it over its list widget; the tests drive a plain one
// over a TrackList. Main thread.
class AudioLibraryListModel {
public:
    virtual ~AudioLibraryListModel() = default;
    virtual void setLocalTracks(const std::vector<TrackRecord>& tracks) = 0;
    virtual void addSoundCloudTracks(const nlohmann::json& page, bool nextPageRequestable) = 0;
    virtual void clearAllTracks() = 0;
    virtual void stopRequestingWithDisablingRequest(bool disabling) = 0;
    virtual void showTrackList() = 0;
    // Copies the search field's text into the keyword used for requests.
    virtual void updateSearchKeyword() = 0;
    virtual std::string currentSearchKeyword() const = 0;
    virtual void clearSearchKeyword() = 0;
    virtual void selectTrackOfID(std::int64_t id) = 0;
    virtual const TrackRecord* selectedTrackInfo() const = 0;
    virtual std::int64_t selectedTrackID() const = 0;
    virtual void setPlayingTrackID(std::int64_t id) = 0;
    virtual std::int64_t playingTrackID() const = 0;
    virtual void setCanAccessSoundCloud(bool can) = 0;
    virtual void setRequestingTracks(bool requesting) = 0;
    virtual bool requestingTracks() const = 0;
    virtual std::int64_t rowCount() const = 0;  // rows of the table, the loading or error row included
    virtual bool isSelectedTrackPlayable(std::int64_t category) const = 0;
    virtual bool isSelectedTrackDownloadable(std::int64_t category) const = 0;
    virtual bool isSelectedTrackPublic(std::int64_t category) const = 0;
    virtual void downloadHighDefArtworkOfSelectedTrack() {}
    virtual void startCellMovingAnimation() {}
    // Redraws the strip's background for the selection (the service's image or a blank strip).
    virtual void updateWaveform() {}
    virtual void setWaveformData(const std::vector<float>& /*peaks*/) {}
    // The category whose rows the list shows (a list that asks its owner ignores it).
    virtual void setCategory(std::int64_t /*category*/) {}
};

// What the logic asks of the widget screen. Every call on the main thread;
// defaults do nothing so a test screen records only what it checks.
class AudioLibraryLogicScreen {
public:
    virtual ~AudioLibraryLogicScreen() = default;
    // One alert at a time: a new one replaces the one shown.
    virtual void showAlert(const AlertText& /*alert*/) {}
    virtual void showProgressIndicator() {}
    virtual void dismissProgressIndicator() {}
    virtual void updateProgressBar(float /*progress*/) {}  // < 0 hides the bar
    virtual void toolBarDidChange(const ToolBarState& /*state*/) {}
    virtual void setNavigationBarTitle(const std::string& /*title*/) {}
    // The panel: the user's name and avatar (none clears them), the sign-in button, the free space.
    virtual void setUserInfo(const std::optional<std::string>& /*name*/, const std::optional<std::string>& /*avatarURL*/) {}
    virtual void updateAuthenticationButton() {}
    virtual void updateDiskCapacityInfo() {}
    virtual void dismissCategoryView() {}
    // The track information form.
    virtual void updateTrackInfo(const TrackRecord* /*record*/) {}
    virtual void dismissTrackInfo() {}
    // The waveform strip.
    virtual bool isWaveformVisible() const { return false; }
    virtual void showWaveform() {}
    virtual void dismissWaveform() {}
    virtual void setWaveformTimeText(const std::string& /*text*/) {}
    virtual void setWaveformPosition(double /*fraction*/) {}
    virtual bool isWaveformTouching() const { return false; }
    virtual double waveformTouchPosition() const { return 0; }  // the finger's fraction, 0..1
    virtual std::int64_t waveformWidth() const { return 0; }    // points: the number of peaks
    virtual void setWaveformIndicatorAnimated(bool /*animated*/) {}
    virtual void setWaveformActive() {}  // the active background; takes touches
    // Runs scrollTitleOnNavigationBar() after `seconds` on the main queue.
    virtual void scheduleTitleScroll(double /*seconds*/) {}
};

class AudioLibraryLogic : public soundcloud::SoundCloudManagerDelegate,
                          public AudioLibraryPlayerDelegate,
                          public AudioLibraryFileManagerDelegate {
public:
    struct Dependencies {
        // Required: the client, the file database, the player and the list.
        soundcloud::SoundCloudManager* soundCloud = nullptr;
        AudioLibraryFileManager* files = nullptr;
        AudioLibraryPlayer* player = nullptr;
        std::shared_ptr<soundcloud::Reachability> reachability;  // nullptr: defaultReachability()
        AudioLibraryListModel* list = nullptr;
        AudioLibraryLogicScreen* screen = nullptr;   // nullptr: no widget side (a screen that does nothing)
        AudioLibraryClipboard* clipboard = nullptr;  // nullptr: "Copy Audio" checks only
        std::filesystem::path cachesFolder;          // empty: the platform's Library/Caches/
        std::string clientID;                        // passed with every streaming request
        // Where a finished download is converted off the main thread; nullptr: a global queue.
        std::shared_ptr<dispatch::Queue> workQueue;
        DeviceClass device = DeviceClass::Phone;
        InterfaceOrientation orientation = InterfaceOrientation::Portrait;
    };

    explicit AudioLibraryLogic(Dependencies deps);
    // Leaves the player without a delegate when it is this; the owner clears
    // the client's and the file database's delegate before this goes.
    ~AudioLibraryLogic() override;
    AudioLibraryLogic(const AudioLibraryLogic&) = delete;
    AudioLibraryLogic& operator=(const AudioLibraryLogic&) = delete;

    // Queries.
    std::int64_t selectedCategoryIndex() const { return category_; }
    bool isLocalCategorySelected() const { return isLocalCategory(category_); }
    bool canAccessInternet() const;
    bool canAccessSoundCloud() const;
    void setSoundCloudAppID(const std::string& id) { appID_ = id; }
    const std::string& soundCloudAppID() const { return appID_; }

    // Lists.
    void selectCategoryAtIndex(std::int64_t index) { category_ = index; }  // no reload
    void reloadTrackList();
    void requestSoundCloudTracksFromOffset(std::int64_t offset);
    void loadingCellDidAppear();
    void categoryDidChange(std::int64_t index);
    void trackSelectionDidChange();
    // The refresh item (or a reload by a reaction): nothing while a download runs.
    void refreshButtonDidTap();
    // Each appearance: the profile when signed in, the list, the tool bar, the
    // leftover download file deleted, the waveform forgotten. The panel's
    // update and the layout stay the screen's (it also skips this while the
    // track form is what it presents).
    void viewWillAppear();
    void doneButtonDidTap();           // stops and cancels; the screen dismisses itself afterwards
    void applicationWillResignActive();  // as the done button

    // Sign-in. presenter: the screen, opaque.
    void authenticationButtonDidTap(const void* presenter);
    void updateSoundCloudUserInfo();
    bool userInfoReceived() const { return userInfoReceived_; }

    // Tool bar.
    void setInterfaceOrientation(InterfaceOrientation orientation);  // rebuilds the set, keeps the play slot
    void updateBottomToolbarItems();
    const ToolBarState& toolBarState() const { return toolBar_; }  // empty until the first rebuild
    void setNavigationBarTitle(const std::string& title);  // marks the title ready for one scroll

    // Track actions. The screen shows the sheets and the form; these run their outcomes.
    // The form type for the info item: kTrackInfoTypeRename (local), kTrackInfoTypeEdit
    // (an own service track) or kTrackInfoTypeView (someone else's).
    int infoFormType() const;
    bool uploadEnabled() const;  // the upload form's done button
    // Upload of the active local track with the form's fields (form type 0).
    void uploadWithEditedInfo(const soundcloud::TrackFields& edited);
    // Save of a form of type 1 (rename) or 2 (service update).
    void saveEditsWithEditedInfo(const soundcloud::TrackFields& edited);
    bool downloadAllowed() const;   // false while a page is loading
    void startDownloadOfSelectedTrack();  // the sheet's "Download"
    bool favoriteNeedsConfirmation() const { return category_ == 3; }  // "Delete from favorites?"
    void addSelectedTrackToFavorites();
    void deleteTrackOfID(std::int64_t id);
    // "Copy Audio": the active local track's file URI on the clipboard, or the format alert.
    void showAudioHandOffView();
    // The action sheet's titles after "Cancel", for the current set and category.
    std::vector<std::string> actionSheetTitles() const;
    void cancelButtonDidTapOnIndicatorView();
    std::optional<std::filesystem::path> downloadTemporaryFilePath() const;
    void deleteDownloadTemporaryFile() const;
    // The active local track's file, for opening in another application; none without one.
    std::optional<std::filesystem::path> activeTrackPath() const;

    // Playback.
    void playButtonDidTap();
    void pauseButtonDidTap();
    void waveformButtonDidTap();
    void updateWaveform();
    // Peaks of the active local track, as many as the strip is wide; a running scan is aborted.
    void startAnalyzingWaveformDataOfActiveTrack();
    void updateWaveformInfo();
    void updateForPlaybackStop();
    void seekPositionDidChange(double fraction);
    // Scrolls the title once per new title; answers the scroll for the screen to animate.
    std::optional<TitleScroll> scrollTitleOnNavigationBar(double contentWidth, double viewWidth);
    std::int64_t waveformDrawnTrackID() const { return waveformDrawnTrackID_; }

    // The service client's reports.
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
    void someDataDidDownloadWithProgress(soundcloud::SoundCloudManager&, std::string_view chunk, float progress) override;
    void errorDidOccurWithRequest(soundcloud::SoundCloudManager&, const std::optional<soundcloud::SoundCloudError>& error,
                                  soundcloud::SoundCloudRequestKind kind) override;
    void requestDidCancel(soundcloud::SoundCloudManager&, soundcloud::SoundCloudRequestKind kind) override;

    // The player's reports.
    void stateDidChangeInAudioLibraryPlayer(AudioLibraryPlayer& player) override;
    void onTimerInAudioLibraryPlayer(AudioLibraryPlayer& player) override;
    void audioLibraryPlayerErrorDidOccur(AudioLibraryPlayer& player, const std::string& error) override;

    // The file database's report.
    void audioLibraryFileManagerWaveformAnalysisDidFinish(AudioLibraryFileManager& manager,
                                                                  const std::vector<float>& peaks) override;

private:
    void showAlert(const std::optional<AlertText>& alert);
    void setPlayPauseToPause(bool pause);
    void redrawWaveformOfSelection(std::int64_t id);
    // The end of a download, filed or not: the alert, the indicator and bar gone.
    void finishDownload(bool filed);
    ToolBarInputs toolBarInputs() const;

    AudioLibraryLogicScreen noScreen_;  // d_.screen when none is given
    Dependencies d_;
    std::int64_t category_ = 0;
    std::string appID_;
    bool userInfoReceived_ = false;
    bool readyForTitleScrolling_ = false;
    std::int64_t waveformDrawnTrackID_ = -1;
    // The track a running download files, taken when it started: the
    // selection may move on while it runs.
    struct PendingDownload {
        std::string title, format;
        std::int64_t duration = 0;
    };
    std::optional<PendingDownload> pendingDownload_;
    ToolBarState toolBar_;
    // Main thread: the logic still lives when a download's filing comes back from its worker.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace nw::audiolib
