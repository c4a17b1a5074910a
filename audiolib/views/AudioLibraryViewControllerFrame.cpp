// The library screen's frame: its views built once, the layout per device
// class and orientation, the panel's slide by the category button and by
// the pan, the tool bar and the title with its one-time scroll.
#include <QFontMetrics>

#include "audiolib/views/AudioLibraryAnimation.h"
#include "audiolib/views/AudioLibraryIndicatorView.h"
#include "audiolib/views/AudioLibraryViewController.h"
#include "platform/dispatch/Dispatch.h"

namespace nw::audiolib {

// Builds the screen's views once and lays them out again for each device class, orientation and
// size. Taps and pans come in through the callbacks and delegates set here; they go to the logic
// object or slide the list sideways, which uncovers or covers the category panel beneath it. The
// list's x position carries the slide, while categoryViewVisible_ records the settled state that
// the layout, the category button and the pan all read. loadView must have run before a layout can
// do anything, since updateForOrientation returns while there is no list.
void AudioLibraryViewController::loadView() {
    panel_ = new AudioLibraryCategoryView([this] { return service_->isAuthenticated(); }, env_.pictures, this);
    panel_->setDelegate(this);
    if (selectedCategoryIndexValue() != panel_->selectedCategoryIndex())
        panel_->setSelectedCategoryIndex(selectedCategoryIndexValue());
    list_ = new AudioLibraryListView(env_.pictures, this);
    list_->setDelegate(this);
    navigationBar_ = new AudioLibraryNavigationBar(list_);
    navigationBar_->setLabelLanguage(voiceOverInJapanese_);
    navigationBar_->onCategoryTap = [this] { categoryButtonDidTap(); };
    navigationBar_->onDoneTap = [this] { doneButtonDidTap(); };
    waveform_ = new AudioLibraryWaveformView(QRect(0, 0, width(), AudioLibraryWaveformView::kHeight), list_);
    waveform_->setDelegate(this);
    list_->setWaveformView(waveform_);
    toolBar_ = new AudioLibraryToolBar(list_);
    toolBar_->setLabelLanguage(voiceOverInJapanese_);
    toolBar_->onTap = [this](AudioLibraryToolBar::Item item) { toolBarItemDidTap(item); };
    indicator_ = new AudioLibraryIndicatorView(this);
    indicator_->setTargetActionForCancel([this](AudioLibraryIndicatorView&) {
        logic_->cancelButtonDidTapOnIndicatorView();
    });
    trackInfo_ = new AudioLibraryTrackInfoViewController(this);
    trackInfo_->setDelegate(this);
    trackInfo_->hide();
    // Both pans: on the panel and on the list.
    panel_->installEventFilter(this);
    list_->installEventFilter(this);
    // Has to come last: the layout checks only list_ and then uses the panel, both bars, the
    // strip, the indicator and the form without a check.
    updateForOrientation();
}

// Only two values are ever reported: a wide screen counts as LandscapeRight whichever way it was
// turned, and everything else as Portrait.
InterfaceOrientation AudioLibraryViewController::orientation() const {
    return isLandscape() ? InterfaceOrientation::LandscapeRight : InterfaceOrientation::Portrait;
}

// When this is true the panel has its own place beside the list, so setCategoryViewVisible and
// dismissCategoryViewAnimated return without moving anything.
bool AudioLibraryViewController::sideBySide() const { return isSideBySide(libraryDeviceClass(), orientation()); }

void AudioLibraryViewController::updateForOrientation() {
    if (!list_) return;
    // A turned tablet closes the form's pop-over.
    const int landscape = isLandscape() ? 1 : 0;
    // A negative laidOutLandscape_ matches no orientation and skips the dismissal. A later call
    // with the same orientation, such as a plain resize, leaves the form open too.
    if (laidOutLandscape_ >= 0 && landscape != laidOutLandscape_ && libraryDeviceClass() == DeviceClass::Pad)
        dismissTrackInfoViewAnimated(true);
    laidOutLandscape_ = landscape;
    // categoryViewVisible_ goes into the layout, so a turn of the device keeps the panel open or
    // closed as it was.
    const ScreenLayout layout =
            screenLayout(libraryDeviceClass(), orientation(), width(), height(), categoryViewVisible_);
    // The panel lays itself out only when told: sized first, then told.
    panel_->setGeometry(0, 0, static_cast<int>(layout.panelWidth), static_cast<int>(layout.panelHeight));
    panel_->updateForOrientation(isLandscape());
    list_->setGeometry(static_cast<int>(layout.listX), 0, static_cast<int>(layout.listWidth),
                       static_cast<int>(layout.listHeight));
    // The bars and the strip are placed in the list's own coordinates, hence x is 0 here even when
    // the list itself is shifted to the right.
    navigationBar_->setGeometry(0, 0, list_->width(), AudioLibraryNavigationBar::kHeight);
    toolBar_->setGeometry(0, list_->height() - AudioLibraryToolBar::kHeight, list_->width(),
                          AudioLibraryToolBar::kHeight);
    layOutWaveform();
    navigationBar_->setCategoryButtonShown(layout.categoryButtonShown);
    navigationBar_->setTitleViewWidth(static_cast<int>(titleViewWidth(libraryDeviceClass(), orientation())));
    // Sets the same title again because its content width depends on the title view's width, which
    // the line above may just have changed.
    setNavigationBarTitle(navigationBar_->title().toStdString());
    // The bar's set for the orientation, the play slot kept.
    logic_->setInterfaceOrientation(orientation());
    // The raising order sets the stacking: the tool bar and navigation bar above the strip, the
    // indicator above the whole screen, and a presented form above even that.
    toolBar_->raise();
    navigationBar_->raise();
    indicator_->updateForOrientation();  // it covers the whole screen
    indicator_->raise();
    if (trackInfo_->isPresented()) trackInfo_->raise();
}

void AudioLibraryViewController::layOutWaveform() {
    const int bottom = list_->height() - AudioLibraryToolBar::kHeight;
    // A hidden strip is parked at the tool bar's top edge, a visible one sits a strip's height
    // above it. With a list 600 high, a bar of 44 and a strip of 60, for example, y is 556 when
    // hidden and 496 when visible.
    const int y = waveform_->visible() ? bottom - AudioLibraryWaveformView::kHeight : bottom;
    waveform_->setGeometry(0, y, list_->width(), AudioLibraryWaveformView::kHeight);
    waveform_->updateForOrientation();
}

void AudioLibraryViewController::toolBarDidChange(const ToolBarState& state) {
    if (toolBar_) toolBar_->setState(state);
}

// Pulls the current state from the logic, whereas toolBarDidChange is handed one.
void AudioLibraryViewController::refreshBottomToolbarItems() {
    if (toolBar_) toolBar_->setState(logic_->toolBarState());
}

void AudioLibraryViewController::setNavigationBarTitle(const std::string& title) {
    if (!navigationBar_) return;
    const QString text = QString::fromStdString(title);
    const QFontMetrics metrics(navigationBar_->titleFont());
    // The text is measured on a single line in a wide rectangle, so a long title is not wrapped to
    // the narrower title view.
    const double measured = metrics.boundingRect(QRect(0, 0, 2000, 100), Qt::TextSingleLine, text).width();
    navigationBar_->setTitle(text, static_cast<int>(titleContentWidth(measured, navigationBar_->titleViewRect().width())));
}

void AudioLibraryViewController::scheduleTitleScroll(double seconds) {
    // The weak pointer is tested before the screen is touched: if the screen is destroyed during
    // the delay, lock() gives null and the call is dropped.
    std::weak_ptr<bool> alive = alive_;
    dispatch::mainQueue()->after(seconds, [this, alive] {
        if (alive.lock()) scrollTitleOnNavigationBar();
    });
}

// To its end at 30 points a second, then back to the start.
void AudioLibraryViewController::scrollTitleOnNavigationBar() {
    if (!navigationBar_) return;
    const auto scroll =
            logic_->scrollTitleOnNavigationBar(navigationBar_->contentWidth(), navigationBar_->titleViewRect().width());
    if (!scroll) return;
    QPointer<AudioLibraryNavigationBar> bar = navigationBar_;
    const double end = scroll->endX;
    animateView(
            bar, scroll->seconds, [bar, end](double t) { bar->setContentOffset(end * t); },
            [bar, end] {
                if (bar) animateView(bar, 0.3, [bar, end](double t) { bar->setContentOffset(end * (1 - t)); }, nullptr);
            });
}

// On a visible screen the list is moved without animation and the flag follows when that finishes.
// Otherwise only the flag is stored, and the next updateForOrientation places the list from it.
void AudioLibraryViewController::setCategoryViewVisible(bool visible) {
    if (sideBySide()) return;
    if (isVisible() && list_) {
        if (visible)
            showCategoryViewAnimated(false);
        else
            dismissCategoryViewAnimated(false);
    } else {
        categoryViewVisible_ = visible;
    }
}

void AudioLibraryViewController::setListX(int x) { list_->move(x, list_->y()); }

void AudioLibraryViewController::showCategoryViewAnimated(bool animated) {
    if (!list_) return;
    // The slide starts from wherever the list is now, so it also completes a pan released halfway.
    // From 100 to a panel width of 260, t = 0.5 gives 100 + 80 = 180.
    const int from = list_->x(), to = panel_->width();
    std::weak_ptr<bool> alive = alive_;
    animateView(
            list_, animated ? 0.2 : 0, [this, from, to](double t) { setListX(from + static_cast<int>((to - from) * t)); },
            [this, alive] {
                // The flag changes only once the slide has ended; until then the button and the
                // pan still see the former state.
                if (alive.lock()) categoryViewVisible_ = true;
            });
}

void AudioLibraryViewController::dismissCategoryViewAnimated(bool animated) {
    if (!list_ || sideBySide()) return;
    const int from = list_->x();
    std::weak_ptr<bool> alive = alive_;
    // Runs the list back to 0: from 260, t = 0.5 gives 130 and t = 1 gives exactly 0.
    animateView(
            list_, animated ? 0.2 : 0, [this, from](double t) { setListX(from - static_cast<int>(from * t)); },
            [this, alive] {
                if (alive.lock()) categoryViewVisible_ = false;
            });
}

void AudioLibraryViewController::categoryButtonDidTap() {
    if (categoryViewVisible_)
        dismissCategoryViewAnimated(true);
    else
        showCategoryViewAnimated(true);
}

void AudioLibraryViewController::listViewDidPan(PanPhase phase, double tx, double vx, QPoint startInList) {
    // Only the start of the touch decides whether it belongs to the strip. A pan that begins
    // elsewhere falls through here and moves nothing until its first Changed.
    if (phase == PanPhase::Began && waveform_->visible() && waveform_->geometry().contains(startInList)) {
        pan_.tracking = false;  // the touch is the strip's seek
        return;
    }
    const PanInputs in{categoryViewVisible_, static_cast<double>(list_->width()),
                       static_cast<double>(panel_->width()), tx, vx};
    if (phase == PanPhase::Changed) {
        // panFollowX may return no position, and then the list stays where it is.
        if (const auto x = panFollowX(in)) setListX(static_cast<int>(*x));
    } else if (phase == PanPhase::Ended || phase == PanPhase::Cancelled) {
        // A cancelled pan is settled like a finished one, so the list does not stay between the
        // open and closed positions.
        if (panEndShowsPanel(in))
            showCategoryViewAnimated(true);
        else
            dismissCategoryViewAnimated(true);
    }
}

}  // namespace nw::audiolib
