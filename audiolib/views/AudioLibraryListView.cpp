// The track list widget: drawing, taps and the artwork fetch tasks.
#include "audiolib/views/AudioLibraryListView.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>
#include <nlohmann/json.hpp>

#include "app/shell/BundleImage.h"
#include "audiolib/ImageFetch.h"
#include "audiolib/views/AudioLibraryWaveformView.h"
#include "model/AppUtility.h"
#include "platform/dispatch/Dispatch.h"

namespace nw::audiolib {

// What the view shares with its fetch tasks. `view` is read and cleared on
// the main thread only; `abort` and `waveformRequest` (the number of the
// strip's latest picture request) are written on the main thread and read
// by the tasks.
struct AudioLibraryListView::Shared {
    // Tasks hold this object through a shared_ptr, so the client and the flags stay alive for a
    // fetch that is still running when the view is destroyed.
    explicit Shared(net::HttpClientOptions options) : client(options) {}
    net::HttpClient client;
    // Tasks test this once, before their fetch begins. A fetch already under way is not
    // interrupted; its result is dropped later on the main queue by the view, row or number checks
    // there.
    std::atomic<bool> abort{false};
    std::atomic<std::uint64_t> waveformRequest{0};
    AudioLibraryListView* view = nullptr;
};

namespace {

constexpr int kBarHeight = 40;
constexpr int kLoadingRowHeight = 40;
const QColor kSelectedBlue = QColor::fromRgbF(0, 0.43f, 0.96f);

bool pad() { return !model::isPhone(); }

QImage image(const char* name) { return app::BundleImage::named(std::string(name) + ".png"); }

// Missing bytes and bytes that are no readable picture both give a null image, so callers need
// only one isNull() test for a failed fetch and a failed decode.
QImage decode(const std::optional<std::string>& bytes) {
    if (!bytes) return {};
    QImage img;
    img.loadFromData(reinterpret_cast<const uchar*>(bytes->data()), static_cast<int>(bytes->size()));
    return img;
}

}  // namespace

AudioLibraryListView::AudioLibraryListView(net::HttpClientOptions httpOptions, QWidget* parent)
    : QWidget(parent), shared_(std::make_shared<Shared>(httpOptions)) {
    // Fetch tasks reach the view through this pointer and never capture `this`, which is what lets
    // them notice that the view has gone.
    shared_->view = this;
    noImage_ = image("image_noimage");
    playbackGray_ = image("icon_playback_gray");
    playbackWhite_ = image("icon_playback_white");
    favoriteGray_ = image("icon_favorite_gray");
    favoriteWhite_ = image("icon_favorite_white");
    speaker_ = image("icon_speaker");
    // One serial queue for each kind of picture: fetches of a kind run in the order they were
    // asked for, and a long run of thumbnails does not hold up the large artwork or the waveform.
    imageQueue_ = dispatch::makeSerialQueue("nw.audiolib.artwork");
    hdImageQueue_ = dispatch::makeSerialQueue("nw.audiolib.artwork-hd");
    waveformImageQueue_ = dispatch::makeSerialQueue("nw.audiolib.waveform-image");
    setAutoFillBackground(false);
}

// Runs on the main thread, as do the blocks that store pictures, so such a block either finishes
// before this or finds a null view and returns. The abort flag spares tasks that have not started
// their fetch.
AudioLibraryListView::~AudioLibraryListView() {
    shared_->view = nullptr;
    shared_->abort.store(true);
}

// Without a delegate the list behaves as if category 0 were selected.
std::int64_t AudioLibraryListView::category() const { return delegate_ ? delegate_->selectedCategoryIndex() : 0; }

void AudioLibraryListView::setLocalTracks(const std::vector<TrackRecord>& tracks) {
    searchKeyword_ = searchFieldText_;
    list_.setLocalTracks(tracks, searchKeyword_);
    // Fresh entries have serial 0 while service rows are numbered from 1, so artwork still on its
    // way for an earlier service row cannot land on a local one.
    images_.assign(list_.records().size(), RowImages{});
}

void AudioLibraryListView::addSoundCloudTracks(const nlohmann::json& page, bool nextPageRequestable) {
    if (!page.is_array()) return;
    // clearAllTracks() leaves the flag set, and with it set the fetches queued below would return
    // without fetching. Tasks queued before the clear may run again too, but their old serials
    // keep their pictures off the new rows.
    shared_->abort.store(false);
    for (const std::int64_t row : list_.addServiceTracks(page, nextPageRequestable)) {
        // Must come before the indexing below. It keeps the pictures of earlier pages and only
        // appends blank entries; after the first pass the size already fits.
        images_.resize(list_.records().size());
        // The serial has to be set before queueArtworkFetch(), which copies it into the task as
        // the mark of this record at this row.
        images_[static_cast<std::size_t>(row)].serial = nextSerial_++;
        queueArtworkFetch(row);
    }
}

void AudioLibraryListView::clearAllTracks() {
    shared_->abort.store(true);
    list_.clearAllTracks();
    images_.clear();
    scrollY_ = 0;
}

void AudioLibraryListView::stopRequestingWithDisablingRequest(bool disabling) {
    list_.stopRequesting(disabling);
    if (!disabling && !list_.records().empty()) {
        // The last track row goes to the bottom, so the loading row is out of
        // view until the user scrolls to it again.
        const int total = rowRect(static_cast<std::int64_t>(list_.records().size()) - 1).bottom() + 1 + scrollY_;
        scrollY_ = std::max(0, total - tableRect().bottom() - 1);
    }
    // Only an empty list is repainted here; otherwise the new offset shows at the next paint.
    if (list_.records().empty()) update();
}

void AudioLibraryListView::showTrackList() {
    const auto c = category();
    if (c < 0 || c > 4) return;
    update();
    // Sets the same row again on purpose of its side effect: the delegate is told of the selection
    // even when it has not changed.
    updateSelectedRowIndex(list_.selectedRowIndex());
    // The highlight is brought in line with the selection only when that is a track row; otherwise
    // it keeps its value.
    if (list_.rowKind(list_.selectedRowIndex()) == RowKind::Track) tableSelectedRow_ = list_.selectedRowIndex();
    if (list_.trackRequestable() && delegate_) {
        // The table asks for the loading row's cell when it is in view.
        const QRect r = rowRect(static_cast<std::int64_t>(list_.records().size()));
        if (r.intersects(tableRect())) delegate_->loadingCellDidAppearInAudioLibraryListView(*this);
    }
}

void AudioLibraryListView::clearSearchKeyword() {
    searchKeyword_.clear();
    // The field's text has to go as well, since setLocalTracks() and updateSearchKeyword() copy it
    // back into the keyword.
    searchFieldText_.clear();
}

void AudioLibraryListView::updateSelectedRowIndex(std::int64_t row) {
    list_.setSelectedRowIndex(row);
    if (delegate_) delegate_->trackSelectionDidChangeInAudioLibraryListView(*this);
}

// An unknown ID changes nothing and the delegate is not called. For a known one the highlight and
// the painting are left alone; showTrackList() brings both up to date.
void AudioLibraryListView::selectTrackOfID(std::int64_t id) {
    const auto row = list_.rowIndexOfTrackOfID(id);
    if (row >= 0) updateSelectedRowIndex(row);
}

void AudioLibraryListView::setPlayingTrackID(std::int64_t id) {
    list_.playingTrackID = id;
    update();
}

void AudioLibraryListView::didSelectRow(std::int64_t row) {
    if (list_.tapRow(row)) {
        // Set before the delegate is called, so that a callback reading tableSelectedRow() already
        // sees the new row.
        tableSelectedRow_ = row;
        updateSelectedRowIndex(row);
    } else if (list_.rowKind(list_.selectedRowIndex()) == RowKind::Track) {
        // The loading or error row: the previous track row is highlighted again.
        tableSelectedRow_ = list_.selectedRowIndex();
    }
    update();
}

std::int64_t AudioLibraryListView::rowCount() const { return list_.rowCount(category()); }

QRect AudioLibraryListView::tableRect() const { return QRect(0, kBarHeight, width(), height() - 2 * kBarHeight); }

std::int64_t AudioLibraryListView::rowHeight(std::int64_t row) const {
    // This test also guards the record lookup below: the loading and error rows have no record
    // behind them.
    if (list_.rowKind(row) != RowKind::Track) return kLoadingRowHeight;
    const bool local = isLocalCategory(category());
    // Base height for a title on one line; a title wider than its room adds one more line. On a
    // phone a service row is 60 high, or 78 with a long title; on a pad it is 80 or 104. The font
    // sizes must match those in drawTrackRow(), or the height would be chosen for a different
    // wrapping.
    int h = local ? (pad() ? 54 : 40) : (pad() ? 80 : 60);
    QFont f = font();
    f.setPixelSize(pad() ? 20 : 15);
    const QString title = QString::fromStdString(trackrecord::text(list_.records()[static_cast<std::size_t>(row)], "title"));
    const int room = width() - (local ? (pad() ? 116 : 87) : (pad() ? 88 : 62));
    if (QFontMetrics(f).horizontalAdvance(title) > room) h += pad() ? 24 : 18;
    return h;
}

// Adds up the heights of all rows above, measuring each title again, so the cost grows with the
// row number; loops over rows should keep a running y instead. With an offset of 30 and 60 high
// rows, row 2 starts at 40 - 30 + 120 = 130.
QRect AudioLibraryListView::rowRect(std::int64_t row) const {
    int y = tableRect().top() - scrollY_;
    for (std::int64_t r = 0; r < row; ++r) y += static_cast<int>(rowHeight(r));
    return QRect(0, y, width(), static_cast<int>(rowHeight(row)));
}

// Walks the rows from the top with a running y, so a tap costs one pass.
std::int64_t AudioLibraryListView::rowAt(QPoint p) const {
    // A scrolled row can extend beneath a bar, so a point on a bar must be turned away before the
    // rows are searched.
    if (!tableRect().contains(p)) return -1;
    const auto n = rowCount();
    int y = tableRect().top() - scrollY_;
    for (std::int64_t r = 0; r < n && y <= p.y(); ++r) {
        const int h = static_cast<int>(rowHeight(r));
        if (p.y() < y + h) return r;
        y += h;
    }
    // Reached when the point lies in the empty space below the last row, or when there are no
    // rows.
    return -1;
}

void AudioLibraryListView::mousePressEvent(QMouseEvent* event) {
    const auto row = rowAt(event->position().toPoint());
    if (row >= 0) didSelectRow(row);
}

void AudioLibraryListView::wheelEvent(QWheelEvent* event) {
    // An ordinary wheel notch reports 120, which moves the list by 30 pixels; a positive delta
    // scrolls towards the top, where the offset stops at 0.
    scrollY_ = std::max(0, scrollY_ - event->angleDelta().y() / 4);
    update();
    // The delegate hears this on each wheel event for as long as the loading row is in view and
    // tracks can be requested, not just when the row first appears.
    if (list_.trackRequestable() && delegate_ &&
        rowRect(static_cast<std::int64_t>(list_.records().size())).intersects(tableRect()))
        delegate_->loadingCellDidAppearInAudioLibraryListView(*this);
}

// Null for a row out of range or still waiting for its fetch; after a fetch without usable artwork
// it is the "no image" picture.
QImage AudioLibraryListView::rowArtwork(std::int64_t row) const {
    return row >= 0 && row < static_cast<std::int64_t>(images_.size()) ? images_[static_cast<std::size_t>(row)].artwork
                                                                       : QImage();
}
QImage AudioLibraryListView::rowAvatar(std::int64_t row) const {
    return row >= 0 && row < static_cast<std::int64_t>(images_.size()) ? images_[static_cast<std::size_t>(row)].avatar
                                                                       : QImage();
}
QImage AudioLibraryListView::rowLargeArtwork(std::int64_t row) const {
    return row >= 0 && row < static_cast<std::int64_t>(images_.size())
               ? images_[static_cast<std::size_t>(row)].artworkHD
               : QImage();
}
bool AudioLibraryListView::rowArtworkIsPlaceholder(std::int64_t row) const {
    return row >= 0 && row < static_cast<std::int64_t>(images_.size()) &&
           images_[static_cast<std::size_t>(row)].placeholder;
}

void AudioLibraryListView::queueArtworkFetch(std::int64_t row) {
    // The record is read here on the main thread and only copies go into the task, because the
    // list may change while the fetch runs.
    const TrackRecord& record = list_.records()[static_cast<std::size_t>(row)];
    const std::string artworkURL = trackrecord::text(record, "artwork_url");
    const std::string avatarURL = trackrecord::text(record, "avatar_url");
    const std::uint64_t serial = images_[static_cast<std::size_t>(row)].serial;
    std::shared_ptr<Shared> shared = shared_;
    // Worker queue: fetches; the main queue stores the pictures.
    imageQueue_->async([shared, artworkURL, avatarURL, serial, row] {
        if (shared->abort.load()) return;
        std::optional<std::string> artwork, avatar;
        if (artworkURL.empty()) {
            if (!avatarURL.empty()) avatar = fetchImageBytes(shared->client, avatarURL);
        } else {
            artwork = fetchImageBytes(shared->client, artworkURL);
        }
        dispatch::mainQueue()->async([shared, artwork = std::move(artwork), avatar = std::move(avatar), serial, row] {
            AudioLibraryListView* view = shared->view;
            if (!view || row >= static_cast<std::int64_t>(view->images_.size())) return;
            RowImages& images = view->images_[static_cast<std::size_t>(row)];
            // The row may hold another record by now. If a first page of 25 tracks took serials 1
            // to 25 in order, row 3 has 4; after a clear and a new page it has 29, and a late
            // picture carrying 4 is dropped.
            if (images.serial != serial) return;
            images.artwork = decode(artwork);
            // Covers a track without an artwork URL as well as a failed fetch or decode. The flag
            // makes drawTrackRow() show the avatar in place of the artwork.
            images.placeholder = images.artwork.isNull();
            if (images.placeholder) images.artwork = view->noImage_;
            if (const QImage a = decode(avatar); !a.isNull()) images.avatar = a;
            // The row count depends on the selected category, which may have changed since the
            // fetch was queued, so the row is checked again before its place is computed.
            if (row < view->rowCount()) view->update(view->rowRect(row));
        });
    });
}

void AudioLibraryListView::downloadHighDefArtworkOfSelectedTrack() {
    const auto row = list_.selectedRowIndex();
    if (list_.rowKind(row) != RowKind::Track || row >= static_cast<std::int64_t>(images_.size())) return;
    shared_->abort.store(false);
    // Read on the main thread because images_ belongs to it. When the large picture is already
    // there the task ends at once, and the delegate is not called again.
    const bool had = !images_[static_cast<std::size_t>(row)].artworkHD.isNull();
    const std::string url = trackrecord::text(list_.records()[static_cast<std::size_t>(row)], "artwork_url");
    const std::uint64_t serial = images_[static_cast<std::size_t>(row)].serial;
    std::shared_ptr<Shared> shared = shared_;
    hdImageQueue_->async([shared, had, url, serial, row] {
        if (shared->abort.load() || had) return;
        std::optional<std::string> bytes;
        if (!url.empty()) bytes = fetchImageBytes(shared->client, trackrecord::largeArtworkURL(url));
        dispatch::mainQueue()->async([shared, bytes = std::move(bytes), serial, row] {
            AudioLibraryListView* view = shared->view;
            const QImage hd = decode(bytes);
            if (!view || hd.isNull() || row >= static_cast<std::int64_t>(view->images_.size())) return;
            RowImages& images = view->images_[static_cast<std::size_t>(row)];
            // The picture is matched to its record, not to the current selection: if the user has
            // selected another row meanwhile, it is still stored on its own row and the delegate
            // is still told.
            if (images.serial != serial) return;
            images.artworkHD = hd;
            if (view->delegate_) view->delegate_->highDefArtworkDidDownloadInAudioLibraryListView(*view);
        });
    });
}

void AudioLibraryListView::updateWaveform() {
    if (!waveform_) return;
    // A picture still asked for belongs to an earlier selection.
    shared_->waveformRequest.fetch_add(1);
    waveform_->setImage(QImage());
    if (isLocalCategory(category())) {
        waveform_->setBackgroundColor(QColor::fromRgbF(0.95f, 0.95f, 0.95f));
    } else {
        waveform_->setBackgroundColorDefault();
        // This captures the request number, so the increment above has to come first. The
        // increment also applies to local categories, where it keeps a late service picture off
        // the grey strip.
        queueWaveformImageFetch();
    }
    waveform_->setWaveformData({});
    waveform_->update();
}

void AudioLibraryListView::queueWaveformImageFetch() {
    const auto row = list_.selectedRowIndex();
    // With no track selected, or no waveform URL below, nothing is queued and the strip stays
    // without a picture.
    if (list_.rowKind(row) != RowKind::Track || row >= static_cast<std::int64_t>(images_.size())) return;
    const std::string url = trackrecord::text(list_.records()[static_cast<std::size_t>(row)], "waveform_url");
    if (url.empty()) return;
    const std::uint64_t serial = images_[static_cast<std::size_t>(row)].serial;
    const std::uint64_t request = shared_->waveformRequest.load();
    std::shared_ptr<Shared> shared = shared_;
    // Worker queue: the fetch, skipped when a later selection asked again
    // meanwhile (or the view went); the main queue sets the picture.
    waveformImageQueue_->async([shared, url, serial, row, request] {
        // Say rows 2, 5 and 7 are selected quickly as requests 1, 2 and 3 while the first is being
        // fetched: request 2 is skipped here, request 3 is fetched, and the finished picture of
        // request 1 is refused by the same comparison on the main queue.
        if (shared->abort.load() || shared->waveformRequest.load() != request) return;
        std::optional<std::string> bytes = fetchImageBytes(shared->client, url);
        dispatch::mainQueue()->async([shared, bytes = std::move(bytes), serial, row, request] {
            AudioLibraryListView* view = shared->view;
            if (!view || !view->waveform_ || shared->waveformRequest.load() != request) return;
            // Only while that record (row and serial) is still the selected one.
            if (view->list_.selectedRowIndex() != row || row >= static_cast<std::int64_t>(view->images_.size()) ||
                view->images_[static_cast<std::size_t>(row)].serial != serial)
                return;
            // A failed fetch arrives here as well and sets a null image, which leaves the strip
            // without a picture.
            view->waveform_->setImage(decode(bytes));
            view->waveform_->update();
        });
    });
}

// Expects a track row, and for service categories an entry in images_ for it, since both are
// indexed without a check; paintEvent() tests the row kind first.
void AudioLibraryListView::drawTrackRow(QPainter& p, const QRect& r, std::int64_t row, bool highlighted) {
    const TrackRecord& record = list_.records()[static_cast<std::size_t>(row)];
    const bool local = isLocalCategory(category());
    const auto t = [&record](const char* key) { return QString::fromStdString(trackrecord::text(record, key)); };
    p.fillRect(r, highlighted ? kSelectedBlue : QColor(Qt::white));
    const QColor small = highlighted ? QColor(Qt::white) : QColor(Qt::gray);
    const QColor big = highlighted ? QColor(Qt::white) : QColor(Qt::black);
    QFont smallFont = font(), titleFont = font();
    smallFont.setPixelSize(pad() ? 14 : 10);
    titleFont.setPixelSize(pad() ? 20 : 15);
    const int art = pad() ? 62 : 44;
    const int durW = pad() ? 80 : 60, dateW = pad() ? 100 : 75;
    const int lineH = pad() ? 20 : 14;
    // A negative playing ID means that nothing is playing, so it must not be compared with a
    // record's ID.
    const bool playing = list_.playingTrackID >= 0 && trackrecord::idOf(record) == list_.playingTrackID;
    const int speakerW = playing ? speaker_.width() : 0;
    int left = 4;
    if (!local) {
        const auto& images = images_[static_cast<std::size_t>(row)];
        QImage pic = images.placeholder ? images.avatar : images.artwork;
        // Until the fetch ends both the flag and the picture are unset, so nothing is drawn; the
        // text still starts to the right of the empty square and does not jump when the picture
        // arrives.
        if (!pic.isNull()) p.drawImage(QRect(r.left() + left, r.top() + 4, art, art), pic);
        left += art + 6;
        p.setFont(smallFont);
        p.setPen(small);
        p.drawText(QRect(r.left() + left, r.top() + 2, r.width() - left - durW - 6, lineH),
                   Qt::AlignLeft | Qt::AlignVCenter, t("uploader"));
    } else {
        // Local rows have no artwork, so the title makes way for the speaker icon. In service rows
        // the icon lies over the artwork's corner and needs no room.
        left += speakerW;
    }
    p.setFont(smallFont);
    p.setPen(small);
    p.drawText(QRect(r.right() - durW - 4, r.top() + 2, durW, lineH), Qt::AlignRight | Qt::AlignVCenter,
               t("duration_string"));
    const int titleTop = local ? r.top() + 4 : r.top() + 2 + lineH;
    // A local row carries its duration and date on the right, one above the other, so the title
    // stops short of the wider one: on a 320 wide phone row at 319 - 75 - 8 = 236.
    const int titleRight = local ? r.right() - std::max(durW, dateW) - 8 : r.right() - 4;
    p.setFont(titleFont);
    p.setPen(big);
    const QRect titleRect(r.left() + left, titleTop, titleRight - r.left() - left, r.bottom() - titleTop - (local ? 2 : lineH));
    // At most two lines, the second cut at the tail.
    const QFontMetrics fm(titleFont);
    const QString title = t("title");
    if (fm.horizontalAdvance(title) <= titleRect.width()) {
        p.drawText(titleRect, Qt::AlignLeft | Qt::AlignTop, title);
    } else {
        qsizetype cut = title.size();
        // Steps back to the previous blank, or by one character when there is none, until the
        // first line fits. "Night drive mix" is tried at 15, then 11 ("Night drive"), then 5
        // ("Night"). The blank found is always before the cut, so the loop ends, at the latest
        // with one character.
        while (cut > 1 && fm.horizontalAdvance(title.left(cut)) > titleRect.width()) {
            const qsizetype blank = title.lastIndexOf(QLatin1Char(' '), cut - 1);
            cut = blank > 0 ? blank : cut - 1;
        }
        p.drawText(titleRect, Qt::AlignLeft | Qt::AlignTop, title.left(cut));
        // The remainder begins with the blank it was cut at; trimming it keeps the second line
        // flush with the first.
        p.drawText(titleRect.adjusted(0, fm.lineSpacing(), 0, 0), Qt::AlignLeft | Qt::AlignTop,
                   fm.elidedText(title.mid(cut).trimmed(), Qt::ElideRight, titleRect.width()));
    }
    p.setFont(smallFont);
    p.setPen(small);
    const int bottomLine = r.bottom() - lineH - 2;
    if (!local) {
        int x = r.left() + left;
        const QImage& play = highlighted ? playbackWhite_ : playbackGray_;
        const QImage& fav = highlighted ? favoriteWhite_ : favoriteGray_;
        p.drawImage(QPoint(x, bottomLine + (lineH - play.height()) / 2), play);
        x += play.width() + 3;
        p.drawText(QRect(x, bottomLine, 60, lineH), Qt::AlignLeft | Qt::AlignVCenter, t("playback_count"));
        x += 64;
        p.drawImage(QPoint(x, bottomLine + (lineH - fav.height()) / 2), fav);
        x += fav.width() + 3;
        p.drawText(QRect(x, bottomLine, 60, lineH), Qt::AlignLeft | Qt::AlignVCenter, t("favorite_count"));
        p.drawText(QRect(r.right() - dateW - 4, bottomLine, dateW, lineH), Qt::AlignRight | Qt::AlignVCenter, t("date"));
    } else {
        p.drawText(QRect(r.right() - dateW - 4, r.top() + 2 + lineH, dateW, lineH), Qt::AlignRight | Qt::AlignVCenter,
                   t("date"));
    }
    if (playing) {
        const int y = local ? r.top() + (r.height() - speaker_.height()) / 2 : r.top();
        // Drawn after the artwork so that it shows on top of it in service rows.
        p.drawImage(QPoint(r.left(), y), speaker_);
    }
    p.setPen(QColor(200, 200, 200));
    p.drawLine(r.left(), r.bottom(), r.right(), r.bottom());
}

void AudioLibraryListView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QColor::fromRgbF(0.3f, 0.3f, 0.3f));
    const QRect table = tableRect();
    // Keeps the rows, including those scrolled partly out, from painting over the bar areas.
    p.setClipRect(table);
    p.fillRect(table, Qt::white);
    const auto n = rowCount();
    QFont small = font();
    small.setPixelSize(13);
    // A running y down to the table's bottom: one pass over the rows above.
    int y = table.top() - scrollY_;
    for (std::int64_t row = 0; row < n && y <= table.bottom(); ++row) {
        const QRect r(0, y, width(), static_cast<int>(rowHeight(row)));
        // Moved on before the test below, because rows skipped above the table still take up their
        // height.
        y += r.height();
        if (r.bottom() < table.top()) continue;
        switch (list_.rowKind(row)) {
        case RowKind::Track:
            // The highlight follows the table's own selected row, which can differ from the list's
            // selection until showTrackList() or a tap brings them together.
            drawTrackRow(p, r, row, row == tableSelectedRow_);
            break;
        case RowKind::Loading: {
            p.setFont(small);
            p.setPen(Qt::darkGray);
            const QString label = QStringLiteral("loading next 25 tracks");
            const int textW = QFontMetrics(small).horizontalAdvance(label);
            const int spinner = 20, total = spinner + 15 + textW;
            // Centres the arc, a gap of 15 and the label as one group: with a label 145 wide the
            // total is 180, so in a 320 wide row it starts at 70.
            const int x = r.left() + (r.width() - total) / 2;
            p.setBrush(Qt::NoBrush);
            // Qt counts angles in sixteenths of a degree, so this is three quarters of a circle.
            p.drawArc(QRect(x, r.top() + (r.height() - spinner) / 2, spinner, spinner), 0, 270 * 16);
            p.drawText(QRect(x + spinner + 15, r.top(), textW + 2, r.height()), Qt::AlignLeft | Qt::AlignVCenter, label);
            break;
        }
        case RowKind::Error:
            p.setFont(small);
            p.setPen(Qt::darkGray);
            p.drawText(r, Qt::AlignCenter, QStringLiteral("Failed to access SoundCloud"));
            break;
        }
    }
    // The bars lie outside the clip rectangle and would not appear while it is in force.
    p.setClipping(false);
    p.fillRect(QRect(0, 0, width(), kBarHeight), Qt::black);
    p.fillRect(QRect(0, height() - kBarHeight, width(), kBarHeight), Qt::black);
}

}  // namespace nw::audiolib
