// The screen's frame: the tool bar's two sets and its rules, the title, the
// panel's slide by the category button and by the pan, and the layout per
// device class and orientation.
#include <QFontMetrics>

#include "audiolib/views/AudioLibraryAnimation.h"
#include "audiolib/views/AudioLibraryIndicatorView.h"
#include "audiolib/views/AudioLibraryViewController.h"
#include "model/AppUtility.h"

namespace nw::audiolib {

using Item = AudioLibraryToolBar::Item;

namespace {

// Whatever is not a phone gets the tablet's measures.
bool pad() { return !model::isPhone(); }

// Full set: edge, waveform, flexible, play slot, fixed, transfer, fixed for
// action, action slot, fixed, trash, fixed for refresh, refresh slot, fixed,
// info. Compact set: edge, play slot, flexible, transfer, flexible, action,
// flexible, trash, flexible, info.
std::vector<Item> toolBarSet(bool full, Item playSlot) {
    // The caller passes the play slot in, so rebuilding the set during playback can keep Pause.
    // The waveform and refresh items exist only in the full set.
    if (full)
        return {Item::EdgeSpace,  Item::Waveform, Item::FlexibleSpace,        playSlot, Item::FixedSpace,
                Item::Upload,     Item::FixedSpaceForAction, Item::Action,    Item::FixedSpace, Item::Trash,
                Item::FixedSpaceForRefresh, Item::Refresh, Item::FixedSpace,  Item::Info};
    return {Item::EdgeSpace, playSlot,      Item::FlexibleSpace, Item::Upload,        Item::FlexibleSpace,
            Item::Action,    Item::FlexibleSpace, Item::Trash,   Item::FlexibleSpace, Item::Info};
}

}  // namespace

// allBarButtonsOut_ has to match the set on the bar, because the item rules and the action sheet
// both go by it. updateForOrientation later changes the two together.
void AudioLibraryViewController::setUpBottomToolbar() {
    toolBar_->setLabelLanguage(voiceOverInJapanese_, true);
    toolBar_->setSpaceWidth(Item::FixedSpace, pad() ? 40 : 20);
    toolBar_->setSpaceWidth(Item::EdgeSpace, 10);
    toolBar_->setSpaceWidth(Item::FixedSpaceForAction, pad() ? 46 : 20);
    toolBar_->setSpaceWidth(Item::FixedSpaceForRefresh, pad() ? 42 : 24);
    toolBar_->setItems(toolBarSet(true, Item::Play));
    allBarButtonsOut_ = true;
}

// Passes true to the handlers because these are taps on the bar, so a tap made while a sheet is
// open may only close that sheet.
void AudioLibraryViewController::toolBarItemDidTap(Item item) {
    switch (item) {
        case Item::Waveform: waveformButtonDidTap(true); break;
        case Item::Play: playButtonDidTap(true); break;
        case Item::Pause: pauseButtonDidTap(true); break;
        case Item::Upload: break;  // the upload form arrives with the track form
        case Item::Download: downloadButtonDidTap(true); break;
        case Item::FavoriteAddition:
        case Item::FavoriteDeletion: favoriteButtonDidTap(true); break;
        case Item::Action: actionButtonDidTap(true); break;
        case Item::Trash: trashButtonDidTap(true); break;
        case Item::Refresh: refreshButtonDidTap(true); break;
        default: break;
    }
}

// Works out each item from the category, the selection and what can be reached. A slot holds one
// of several items, so it is first switched to the fitting one.
void AudioLibraryViewController::updateBottomToolbarItems() {
    if (!toolBar_) return;
    const bool hasAction = toolBar_->contains(Item::Action) || toolBar_->contains(Item::FavoriteAddition) ||
                           toolBar_->contains(Item::FavoriteDeletion);
    const bool hasTransfer = toolBar_->contains(Item::Upload) || toolBar_->contains(Item::Download);
    // A bar without an action or transfer item, such as an empty one, is left alone.
    if (!hasAction || !hasTransfer) return;
    const bool local = isLocalCategorySelected();
    const bool internet = canAccessInternet();
    const bool service = canAccessSoundCloud();
    const TrackRecord* info = list_->selectedTrackInfo();
    const bool selected = info != nullptr;
    const int c = selectedCategoryIndexValue();
    const auto& tracks = list_->trackList();

    const std::initializer_list<Item> actionSlot{Item::Action, Item::FavoriteAddition, Item::FavoriteDeletion};
    // Local categories and the compact bar show the action item. Only the full bar in a service
    // category puts the favorite button there directly.
    if (local || !allBarButtonsOut_) {
        toolBar_->replace(actionSlot, Item::Action);
    } else {
        const Item favorite = c == 3 ? Item::FavoriteDeletion : Item::FavoriteAddition;
        toolBar_->replace(actionSlot, favorite);
        toolBar_->setItemEnabled(favorite, selected && tracks.isSelectedTrackPublic(c));
    }
    // Category 3 has no trash, since its tracks are removed through the favorite button.
    toolBar_->setItemEnabled(Item::Trash, selected && c >= 0 && c <= 2);
    toolBar_->setItemEnabled(Item::Waveform, selected);
    toolBar_->setItemEnabled(Item::Action, selected);
    toolBar_->setItemEnabled(Item::Info, selected);
    const std::initializer_list<Item> transferSlot{Item::Upload, Item::Download};
    if (local) {
        toolBar_->setItemEnabled(Item::Play, tracks.isSelectedTrackPlayable(c));
        toolBar_->replace(transferSlot, Item::Upload);
        // The upload goes by the file manager's active track, not the list's selection, and needs
        // a duration above 0.
        toolBar_->setItemEnabled(Item::Upload,
                                 c == 0 && service && files_->durationOfTrackOfID(files_->activeTrackID()) > 0);
    } else {
        // Category 4 plays with any internet connection, while the other service categories need
        // the service itself.
        const bool reachable = c == 4 ? internet : service;
        toolBar_->setItemEnabled(Item::Play, tracks.isSelectedTrackPlayable(c) && reachable);
        toolBar_->replace(transferSlot, Item::Download);
        toolBar_->setItemEnabled(Item::Download, service && tracks.isSelectedTrackDownloadable(c));
        // Has to follow the lines that enable these items, because it overrides them. Placed
        // earlier, it would be undone by them.
        if (!service) {
            toolBar_->setItemEnabled(Item::FavoriteAddition, false);
            toolBar_->setItemEnabled(Item::FavoriteDeletion, false);
            toolBar_->setItemEnabled(Item::Trash, false);
        }
    }
    toolBar_->setInfoDimmed(!selected);
    toolBar_->setSpaceWidth(Item::FixedSpaceForAction,
                            pad() ? (toolBar_->contains(Item::Action) && allBarButtonsOut_ ? 46 : 40) : 20);
    updateRefreshButton();
}

// Swaps the refresh button for the busy indicator while tracks are requested. The compact set has
// neither and returns at once. The space beside it shrinks with the indicator: 42 to 40 on a
// tablet, 24 to 20 on a phone.
void AudioLibraryViewController::updateRefreshButton() {
    if (!toolBar_ || !(toolBar_->contains(Item::Refresh) || toolBar_->contains(Item::Indicator))) return;
    const bool requesting = list_->requestingTracks();
    toolBar_->replace({Item::Refresh, Item::Indicator}, requesting ? Item::Indicator : Item::Refresh);
    toolBar_->setIndicatorAnimating(requesting);
    toolBar_->setSpaceWidth(Item::FixedSpaceForRefresh, requesting ? (pad() ? 40 : 20) : (pad() ? 42 : 24));
}

void AudioLibraryViewController::refreshBottomToolbarItems() {
    if (!toolBar_) return;
    // `auto` makes a copy, so the set survives the bar being emptied on the next line.
    const auto items = toolBar_->items();
    toolBar_->setItems({});
    toolBar_->setItems(items);
}

// Does nothing if the wanted button is already shown. Pause is enabled whatever is selected, so
// playback can still be halted, while Play needs a playable selection.
void AudioLibraryViewController::setPlayPauseButtonToButton(Item item) {
    if (!toolBar_ || !(toolBar_->contains(Item::Play) || toolBar_->contains(Item::Pause))) return;
    if (toolBar_->contains(item)) return;
    toolBar_->setItemEnabled(item, item == Item::Pause || list_->trackList().isSelectedTrackPlayable(selectedCategoryIndexValue()));
    toolBar_->replace({Item::Play, Item::Pause}, item);
}

void AudioLibraryViewController::setNavigationBarTitle(const std::string& title) {
    if (!navigationBar_) return;
    const QString text = QString::fromStdString(title);
    const QFontMetrics metrics(navigationBar_->titleFont());
    int w = metrics.boundingRect(QRect(0, 0, 2000, 100), Qt::TextSingleLine, text).width();
    // The title is at least as wide as its view. In a view of 180, a text of 90 gets 180 and a
    // text of 250 keeps 250, the excess being what can scroll.
    w = std::max(w, navigationBar_->titleViewRect().width());
    navigationBar_->setTitle(text, w);
    readyForTitleScrolling_ = true;
}

bool AudioLibraryViewController::sideBySide() const { return pad() && isLandscape(); }

// Side by side the panel is fixed, so the call is ignored. While the screen is hidden or has no
// list, only the flag is set, and the next layout places the list by it.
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

// The panel stays put and the list slides off it, to x equal to the panel's width. It starts from
// the list's present x, so it carries on from where a pan left it. The flag changes only when the
// animation ends.
void AudioLibraryViewController::showCategoryViewAnimated(bool animated) {
    const int from = list_->x(), to = panel_->width();
    std::weak_ptr<bool> alive = alive_;
    animateView(
            list_, animated ? 0.2 : 0, [this, from, to](double t) { setListX(from + static_cast<int>((to - from) * t)); },
            [this, alive] {
                if (alive.lock()) categoryViewVisible_ = true;
            });
}

void AudioLibraryViewController::dismissCategoryViewAnimated(bool animated) {
    // Beside the panel the list must keep its place; sliding it to 0 would cover the panel.
    if (sideBySide()) return;
    const int from = list_->x();
    std::weak_ptr<bool> alive = alive_;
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

// The list follows the finger during the pan, and the end settles it open or closed by speed or
// distance. With a list 400 wide and the panel closed, a pan of 130 passes the threshold of 120
// and opens it. A pan of 50 opens it only at 1000 points per second or more.
void AudioLibraryViewController::listViewDidPan(PanPhase phase, double tx, double vx, QPoint startInList) {
    // The strip's geometry is in the list's coordinates, which is why the start point is needed in
    // the list too.
    if (phase == PanPhase::Began && waveform_->visible() && waveform_->geometry().contains(startInList)) {
        pan_.tracking = false;  // the touch is the strip's seek
        return;
    }
    const double W = list_->width(), P = panel_->width();
    const double T = 0.3 * W;
    const bool done = phase == PanPhase::Ended || phase == PanPhase::Cancelled;
    if (!categoryViewVisible_) {
        if (phase == PanPhase::Changed && tx > 0 && tx < P) setListX(static_cast<int>(tx));
        if (done) {
            if (vx >= 1000 || tx > T)
                showCategoryViewAnimated(true);
            else
                dismissCategoryViewAnimated(true);
        }
    } else {
        // With the panel open the list starts at P. For P = 240, a translation of -100 puts it at
        // 140. Let go slowly there, with a list 400 wide, it slides back open; at -150 it closes.
        if (phase == PanPhase::Changed && tx > -P && tx < 0) setListX(static_cast<int>(P + tx));
        if (done) {
            if (vx <= -1000)
                dismissCategoryViewAnimated(true);
            else if (tx >= -T)
                showCategoryViewAnimated(true);
            else
                dismissCategoryViewAnimated(true);
        }
    }
}

void AudioLibraryViewController::layOutWaveform() {
    // A visible strip sits directly above the tool bar. A hidden one has its top level with the
    // bar's top, from where it can slide up.
    const int y = list_->height() - AudioLibraryToolBar::kHeight - (waveform_->visible() ? waveform_->height() : 0);
    waveform_->setGeometry(0, y, list_->width(), AudioLibraryWaveformView::kHeight);
    waveform_->updateForOrientation();
}

// The order matters: the list's place comes from the panel's width, and the bars and the strip
// take their size from the list.
void AudioLibraryViewController::updateForOrientation(bool landscape) {
    if (!list_) return;
    const int width = this->width(), height = this->height();
    // A tablet 1000 wide in landscape gets a panel of 250 and a list of 750 beside it. A phone 400
    // wide in portrait gets a panel of 240, and its list keeps the full 400, shifted right by 240
    // while the panel is open.
    const float f = pad() ? (landscape ? 0.25f : 0.4f) : (landscape ? 0.9f : 0.6f);
    panel_->setGeometry(0, 0, static_cast<int>(width * f), height);
    panel_->updateForOrientation(landscape);
    const bool side = pad() && landscape;
    if (side)
        list_->setGeometry(panel_->width(), 0, static_cast<int>(0.75 * width), height);
    else
        list_->setGeometry(categoryViewVisible_ ? panel_->width() : 0, 0, width, height);
    navigationBar_->setGeometry(0, 0, list_->width(), AudioLibraryNavigationBar::kHeight);
    toolBar_->setGeometry(0, list_->height() - AudioLibraryToolBar::kHeight, list_->width(),
                          AudioLibraryToolBar::kHeight);
    layOutWaveform();
    navigationBar_->setCategoryButtonShown(!side);
    navigationBar_->setTitleViewWidth(pad() ? (landscape ? 600 : 400) : (landscape ? 300 : 180));
    // The title is set again because its width depends on the title view, which has just changed.
    setNavigationBarTitle(navigationBar_->title().toStdString());
    const bool full = pad() || landscape;
    // Read before setItems replaces the set, or a Pause button would be lost when the screen turns
    // during playback.
    const Item playSlot = toolBar_->contains(Item::Pause) ? Item::Pause : Item::Play;
    toolBar_->setItems(toolBarSet(full, playSlot));
    allBarButtonsOut_ = full;
    // Comes after the flag is set, since the rules read it to choose between the action and
    // favorite items.
    updateBottomToolbarItems();
    toolBar_->raise();
    navigationBar_->raise();
    indicator_->setGeometry(rect());
    indicator_->updateForOrientation();
    // Raised last so that the busy overlay lies over everything else.
    indicator_->raise();
}

}  // namespace nw::audiolib
