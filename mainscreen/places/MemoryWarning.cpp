/*
 * Saves first, then frees the places through ViewPlaces; whether the root view is on the window
 * decides how much goes.
 */
#include "mainscreen/places/MemoryWarning.h"

namespace nw::mainscreen {

void handleMemoryWarning(ViewPlaces& places, MemoryWarningHost& host) {
    if (host.isLaunching()) return;
    // Read once, before anything is removed, so the steps below share one answer.
    const bool onWindow = host.isRootViewOnWindow();
    host.saveAppModelProject();
    host.overwriteActiveProject();
    if (!onWindow) host.stopScreenTimer();
    // The background last: it holds most of the others.
    for (std::int64_t place = 1; place < kMainViewPlaceCount; ++place) places.removeViewAtIndex(place, onWindow);
    places.removeViewAtIndex(kMainViewBackground, onWindow);
    if (!onWindow) host.dropRootView();
}

}  // namespace nw::mainscreen
