// The library screen's widgets as its logic drives them (the busy overlay,
// the waveform strip, the panel's user block), the views' reports forwarded
// to the logic, the tool bar's taps with their confirmation and action
// sheets, and the track information form.
#include "audiolib/views/AudioLibraryIndicatorView.h"
#include "audiolib/views/AudioLibraryViewController.h"
#include "model/AppUtility.h"

namespace nw::audiolib {

using Item = AudioLibraryToolBar::Item;

namespace {

// The form's edited values as the service's track fields.
soundcloud::TrackFields fieldsOf(const plist::Dictionary& edited) {
    using trackrecord::text;
    soundcloud::TrackFields fields;
    fields.title = text(edited, "title");
    fields.genre = text(edited, "genre");
    fields.tagList = text(edited, "tag_list");
    const auto d = edited.find("downloadable");
    // Three tests in a row: the key is there, its value is a boolean, and that boolean is true. A
    // missing key or a value of another type gives false, so an empty result is not dereferenced.
    fields.downloadable = d != edited.end() && d->second.asBool() && *d->second.asBool();
    fields.sharing = text(edited, "sharing");
    return fields;
}

}  // namespace

// ---- What the logic asks of the widgets ----

void AudioLibraryViewController::showProgressIndicator() {
    // Each forwarder from here down to setWaveformActive() tests its widget first, so a call made
    // while the widget is absent does nothing, and a getter answers false or 0.
    if (indicator_) indicator_->showViewAnimated(true);
}

void AudioLibraryViewController::dismissProgressIndicator() {
    if (indicator_) indicator_->dismissViewAnimated(true);
}

void AudioLibraryViewController::updateProgressBar(float progress) {
    if (indicator_) indicator_->updateProgressBarWithProgress(progress);
}

void AudioLibraryViewController::setUserInfo(const std::optional<std::string>& name,
                                             const std::optional<std::string>& avatarURL) {
    if (!panel_) return;
    panel_->setUserName(name);
    // A missing URL is passed on too, not skipped: the panel hides its avatar for it, so the last
    // user's picture does not stay.
    panel_->setAvatarImageOfURL(avatarURL);
}

void AudioLibraryViewController::updateAuthenticationButton() {
    if (panel_) panel_->updateAuthenticationButton();
}

void AudioLibraryViewController::updateDiskCapacityInfo() {
    if (panel_) panel_->updateDiskCapacityInfo();
}

// Asks the strip's own show and dismiss sequence, not QWidget::isVisible(), which would also
// depend on the parents being shown.
bool AudioLibraryViewController::isWaveformVisible() const { return waveform_ && waveform_->visible(); }

void AudioLibraryViewController::showWaveform() {
    if (!waveform_) return;
    // When the show starts, the strip raises itself above its siblings, so the bar's raise has to
    // follow it. In the other order the strip would slide over the bar.
    waveform_->showViewAnimated(true);
    toolBar_->raise();  // the strip slides out from behind the bar
}

void AudioLibraryViewController::dismissWaveform() {
    if (waveform_) waveform_->dismissViewAnimated(true);
}

void AudioLibraryViewController::setWaveformTimeText(const std::string& text) {
    if (waveform_) waveform_->setTimeLabelText(QString::fromStdString(text));
}

void AudioLibraryViewController::setWaveformPosition(double fraction) {
    // The strip clamps the fraction and moves its overlay at once, so 1.2 fills the whole width. A
    // finger's position takes another path and moves the overlay on release.
    if (waveform_) waveform_->updatePosition(fraction);
}

bool AudioLibraryViewController::isWaveformTouching() const { return waveform_ && waveform_->touching(); }

// The strip keeps one position for playback and for the finger. The value is the finger's choice
// only while isWaveformTouching() is true; otherwise it can be the last one given to
// setWaveformPosition().
double AudioLibraryViewController::waveformTouchPosition() const {
    return waveform_ ? waveform_->normalizedCurrentPosition() : 0;
}

// 0 stands for an absent strip, so a caller must test the width before dividing by it.
std::int64_t AudioLibraryViewController::waveformWidth() const { return waveform_ ? waveform_->width() : 0; }

void AudioLibraryViewController::setWaveformIndicatorAnimated(bool animated) {
    if (waveform_) waveform_->setIndicatorAnimated(animated);
}

void AudioLibraryViewController::setWaveformActive() {
    if (!waveform_) return;
    waveform_->setBackgroundColorActiveColor();
}

// No position is handed over: the strip has already stored the new one, and
// waveformTouchPosition() reads it. The seek waits for the release report below.
void AudioLibraryViewController::touchDidMoveInAudioLibraryWaveformView(AudioLibraryWaveformView&) {
    logic_->updateWaveformInfo();
}

// Sent when a touch ends, a cancelled one included, and not while the finger moves, so a drag
// across the strip asks for one seek.
void AudioLibraryViewController::audioLibraryWaveformViewPositionDidChange(AudioLibraryWaveformView&,
                                                                           double position) {
    logic_->seekPositionDidChange(position);
}

// ---- The views' reports ----

void AudioLibraryViewController::trackSelectionDidChangeInAudioLibraryListView(AudioLibraryListView&) {
    logic_->trackSelectionDidChange();
}

void AudioLibraryViewController::loadingCellDidAppearInAudioLibraryListView(AudioLibraryListView&) {
    logic_->loadingCellDidAppear();
}

// Kept as designed: a row's delete button deletes without a sheet.
void AudioLibraryViewController::audioLibraryListViewDeleteButtonOnCellDidTapForTrackOfID(AudioLibraryListView&,
                                                                                         std::int64_t id) {
    // Works on the reported id, while the sheets' delete actions take the list's selected track;
    // the two can differ.
    logic_->deleteTrackOfID(id);
}

// Only the picture changes: an open form keeps what the user typed.
void AudioLibraryViewController::highDefArtworkDidDownloadInAudioLibraryListView(AudioLibraryListView& list) {
    trackInfo_->setArtworkImage(list.rowLargeArtwork(list.tableSelectedRow()));
}

// The moved row has reached its category's button: the button pulses.
void AudioLibraryViewController::cellMovingAnimationDidFinishInAudioLibraryListView(AudioLibraryListView&) {
    // The panel picks the button from its selected index: 2 for the indexes 0 and 1, and 1 for the
    // indexes 2 to 4.
    if (panel_) panel_->startCategoryButtonHighlightAnimation();
}

void AudioLibraryViewController::categoryDidChangeInAudioLibraryCategoryView(AudioLibraryCategoryView& panel) {
    // The panel also reports a tap on the category already selected, so the same index can arrive
    // twice in a row.
    logic_->categoryDidChange(panel.selectedCategoryIndex());
}

void AudioLibraryViewController::audioLibraryCategoryViewAuthenticationButtonDidTap(AudioLibraryCategoryView&) {
    logic_->authenticationButtonDidTap(this);
}

// ---- The tool bar and its sheets ----

void AudioLibraryViewController::toolBarItemDidTap(Item item, bool fromBar) {
    // A tap on the bar while a sheet or the form is open just closes it, and the item's own work
    // needs a second tap. Calls from the action sheet pass false, since that sheet has already
    // finished.
    if (fromBar && dismissVisibleActionSheetAndTrackInfo()) return;
    switch (item) {
        case Item::Waveform: logic_->waveformButtonDidTap(); break;
        case Item::Play: logic_->playButtonDidTap(); break;
        case Item::Pause: logic_->pauseButtonDidTap(); break;
        case Item::Upload:
            // The upload form opens from the bar alone, and not without access to the service.
            if (!fromBar || !canAccessSoundCloud()) break;
            showTrackInfoView(0);  // its done button needs a track with a length
            break;
        case Item::Info:
            if (fromBar) showTrackInfoView(logic_->infoFormType());
            break;
        case Item::Download:
            // Asked before the sheet is built, so a track that may not be downloaded brings up no
            // question.
            if (!logic_->downloadAllowed()) break;
            showConfirmationSheet("Download this track?", "Download", false,
                                  [this] { logic_->startDownloadOfSelectedTrack(); });
            break;
        case Item::FavoriteAddition:
        case Item::FavoriteDeletion:
            // The item does not decide what happens: both favorite items ask the logic, which
            // answers for the selected track. A deletion goes through the sheet, an addition runs
            // at once.
            if (logic_->favoriteNeedsConfirmation())
                showConfirmationSheet("Delete from favorites?", "Delete", true,
                                      [this] { logic_->deleteTrackOfID(list_->selectedTrackID()); });
            else
                logic_->addSelectedTrackToFavorites();
            break;
        case Item::Trash:
            // The action reads the selected id when "Delete" is tapped, not when the sheet opens.
            showConfirmationSheet("Delete this track?", "Delete", true,
                                  [this] { logic_->deleteTrackOfID(list_->selectedTrackID()); });
            break;
        case Item::Action: showActionSheet(); break;
        case Item::Refresh: logic_->refreshButtonDidTap(); break;
        default: break;
    }
}

// Closes the sheet and the form in one call if both are open. The result tells toolBarItemDidTap()
// whether the tap has been used up.
bool AudioLibraryViewController::dismissVisibleActionSheetAndTrackInfo() {
    bool dismissed = false;
    if (activeActionSheet_) {
        activeActionSheet_->hide();
        // Deletion waits for the event loop, so the sheet stays a valid object until the running
        // handlers return. The pointer is cleared before the refresh, so code run by the refresh
        // finds no open sheet.
        activeActionSheet_->deleteLater();
        activeActionSheet_ = nullptr;
        refreshBottomToolbarItems();
        dismissed = true;
    }
    if (isTrackInfoViewVisible()) {
        dismissTrackInfoViewAnimated(true);
        dismissed = true;
    }
    return dismissed;
}

// Runs inside one of the sheet's own actions, so it forgets the pointer but must not delete the
// sheet there.
void AudioLibraryViewController::sheetDidFinish() {
    activeActionSheet_ = nullptr;
    refreshBottomToolbarItems();
}

void AudioLibraryViewController::presentSheet(std::unique_ptr<app::AlertController> sheet) {
    // The raw pointer is taken before the unique_ptr gives up ownership. From then on
    // activeActionSheet_ merely watches the sheet, and has to be cleared when the sheet finishes,
    // or a later tap on the bar would use a stale pointer.
    activeActionSheet_ = sheet.get();
    sheet.release()->presentOn(this);
}

void AudioLibraryViewController::showConfirmationSheet(const std::string& title, const std::string& confirm,
                                                       bool destructive, std::function<void()> action) {
    auto sheet = std::make_unique<app::AlertController>(title, "", app::AlertController::Style::ActionSheet);
    // The callbacks can outlive this controller. The weak pointer expires once alive_ is gone, so
    // they test it before they touch this.
    std::weak_ptr<bool> alive = alive_;
    sheet->addAction({"Cancel", app::AlertAction::Style::Cancel, [this, alive] {
                          if (alive.lock()) sheetDidFinish();
                      }});
    sheet->addAction({confirm, destructive ? app::AlertAction::Style::Destructive : app::AlertAction::Style::Default,
                      [this, alive, action] {
                          // This one test covers the action as well, which captures a bare this
                          // and has no test of its own.
                          if (!alive.lock()) return;
                          sheetDidFinish();
                          action();
                      }});
    presentSheet(std::move(sheet));
}

// "Cancel", then the logic's titles for the bar's set and the category.
void AudioLibraryViewController::showActionSheet() {
    auto sheet = std::make_unique<app::AlertController>("", "", app::AlertController::Style::ActionSheet);
    std::weak_ptr<bool> alive = alive_;
    sheet->addAction({"Cancel", app::AlertAction::Style::Cancel, [this, alive] {
                          if (alive.lock()) sheetDidFinish();
                      }});
    for (const std::string& title : logic_->actionSheetTitles()) {
        // Titles are matched as plain text, and one not named here falls through to the waveform
        // tap. A title added or reworded in actionSheetTitles() therefore needs a change here too.
        std::function<void()> action;
        if (title == "Copy Audio")
            action = [this] { logic_->showAudioHandOffView(); };
        else if (title == "Delete from Favorites")
            action = [this] { logic_->deleteTrackOfID(list_->selectedTrackID()); };
        else if (title == "Save to Favorites")
            action = [this] { toolBarItemDidTap(Item::FavoriteAddition, false); };
        else if (title == "Refresh List")
            action = [this] { toolBarItemDidTap(Item::Refresh, false); };
        else
            action = [this] { toolBarItemDidTap(Item::Waveform, false); };
        sheet->addAction({title, app::AlertAction::Style::Default, [this, alive, action] {
                              if (!alive.lock()) return;
                              // The finish has to come before the action: "Save to Favorites" can
                              // open a confirmation sheet, and a later sheetDidFinish() would
                              // clear the pointer to that new sheet.
                              sheetDidFinish();
                              action();
                          }});
    }
    presentSheet(std::move(sheet));
}

// ---- The track information form ----

void AudioLibraryViewController::showTrackInfoView(std::int32_t type) {
    if (trackInfo_->isPresented()) trackInfo_->dismiss();
    // The type goes in before the track, because updateTrackInfo() reads it back to decide whether
    // the done button is enabled.
    trackInfo_->updateViewForType(type);
    updateTrackInfo(list_->selectedTrackInfo());
    if (model::isPhone()) {
        trackInfo_->presentInView(this, rect());
    } else {
        // A pop-over above the tool bar, at the right where the info item sits.
        const QSize size = trackInfo_->contentSize().boundedTo(QSize(width() - 20, height() - 60));
        // The form ends 10 points from the right edge and 4 above the bar. In a view 1024 wide, a
        // form 400 wide starts at 1024 - 400 - 10 = 614; one cut to the limit of 1004 starts at
        // 10, with equal margins.
        const QRect frame(width() - size.width() - 10, height() - AudioLibraryToolBar::kHeight - size.height() - 4,
                          size.width(), size.height());
        trackInfo_->presentInView(this, frame);
    }
    trackInfo_->raise();
}

void AudioLibraryViewController::dismissTrackInfoViewAnimated(bool) {
    // With no form open the tool bar is not refreshed either, so a second call costs nothing.
    if (!trackInfo_ || !trackInfo_->isPresented()) return;
    trackInfo_->dismiss();
    refreshBottomToolbarItems();
}

bool AudioLibraryViewController::isTrackInfoViewVisible() const { return trackInfo_ && trackInfo_->isPresented(); }

void AudioLibraryViewController::updateTrackInfo(const TrackRecord* record) {
    if (!trackInfo_) return;
    trackInfo_->updateTrackInfo(record);
    // The upload's done button needs a track with a length.
    trackInfo_->setDoneButtonEnabled(trackInfo_->type() != kTrackInfoTypeUpload || logic_->uploadEnabled());
}

void AudioLibraryViewController::audioLibraryTrackInfoViewWillAppear(AudioLibraryTrackInfoViewController& form) {
    // A form that already holds the selected track is left alone. One with another id is filled
    // again, and that is also when the larger artwork is requested.
    if (form.trackID() == list_->selectedTrackID()) return;
    updateTrackInfo(list_->selectedTrackInfo());
    // The picture comes back through highDefArtworkDidDownloadInAudioLibraryListView(). Local
    // categories skip the request.
    if (!isLocalCategorySelected()) list_->downloadHighDefArtworkOfSelectedTrack();
}

void AudioLibraryViewController::doneButtonDidTap(AudioLibraryTrackInfoViewController& form, QAbstractButton*) {
    const std::int32_t type = form.type();
    // The edits are copied out before the form is dismissed. Type 0 uploads, 1 and 2 save, and
    // another type just closes the form.
    const plist::Dictionary edited = form.editedInfo();
    if (type == 0)
        logic_->uploadWithEditedInfo(fieldsOf(edited));
    else if (type == 1 || type == 2)
        logic_->saveEditsWithEditedInfo(fieldsOf(edited));
    dismissTrackInfoViewAnimated(true);
}

void AudioLibraryViewController::cancelButtonDidTap(AudioLibraryTrackInfoViewController&, QAbstractButton*) {
    dismissTrackInfoViewAnimated(true);
}

}  // namespace nw::audiolib
