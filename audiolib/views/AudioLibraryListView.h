// The audio library's track list: a navigation bar at the top, the table of
// the selected category's tracks (track rows, then the loading row or the
// error row) and a toolbar at the bottom, drawn with QPainter. The records
// and row rules live in TrackList (TrackRecordMapper.h); this widget draws
// them, turns taps into selections and fetches the artwork of service tracks
// on two serial worker queues (thumbnails; the selected track's large
// artwork) through ImageFetch. The waveform strip is its own widget and is
// not part of this one; the list sets its picture (a service track's
// waveform image, fetched on a third serial worker queue) and background.
//
// Threads: every method is for the main thread. The fetch tasks run on the
// worker queues and hand their pictures back on the main queue.
#pragma once

#include <QImage>
#include <QPointer>
#include <QWidget>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "audiolib/AudioLibraryToolBarRules.h"
#include "audiolib/TrackRecordMapper.h"
#include "platform/net/HttpClient.h"

namespace nw::dispatch {
class Queue;
}

namespace nw::audiolib {

class AudioLibraryListView;
class AudioLibraryWaveformView;

class AudioLibraryListViewDelegate {
public:
    virtual ~AudioLibraryListViewDelegate() = default;
    virtual std::int64_t selectedCategoryIndex() = 0;
    virtual void trackSelectionDidChangeInAudioLibraryListView(AudioLibraryListView&) {}
    virtual void loadingCellDidAppearInAudioLibraryListView(AudioLibraryListView&) {}
    virtual void audioLibraryListViewDeleteButtonOnCellDidTapForTrackOfID(AudioLibraryListView&, std::int64_t) {}
    virtual void highDefArtworkDidDownloadInAudioLibraryListView(AudioLibraryListView&) {}
    // Asked as the cell moving animation starts: without the panel nothing moves.
    virtual bool categoryViewVisible() const { return false; }
    virtual void cellMovingAnimationDidFinishInAudioLibraryListView(AudioLibraryListView&) {}
};

// The device class of the library's rules for the app's: a tablet is a pad,
// either phone class a phone.
DeviceClass libraryDeviceClass();

// The cell moving animation's length and the picture's scale at its end.
inline constexpr double kCellMovingSeconds = 0.5;
inline constexpr double kCellMovingEndScale = 0.3;
// Where, in the list's parent, the moving cell's top-left corner ends: by
// the panel's button of the category the track goes to (a track uploaded
// from a local category, or downloaded from a service one).
QPoint cellMovingTargetPoint(DeviceClass device, bool fourInchPhone, InterfaceOrientation orientation,
                             bool fromLocalCategory);

class AudioLibraryListView : public QWidget {
public:
    explicit AudioLibraryListView(net::HttpClientOptions httpOptions = {}, QWidget* parent = nullptr);
    ~AudioLibraryListView() override;

    void setDelegate(AudioLibraryListViewDelegate* delegate) { delegate_ = delegate; }

    // Contents; none of these redraws: the owner calls showTrackList().
    void setLocalTracks(const std::vector<TrackRecord>& tracks);
    void addSoundCloudTracks(const nlohmann::json& page, bool nextPageRequestable);
    void clearAllTracks();
    void stopRequestingWithDisablingRequest(bool disabling);
    void showTrackList();

    // The search field's text (the screen's search bar sets it) and the
    // keyword of the last filtering.
    void setSearchFieldText(const std::string& text) { searchFieldText_ = text; }
    const std::string& searchKeyword() const { return searchKeyword_; }
    void clearSearchKeyword();
    // The keyword becomes the search field's text (before a first page of the public list).
    void updateSearchKeyword() { searchKeyword_ = searchFieldText_; }

    void updateSelectedRowIndex(std::int64_t row);
    void selectTrackOfID(std::int64_t id);
    std::int64_t rowIndexOfTrackOfID(std::int64_t id) const { return list_.rowIndexOfTrackOfID(id); }
    const TrackRecord* selectedTrackInfo() const { return list_.selectedTrackInfo(); }
    std::int64_t selectedTrackID() const { return list_.selectedTrackID(); }
    void setPlayingTrackID(std::int64_t id);
    std::int64_t playingTrackID() const { return list_.playingTrackID; }
    void setCanAccessSoundCloud(bool can) { list_.canAccessSoundCloud = can; }
    void setRequestingTracks(bool requesting) { list_.requestingTracks = requesting; }
    bool requestingTracks() const { return list_.requestingTracks; }

    // Queues the selected service track's large artwork.
    void downloadHighDefArtworkOfSelectedTrack();

    // After an upload or a download: the selected row's picture flies to the
    // panel's target button over kCellMovingSeconds (ease-out), then the
    // delegate hears cellMovingAnimationDidFinishInAudioLibraryListView.
    // Nothing happens unless the delegate's categoryViewVisible() holds and
    // the selected row is on screen. Needs a parent to fly over.
    void startCellMovingAnimationWithOrientation(InterfaceOrientation orientation);
    // The moving picture while the animation runs, else null.
    QWidget* movingCellView() const;

    // The strip whose picture and background updateWaveform() sets; not owned.
    void setWaveformView(AudioLibraryWaveformView* waveform) { waveform_ = waveform; }
    // The strip for the selection, its peaks cleared and redrawn: in a local
    // category no picture on grey 0.95; else the default background, and the
    // selected record's "waveform_url" picture once it arrives, set only
    // while that record is still the selected one (none when nothing is
    // selected or the fetch fails). A request that a later call overtook
    // before its fetch began is dropped unfetched.
    void updateWaveform();

    const TrackList& trackList() const { return list_; }
    std::int64_t rowCount() const;
    // The row's place in the widget (after scrolling); the table's highlighted row.
    QRect rowRect(std::int64_t row) const;
    std::int64_t tableSelectedRow() const { return tableSelectedRow_; }
    std::int64_t rowHeight(std::int64_t row) const;
    // A picture fetched for a row: its artwork, avatar, large artwork.
    QImage rowArtwork(std::int64_t row) const;
    QImage rowAvatar(std::int64_t row) const;
    QImage rowLargeArtwork(std::int64_t row) const;
    bool rowArtworkIsPlaceholder(std::int64_t row) const;

    // The table's tap on a row.
    void didSelectRow(std::int64_t row);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    struct RowImages {
        std::uint64_t serial = 0;
        QImage artwork, avatar, artworkHD;
        bool placeholder = false;
    };
    struct Shared;

    std::int64_t category() const;
    QRect tableRect() const;
    std::int64_t rowAt(QPoint p) const;
    void queueArtworkFetch(std::int64_t row);
    void queueWaveformImageFetch();
    void drawTrackRow(QPainter& p, const QRect& r, std::int64_t row, bool highlighted);

    AudioLibraryListViewDelegate* delegate_ = nullptr;
    TrackList list_;
    std::vector<RowImages> images_;
    std::uint64_t nextSerial_ = 1;
    std::int64_t tableSelectedRow_ = -1;
    int scrollY_ = 0;
    std::string searchFieldText_;
    std::string searchKeyword_;
    QImage noImage_, speaker_, playbackGray_, playbackWhite_, favoriteGray_, favoriteWhite_;
    std::shared_ptr<Shared> shared_;
    std::shared_ptr<dispatch::Queue> imageQueue_, hdImageQueue_, waveformImageQueue_;
    AudioLibraryWaveformView* waveform_ = nullptr;
    QPointer<QWidget> movingCell_;  // owned by the parent while it moves
};

}  // namespace nw::audiolib
