/*
 * Makes the widget of a view place on demand and wraps it in an adapter whose optional hooks pass
 * the place machinery's calls on to the concrete class. createView first settles the container,
 * which can mean creating the background or the transport bar, then makes the widget, places it,
 * links its scroll view and shows it. A widget has two owners, its Qt parent and its adapter, so
 * adapter and hooks hold it by QPointer and do nothing once it is gone. The controller, its
 * delegates, the screens and the places are all reached through the shared parts.
 */
#include "mainscreen/controller/PlaceWidgetFactory.h"

#include "app/controls/chordinfo/ChordInfoView.h"
#include "app/controls/keyboard/KeyboardView.h"
#include "app/controls/views/ViewTags.h"
#include "app/shell/AppWindow.h"
#include "app/shell/BundleImage.h"
#include "app/shell/ViewHelpers.h"
#include "chordassist/AudioChordAssistView.h"
#include "content/views/AppConfigView.h"
#include "content/views/ContentListView.h"
#include "content/views/ProjectConfigView.h"
#include "content/views/VoiceSelectView.h"
#include "mainscreen/bars/SubMenuView.h"
#include "mainscreen/bars/ViewSelectionView.h"
#include "mainscreen/controller/ControllerParts.h"
#include "mainscreen/controller/MainViewController.h"
#include "mainscreen/controller/PlaceImageView.h"
#include "mainscreen/partcolumn/TrackView.h"
#include "mainscreen/phrasegrid/PhraseView.h"
#include "mainscreen/places/PlaceFrames.h"
#include "mainscreen/sectionstrip/SectionView.h"
#include "mainscreen/widgets/TransportToolView.h"
#include "midi/NoteweaveMidiPort.h"
#include "model/AppUtility.h"
#include "model/ModelManager.h"
#include "model/ViewStates.h"
#include "panels/EffectConnectView.h"
#include "panels/EffectVarChoRevView.h"
#include "panels/MixerView.h"
#include "panels/PartEditView.h"
#include "panels/PhraseEditChordView.h"
#include "panels/PhraseEditOtherView.h"
#include "panels/PhraseEditRemixView.h"
#include "panels/RecView.h"
#include "panels/SectionChordFlowView.h"
#include "panels/SectionEditChordView.h"
#include "panels/SectionEditOtherView.h"
#include "timeline/PianoRollView.h"
#include "timeline/SongView.h"

#include <cmath>
#include <type_traits>

namespace nw::mainscreen {

namespace {

// The view tags the main screen's strips, grid and mixer are found by.
constexpr int kTrackViewTag = 1000;
constexpr int kSectionViewTag = 1001;
constexpr int kPhraseViewTag = 1002;
constexpr int kMixerViewTag = 1003;
// The sub-menu bars' menu numbers.
constexpr std::int32_t kPhraseEditSubMenu = 0;
constexpr std::int32_t kSectionEditSubMenu = 1;
constexpr std::int32_t kEffectSubMenu = 2;
// Seen when a frame image is missing from the bundle: a dark background.
const QColor kMissingBackground(0x20, 0x20, 0x24);

// Rounds the four values one by one, halves away from zero, so the right edge can differ from the
// rounded exact edge: x 10.5 and width 20.5 become 11 and 21, which end at 32 where the exact sum
// is 31.
QRect pointRect(const PlaceRect& r) {
    return QRect(static_cast<int>(std::lround(r.x)), static_cast<int>(std::lround(r.y)),
                 static_cast<int>(std::lround(r.width)), static_cast<int>(std::lround(r.height)));
}

// An image's size in points. The bundle's phone images are drawn at half
// the tablet's size already (one pixel a point), so no further halving.
QSize pointSize(const QImage& image) { return image.size(); }

// The default stands for kMainViewSectionEditFrameBarImage. createWidget asks for the four image
// places only; a further image place needs a case of its own here, or it gets the section edit
// bar's picture.
const char* frameImageName(std::int64_t place) {
    switch (place) {
    case kMainViewBackground: return "nw_bg_TOP.png";
    case kMainViewFrameImage: return "nw_bg_frame.png";
    case kMainViewFrameBarImage: return "nw_bg_frame_bar.png";
    default: return "nw_bg_frame_bar_sectionedit.png";
    }
}

// A hook that calls `op` on the widget while it lives.
template <class W, class Op>
std::function<void()> hook(W* widget, Op op) {
    // The copy inside the lambda turns null when Qt destroys the widget, so a hook kept by an
    // adapter that outlives its widget does nothing instead of calling into freed memory.
    QPointer<W> w(widget);
    return [w, op] {
        if (w) (w.data()->*op)();
    };
}

// The adapter of a widget whose class has the places' own update().
template <class W>
std::unique_ptr<WidgetPlaceView> adapt(W* widget) {
    auto view = std::make_unique<WidgetPlaceView>(widget);
    // W has to declare a single update() of its own, which hides QWidget's overloads. For a class
    // that merely inherits them, &W::update would name several functions and the template would
    // not compile.
    view->onUpdate = hook(widget, &W::update);
    return view;
}

}  // namespace

void WidgetChordLane::resetGestures() {
    if (lane) lane->resetGestures();
}

WidgetPlaceView::~WidgetPlaceView() {
    // Deletes at once and takes the Qt children along, so the adapters of places held inside this
    // widget find their own pointers null afterwards and do not delete a second time.
    if (widget_) delete widget_.data();
}

void WidgetPlaceView::setHidden(bool hidden) {
    if (widget_) widget_->setVisible(!hidden);
}

// Shown with all its containers, inside the app's window or a layer that is
// up (the settings balloon's panels sit in a layer of their own, which is
// not on screen until the balloon shows).
bool WidgetPlaceView::isShownOnScreen() const {
    if (!widget_ || !app::isViewVisible(widget_)) return false;
    QWidget* top = widget_->window();
    // The app's window counts even while Qt reports it as not visible; another top-level widget
    // has to be visible itself.
    return top->isVisible() || dynamic_cast<app::AppWindow*>(top) != nullptr;
}

void WidgetPlaceView::removeFromContainer() {
    // Qt hides a widget when its parent changes, so it does not pop up as a window of its own, but
    // it has to be shown again after it gets a new parent. Until then the adapter is its only
    // owner.
    if (widget_) widget_->setParent(nullptr);
}

void WidgetPlaceView::bringToFront() {
    if (widget_) widget_->raise();
}

// Looks the lane up afresh on each call and returns the adapter's one handle, so the result is
// good only while this adapter lives, and a later call can change what it points to. The answer is
// nullptr for a place without a lane hook and for a panel that holds no lane at the moment.
ChordLane* WidgetPlaceView::chordFlowView() {
    laneHandle_.lane = widget_ && lane ? lane() : nullptr;
    return laneHandle_.lane ? &laneHandle_ : nullptr;
}

// The handle usually belongs to another panel's adapter; only the lane inside it is passed on. A
// null argument, or a lane of another class, reaches the panel as nullptr. Places without setLane
// ignore the call.
void WidgetPlaceView::setChordFlowView(ChordLane* lane) {
    auto* handle = dynamic_cast<WidgetChordLane*>(lane);
    if (widget_ && setLane) setLane(handle ? handle->lane.data() : nullptr);
}

QWidget* PlaceWidgetFactory::containerFor(std::int64_t place) {
    switch (placeContainer(place)) {
    case PlaceContainer::Root:
        return parts_.controller.rootView();
    // The lookups pass false so that a hidden widget counts too: a background or transport bar
    // that exists but is hidden is used as it stands and not created again.
    case PlaceContainer::Background:
        // Place 0 comes before anything it holds.
        if (parts_.widgetAt(kMainViewBackground, false) == nullptr) parts_.places.createViewAtIndex(kMainViewBackground);
        return parts_.widgetAt(kMainViewBackground, false);
    case PlaceContainer::ConfigBalloon:
        if (parts_.widgetAt(kMainViewTransportTool, false) == nullptr)
            parts_.places.createViewAtIndex(kMainViewTransportTool);
        // The balloon's container belongs to the transport bar. If no bar of this class is found,
        // the answer is nullptr and the place's widget is made without a parent.
        if (auto* bar = parts_.widget<TransportToolView>(kMainViewTransportTool, false))
            return bar->configBalloon().container();
        return nullptr;
    }
    return nullptr;
}

std::unique_ptr<PlaceView> PlaceWidgetFactory::createView(std::int64_t place) {
    // Numbers outside the places stop here, before a container is created for them. The default
    // case of createWidget relies on this.
    if (!isMainViewPlace(place)) return nullptr;
    QWidget* container = containerFor(place);
    std::unique_ptr<WidgetPlaceView> view;
    if (widgetOverride_) {
        // An override that answers nullptr declines the place, which then gets its usual class. A
        // widget it does answer is wrapped without hooks, so update(), reset() and the like do
        // nothing on it.
        if (QWidget* w = widgetOverride_(place, container)) view = std::make_unique<WidgetPlaceView>(w);
    }
    if (!view) view = createWidget(place, container);
    if (QWidget* w = view->widget()) {
        const model::DeviceClass device = model::deviceClass();
        // A full frame wins over an origin. An origin only moves the widget and leaves the size
        // its class chose; its own width and height are dropped. A place with neither keeps the
        // geometry that createWidget gave it.
        if (auto frame = placeFrame(place, device)) {
            w->setGeometry(pointRect(*frame));
        } else if (auto origin = placeOrigin(place, device)) {
            w->move(pointRect(*origin).topLeft());
        }
        parts_.screens.linkScrollView(place, w);
        // Qt leaves a child hidden when it is added to a parent that is already on screen, so each
        // new widget has to be shown explicitly.
        w->show();
    }
    return view;
}

// Each case gives the widget its container as Qt parent and fills only the hooks that the class
// can answer; an empty hook turns the adapter's call into a no-op. Position and visibility are
// left to createView, except where the size depends on the screen or an image.
std::unique_ptr<WidgetPlaceView> PlaceWidgetFactory::createWidget(std::int64_t place, QWidget* container) {
    MainViewController& controller = parts_.controller;
    ControllerDelegates& delegates = parts_.delegates;
    switch (place) {
    case kMainViewBackground: {
        const QImage image = app::BundleImage::named(frameImageName(place));
        auto* w = new PlaceImageView(image, true, container, kMissingBackground);
        // The screen's size: the bundle draws one background a device class,
        // at the tablet's proportions, and it is stretched to the screen.
        w->setGeometry(QRect(QPoint(0, 0), controller.size()));
        auto view = std::make_unique<WidgetPlaceView>(w);
        QPointer<QWidget> p(w);
        view->onUpdate = [p] {
            // A plain Qt repaint, since this view has no refresh of its own. The lambda also
            // avoids naming QWidget's overloaded update(), which adapt() could not take.
            if (p) p->QWidget::update();
        };
        return view;
    }
    case kMainViewFrameImage:
    case kMainViewFrameBarImage:
    case kMainViewSectionEditFrameBarImage: {
        const QImage image = app::BundleImage::named(frameImageName(place));
        // No fill colour is given, so a frame image missing from the bundle draws nothing and the
        // background stays visible through it.
        auto* w = new PlaceImageView(image, false, container);
        const QSize size = pointSize(image);
        // The frame is worked out from the real size of the container, with the controller's size
        // as the fallback when there is none, so these images follow a background that was
        // stretched to the screen.
        const QSize background = container ? container->size() : controller.size();
        if (auto frame = frameImagePlaceFrame(place, background.width(), background.height(), size.width(),
                                              size.height()))
            w->setGeometry(pointRect(*frame));
        return std::make_unique<WidgetPlaceView>(w);
    }
    case kMainViewTransportTool: {
        // The edit target is handed over as a function and not as a value, so the bar reads the
        // target of the moment and not the one that held when the bar was made.
        auto* w = new TransportToolView(
                TransportToolViewLinks{parts_.transportSequencer(), model::ModelManager::sharedManager(),
                                       model::ViewStates::sharedInstance(), midi::NoteweaveMidiPort::instance(),
                                       [] { return static_cast<std::int32_t>(model::currentEditTarget()); }},
                container);
        w->setDelegate(&delegates);
        auto view = adapt(w);
        QPointer<TransportToolView> bar(w);
        view->onFollowShownPlace = [bar](const BarUpdate& update) {
            if (!bar) return;
            // Each test asks whether the field is present, not what it holds: an absent
            // undoEnabled leaves the button alone, while one that holds false disables it.
            if (update.selectionTargetCode) bar->updateSelectionConfigButtonForView(*update.selectionTargetCode);
            if (update.undoEnabled) bar->setUndoButtonEnabled(*update.undoEnabled);
            if (update.redoEnabled) bar->setRedoButtonEnabled(*update.redoEnabled);
        };
        return view;
    }
    case kMainViewViewSelection: {
        auto* w = new ViewSelectionView(container);
        w->setDelegate(&parts_.screens);
        return adapt(w);
    }
    case kMainViewTrack: {
        // The constructor takes the frame, so it is looked up here as well as in createView.
        // Without a frame for the device class the view starts with an empty rectangle.
        const auto frame = placeFrame(place, model::deviceClass());
        auto* w = new TrackView(frame ? pointRect(*frame) : QRect(), container);
        app::setViewTag(w, kTrackViewTag);
        auto view = adapt(w);
        view->onStopTouchAndHold = hook(w, &TrackView::stopTouchAndHold);
        return view;
    }
    case kMainViewPhraseSubMenu:
    case kMainViewSectionSubMenu:
    case kMainViewEffectSubMenu: {
        // The last branch can only be the effect place, because the case labels admit just these
        // three.
        const std::int32_t menu = place == kMainViewPhraseSubMenu    ? kPhraseEditSubMenu
                                  : place == kMainViewSectionSubMenu ? kSectionEditSubMenu
                                                                     : kEffectSubMenu;
        auto* w = new SubMenuView(menu, container);
        w->setDelegate(&parts_.screens);
        return adapt(w);
    }
    case kMainViewChordInfo:
        return adapt(new app::ChordInfoView(container));
    case kMainViewSection: {
        const auto frame = placeFrame(place, model::deviceClass());
        auto* w = new SectionView(frame ? pointRect(*frame) : QRect(), false, container);
        app::setViewTag(w, kSectionViewTag);
        auto view = adapt(w);
        view->onStopTouchAndHold = hook(w, &SectionView::stopTouchAndHold);
        return view;
    }
    case kMainViewKeyboard: {
        const auto frame = placeFrame(place, model::deviceClass());
        auto* w = new app::KeyboardView(frame ? pointRect(*frame) : QRect(), app::KeyboardViewTypeSimple, container);
        // The horizontal scroll position is kept in ViewStates and not in the widget, so a
        // keyboard that is created again opens at the stored offset.
        w->setContentOffset(QPointF(model::ViewStates::sharedInstance().simpleKeyboardOffsetX(), 0));
        // reset() is the only hook this place answers; an update() of the place leaves the
        // keyboard untouched.
        auto view = std::make_unique<WidgetPlaceView>(w);
        view->onReset = hook(w, &app::KeyboardView::reset);
        return view;
    }
    case kMainViewPhrase: {
        const auto frame = placeFrame(place, model::deviceClass());
        auto* w = new PhraseView(frame ? pointRect(*frame) : QRect(), container);
        app::setViewTag(w, kPhraseViewTag);
        return adapt(w);
    }
    case kMainViewPhraseSelect:
        // Among the four list places the first flag is true for phrases and false for sections,
        // and the second is true for the two save places.
        return adapt(new content::views::standin::ContentListView(true, false, container));
    case kMainViewPhraseEditRemix:
        return adapt(new panels::PhraseEditRemixView(container));
    case kMainViewPhraseEditChord:
        return adapt(new panels::PhraseEditChordView(container));
    case kMainViewPhraseVoice: {
        auto* w = new content::views::standin::VoiceSelectView(0, container);
        // The handler keeps a reference to the ports, not a copy, so the ports have to outlive the
        // widget.
        w->setInstrumentAppButtonHandler([&ports = parts_.ports] { ports.instrumentAppButtonDidTap(); });
        return adapt(w);
    }
    case kMainViewPhraseEditOther:
        return adapt(new panels::PhraseEditOtherView(container));
    case kMainViewPhraseSave:
        return adapt(new content::views::standin::ContentListView(true, true, container));
    case kMainViewPartVoice: {
        auto* w = new content::views::standin::VoiceSelectView(1, container);
        w->setInstrumentAppButtonHandler([&ports = parts_.ports] { ports.instrumentAppButtonDidTap(); });
        return adapt(w);
    }
    case kMainViewPartEdit: {
        auto* w = new panels::PartEditView(false, container);
        auto view = adapt(w);
        QPointer<panels::PartEditView> p(w);
        // This is the only place that takes a track model; setTrackModel() on the other adapters
        // has no effect.
        view->onSetTrackModel = [p](model::TrackModel* track) {
            if (p) p->setTrackModel(track);
        };
        return view;
    }
    case kMainViewSectionSelect:
        return adapt(new content::views::standin::ContentListView(false, false, container));
    case kMainViewSectionEditChord: {
        auto* w = new panels::SectionEditChordView(container);
        auto view = adapt(w);
        QPointer<panels::SectionEditChordView> p(w);
        // This panel answers its lane and the embed call but gets no setLane, so a lane handed to
        // its adapter is ignored. The section panel in the next case takes one.
        view->lane = [p]() -> panels::SectionChordFlowView* { return p ? p->chordFlowView() : nullptr; };
        view->onEmbedLane = hook(w, &std::remove_pointer_t<decltype(w)>::embedChordFlowView);
        return view;
    }
    case kMainViewSectionEditOther: {
        auto* w = new panels::SectionEditOtherView(container);
        auto view = adapt(w);
        QPointer<panels::SectionEditOtherView> p(w);
        view->lane = [p]() -> panels::SectionChordFlowView* { return p ? p->chordFlowView() : nullptr; };
        view->setLane = [p](panels::SectionChordFlowView* lane) {
            if (p) p->setChordFlowView(lane);
        };
        view->onEmbedLane = hook(w, &std::remove_pointer_t<decltype(w)>::embedChordFlowView);
        return view;
    }
    case kMainViewSectionSave:
        return adapt(new content::views::standin::ContentListView(false, true, container));
    case kMainViewSong: {
        auto* w = new timeline::SongView(container);
        w->setDelegate(&delegates);
        auto view = adapt(w);
        // The song, the piano roll and the recording panel are the places whose gestures can be
        // reset through their adapter.
        view->onResetGestures = hook(w, &timeline::SongView::resetGestures);
        return view;
    }
    case kMainViewMixer: {
        auto* w = new panels::MixerView(container);
        app::setViewTag(w, kMixerViewTag);
        return adapt(w);
    }
    case kMainViewEffectConnect:
        return adapt(new panels::EffectConnectView(container));
    case kMainViewEffectVarChoRev:
        return adapt(new panels::EffectVarChoRevView(container));
    case kMainViewPianoRoll: {
        auto* w = new timeline::PianoRollView(container);
        w->setDelegate(&delegates);
        auto view = adapt(w);
        view->onResetGestures = hook(w, &timeline::PianoRollView::resetGestures);
        return view;
    }
    case kMainViewRec: {
        auto* w = new panels::RecView(container);
        w->setDelegate(&delegates);
        auto view = adapt(w);
        view->onResetGestures = hook(w, &panels::RecView::resetGestures);
        return view;
    }
    case kMainViewAudioChordAssist:
        return adapt(new chordassist::AudioChordAssistView(container));
    case kMainViewProjectConfig:
        return adapt(new content::views::ProjectConfigView(container));
    // Any place number without a case of its own ends up here, so a new place has to be added
    // above or it shows the app settings.
    default: {  // kMainViewAppConfig
        const auto frame = placeFrame(place, model::deviceClass());
        return adapt(new content::views::AppConfigView(frame ? pointRect(*frame) : QRect(), container));
    }
    }
}

}  // namespace nw::mainscreen
