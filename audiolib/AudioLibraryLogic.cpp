/*
 * Turns taps and the reports of the service client, the player and the file database into calls on
 * the list and the screen. `category_` picks the branch nearly everywhere: local categories read
 * the file database at once, the others send a request whose answer comes back later as a delegate
 * call. Tool-bar changes go through toolBarInputs(), so the state it reads has to be updated
 * before a rebuild. A download passes from the tap through its chunks into a temporary file, then
 * to a worker for conversion, and ends in finishDownload() on the main queue.
 */
#include "audiolib/AudioLibraryLogic.h"

#include <system_error>
#include <utility>

#include <nlohmann/json.hpp>

#include "audiolib/AudioLibraryLogicPlayback.h"
#include "audiolib/soundcloud/SoundCloudManager.h"
#include "platform/cloud/CloudAddress.h"
#include "platform/foundation/Paths.h"

namespace nw::audiolib {

namespace fs = std::filesystem;
using soundcloud::SoundCloudError;
using soundcloud::SoundCloudManager;
using soundcloud::SoundCloudRequestKind;

namespace {

// Tells a missing key from one that is present with an unusable value; playButtonDidTap() treats
// the two differently.
bool hasKey(const TrackRecord& record, const char* key) { return record.find(key) != record.end(); }

}  // namespace

// ---- The logic ----

AudioLibraryLogic::AudioLibraryLogic(Dependencies deps) : d_(std::move(deps)) {
    // Fills in the optional dependencies so that later code can use them without null checks. The
    // clipboard is the exception and is tested where it is used. The client, files, player and
    // list are dereferenced unchecked and must be given.
    if (!d_.reachability) d_.reachability = soundcloud::defaultReachability();
    if (d_.cachesFolder.empty()) d_.cachesFolder = foundation::cachesDirectory();
    // Points into this same object, which works because the logic can be neither copied nor
    // assigned.
    if (!d_.screen) d_.screen = &noScreen_;
    if (!d_.workQueue) d_.workQueue = dispatch::globalQueue();
    // The tool bar is built on the first appearance: the screen is made hidden at launch.
}

AudioLibraryLogic::~AudioLibraryLogic() {
    // The player reports a stop when its owner stops it later; it must not reach this object then.
    if (d_.player->delegate() == this) d_.player->setDelegate(nullptr);
}

bool AudioLibraryLogic::canAccessInternet() const { return d_.reachability->isReachable(); }

bool AudioLibraryLogic::canAccessSoundCloud() const {
    return canAccessInternet() && d_.soundCloud->isAuthenticated();
}

void AudioLibraryLogic::showAlert(const std::optional<AlertText>& alert) {
    // An absent alert, or one with neither title nor message, shows nothing, so callers can hand
    // over an alert builder's result without looking at it.
    if (!alert || (!alert->title && !alert->message)) return;
    d_.screen->showAlert(*alert);
}

// ---- Lists ----

void AudioLibraryLogic::reloadTrackList() {
    auto& list = *d_.list;
    list.setCategory(category_);
    const std::int64_t c = category_;
    // Categories 2 (own uploads) and 3 (favourites) need a signed-in user; 4 (search) needs only
    // the network. When that is missing the list is emptied and no request is sent.
    if (((c == 2 || c == 3) && !canAccessSoundCloud()) || (c == 4 && !canAccessInternet())) {
        list.clearAllTracks();
        list.setCanAccessSoundCloud(false);
        list.stopRequestingWithDisablingRequest(true);
    } else if (isLocalCategory(c)) {
        // Brought up to date first, because the tracks and the active id read below come from this
        // database.
        d_.files->updateAudioFileDatabase();
        list.setLocalTracks(c == 0 ? d_.files->recordedTracks() : d_.files->downloadedTracks());
        list.selectTrackOfID(d_.files->activeTrackID());
    } else {
        list.clearAllTracks();
        list.setCanAccessSoundCloud(true);
        // Only sends the request. The tracks arrive in trackInfoReceptionDidFinishWithInfo(), so
        // the list shown below has none yet.
        requestSoundCloudTracksFromOffset(0);
    }
    list.showTrackList();
}

void AudioLibraryLogic::requestSoundCloudTracksFromOffset(std::int64_t offset) {
    net::QueryItems filters = {{"limit", "25"}, {"order", "created_at"}, {"linked_partitioning", "true"}};
    // The offset is not sent to the service; its sign only chooses between a first page and the
    // next one. Zero also takes over the search field's text, while a negative offset searches
    // again with the keyword already held.
    if (offset <= 0) {
        if (category_ == 4) {
            if (offset == 0) d_.list->updateSearchKeyword();
            const std::string keyword = d_.list->currentSearchKeyword();
            if (!keyword.empty()) filters.emplace_back("q", keyword);
            if (!appID_.empty()) filters.emplace_back("created_with_app_id", appID_);
            d_.soundCloud->requestGlobalTrackInfoWithFilters(filters);
        } else if (category_ == 3) {
            d_.soundCloud->requestFavoriteTrackInfoWithFilters(filters);
        } else {
            d_.soundCloud->requestUploadedTrackInfoWithFilters(filters);
        }
    } else {
        // Further pages follow the link the client holds from the page before, so the filters
        // built above are not used here.
        d_.soundCloud->requestTrackInfoWithNextHref();
    }
    // Holds back loadingCellDidAppear() until the answer, an error or a category change clears it.
    // It is set before the tool bar is rebuilt, because toolBarInputs() reads it.
    d_.list->setRequestingTracks(true);
    updateBottomToolbarItems();
}

void AudioLibraryLogic::loadingCellDidAppear() {
    // The loading row can appear again while its page is still on the way; without this check each
    // appearance would send another request.
    if (d_.list->requestingTracks()) return;
    // The loading row itself is not a track. With 25 tracks and that row, 26 - 1 = 25 asks for the
    // next page; with the loading row alone, 1 - 1 = 0 asks for the first.
    requestSoundCloudTracksFromOffset(d_.list->rowCount() - 1);
}

void AudioLibraryLogic::categoryDidChange(std::int64_t index) {
    // Set before anything else, since the reload and the tool bar below read it.
    category_ = index;
    // A page requested for the old category must not land in the new list. The requesting flag is
    // cleared with it, or loadingCellDidAppear() would go on returning early.
    if (d_.soundCloud->cancelTrackInfoRequest()) {
        d_.list->stopRequestingWithDisablingRequest(true);
        d_.list->setRequestingTracks(false);  // the tool bar follows after the reload below
    }
    d_.player->stop();
    d_.screen->dismissWaveform();
    waveformDrawnTrackID_ = -1;  // another list: its ids may repeat the last one's
    // Cleared before the reload, which uses the keyword when the new category is 4.
    d_.list->clearSearchKeyword();
    setNavigationBarTitle("");
    reloadTrackList();
    // Needed although the reload may already have done it: only its request branch rebuilds the
    // tool bar, not the local or the no-access branch.
    updateBottomToolbarItems();
    if (!isSideBySide(d_.device, d_.orientation)) d_.screen->dismissCategoryView();
}

void AudioLibraryLogic::trackSelectionDidChange() {
    const TrackRecord* info = d_.list->selectedTrackInfo();
    if (!info) {
        d_.screen->updateTrackInfo(nullptr);
        return;
    }
    // Comes before the calls below: the tool bar reads the active track's duration, and the
    // waveform scan works on the active track, not on the list's selection.
    if (isLocalCategorySelected()) d_.files->setActiveTrackID(trackrecord::idOf(*info));
    setNavigationBarTitle(trackrecord::text(*info, "title"));
    updateBottomToolbarItems();
    if (d_.screen->isWaveformVisible()) updateWaveform();
    // Asks the list again instead of reusing `info`, so the form gets the selection as it stands
    // after the calls above.
    d_.screen->updateTrackInfo(d_.list->selectedTrackInfo());
    if (!isLocalCategorySelected()) d_.list->downloadHighDefArtworkOfSelectedTrack();
}

void AudioLibraryLogic::refreshButtonDidTap() {
    // Renames, deletions, sign-in and sign-out reload through here too, so a running download
    // holds back their reload as well.
    if (d_.soundCloud->isDownloadingTrack()) return;
    d_.player->stop();
    reloadTrackList();
}

void AudioLibraryLogic::viewWillAppear() {
    if (d_.soundCloud->isAuthenticated()) updateSoundCloudUserInfo();
    reloadTrackList();
    updateBottomToolbarItems();
    deleteDownloadTemporaryFile();
    // Makes the next play or waveform update draw the strip again, even for the track drawn last.
    waveformDrawnTrackID_ = -1;
}

void AudioLibraryLogic::doneButtonDidTap() {
    d_.player->stop();
    d_.soundCloud->cancelAllRequests();
}

void AudioLibraryLogic::applicationWillResignActive() { doneButtonDidTap(); }

// ---- Sign-in ----

void AudioLibraryLogic::authenticationButtonDidTap(const void* presenter) {
    auto& sc = *d_.soundCloud;
    if (!sc.isAuthenticated()) {
        sc.showLoginViewWithPresentedViewController(presenter);
        return;
    }
    // Requests are cancelled while the user is still signed in, and the screen changes only once
    // the client confirms that the sign-out took effect.
    sc.cancelAllRequests();
    sc.logOut();
    if (sc.isAuthenticated()) return;
    d_.screen->updateAuthenticationButton();
    d_.screen->setUserInfo(std::nullopt, std::nullopt);
    userInfoReceived_ = false;
    updateBottomToolbarItems();
    // Signed out, categories 2 and 3 now lose their tracks, while a search is requested anew
    // because it needs no account.
    if (!isLocalCategorySelected()) refreshButtonDidTap();
}

void AudioLibraryLogic::updateSoundCloudUserInfo() {
    if (canAccessInternet()) {
        // The profile is fetched once and then kept. Going offline clears it below, so the next
        // update with a connection fetches it again.
        if (!userInfoReceived_) d_.soundCloud->requestUserInfo();
    } else if (userInfoReceived_) {
        d_.screen->setUserInfo(std::nullopt, std::nullopt);
        userInfoReceived_ = false;
    }
}

void AudioLibraryLogic::authenticationDidSucceedInSoundCloudManager(SoundCloudManager&) {
    d_.screen->updateAuthenticationButton();
    updateSoundCloudUserInfo();
    updateBottomToolbarItems();
    if (!isLocalCategorySelected()) refreshButtonDidTap();
}

void AudioLibraryLogic::authenticationDidFailWithError(SoundCloudManager&, const SoundCloudError& error) {
    showAlert(alertForSignInError(error));
}

void AudioLibraryLogic::userInfoReceptionDidFinishWithInfo(SoundCloudManager&, const nlohmann::json& profile) {
    // A key that is missing or not a string gives none, which clears that part of the panel. The
    // profile still counts as received and is not requested again for it.
    auto textOf = [&](const char* key) -> std::optional<std::string> {
        if (profile.is_object() && profile.contains(key) && profile[key].is_string()) return profile[key].get<std::string>();
        return std::nullopt;
    };
    d_.screen->setUserInfo(textOf("username"), textOf("avatar_url"));
    userInfoReceived_ = true;
}

void AudioLibraryLogic::trackInfoReceptionDidFinishWithInfo(SoundCloudManager&, const nlohmann::json& tracks,
                                                            bool nextPageRequestable) {
    d_.list->addSoundCloudTracks(tracks, nextPageRequestable);
    // Cleared before the list is shown and the tool bar rebuilt, as toolBarInputs() reads this
    // flag.
    d_.list->setRequestingTracks(false);
    d_.list->showTrackList();
    updateBottomToolbarItems();
}

// ---- Errors and cancellations ----

void AudioLibraryLogic::errorDidOccurWithRequest(SoundCloudManager&, const std::optional<SoundCloudError>& error,
                                                 SoundCloudRequestKind kind) {
    // A failed profile request leaves list and indicator alone. A failed page ends the list's
    // requesting state. Other kinds take down the progress indicator, and a failed download also
    // loses its partial file. The alert is decided for all of them at the end.
    if (kind == SoundCloudRequestKind::Profile) {
        // no state change
    } else if (kind == SoundCloudRequestKind::TrackList) {
        d_.list->setCanAccessSoundCloud(false);
        d_.list->stopRequestingWithDisablingRequest(false);
        d_.list->setRequestingTracks(false);
        updateBottomToolbarItems();
    } else {
        d_.screen->dismissProgressIndicator();
        if (kind == SoundCloudRequestKind::Download) deleteDownloadTemporaryFile();
    }
    showAlert(alertForRequestError(error, kind, canAccessInternet()));
}

void AudioLibraryLogic::requestDidCancel(SoundCloudManager&, SoundCloudRequestKind kind) {
    d_.screen->dismissProgressIndicator();
    // Runs the player's state reaction by hand. If the player is stopped, this clears the
    // streaming URL and the playing id and puts the play item back.
    if (kind == SoundCloudRequestKind::Streaming) stateDidChangeInAudioLibraryPlayer(*d_.player);
    if (kind == SoundCloudRequestKind::Download) deleteDownloadTemporaryFile();
}

// ---- Tool bar ----

ToolBarInputs AudioLibraryLogic::toolBarInputs() const {
    ToolBarInputs in;
    in.device = d_.device;
    in.orientation = d_.orientation;
    in.category = category_;
    in.internet = canAccessInternet();
    in.service = canAccessSoundCloud();
    in.selected = d_.list->selectedTrackInfo() != nullptr;
    in.selectionPlayable = d_.list->isSelectedTrackPlayable(category_);
    in.selectionDownloadable = d_.list->isSelectedTrackDownloadable(category_);
    in.selectionPublic = d_.list->isSelectedTrackPublic(category_);
    in.requestingTracks = d_.list->requestingTracks();
    in.activeTrackDuration = d_.files->durationOfTrackOfID(d_.files->activeTrackID());
    // Taken from the bar now shown, so an ordinary rebuild keeps play or pause as it is.
    // setPlayPauseToPause() overrides this one input to switch the item.
    in.pauseInPlaySlot = toolBar_.contains(ToolBarItem::Pause);
    return in;
}

void AudioLibraryLogic::updateBottomToolbarItems() {
    toolBar_ = audiolib::toolBarState(toolBarInputs());
    d_.screen->toolBarDidChange(toolBar_);
}

void AudioLibraryLogic::setInterfaceOrientation(InterfaceOrientation orientation) {
    d_.orientation = orientation;
    updateBottomToolbarItems();  // the play slot keeps the pause item
}

void AudioLibraryLogic::setPlayPauseToPause(bool pause) {
    // With the wanted item already in place the screen is not told again.
    if (toolBar_.contains(pause ? ToolBarItem::Pause : ToolBarItem::Play)) return;
    ToolBarInputs in = toolBarInputs();
    in.pauseInPlaySlot = pause;
    toolBar_ = audiolib::toolBarState(in);
    d_.screen->toolBarDidChange(toolBar_);
}

void AudioLibraryLogic::setNavigationBarTitle(const std::string& title) {
    d_.screen->setNavigationBarTitle(title);
    // Allows one scroll for this title; scrollTitleOnNavigationBar() uses it up.
    readyForTitleScrolling_ = true;
}

// ---- Track actions ----

int AudioLibraryLogic::infoFormType() const {
    if (isLocalCategorySelected()) return kTrackInfoTypeRename;
    return category_ == 2 ? kTrackInfoTypeEdit : kTrackInfoTypeView;
}

bool AudioLibraryLogic::uploadEnabled() const {
    // Looks at the file database's active track, not at the list's selection, because the active
    // track is the one uploaded.
    return d_.files->durationOfTrackOfID(d_.files->activeTrackID()) > 0;
}

std::optional<fs::path> AudioLibraryLogic::activeTrackPath() const {
    const LocalTrackInfo* track = d_.files->activeTrack();
    if (!track) return std::nullopt;
    return fs::path(d_.files->directoryPath()) / trackrecord::text(*track, "file_name");
}

void AudioLibraryLogic::uploadWithEditedInfo(const soundcloud::TrackFields& edited) {
    // Without access to the service the form stays open. Past this line it closes whether or not
    // there was a file to send.
    if (!canAccessSoundCloud()) return;
    const auto path = activeTrackPath();
    std::error_code ec;
    if (uploadEnabled() && path && fs::is_regular_file(*path, ec)) {
        d_.screen->showProgressIndicator();
        d_.soundCloud->uploadTrackWithParameters(soundcloud::uploadParameters(edited, path->string()));
    }
    d_.screen->dismissTrackInfo();
}

void AudioLibraryLogic::saveEditsWithEditedInfo(const soundcloud::TrackFields& edited) {
    const std::int64_t id = d_.list->selectedTrackID();
    // A negative id means no track is selected: nothing is saved and the form just closes.
    if (id >= 0) {
        if (isLocalCategorySelected()) {
            // The active track may be the one playing, so playback ends before its entry changes.
            if (id == d_.files->activeTrackID()) d_.player->stop();
            if (d_.files->setTitle(edited.title, id)) refreshButtonDidTap();
            else showAlert(AlertText{"Failed to rename", std::nullopt});
        } else if (category_ == 2) {
            d_.screen->showProgressIndicator();
            // The answer comes in trackInfoDidUpdateInSoundCloudManager(), which reloads the list
            // and takes the indicator down.
            d_.soundCloud->updateTrackInfoOfID(id, soundcloud::updateParameters(edited));
        }
    }
    d_.screen->dismissTrackInfo();
}

bool AudioLibraryLogic::downloadAllowed() const { return !d_.list->requestingTracks(); }

void AudioLibraryLogic::startDownloadOfSelectedTrack() {
    const TrackRecord* info = d_.list->selectedTrackInfo();
    if (!info) return;
    const std::string url = trackrecord::text(*info, "download_url");
    // Checked before anything changes, so an unusable address leaves the temporary file and the
    // pending record untouched.
    if (!isValidURL(url)) return;
    deleteDownloadTemporaryFile();  // chunks append to an empty file
    pendingDownload_ = PendingDownload{trackrecord::text(*info, "title"), trackrecord::text(*info, "format"),
                                       trackrecord::integer(*info, "duration")};
    d_.screen->showProgressIndicator();
    d_.soundCloud->downloadTrackOfURL(url);
}

void AudioLibraryLogic::someDataDidDownloadWithProgress(SoundCloudManager&, std::string_view chunk, float progress) {
    d_.screen->updateProgressBar(progress);
    // With no download pending, a chunk moves the progress bar but is not written.
    if (!pendingDownload_ || appendDataToFileAtPath(chunk, downloadTemporaryFilePath())) return;
    // A chunk that cannot be kept ends the download: a file missing a part is no song.
    pendingDownload_.reset();
    // The pending record is already empty here, so a chunk or a finish report that still arrives
    // can neither write to the file nor file it.
    d_.soundCloud->cancelActiveRequest();
    deleteDownloadTemporaryFile();
    showAlert(AlertText{"Failed to save a file", std::nullopt});
}

void AudioLibraryLogic::downloadDidFinishInSoundCloudManager(SoundCloudManager&) {
    const auto temporary = downloadTemporaryFilePath();
    // Takes the record and empties the member in one step, so a second finish report finds nothing
    // to file.
    const std::optional<PendingDownload> pending = std::exchange(pendingDownload_, std::nullopt);
    if (!pending || !temporary) {
        finishDownload(false);
        return;
    }
    // The rename is only a new name for the file, so it stays here: once it
    // is done, nothing on this queue (an appearance, the next download) can
    // delete or append to the file being filed.
    const std::string destination =
            (fs::path(d_.files->directoryPath()) / downloadFileName(*d_.files, pending->title, pending->format)).string();
    std::error_code ec;
    // A rename works only within one file system. Any failure lands in `ec`, and
    // finishDownload(false) then shows the alert and deletes the temporary file.
    fs::rename(*temporary, destination, ec);
    if (ec) {
        finishDownload(false);
        return;
    }
    // Decoding a whole song and writing the WAV takes seconds: a worker does
    // it while the indicator stays up, and the main queue files the result.
    std::weak_ptr<bool> alive = alive_;
    // The lambda holds copies of the record and the path. It carries `this` along but may use it
    // only back on the main queue, after `alive` has been locked.
    d_.workQueue->async([this, alive, pending = *pending, destination] {
        // Worker thread: the files only, nothing of the logic.
        std::string outPath = destination;
        // `outPath` starts as the destination and a failed conversion leaves it so, which lets the
        // cleanup below tell one file from two.
        const bool converted = AudioLibraryFileManager::convertFileAtPath(destination, outPath);
        // The logic is destroyed on the main thread too, so it cannot vanish between the lock and
        // the calls that follow.
        dispatch::mainQueue()->async([this, alive, pending, destination, converted, outPath] {
            const auto live = alive.lock();
            const bool filed =
                    live && converted && d_.files->addDownloadedTrackOfPath(outPath, pending.title, pending.duration);
            // What could not be filed must not be adopted by the next folder check.
            if (!filed) {
                // If "song.m4a" became "song.wav" but was not added, the first removal usually
                // finds nothing and the second deletes the WAV. This also runs when the logic is
                // gone, so no file is left behind.
                std::error_code removed;
                fs::remove(destination, removed);
                if (outPath != destination) fs::remove(outPath, removed);
            }
            if (live) finishDownload(filed);
        });
    });
}

void AudioLibraryLogic::finishDownload(bool filed) {
    if (!filed) showAlert(AlertText{"Failed to save a file", std::nullopt});
    // After a successful rename there is normally no temporary file any more; this matters for the
    // failed cases.
    deleteDownloadTemporaryFile();
    d_.screen->dismissProgressIndicator();
    d_.screen->updateProgressBar(-1.0f);
    d_.screen->updateDiskCapacityInfo();
    d_.list->startCellMovingAnimation();
}

void AudioLibraryLogic::addSelectedTrackToFavorites() {
    const std::int64_t id = d_.list->selectedTrackID();
    if (id < 0) return;
    d_.screen->showProgressIndicator();
    d_.soundCloud->setTrackOfID(id, true);
}

void AudioLibraryLogic::favoriteStateDidChangeInSoundCloudManager(SoundCloudManager&) {
    d_.screen->dismissProgressIndicator();
}

void AudioLibraryLogic::deleteTrackOfID(std::int64_t id) {
    if (id < 0) return;
    if (isLocalCategorySelected()) {
        // Kept as designed: no confirmation here; a streamed track keeps playing.
        if (!d_.player->streaming() && id == d_.files->activeTrackID()) d_.player->stop();
        d_.files->deleteTrackOfID(id, true);
        refreshButtonDidTap();
        d_.screen->updateDiskCapacityInfo();
    } else if (category_ == 3) {
        // Deleting in the favourites only takes the mark off; the track itself stays on the
        // service. Category 4 matches no branch, so nothing happens there.
        d_.soundCloud->setTrackOfID(id, false);
    } else if (category_ == 2) {
        d_.soundCloud->deleteTrackOfID(id);
    }
}

void AudioLibraryLogic::trackDidDeleteInSoundCloudManager(SoundCloudManager&) {
    refreshButtonDidTap();
    d_.screen->dismissProgressIndicator();
}

void AudioLibraryLogic::trackInfoDidUpdateInSoundCloudManager(SoundCloudManager& manager) {
    // An edit needs the same reaction as a deletion: reload the list, then take the indicator
    // down.
    trackDidDeleteInSoundCloudManager(manager);
}

void AudioLibraryLogic::uploadDidFinishInSoundCloudManager(SoundCloudManager&) {
    d_.screen->dismissProgressIndicator();
    d_.list->startCellMovingAnimation();
    d_.screen->dismissTrackInfo();
}

void AudioLibraryLogic::isUploadingTrackWithProgress(SoundCloudManager&, float progress) {
    d_.screen->updateProgressBar(progress);
}

void AudioLibraryLogic::showAudioHandOffView() {
    const auto path = activeTrackPath();
    if (!path || !isHandOffFormat(*path)) {
        showAlert(AlertText{"There is a problem with the file format", std::nullopt});
        return;
    }
    // Made absolute first, because a file URL has to name the full path.
    if (d_.clipboard) d_.clipboard->setFileURI(cloud::fileUrlForPath(fs::absolute(*path)));
}

std::vector<std::string> AudioLibraryLogic::actionSheetTitles() const {
    if (!usesCompactSet(d_.device, d_.orientation)) return {"Copy Audio"};
    std::vector<std::string> titles;
    const bool local = isLocalCategorySelected();
    // In a service category without access the first title is left out and the sheet starts with
    // "Refresh List", so a title's position is not fixed.
    if (local || canAccessSoundCloud()) {
        if (local) titles.emplace_back("Copy Audio");
        else if (category_ == 3) titles.emplace_back("Delete from Favorites");
        else titles.emplace_back("Save to Favorites");
    }
    titles.emplace_back("Refresh List");
    const bool visible = d_.screen->isWaveformVisible();
    titles.emplace_back(visible ? "Dismiss Waveform" : "Show Waveform");
    return titles;
}

void AudioLibraryLogic::cancelButtonDidTapOnIndicatorView() { d_.soundCloud->cancelActiveRequest(); }

std::optional<fs::path> AudioLibraryLogic::downloadTemporaryFilePath() const {
    return audiolib::downloadTemporaryFilePath(d_.cachesFolder);
}

void AudioLibraryLogic::deleteDownloadTemporaryFile() const { deleteFileIfPresent(downloadTemporaryFilePath()); }

// ---- Playback ----

void AudioLibraryLogic::playButtonDidTap() {
    const std::int64_t id = d_.list->selectedTrackID();
    auto& player = *d_.player;
    if (isLocalCategorySelected()) {
        // The playing id is -1 after a stop, and a missing selection is negative too. Without the
        // second test the two could match and resume nothing.
        if (id == d_.list->playingTrackID() && id >= 0) {
            if (!player.resumePlayback()) return;
        } else {
            const auto path = activeTrackPath();  // none without an active track
            if (!path ||
                !player.playLocalTrackAtPath(path->string(), d_.files->durationOfTrackOfID(d_.files->activeTrackID())))
                return;
        }
    } else {
        const TrackRecord* info = d_.list->selectedTrackInfo();
        if (!info) return;
        if (!hasKey(*info, "stream_url")) {
            // A track without a stream address ends the current playback and hides the strip. An
            // address that is present but invalid merely returns below.
            updateForPlaybackStop();
            return;
        }
        const std::string url = trackrecord::text(*info, "stream_url");
        if (!isValidURL(url)) return;
        const bool reachable = category_ == 4 ? canAccessInternet() : canAccessSoundCloud();
        if (!reachable) return;
        // Compared before streaming starts. Going on with the same address shows no indicator; a
        // new one shows it until the player's first state report.
        if (url != d_.soundCloud->streamingURL()) d_.screen->showProgressIndicator();
        if (!d_.soundCloud->startStreamingTrackOfURL(url, trackrecord::integer(*info, "duration"), d_.clientID)) return;
    }
    // Reached only when playback was accepted; each refusal above returns with the play item still
    // in place.
    setPlayPauseToPause(true);
    if (id != waveformDrawnTrackID_) {
        // Called directly, because updateWaveform() returns early while the player is playing.
        redrawWaveformOfSelection(id);
    }
    d_.list->setPlayingTrackID(id);
    d_.screen->showWaveform();
}

void AudioLibraryLogic::pauseButtonDidTap() {
    if (d_.player->isPlaying()) d_.player->pause();
    // For service tracks the item changes at once. For local ones it follows the player's report
    // of the paused state.
    if (!isLocalCategorySelected()) setPlayPauseToPause(false);
}

void AudioLibraryLogic::waveformButtonDidTap() {
    if (d_.screen->isWaveformVisible()) {
        d_.screen->dismissWaveform();
        return;
    }
    updateWaveform();
    d_.screen->showWaveform();
}

void AudioLibraryLogic::updateWaveform() {
    auto& player = *d_.player;
    // While a track plays, the strip stays with it even if the selection moves on.
    if (player.isPlaying()) return;
    const std::int64_t id = d_.list->selectedTrackID();
    if (id == waveformDrawnTrackID_) return;
    // The player is paused here, and the strip is about to show another track: the old playback
    // ends and the position returns to the start.
    if (!player.isStopped()) {
        player.stop();
        d_.screen->setWaveformPosition(0.0);
    }
    redrawWaveformOfSelection(id);
}

void AudioLibraryLogic::redrawWaveformOfSelection(std::int64_t id) {
    d_.list->updateWaveform();
    if (isLocalCategorySelected()) {
        startAnalyzingWaveformDataOfActiveTrack();
        // Runs until audioLibraryFileManagerWaveformAnalysisDidFinish() delivers the peaks.
        d_.screen->setWaveformIndicatorAnimated(true);
    }
    // Recorded when the drawing starts, not when the peaks arrive, so a repeated call for the same
    // track does not restart the scan.
    waveformDrawnTrackID_ = id;
}

void AudioLibraryLogic::startAnalyzingWaveformDataOfActiveTrack() {
    d_.files->abortWaveformAnalysis();
    d_.files->startAnalyzingWaveformDataForWidth(d_.screen->waveformWidth());
}

void AudioLibraryLogic::updateWaveformInfo() {
    const bool touching = d_.screen->isWaveformTouching();
    const PlaybackDisplay shown = playbackDisplay(d_.player->playbackPosition(), d_.player->duration(), touching,
                                                  d_.screen->waveformTouchPosition());
    d_.screen->setWaveformTimeText(shown.timeText);
    // The position can be absent, and then the overlay stays where it is while the time text still
    // changes.
    if (shown.overlayPosition) d_.screen->setWaveformPosition(*shown.overlayPosition);
}

void AudioLibraryLogic::updateForPlaybackStop() {
    d_.player->stop();
    d_.screen->setWaveformTimeText("");
    d_.screen->setWaveformPosition(0.0);
    d_.screen->dismissWaveform();
}

void AudioLibraryLogic::seekPositionDidChange(double fraction) {
    d_.player->setPlaybackPosition(seekPositionMs(d_.player->duration(), fraction));
}

std::optional<TitleScroll> AudioLibraryLogic::scrollTitleOnNavigationBar(double contentWidth, double viewWidth) {
    if (!readyForTitleScrolling_) return std::nullopt;
    // Used up before the widths are looked at. Each playing report schedules a scroll, but only
    // the first one after a new title gets an answer.
    readyForTitleScrolling_ = false;
    return titleScroll(contentWidth, viewWidth);
}

void AudioLibraryLogic::stateDidChangeInAudioLibraryPlayer(AudioLibraryPlayer& player) {
    if (player.streaming()) d_.screen->dismissProgressIndicator();
    if (player.isStopped()) {
        updateForPlaybackStop();
        // With the address forgotten, playing the same track again shows the progress indicator as
        // for a new one.
        d_.soundCloud->clearStreamingURL();
        setPlayPauseToPause(false);
        // Makes the next tap on play start the local track from its file instead of trying to
        // resume it.
        d_.list->setPlayingTrackID(-1);
        return;
    }
    if (player.isPlaying()) {
        updateWaveformInfo();
        if (!isLocalCategorySelected()) d_.screen->setWaveformActive();
        d_.screen->scheduleTitleScroll(1.0);
    }
    if (player.isPaused()) setPlayPauseToPause(false);
}

void AudioLibraryLogic::onTimerInAudioLibraryPlayer(AudioLibraryPlayer&) { updateWaveformInfo(); }

void AudioLibraryLogic::audioLibraryPlayerErrorDidOccur(AudioLibraryPlayer&, const std::string&) {
    showAlert(AlertText{"Failed to play a track", std::nullopt});
}

void AudioLibraryLogic::audioLibraryFileManagerWaveformAnalysisDidFinish(AudioLibraryFileManager&,
                                                                         const std::vector<float>& peaks) {
    d_.list->setWaveformData(peaks);
    d_.screen->setWaveformIndicatorAnimated(false);
}

}  // namespace nw::audiolib
