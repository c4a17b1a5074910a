// STAND-IN until MainViewController is in the build: the transport bar
// alone on the window's root at place 4's frame, over the shared hub, with
// a 0.02 s timer on the main queue that keeps its label and play buttons in
// step with the hub (the screen timer's job).
#include <QWidget>

#include "app/shell/AppWindow.h"
#include "mainscreen/places/MainViewIndex.h"
#include "mainscreen/places/PlaceFrames.h"
#include "mainscreen/transport/HubTransportSequencer.h"
#include "mainscreen/widgets/TransportToolView.h"
#include "midi/NoteweaveMidiPort.h"
#include "model/AppUtility.h"
#include "model/ModelManager.h"
#include "model/ViewStates.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/Paths.h"
#include "sequencer/audio/AudioMixdownRecorder.h"
#include "sequencer/hub/SequenceManager.h"
#include "tools/nw-mainscreen-shot/MainScreen.h"

namespace nw::tools::shot {

// sequencer, bar and timer stay null until enginesDidStart fills them; the destructor and
// showDefaultViewForLaunching test for that.
struct MainScreen::Parts {
    app::AppWindow window;
    std::unique_ptr<mainscreen::HubTransportSequencer> sequencer;
    mainscreen::TransportToolView* bar = nullptr;
    std::shared_ptr<dispatch::Timer> timer;
};

MainScreen::MainScreen() : parts_(std::make_unique<Parts>()) {
    parts_->window.makeKey();
    parts_->window.resize(app::AppWindow::rootSizeForDeviceClass());
    parts_->window.rootView()->resize(app::AppWindow::rootSizeForDeviceClass());
}

MainScreen::~MainScreen() {
    // The timer's callback holds a bare pointer to the bar, so it is cancelled before the window
    // and the bar in it are destroyed.
    if (parts_->timer) parts_->timer->cancel();
}

void MainScreen::enginesDidStart() {
    sequencer::SequenceManager& hub = sequencer::SequenceManager::sharedManager();
    sequencer::AudioMixdownRecorder::sharedRecorder().setAudioDirectoryPath(foundation::documentsDirectory());
    // Made before the bar, whose links are built from it.
    parts_->sequencer = std::make_unique<mainscreen::HubTransportSequencer>(hub);
    // The root view is the bar's Qt parent and deletes it; Parts keeps a plain pointer. The edit
    // target is passed as a function, so it is looked up when called and not fixed here.
    parts_->bar = new mainscreen::TransportToolView(
        mainscreen::TransportToolViewLinks{*parts_->sequencer, model::ModelManager::sharedManager(),
                                           model::ViewStates::sharedInstance(), midi::NoteweaveMidiPort::instance(),
                                           [] { return model::currentEditTarget(); }},
        parts_->window.rootView());
    // Without a frame for this device class the bar keeps its default geometry. int() drops
    // fractions, so 10.7 becomes 10.
    if (const auto f = mainscreen::placeFrame(mainscreen::kMainViewTransportTool, model::deviceClass()))
        parts_->bar->setGeometry(int(f->x), int(f->y), int(f->width), int(f->height));
    // A local copy lets the callback capture the pointer itself instead of this.
    mainscreen::TransportToolView* bar = parts_->bar;
    // Repeats about 50 times a second on the main queue.
    parts_->timer = dispatch::scheduleTimer(dispatch::mainQueue(), 0.02, true, [bar](dispatch::Timer&) {
        bar->updateTimeLabel();
        bar->updatePlayButtonState();
    });
}

void MainScreen::showDefaultViewForLaunching() {
    // Does nothing when enginesDidStart has not run, as there is no bar yet.
    if (parts_->bar) parts_->bar->show();
}

// Switches nothing: the bar's own place is accepted as it is, and another place gives the reason
// text.
std::string MainScreen::showPlace(int place) {
    return place == mainscreen::kMainViewTransportTool ? std::string() : "place " + std::to_string(place) + " is not built";
}

// Null until enginesDidStart has made the bar.
mainscreen::TransportToolView* MainScreen::transportToolView() const { return parts_->bar; }

QWidget& MainScreen::view() const { return *parts_->window.rootView(); }

}  // namespace nw::tools::shot
