/*
 * Fills its host window with a song picker that draws itself and does its own hit testing: a menu
 * column with the analysis controls on the left, a scrolling list under a title bar on the right.
 * Lists, selection, preview and analysis state live in logic_; the widget keeps little more than
 * the scroll offset, the spinner frame, the shown flag and the result handler. A tap goes from
 * mouseReleaseEvent to a DidTap method or straight to logic_, and update() then repaints from the
 * new state. showWithResult takes over the queue's reports and starts the spinner timer;
 * dismissByForce stops the timer and hands back the result.
 */
#include "chordassist/picker/ACAAudioSelectViewController.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWheelEvent>
#include <algorithm>

#include "app/controls/views/FullScreenIndicatorView.h"
#include "app/shell/AppWindow.h"
#include "app/shell/BundleImage.h"
#include "app/shell/Localization.h"
#include "chordassist/picker/PickerLayout.h"
#include "chordassist/store/ACADatabaseManager.h"
#include "midi/MidiPort.h"
#include "model/AppModel.h"
#include "model/AppUtility.h"
#include "model/ModelManager.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/NotificationCenter.h"

namespace nw::chordassist {

namespace medialib = audiolib::medialib;
using platform::media::MediaItem;

namespace {

QString q(const std::string& s) { return QString::fromStdString(s); }

// The size is set in pixels, whatever the parameter's name says. The floor of 1 matters for the
// section index, whose size is computed: with a step of 1.8 pixels per title it asks for 1 - 2 =
// -1, and QFont takes no pixel size of zero or less.
QFont pickerFont(int points, bool bold) {
    QFont f;
    f.setPixelSize(std::max(1, points));
    f.setBold(bold);
    return f;
}

// Fills in just the members the caller left empty, so a test or another host can replace one and
// keep the rest. The queue is not handled here because its default is an object that needs an
// owner; the constructor sets it first.
AudioSelectLogic::Environment withDefaults(AudioSelectLogic::Environment env) {
    if (!env.browser) env.browser = &medialib::MediaLibraryDatabase::sharedDatabase();
    if (!env.tempoOfItem)
        env.tempoOfItem = [](const MediaItem& item) -> std::optional<std::int64_t> {
            const auto& table = store::ACADatabaseManager::sharedManager().tempoDatabase();
            auto it = table.find(store::persistentIDString(item));
            // A song without an entry yields no value rather than a tempo of 0, so the two cases
            // stay apart for the caller.
            if (it == table.end()) return std::nullopt;
            return it->second;
        };
    if (!env.previewVolume)
        env.previewVolume = [] { return model::ModelManager::sharedManager().appModel().acaAudioVolume(); };
    return env;
}

}  // namespace

ACAAudioSelectViewController::ACAAudioSelectViewController(AudioSelectLogic::Environment environment, QWidget* parent)
    : QWidget(parent) {
    // logic_ gets the queue as a raw pointer, so the picker owns the default adapter in
    // sharedQueue_. This has to come before the environment is moved into logic_ below.
    if (!environment.queue) {
        sharedQueue_ = std::make_unique<SharedAnalyzerQueue>();
        environment.queue = sharedQueue_.get();
    }
    logic_ = std::make_unique<AudioSelectLogic>(withDefaults(std::move(environment)));
    // Tells Qt that paintEvent covers each pixel, so no background is erased first. paintEvent has
    // to keep filling the full rect for this to hold.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAccessibleName("Song picker");
    // A child that was hidden explicitly stays hidden when its parent is shown; without this call
    // the picker would appear together with its host.
    hide();
    logic_->setPreviewEndedHandler([this] { update(); });
    auto& center = foundation::NotificationCenter::defaultCenter();
    // The observers capture `this`, so their tokens are kept for the destructor to remove. When
    // the application loses focus, a playing preview is paused, not stopped; with nothing playing
    // there is no repaint either.
    observers_.push_back(center.addObserver(midi::kApplicationWillResignActiveNotification, [this](const foundation::Notification&) {
        if (!logic_->isPreviewPlaying()) return;
        logic_->pausePreview();
        update();
    }));
    // A repaint is enough here: row positions and counts are asked from logic_ on each call and
    // not cached in the widget.
    observers_.push_back(center.addObserver(medialib::kMediaLibraryDatabaseActiveDataDidUpdateNotification,
                                            [this](const foundation::Notification&) { update(); }));
}

// Whatever could still call back into the picker is cut off before its members go: observers,
// timer and queue reports. The delegate is cleared only while it is still this picker, since
// another object may have taken over the queue since.
ACAAudioSelectViewController::~ACAAudioSelectViewController() {
    for (int token : observers_) foundation::NotificationCenter::defaultCenter().removeObserver(token);
    if (spinnerTimer_) spinnerTimer_->cancel();
    AnalysisQueuePort& queue = *logic_->environment().queue;
    if (queue.delegate() == this) queue.setDelegate(nullptr);
    logic_->stopPreview();
}

// Without a host the key window's root view is used. With neither, the call returns before the
// handler is stored, so nothing is shown and the handler is never called. Calling it again while
// the picker is up replaces the earlier handler without running it and keeps the running timer.
void ACAAudioSelectViewController::showWithResult(ResultHandler handler, QWidget* host) {
    QWidget* root = host;
    if (!root) {
        app::AppWindow* key = app::AppWindow::keyWindow();
        root = key ? key->rootView() : nullptr;
    }
    if (!root) return;
    resultHandler_ = std::move(handler);
    // setParent hides the widget and geometry is relative to the parent, so reparenting comes
    // first, then the geometry, then show(). raise() puts the picker above its siblings in the
    // host.
    if (parentWidget() != root) setParent(root);
    setGeometry(root->rect());
    shown_ = true;
    show();
    raise();
    logic_->environment().queue->setDelegate(this);
    // Twelve ticks a second with 30 degrees a frame make one turn per second. While the queue is
    // idle a tick returns early, so an open picker isn't repainted for nothing.
    if (!spinnerTimer_)
        spinnerTimer_ = dispatch::scheduleTimer(dispatch::mainQueue(), 1.0 / 12, true, [this](dispatch::Timer&) {
            if (!logic_->environment().queue->isAnalyzing()) return;
            spinnerFrame_ = (spinnerFrame_ + 1) % 12;
            update();
        });
    logic_->environment().browser->updateDefaultDataForced(false);
    // An analysis may have been running before the picker opened; reading its progress now fills
    // the strip without waiting for the next report.
    logic_->updateAnalysisInfoWithProgress(logic_->environment().queue->currentAnalysisProgress());
    update();
}

// Closes the picker; `force` drops the handler uncalled, otherwise it receives the result item.
// The queue's delegate stays set, so reports can still arrive afterwards, and the shown_ checks in
// the report methods keep them from logic_.
void ACAAudioSelectViewController::dismissByForce(bool force) {
    logic_->stopPreview();
    if (spinnerTimer_) spinnerTimer_->cancel();
    spinnerTimer_.reset();
    shown_ = false;
    hide();
    // The handler is moved out and the member cleared before the call, which comes last. A handler
    // that opens the picker again thus stores its new handler without this method wiping it
    // afterwards.
    ResultHandler handler = std::move(resultHandler_);
    resultHandler_ = nullptr;
    if (!force && handler) handler(logic_->resultItem());
}

void ACAAudioSelectViewController::setAudioVolume(float volume) { logic_->setPreviewVolume(volume); }

void ACAAudioSelectViewController::analysisUpdatedWithItemProgress(AudioChordAnalyzer&, const MediaItem&,
                                                                   float progress) {
    showAnalysisProgress(progress);
}
// Success and failure take the same path: the row itself carries an error key for paintEvent to
// show.
void ACAAudioSelectViewController::analysisFinishedWithItem(AudioChordAnalyzer&, const MediaItem&) { songAnalysisEnded(); }
void ACAAudioSelectViewController::analysisFailedWithItem(AudioChordAnalyzer&, const MediaItem&) { songAnalysisEnded(); }
void ACAAudioSelectViewController::analysisCancelled(AudioChordAnalyzer&) { queueCancelled(); }

void ACAAudioSelectViewController::showAnalysisProgress(float progress) {
    if (!shown_) return;
    logic_->updateAnalysisInfoWithProgress(progress);
    update();
}

// On a hidden picker logic_ is left alone, and Qt ignores update() for a widget that isn't
// visible.
void ACAAudioSelectViewController::songAnalysisEnded() {
    if (shown_) logic_->analysisEnded();
    update();
}

void ACAAudioSelectViewController::queueCancelled() {
    // After a cancel there is no progress to pass on, so -1 goes in its place.
    if (shown_) logic_->updateAnalysisInfoWithProgress(-1);
    update();
}

void ACAAudioSelectViewController::analyzeAllSongsButtonDidTap() {
    if (!logic_->isSongList() || logic_->numberOfSections() == 0) return;
    // The busy overlay, drawn before the walk over the list, for half a second.
    auto& indicator = app::FullScreenIndicatorView::sharedView();
    indicator.showOnView(this);
    // repaint() draws at once. update() would only queue the drawing until control returns to the
    // event loop, which is after analyzeAllSongs() has finished, too late for the overlay to be
    // seen.
    if (indicator.overlay()) indicator.overlay()->repaint();
    logic_->analyzeAllSongs();
    update();
    // The lambda captures nothing and fetches the shared view again, so it stays valid if the
    // picker is destroyed within that half second.
    dispatch::mainQueue()->after(0.5, [] { app::FullScreenIndicatorView::sharedView().hide(); });
}

void ACAAudioSelectViewController::reanalyzeButtonDidTap() {
    logic_->toggleReanalysisMode();
    update();  // the ON/OFF label, and the tempo texts of a song list
}

void ACAAudioSelectViewController::analysisStopButtonDidTap() {
    // The dimmed button still receives taps, as mouseReleaseEvent tests just its rectangle; the
    // enabled state is checked here.
    if (logic_->isStopEnabled()) logic_->stopAnalysis();
}

void ACAAudioSelectViewController::menuRowDidTap(std::int64_t category) {
    logic_->chooseCategory(category);
    // The offset belonged to the list just left; kept, it could lie beyond the end of a shorter
    // one.
    scrollY_ = 0;
    update();
}

void ACAAudioSelectViewController::backButtonDidTap() {
    logic_->goBack();
    scrollY_ = 0;
    update();
}

// Geometry.

QRect ACAAudioSelectViewController::menuRowRect(std::int64_t category) const {
    const PickerLayout l = PickerLayout::current();
    // Rows shrink when the column is too short for all five (the phone's).
    const int room = height() - l.barHeight - l.panelHeight - l.stripHeight;
    // Example: a room of 203 shared by five categories gives rows of at most 40, the remainder
    // staying blank below them. With no room at all the normal height is used, so a row never gets
    // a zero or negative height from the division.
    const int rowHeight = room > 0 ? std::min(l.menuRowHeight, room / int(kNumberOfCategories)) : l.menuRowHeight;
    return QRect(0, l.barHeight + int(category) * rowHeight, l.menuWidth, rowHeight);
}

// The panel is measured up from the bottom edge and sits directly on the analysis strip: with a
// height of 600, a strip of 30 and a panel of 150 its top is at 420.
static QRect panelRect(const QWidget& w, const PickerLayout& l) {
    return QRect(0, w.height() - l.stripHeight - l.panelHeight, l.menuWidth, l.panelHeight);
}

QRect ACAAudioSelectViewController::reanalyzeButtonRect() const {
    const PickerLayout l = PickerLayout::current();
    QRect panel = panelRect(*this, l);
    return QRect((l.menuWidth - l.buttonWidth) / 2, panel.top() + l.reanalyzeTop, l.buttonWidth, l.buttonHeight);
}

QRect ACAAudioSelectViewController::stopButtonRect() const {
    const PickerLayout l = PickerLayout::current();
    QRect panel = panelRect(*this, l);
    return QRect((l.menuWidth - l.buttonWidth) / 2, panel.top() + l.stopTop, l.buttonWidth, l.buttonHeight);
}

QRect ACAAudioSelectViewController::doneButtonRect() const {
    const PickerLayout l = PickerLayout::current();
    return QRect(width() - 100, 0, 100, l.barHeight);
}

QRect ACAAudioSelectViewController::backButtonRect() const {
    // An empty rectangle serves as "no button": it contains no point, so it can't be tapped, and
    // paintEvent skips it.
    if (logic_->listDepth() <= 1) return {};
    const PickerLayout l = PickerLayout::current();
    return QRect(l.menuWidth + l.gap, 0, 110, l.barHeight);
}

QRect ACAAudioSelectViewController::analyzeAllButtonRect() const {
    if (!logic_->isSongList()) return {};
    const PickerLayout l = PickerLayout::current();
    int left = l.menuWidth + l.gap;
    // The button is part of the list's content and moves up with it. Once scrolled, its rectangle
    // can reach under the title bar, which is why mouseReleaseEvent tests the bar first.
    return QRect(left, l.barHeight - scrollY_, width() - left, l.headerHeight);
}

int ACAAudioSelectViewController::listContentTop(const PickerLayout& l) const {
    // The result goes above the bar or below zero once the list is scrolled: a bar of 44, an
    // offset of 100 and a header of 50 give -6.
    return l.barHeight - scrollY_ + (logic_->isSongList() ? l.headerHeight : 0);
}

int ACAAudioSelectViewController::listRowWidth(const PickerLayout& l) const {
    // The section index (shown beside more than one section) takes the right edge.
    return width() - (l.menuWidth + l.gap) - (logic_->numberOfSections() <= 1 ? 0 : l.indexWidth);
}

// Gives a row's place in widget coordinates, visible or not, by adding up what lies above it. With
// section headers of 20, rows of 60 and three rows in section 0, row 2 of section 1 starts at 20 +
// 180 + 20 + 120 = 340 below the content top. A section or row out of range gives an empty
// rectangle.
QRect ACAAudioSelectViewController::listRowRect(medialib::IndexPath path) const {
    const PickerLayout l = PickerLayout::current();
    if (path.section < 0 || path.section >= logic_->numberOfSections()) return {};
    int y = listContentTop(l);
    for (std::int64_t s = 0; s < path.section; ++s) {
        if (!logic_->sectionHeaderTitle(s).empty()) y += l.sectionHeaderHeight;
        y += int(logic_->numberOfRowsInSection(s)) * l.rowHeight;
    }
    if (!logic_->sectionHeaderTitle(path.section).empty()) y += l.sectionHeaderHeight;
    if (path.row < 0 || path.row >= logic_->numberOfRowsInSection(path.section)) return {};
    return QRect(l.menuWidth + l.gap, y + int(path.row) * l.rowHeight, listRowWidth(l), l.rowHeight);
}

// Walks the sections down until the running top has passed the point. A point on a section header,
// below the last row or over the section index belongs to no row and gives nullopt. Within a
// section the division finds the row: 130 pixels below its first row's top, with rows of 60, is
// row 2.
std::optional<medialib::IndexPath> ACAAudioSelectViewController::indexPathAt(QPoint p) const {
    const PickerLayout l = PickerLayout::current();
    const int left = l.menuWidth + l.gap;
    if (p.x() < left || p.x() >= left + listRowWidth(l)) return std::nullopt;
    int y = listContentTop(l);
    for (std::int64_t s = 0; s < logic_->numberOfSections() && y <= p.y(); ++s) {
        if (!logic_->sectionHeaderTitle(s).empty()) y += l.sectionHeaderHeight;
        const int rows = int(logic_->numberOfRowsInSection(s));
        if (p.y() >= y && p.y() < y + rows * l.rowHeight) return medialib::IndexPath{s, (p.y() - y) / l.rowHeight};
        y += rows * l.rowHeight;
    }
    return std::nullopt;
}

// Events.

void ACAAudioSelectViewController::mousePressEvent(QMouseEvent* event) { event->accept(); }

// Taps act on release. The order of the tests matters: menu column and title bar come before the
// list, because scrolled content has rectangles that extend beneath the bar, and the section index
// comes before the rows. Each region returns, so one tap triggers one action.
void ACAAudioSelectViewController::mouseReleaseEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    const PickerLayout l = PickerLayout::current();
    event->accept();
    if (p.x() < l.menuWidth) {
        for (std::int64_t c = 0; c < kNumberOfCategories; ++c)
            if (menuRowRect(c).contains(p)) return menuRowDidTap(c);
        if (reanalyzeButtonRect().contains(p)) return reanalyzeButtonDidTap();
        if (stopButtonRect().contains(p)) return analysisStopButtonDidTap();
        return;
    }
    if (p.y() < l.barHeight) {
        if (doneButtonRect().contains(p)) return doneButtonDidTap();
        if (backButtonRect().contains(p)) return backButtonDidTap();
        return;
    }
    const auto titles = logic_->sectionIndexTitles();
    if (!titles.empty() && p.x() >= width() - l.indexWidth) {
        // The section index: scroll to the section of the touched title.
        const double step = double(height() - l.barHeight) / double(titles.size());
        // Titles and sections are taken to share their numbering. With 26 titles on 520 pixels a
        // step is 20, so a touch 130 below the bar means section 6. Sections without rows are
        // passed over; if none with rows follows, listRowRect gets a section out of range and the
        // list stays put.
        auto section = std::int64_t((p.y() - l.barHeight) / step);
        for (; section < logic_->numberOfSections(); ++section)
            if (logic_->numberOfRowsInSection(section) > 0) break;
        QRect r = listRowRect({section, 0});
        if (!r.isEmpty()) {
            // r.top() already contains the current offset, so adding scrollY_ takes it out again.
            // Subtracting the header height leaves the section's header visible above its first
            // row: offset 100, row top 344, bar 44 and header 20 give 380, which puts the row at
            // 64, just below bar and header.
            scrollY_ = std::clamp(scrollY_ + r.top() - l.barHeight - l.sectionHeaderHeight, 0, maximumScroll());
            update();
        }
        return;
    }
    if (analyzeAllButtonRect().contains(p)) return analyzeAllSongsButtonDidTap();
    if (auto path = indexPathAt(p)) {
        logic_->tapRowAtIndexPath(*path);
        // A tap that leaves no row selected returns the list to its top; one that leaves a
        // selection keeps the offset, so the tapped row doesn't move.
        if (!logic_->selectedIndexPath()) scrollY_ = 0;
        update();
    }
}

// The content height less the visible height: content of 1000 in a widget of 600 with a bar of 44
// scrolls by up to 444. The floor of 0 covers lists that fit and keeps std::clamp's upper bound
// from dropping below its lower one, which would be undefined.
int ACAAudioSelectViewController::maximumScroll() const {
    const PickerLayout l = PickerLayout::current();
    int content = logic_->isSongList() ? l.headerHeight : 0;
    for (std::int64_t s = 0; s < logic_->numberOfSections(); ++s) {
        if (!logic_->sectionHeaderTitle(s).empty()) content += l.sectionHeaderHeight;
        content += int(logic_->numberOfRowsInSection(s)) * l.rowHeight;
    }
    return std::max(0, content - (height() - l.barHeight));
}

void ACAAudioSelectViewController::wheelEvent(QWheelEvent* event) {
    // Qt reports 120 for one notch of a common wheel, hence 60 pixels. Turning it away from the
    // user gives a positive delta and moves towards the top.
    scrollY_ = std::clamp(scrollY_ - event->angleDelta().y() / 2, 0, maximumScroll());
    event->accept();
    update();
}

// Drawing.

void ACAAudioSelectViewController::paintEvent(QPaintEvent*) {
    const PickerLayout l = PickerLayout::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Whatever no later fill covers, such as the gap between menu and list, stays black.
    p.fillRect(rect(), Qt::black);

    // The menu column.
    p.setPen(Qt::white);
    p.setFont(pickerFont(l.menuFont, true));
    p.drawText(QRect(0, 0, l.menuWidth, l.barHeight), Qt::AlignCenter, "Menu");
    int menuBottom = height() - l.stripHeight - l.panelHeight;
    p.fillRect(QRect(0, l.barHeight, l.menuWidth, menuBottom - l.barHeight), Qt::white);
    for (std::int64_t c = 0; c < kNumberOfCategories; ++c) {
        QRect r = menuRowRect(c);
        bool selected = c == logic_->menuCategory();
        if (selected) p.fillRect(r, kPickerSelected);
        p.setPen(QColor(220, 220, 220));
        p.drawLine(r.bottomLeft(), r.bottomRight());
        p.setPen(selected ? Qt::white : Qt::black);
        // The dereference relies on a title existing for each category below kNumberOfCategories.
        p.drawText(r.adjusted(12, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, q(*menuTitleWithCategory(c)));
    }
    p.fillRect(panelRect(*this, l), kPickerPanelGrey);
    {  // REANALYZE toggle
        QRect r = reanalyzeButtonRect();
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawRoundedRect(r, l.buttonRadius, l.buttonRadius);
        p.setFont(pickerFont(l.menuFont, true));
        QRect top(r.left(), r.top() + r.height() / 8, r.width(), r.height() * 3 / 8);
        QRect bottom(r.left(), r.center().y(), r.width(), r.height() * 3 / 8);
        p.setPen(kPickerBlue);
        p.drawText(top, Qt::AlignCenter, "REANALYZE");
        p.setPen(logic_->reanalysisMode() ? kPickerBlue : QColor(128, 128, 128));
        p.drawText(bottom, Qt::AlignCenter, logic_->reanalysisMode() ? "ON" : "OFF");
    }
    {  // STOP
        QRect r = stopButtonRect();
        bool enabled = logic_->isStopEnabled();
        p.setPen(Qt::NoPen);
        p.setBrush(enabled ? kPickerBlue : QColor(128, 128, 128, 128));
        p.drawRoundedRect(r, l.buttonRadius, l.buttonRadius);
        p.setPen(enabled ? Qt::white : QColor(170, 170, 170));
        p.setFont(pickerFont(l.menuFont + 4, true));
        p.drawText(r, Qt::AlignCenter, "STOP");
    }
    {  // the analysis strip
        QRect strip(0, height() - l.stripHeight, l.menuWidth, l.stripHeight);
        p.fillRect(strip, Qt::black);
        // The filled part is drawn before the text so that the text stays readable on top: a
        // fraction of 0.25 on a strip of 300 fills 75 pixels.
        p.fillRect(QRect(strip.left(), strip.top(), int(strip.width() * logic_->analysisBarFraction()), strip.height()),
                   kPickerBlue);
        p.setPen(Qt::white);
        p.setFont(pickerFont(l.stripFont, false));
        p.drawText(strip, Qt::AlignCenter, q(logic_->analysisInfoText()));
    }

    // The list pane.
    const int left = l.menuWidth + l.gap;
    const QRect listArea(left, l.barHeight, width() - left, height() - l.barHeight);
    p.fillRect(listArea, Qt::white);
    // The clip keeps half-scrolled rows and the "Analyze All Songs" button out of the title bar.
    // The matching restore() lifts it, as the bar itself lies outside the list area.
    p.save();
    p.setClipRect(listArea);
    const auto indexTitles = logic_->sectionIndexTitles();
    const int rowWidth = listRowWidth(l);
    if (QRect all = analyzeAllButtonRect(); !all.isEmpty()) {
        p.fillRect(all, Qt::white);
        p.setPen(kPickerBlue);
        p.setFont(pickerFont(l.allFont, true));
        p.drawText(all, Qt::AlignCenter, "Analyze All Songs");
        p.fillRect(QRect(all.left(), all.bottom() - 1, all.width(), 2), kPickerHighlight);
    }
    const QImage playIcon = app::BundleImage::unprefixed("common_nw_btn_musiclistplay_off.png");
    const QImage stopIcon = app::BundleImage::unprefixed("common_nw_btn_musiclistplay_on.png");
    const QImage artwork = app::BundleImage::unprefixed("common_nw_icon_musiclist_noimage.png");
    // Sections and rows walked top down with a running top edge (the layout of
    // listRowRect): what lies above the list area is stepped over, and the
    // walk ends below it.
    int top = listContentTop(l);
    for (std::int64_t s = 0; s < logic_->numberOfSections() && top <= listArea.bottom(); ++s) {
        const int rows = int(logic_->numberOfRowsInSection(s));
        if (rows == 0) continue;
        if (std::string header = logic_->sectionHeaderTitle(s); !header.empty()) {
            QRect band(left, top, rowWidth, l.sectionHeaderHeight);
            if (band.intersects(listArea)) {
                p.fillRect(band, QColor(235, 235, 240));
                p.setPen(QColor(80, 80, 80));
                p.setFont(pickerFont(l.sectionHeaderHeight * 3 / 4, true));
                p.drawText(band.adjusted(10, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, q(header));
            }
            top += l.sectionHeaderHeight;
        }
        const int sectionTop = top;
        top += rows * l.rowHeight;
        if (top <= listArea.top()) continue;
        // Starts at the first row that reaches into view: with the list area at 44, the section at
        // -200 and rows of 60, 244 / 60 gives row 4, which spans 40 to 100. A section starting
        // below the area's top gives a negative or zero quotient, raised to 0. Together with the
        // break below, logic_ is asked only for rows on screen, however long the list.
        for (int r = std::max(0, (listArea.top() - sectionTop) / l.rowHeight); r < rows; ++r) {
            const QRect row(left, sectionTop + r * l.rowHeight, rowWidth, l.rowHeight);
            if (row.top() > listArea.bottom()) break;
            const SongRow info = logic_->rowAtIndexPath({s, r});
            const bool selected = logic_->selectedIndexPath() && logic_->selectedIndexPath()->section == s &&
                                  logic_->selectedIndexPath()->row == r;
            if (selected) p.fillRect(row, kPickerSelected);
            p.setPen(QColor(220, 220, 220));
            p.drawLine(row.bottomLeft(), row.bottomRight());
            int x = row.left() + 8;
            if (info.isSong) {
                if (info.analyzable) {
                    const QImage& icon = info.playing ? stopIcon : playIcon;
                    if (selected) {  // the blue icon on a white disc over the selection
                        p.setPen(Qt::NoPen);
                        p.setBrush(Qt::white);
                        p.drawEllipse(QRect(x, row.center().y() - l.iconSize / 2, l.iconSize, l.iconSize));
                    }
                    p.drawImage(QRect(x, row.center().y() - l.iconSize / 2, l.iconSize, l.iconSize), icon);
                }
                // The icon's space is taken even when a song has no icon, so artwork and titles
                // line up across the rows.
                x += l.iconSize + 6;
            }
            p.drawImage(QRect(x, row.center().y() - l.artwork / 2, l.artwork, l.artwork), artwork);
            x += l.artwork + 10;
            // A running right edge: spinner and tempo each take their width from it when present,
            // and the title gets what is left. From 700, a spinner of 30 leaves 664, and a tempo
            // column of 60 then leaves 598.
            int right = row.right() - 8;
            if (!info.isSong) {
                p.setPen(selected ? Qt::white : Qt::black);
                p.setFont(pickerFont(l.groupFont, true));
                p.drawText(QRect(x, row.top(), right - x - 20, row.height()), Qt::AlignVCenter | Qt::AlignLeft,
                           QFontMetrics(p.font()).elidedText(q(info.title), Qt::ElideRight, right - x - 20));
                p.setPen(QPen(QColor(160, 160, 160), 2));
                // The tip of the arrow that marks a group row; the 20 pixels held back from the
                // title keep the text clear of it.
                QPoint c(right - 8, row.center().y());
                p.drawLine(c + QPoint(-5, -7), c);
                p.drawLine(c + QPoint(-5, 7), c);
                continue;
            }
            const QColor text = !info.analyzable ? QColor(150, 150, 150) : selected ? Qt::white : Qt::black;
            if (info.spinning) {
                QRect spin(right - l.iconSize, row.center().y() - l.iconSize / 2, l.iconSize, l.iconSize);
                p.setPen(QPen(selected ? Qt::white : QColor(120, 120, 120), 3, Qt::SolidLine, Qt::RoundCap));
                // Qt counts arc angles in sixteenths of a degree, counterclockwise from three
                // o'clock. The arc therefore starts at the top for frame 0 and at three o'clock
                // for frame 3, turning clockwise, with a quarter of the circle left open.
                p.drawArc(spin.adjusted(3, 3, -3, -3), (90 - 30 * spinnerFrame_) * 16, 270 * 16);
                right = spin.left() - 6;
            }
            if (!info.tempoText.empty()) {
                p.setPen(text);
                p.setFont(pickerFont(l.artistFont, false));
                p.drawText(QRect(right - l.tempoWidth, row.top(), l.tempoWidth, row.height()),
                           Qt::AlignVCenter | Qt::AlignRight, q(info.tempoText));
                right -= l.tempoWidth + 6;
            }
            const int textWidth = std::max(10, right - x);
            // A song that can't be analyzed starts higher in its row, at 5 instead of 10 pixels
            // for a height of 80, which leaves more room for an error line under the artist.
            const int lineTop = row.top() + (info.analyzable ? row.height() / 8 : row.height() / 16);
            p.setPen(text);
            p.setFont(pickerFont(l.titleFont, true));
            QRect titleRect(x, lineTop, textWidth, l.titleFont + 8);
            p.drawText(titleRect, Qt::AlignVCenter | Qt::AlignLeft,
                       QFontMetrics(p.font()).elidedText(q(info.title), Qt::ElideRight, textWidth));
            p.setFont(pickerFont(l.artistFont, false));
            QRect sub(x, titleRect.bottom() + 2, textWidth, l.artistFont + 6);
            QString artist = q(info.artist);
            // The artist takes the width it needs and the album gets the rest after a space of 8:
            // of 300 pixels, an artist of 116 + 4 leaves 172. An artist as wide as the line leaves
            // the album a width of 0, not a negative one.
            int artistWidth = std::min(textWidth, QFontMetrics(p.font()).horizontalAdvance(artist) + 4);
            p.setPen(info.analyzable ? (selected ? Qt::white : Qt::black) : QColor(150, 150, 150));
            p.drawText(QRect(sub.left(), sub.top(), artistWidth, sub.height()), Qt::AlignVCenter | Qt::AlignLeft,
                       QFontMetrics(p.font()).elidedText(artist, Qt::ElideRight, artistWidth));
            p.setPen(selected ? QColor(220, 220, 220) : QColor(128, 128, 128));
            p.drawText(QRect(sub.left() + artistWidth + 8, sub.top(), std::max(0, textWidth - artistWidth - 8), sub.height()),
                       Qt::AlignVCenter | Qt::AlignLeft,
                       QFontMetrics(p.font()).elidedText(q(info.albumTitle), Qt::ElideRight,
                                                         std::max(0, textWidth - artistWidth - 8)));
            if (!info.errorKey.empty()) {
                p.setPen(QColor(220, 30, 30));
                p.setFont(pickerFont(l.errorFont, false));
                p.drawText(QRect(x, sub.bottom() + 2, textWidth, l.errorFont + 6), Qt::AlignVCenter | Qt::AlignLeft,
                           q(app::localizedString(info.errorKey)));
            }
        }
    }
    if (!indexTitles.empty()) {
        // The same division as in mouseReleaseEvent; the two have to change together, or a touch
        // would scroll to another title than the one under it.
        const double step = double(listArea.height()) / double(indexTitles.size());
        p.setPen(kPickerBlue);
        p.setFont(pickerFont(std::min(int(step) - 2, l.indexWidth - 6), true));
        for (std::size_t i = 0; i < indexTitles.size(); ++i)
            p.drawText(QRectF(width() - l.indexWidth, listArea.top() + step * double(i), l.indexWidth, step),
                       Qt::AlignCenter, q(indexTitles[i]));
    }
    p.restore();

    // The list's bar.
    QRect bar(left, 0, width() - left, l.barHeight);
    p.fillRect(bar, Qt::black);
    p.setPen(Qt::white);
    p.setFont(pickerFont(l.menuFont, true));
    p.drawText(bar, Qt::AlignCenter, q(logic_->listTitles().back()));
    p.setFont(pickerFont(l.menuFont, false));
    p.setPen(kPickerBlue.lighter(140));
    p.drawText(doneButtonRect().adjusted(0, 0, -12, 0), Qt::AlignVCenter | Qt::AlignRight, "Select");
    // The back button exists only at a list depth above 1, and the lookup of the second last title
    // depends on that: with two titles it reads index 0, with one it would run off the front.
    if (QRect back = backButtonRect(); !back.isEmpty()) {
        const auto& titles = logic_->listTitles();
        p.drawText(back.adjusted(12, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft,
                   q("\u2039 " + titles[titles.size() - 2]));
    }
}

}  // namespace nw::chordassist
