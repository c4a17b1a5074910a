// The screen's actions on the selected track: the confirmation and action
// sheets, download into the library, like and unlike, delete, and "Copy
// Audio" (the library file's URI on the clipboard as text/uri-list).
#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QUrl>
#include <filesystem>
#include <fstream>

#include "app/shell/AlertController.h"
#include "app/shell/AppDelegate.h"
#include "audiolib/views/AudioLibraryIndicatorView.h"
#include "audiolib/views/AudioLibraryViewController.h"
#include "model/AppUtility.h"
#include "platform/audio/AudioFile.h"

namespace nw::audiolib {

namespace {

// A missing key, or a value that does not give an integer, counts as 0, so the caller can file the
// result without a check of its own.
std::int64_t durationOf(const TrackRecord& record) {
    const auto it = record.find("duration");
    if (it == record.end()) return 0;
    if (const auto n = it->second.asInteger()) return *n;
    return 0;
}

// The service's file format as a file extension: letters and digits only,
// 1 to 8 of them; anything else (a path, a dot, nothing) becomes "bin".
std::string safeExtension(const std::string& format) {
    if (format.empty() || format.size() > 8) return "bin";
    // std::isalnum is defined only for values an unsigned char can hold, so a negative char from a
    // non-ASCII byte has to be cast first. One bad character rejects the whole string instead of
    // being dropped: "mp3" passes unchanged, while "a/b" gives "bin".
    for (const char ch : format)
        if (!std::isalnum(static_cast<unsigned char>(ch))) return "bin";
    return format;
}

}  // namespace

// Returns true only when a sheet was up. The bar's handlers take that as the tap being used up by
// closing the sheet and leave without doing their own action.
bool AudioLibraryViewController::dismissVisibleActionSheetAndTrackInfo() {
    if (activeActionSheet_) {
        activeActionSheet_->hide();
        // deleteLater leaves the deletion to the event loop, so a call coming from one of the
        // sheet's own handlers does not destroy it under its feet. The pointer is cleared by hand
        // because a QPointer turns null only once the object is really gone.
        activeActionSheet_->deleteLater();
        activeActionSheet_ = nullptr;
        refreshBottomToolbarItems();
        return true;
    }
    return false;
}

// The sheets' button handlers call this before they run their action, so the action finds no
// active sheet and is free to present another.
void AudioLibraryViewController::sheetDidFinish() {
    activeActionSheet_ = nullptr;
    refreshBottomToolbarItems();
}

// The QPointer only watches the sheet. release() gives up ownership here, since otherwise the
// sheet would be deleted on return while still on the screen.
void AudioLibraryViewController::presentSheet(std::unique_ptr<app::AlertController> sheet) {
    activeActionSheet_ = sheet.get();
    sheet.release()->presentOn(this);
}

// The handlers outlive this call and may run after the screen is gone. They hold a weak pointer to
// alive_, which dies with the screen, so lock() fails then and `this` is not touched.
void AudioLibraryViewController::showConfirmationSheet(const std::string& title, const std::string& confirm,
                                                       bool destructive, std::function<void()> action) {
    auto sheet = std::make_unique<app::AlertController>(title, "", app::AlertController::Style::ActionSheet);
    std::weak_ptr<bool> alive = alive_;
    sheet->addAction({"Cancel", app::AlertAction::Style::Cancel, [this, alive] {
                          if (alive.lock()) sheetDidFinish();
                      }});
    sheet->addAction({confirm, destructive ? app::AlertAction::Style::Destructive : app::AlertAction::Style::Default,
                      [this, alive, action] {
                          if (!alive.lock()) return;
                          sheetDidFinish();
                          action();
                      }});
    presentSheet(std::move(sheet));
}

// A call with fromBar false skips the check for an open sheet. No download is offered while the
// list is still requesting tracks.
void AudioLibraryViewController::downloadButtonDidTap(bool fromBar) {
    if (fromBar && dismissVisibleActionSheetAndTrackInfo()) return;
    if (list_->requestingTracks()) return;
    showConfirmationSheet("Download this track?", "Download", false, [this] {
        // The selection is read when the user confirms, not when the sheet opens, because the list
        // may have changed in between. With nothing selected, the confirmation does nothing.
        const TrackRecord* info = list_->selectedTrackInfo();
        if (!info) return;
        const std::string url = trackrecord::text(*info, "download_url");
        if (!isValidURL(url)) return;
        // The overlay goes up only after the URL has passed. Shown earlier, it would stay up after
        // the early return, with no request running whose end could take it down.
        indicator_->showViewAnimated(true);
        service_->downloadTrackOfURL(url);
    });
}

// Chunks are appended in the order they arrive, so the temporary file must not hold bytes of an
// earlier download. The file is opened and closed for each chunk, which leaves nothing buffered
// here when the finished file is renamed.
void AudioLibraryViewController::someDataDidDownloadWithProgress(soundcloud::SoundCloudManager&,
                                                                 std::string_view chunk, float progress) {
    if (indicator_) indicator_->updateProgressBarWithProgress(progress);
    const auto path = downloadTemporaryFilePath();
    if (!path || chunk.empty()) return;
    std::filesystem::create_directories(std::filesystem::path(*path).parent_path());
    std::ofstream out(*path, std::ios::binary | std::ios::app);
    if (!out) return;
    out.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
}

// Moves the finished temporary file into the library under a free name, converts it if that
// succeeds, and registers it with the title and duration of the selected track. With no selection
// the download is dropped.
void AudioLibraryViewController::downloadDidFinishInSoundCloudManager(soundcloud::SoundCloudManager&) {
    const TrackRecord* info = list_ ? list_->selectedTrackInfo() : nullptr;
    const auto temporary = downloadTemporaryFilePath();
    if (info) {
        const std::string base = AudioLibraryFileManager::usableFileNameFromString(trackrecord::text(*info, "title"));
        const std::string format = safeExtension(trackrecord::text(*info, "format"));
        std::string name = base + "." + format;
        // An index of 1 or less keeps the plain name. For "Rain.mp3", index 3 gives "Rain-3.mp3".
        const int index = files_->nextIndexOfFileName(name, std::nullopt);
        if (index > 1) name = base + "-" + std::to_string(index) + "." + format;
        const std::string destination = files_->directoryPath() + "/" + name;
        std::error_code ec;
        bool moved = false;
        // The error_code form of rename reports failure without throwing. A missing temporary path
        // and a failed rename both leave `moved` false and end in the same alert, with nothing
        // registered.
        if (temporary) {
            std::filesystem::rename(*temporary, destination, ec);
            moved = !ec;
        }
        if (!moved) {
            showAlertViewWithTitle("Failed to save a file", std::nullopt);
        } else {
            std::string out = destination;
            // The conversion may set `out` to another path. On failure it is put back to the moved
            // file, so the entry names that file.
            if (!files_->convertFileAtPath(destination, out)) out = destination;
            files_->addDownloadedTrackOfPath(out, trackrecord::text(*info, "title"), durationOf(*info));
        }
    }
    // Runs on success and failure alike. After a successful rename nothing is left at that path;
    // otherwise this removes the leftover that the next download would append to.
    deleteDownloadTemporaryFile();
    indicator_->dismissViewAnimated(true);
    indicator_->updateProgressBarWithProgress(-1.0f);
    panel_->updateDiskCapacityInfo();
}

// In category 3 the button removes the track, after a confirmation. In the others it likes the
// track at once, and the overlay stays until the service reports the change.
void AudioLibraryViewController::favoriteButtonDidTap(bool fromBar) {
    if (fromBar && dismissVisibleActionSheetAndTrackInfo()) return;
    if (selectedCategoryIndexValue() == 3) {
        showConfirmationSheet("Delete from favorites?", "Delete", true, [this] {
            const std::int64_t id = list_->selectedTrackID();
            if (id >= 0) deleteTrackOfID(id);
        });
        return;
    }
    const std::int64_t id = list_->selectedTrackID();
    // A negative id is taken to mean that no track is selected.
    if (id < 0) return;
    indicator_->showViewAnimated(true);
    service_->setTrackOfID(id, true);
}

void AudioLibraryViewController::favoriteStateDidChangeInSoundCloudManager(soundcloud::SoundCloudManager&) {
    if (indicator_) indicator_->dismissViewAnimated(true);
}

void AudioLibraryViewController::trashButtonDidTap(bool fromBar) {
    if (fromBar && dismissVisibleActionSheetAndTrackInfo()) return;
    showConfirmationSheet("Delete this track?", "Delete", true, [this] {
        const std::int64_t id = list_->selectedTrackID();
        if (id >= 0) deleteTrackOfID(id);
    });
}

// The delete button on a cell goes straight to the deletion, without the confirmation sheet the
// tool bar's trash button shows.
void AudioLibraryViewController::audioLibraryListViewDeleteButtonOnCellDidTapForTrackOfID(AudioLibraryListView&,
                                                                                         std::int64_t id) {
    deleteTrackOfID(id);
}

// The category decides what deleting means: a local file is removed at once, category 3 only
// withdraws the like, and category 2 deletes the track at the service. Any other category does
// nothing.
void AudioLibraryViewController::deleteTrackOfID(std::int64_t id) {
    const int c = selectedCategoryIndexValue();
    if (isLocalCategorySelected()) {
        // The player is stopped before its file is removed. While it is streaming it is not
        // playing the local file, so a matching active id is no reason to stop it.
        if (!player_->streaming() && id == files_->activeTrackID()) player_->stop();
        files_->deleteTrackOfID(id, true);
        refreshButtonDidTap(false);
        panel_->updateDiskCapacityInfo();
    } else if (c == 3) {
        service_->setTrackOfID(id, false);
    } else if (c == 2) {
        service_->deleteTrackOfID(id);
    }
}

// The service answers later, so the list is refreshed here and not in deleteTrackOfID, which
// refreshes at once only for local files.
void AudioLibraryViewController::trackDidDeleteInSoundCloudManager(soundcloud::SoundCloudManager&) {
    refreshButtonDidTap(false);
    if (indicator_) indicator_->dismissViewAnimated(true);
}

void AudioLibraryViewController::trackInfoDidUpdateInSoundCloudManager(soundcloud::SoundCloudManager&) {
    refreshButtonDidTap(false);
    if (indicator_) indicator_->dismissViewAnimated(true);
}

void AudioLibraryViewController::uploadDidFinishInSoundCloudManager(soundcloud::SoundCloudManager&) {
    if (indicator_) indicator_->dismissViewAnimated(true);
}

void AudioLibraryViewController::isUploadingTrackWithProgress(soundcloud::SoundCloudManager&, float progress) {
    if (indicator_) indicator_->updateProgressBarWithProgress(progress);
}

// With the full bar the sheet offers only the copy. With the compact bar it also carries what that
// bar has no room for: the favorite actions, the refresh and the waveform switch.
void AudioLibraryViewController::actionButtonDidTap(bool fromBar) {
    if (fromBar && dismissVisibleActionSheetAndTrackInfo()) return;
    auto sheet = std::make_unique<app::AlertController>("", "", app::AlertController::Style::ActionSheet);
    std::weak_ptr<bool> alive = alive_;
    // The outer lambda captures by reference because it is used only within this call. The inner
    // one copies what it needs, as it runs later. Cancel passes nullptr, which makes an empty
    // function, hence the test before the call.
    const auto add = [&](const std::string& title, app::AlertAction::Style style, std::function<void()> action) {
        sheet->addAction({title, style, [this, alive, action] {
                              if (!alive.lock()) return;
                              sheetDidFinish();
                              if (action) action();
                          }});
    };
    add("Cancel", app::AlertAction::Style::Cancel, nullptr);
    const bool local = isLocalCategorySelected();
    const int c = selectedCategoryIndexValue();
    if (allBarButtonsOut_) {
        add("Copy Audio", app::AlertAction::Style::Default, [this] { showAudioHandOffView(); });
    } else {
        if (local || canAccessSoundCloud()) {
            if (local)
                add("Copy Audio", app::AlertAction::Style::Default, [this] { showAudioHandOffView(); });
            else if (c == 3)
                add("Delete from Favorites", app::AlertAction::Style::Default, [this] {
                    const std::int64_t id = list_->selectedTrackID();
                    if (id >= 0) deleteTrackOfID(id);
                });
            else
                add("Save to Favorites", app::AlertAction::Style::Default, [this] { favoriteButtonDidTap(false); });
        }
        add("Refresh List", app::AlertAction::Style::Default, [this] { refreshButtonDidTap(false); });
        add(waveform_->visible() ? "Dismiss Waveform" : "Show Waveform", app::AlertAction::Style::Default,
            [this] { waveformButtonDidTap(false); });
    }
    presentSheet(std::move(sheet));
}

// The active local track, if it is a readable 44100 Hz 16-bit file, goes to
// other apps as its file URI on the clipboard (text/uri-list).
void AudioLibraryViewController::showAudioHandOffView() {
    // `usable` stays false until every check has passed, so no active track, an empty file, an
    // unreadable one and a wrong format all lead to the same alert.
    const LocalTrackInfo* track = files_->activeTrack();
    bool usable = false;
    std::string path;
    if (track) {
        path = files_->directoryPath() + "/" + trackrecord::text(*track, "file_name");
        std::error_code ec;
        // When file_size fails it returns the largest unsigned value, which would pass the test
        // for more than 0, so `ec` has to be checked after it.
        if (std::filesystem::exists(path, ec) && std::filesystem::file_size(path, ec) > 0 && !ec) {
            std::unique_ptr<platform::audio::AudioFile> file;
            if (platform::audio::AudioFile::open(path, file) == 0 && file) {
                const auto& format = file->dataFormat();
                usable = static_cast<int>(format.sampleRate) == 44100 && format.bitsPerChannel == 16;
                file->close();
            }
        }
    }
    if (!usable) {
        showAlertViewWithTitle("There is a problem with the file format", std::nullopt);
        return;
    }
    const std::string uri = QUrl::fromLocalFile(QString::fromStdString(path)).toString().toStdString();
    // A function set in the environment receives the URI in place of the system clipboard.
    if (env_.copyFileURI) {
        env_.copyFileURI(uri);
        return;
    }
    // The clipboard takes ownership of the mime data, so it is not deleted here.
    auto* mime = new QMimeData;
    mime->setUrls({QUrl(QString::fromStdString(uri))});
    QApplication::clipboard()->setMimeData(mime);
}

}  // namespace nw::audiolib
