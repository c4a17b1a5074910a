/*
 * Wraps the app's window and its main view controller so that a tool can take them through launch
 * steps and on to a chosen place. The constructor builds both; the other methods pass calls to the
 * controller or hand out the window's root view.
 */
#include "tools/nw-mainscreen-shot/MainScreen.h"

#include <QWidget>

#include "app/shell/AppWindow.h"
#include "mainscreen/controller/MainViewController.h"
#include "mainscreen/places/MainViewIndex.h"

namespace nw::tools::shot {

struct MainScreen::Parts {
    app::AppWindow window;
    mainscreen::MainViewController* controller = nullptr;  // owned by the window's root
};

MainScreen::MainScreen() : parts_(std::make_unique<Parts>()) {
    parts_->window.makeKey();
    parts_->controller = new mainscreen::MainViewController(parts_->window.rootView());
}

// Defined here, where Parts is complete, as unique_ptr needs the full type to delete it.
MainScreen::~MainScreen() = default;

void MainScreen::enginesDidStart() { parts_->controller->enginesDidStart(); }

void MainScreen::showDefaultViewForLaunching() { parts_->controller->showDefaultViewForLaunching(true); }

std::string MainScreen::showPlace(int place) {
    mainscreen::MainViewController& c = *parts_->controller;
    const std::int64_t shown = c.visibleDataViewIndex();
    // With place 2 shown and 4 asked for, 2 is set to false before 4 is set to true. An index that
    // is no place is left alone.
    if (shown != place && mainscreen::isMainViewPlace(shown)) c.setViewAtIndex(shown, false);
    c.setViewAtIndex(place, true);
    if (!c.viewAtIndex(place, true)) return "place " + std::to_string(place) + " has no view to show";
    return {};
}

mainscreen::TransportToolView* MainScreen::transportToolView() const { return parts_->controller->transportToolView(); }

QWidget& MainScreen::view() const { return *parts_->window.rootView(); }

}  // namespace nw::tools::shot
