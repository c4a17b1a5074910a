// The screen's lists: what each category shows, the pages of the service
// categories, the reactions to a category or selection change, sign-in and
// sign-out, and the service's reports and errors.
#include <QTimer>

#include "audiolib/views/AudioLibraryIndicatorView.h"
#include "audiolib/views/AudioLibraryViewController.h"
#include "audiolib/views/AudioLibraryViewControllerAlerts.h"

namespace nw::audiolib {

using soundcloud::SoundCloudRequestKind;

// Fills the list for the selected category and keeps it in step with the service. Local categories
// are read from the file manager at once; service categories are cleared, requested page by page
// and filled when the reception callback arrives. The list's requesting flag ties these steps
// together: it is set with a request and cleared on reception, and it stops the loading row from
// asking twice. Changes of category, sign-in and sign-out all end in reloadTrackList when the
// shown content is affected.
int AudioLibraryViewController::selectedCategoryIndexValue() const {
    return panel_ ? panel_->selectedCategoryIndex() : selectingCategoryIndex_;
}

// Writes to the same place selectedCategoryIndexValue reads from: the panel once it exists, the
// stored index before that.
void AudioLibraryViewController::selectCategoryAtIndex(int index) {
    if (panel_)
        panel_->setSelectedCategoryIndex(index);
    else
        selectingCategoryIndex_ = index;
}

bool AudioLibraryViewController::canAccessInternet() const { return service_->isNetworkReachable(); }

// Needed for categories 2 and 3, which depend on the signed-in user; category 4 needs only the
// network.
bool AudioLibraryViewController::canAccessSoundCloud() const {
    return canAccessInternet() && service_->isAuthenticated();
}

void AudioLibraryViewController::reloadTrackList() {
    if (!list_) return;
    const int c = selectedCategoryIndexValue();
    // Signed out but online, category 2 or 3 is emptied and disabled here, while category 4 passes
    // on to the last branch and is requested.
    if (((c == 2 || c == 3) && !canAccessSoundCloud()) || (c == 4 && !canAccessInternet())) {
        list_->clearAllTracks();
        list_->setCanAccessSoundCloud(false);
        list_->stopRequestingWithDisablingRequest(true);
    } else if (c == 0 || c == 1) {
        // The database is brought up to date before the track vectors are read, and the active
        // track is selected only after its rows are in the list.
        files_->updateAudioFileDatabase();
        list_->setLocalTracks(c == 0 ? files_->recordedTracks() : files_->downloadedTracks());
        list_->selectTrackOfID(files_->activeTrackID());
    } else {
        // The old rows go first, because the reply arrives later and its tracks are added to what
        // the list holds.
        list_->clearAllTracks();
        list_->setCanAccessSoundCloud(true);
        requestSoundCloudTracksFromOffset(0);
    }
    list_->showTrackList();
}

// An offset of 0 or less asks for the first page with the category's filters; any positive offset
// just follows the service's next link, whatever its size.
void AudioLibraryViewController::requestSoundCloudTracksFromOffset(std::int64_t offset) {
    const int c = selectedCategoryIndexValue();
    if (offset <= 0) {
        // The base items (limit 25, newest first, paged by next_href); the
        // public list adds the search keyword and this app's id when set.
        if (c == 4) {
            // Only an offset of exactly 0 takes up the keyword anew; a negative one repeats the
            // first page with the keyword already held.
            if (offset == 0) list_->updateSearchKeyword();
            service_->requestGlobalTrackInfoWithFilters(soundcloud::listFilters(true, list_->searchKeyword(), appID_));
        } else if (c == 3) {
            service_->requestFavoriteTrackInfoWithFilters(soundcloud::listFilters(false, "", ""));
        } else {
            service_->requestUploadedTrackInfoWithFilters(soundcloud::listFilters(false, "", ""));
        }
    } else {
        service_->requestTrackInfoWithNextHref();
    }
    // Until the reply clears this, loadingCellDidAppearInAudioLibraryListView returns early, so
    // scrolling can't send the same request again.
    list_->setRequestingTracks(true);
    updateRefreshButton();
}

void AudioLibraryViewController::loadingCellDidAppearInAudioLibraryListView(AudioLibraryListView& list) {
    if (list.requestingTracks()) return;
    // One row is left out of the count. With 26 rows the offset is 25 and the next page is
    // fetched; with a single row it is 0 and the first page is requested.
    requestSoundCloudTracksFromOffset(list.rowCount() - 1);
}

void AudioLibraryViewController::trackInfoReceptionDidFinishWithInfo(soundcloud::SoundCloudManager&,
                                                                     const nlohmann::json& tracks,
                                                                     bool nextPageRequestable) {
    if (!list_) return;
    list_->addSoundCloudTracks(tracks, nextPageRequestable);
    // The flag is cleared before the list is shown, so a loading row that appears then may request
    // the next page.
    list_->setRequestingTracks(false);
    list_->showTrackList();
    updateRefreshButton();
}

void AudioLibraryViewController::categoryDidChangeInAudioLibraryCategoryView(AudioLibraryCategoryView&) {
    // The list is told to stop requesting only if a request was really cancelled.
    if (service_->cancelTrackInfoRequest()) {
        list_->stopRequestingWithDisablingRequest(true);
        updateRefreshButton();
    }
    player_->stop();
    waveform_->dismissViewAnimated(true);
    // Cleared before the reload, as a request for category 4 carries the list's keyword.
    list_->clearSearchKeyword();
    setNavigationBarTitle("");
    reloadTrackList();
    updateBottomToolbarItems();
    dismissCategoryViewAnimated(true);
}

void AudioLibraryViewController::trackSelectionDidChangeInAudioLibraryListView(AudioLibraryListView& list) {
    const TrackRecord* info = list.selectedTrackInfo();
    if (!info) return;
    // For a local track the active ID matters beyond the highlight: playButtonDidTap takes the
    // file to play from files_->activeTrack(), not from the list.
    if (isLocalCategorySelected()) files_->setActiveTrackID(trackrecord::idOf(*info));
    setNavigationBarTitle(trackrecord::text(*info, "title"));
    updateBottomToolbarItems();
    // A hidden strip is left alone; waveformButtonDidTap brings it up to date when it is opened.
    if (waveform_->visible()) updateWaveform();
    if (!isLocalCategorySelected()) list.downloadHighDefArtworkOfSelectedTrack();
}

void AudioLibraryViewController::audioLibraryCategoryViewAuthenticationButtonDidTap(AudioLibraryCategoryView& panel) {
    if (!service_->isAuthenticated()) {
        service_->showLoginViewWithPresentedViewController(this);
        return;
    }
    service_->cancelAllRequests();
    service_->logOut();
    // If the service still reports a session after logOut, the panel keeps its name and picture.
    if (service_->isAuthenticated()) return;
    panel.updateAuthenticationButton();
    panel.setUserName(std::nullopt);
    panel.setAvatarImageOfURL(std::nullopt);
    // Reset so that the next sign-in asks for the profile again; updateSoundCloudUserInfo skips
    // the request while this is true.
    userInfoReceived_ = false;
    updateBottomToolbarItems();
    if (!isLocalCategorySelected()) refreshButtonDidTap(false);
}

void AudioLibraryViewController::authenticationDidSucceedInSoundCloudManager(soundcloud::SoundCloudManager&) {
    if (!panel_) return;
    panel_->updateAuthenticationButton();
    updateSoundCloudUserInfo();
    updateBottomToolbarItems();
    if (!isLocalCategorySelected()) refreshButtonDidTap(false);
}

void AudioLibraryViewController::authenticationDidFailWithError(soundcloud::SoundCloudManager&,
                                                                const soundcloud::SoundCloudError& error) {
    // A sign-in the user cancelled gets no alert.
    if (alerts::isCancelledSignIn(error)) return;
    showAlertViewWithTitle("Failed to log into SoundCloud", std::nullopt);
}

void AudioLibraryViewController::updateSoundCloudUserInfo() {
    // Online, the profile is requested once until the flag is reset. Offline, a name and picture
    // already shown are removed and the flag is reset, so they are fetched again later.
    if (canAccessInternet()) {
        if (!userInfoReceived_) service_->requestUserInfo();
    } else if (userInfoReceived_ && panel_) {
        panel_->setUserName(std::nullopt);
        panel_->setAvatarImageOfURL(std::nullopt);
        userInfoReceived_ = false;
    }
}

void AudioLibraryViewController::userInfoReceptionDidFinishWithInfo(soundcloud::SoundCloudManager&,
                                                                    const nlohmann::json& profile) {
    if (!panel_) return;
    const auto text = [&](const char* key) -> std::optional<std::string> {
        // The key is tested first because operator[] on a const JSON object requires it to exist.
        // A missing or non-string value becomes nullopt, which the panel setters also receive on
        // sign-out.
        if (profile.is_object() && profile.contains(key) && profile[key].is_string())
            return profile[key].get<std::string>();
        return std::nullopt;
    };
    panel_->setUserName(text("username"));
    panel_->setAvatarImageOfURL(text("avatar_url"));
    userInfoReceived_ = true;
}

void AudioLibraryViewController::errorDidOccurWithRequest(soundcloud::SoundCloudManager&,
                                                          const std::optional<soundcloud::SoundCloudError>& error,
                                                          SoundCloudRequestKind kind) {
    // A profile error has no view to put right and goes straight to the alert that ends every
    // kind.
    if (kind == SoundCloudRequestKind::Profile) {
    } else if (kind == SoundCloudRequestKind::TrackList) {
        if (list_) {
            list_->setCanAccessSoundCloud(false);
            list_->stopRequestingWithDisablingRequest(false);
            list_->showTrackList();
            updateRefreshButton();
        }
    } else {
        if (indicator_) indicator_->dismissViewAnimated(true);
        // A failed download may leave a partial file, which is removed here as it is in
        // requestDidCancel.
        if (kind == SoundCloudRequestKind::Download) deleteDownloadTemporaryFile();
    }
    const alerts::AlertText text = alerts::alertForError(error, kind, canAccessInternet());
    showAlertViewWithTitle(text.title, text.message);
}

void AudioLibraryViewController::requestDidCancel(soundcloud::SoundCloudManager&, SoundCloudRequestKind kind) {
    if (indicator_) indicator_->dismissViewAnimated(true);
    // No new player state may follow a cancelled stream, so the handler is run by hand to bring
    // the button and strip in line with the player.
    if (kind == SoundCloudRequestKind::Streaming) stateDidChangeInAudioLibraryPlayer(*player_);
    if (kind == SoundCloudRequestKind::Download) deleteDownloadTemporaryFile();
}

// Sign-in and sign-out pass false and reload at once. A tap on the bar first closes an open sheet
// or form, and if there was one, that is all it does.
void AudioLibraryViewController::refreshButtonDidTap(bool fromBar) {
    if (fromBar && dismissVisibleActionSheetAndTrackInfo()) return;
    // Tested before the player is stopped, so a refresh refused during a download doesn't
    // interrupt playback.
    if (service_->isDownloadingTrack()) return;
    player_->stop();
    reloadTrackList();
}

}  // namespace nw::audiolib
