// What the main screen does when the system runs short of memory: save the
// settings and the live project, then free the places that are not on
// screen, or every place (and the screen timer and root view) when the
// screen is off the window. Nothing at all while the app is launching.
// Main thread only. Linux sends no such warning; the controller still
// answers it.
#pragma once

#include "mainscreen/places/ViewPlaces.h"

namespace nw::mainscreen {

class MemoryWarningHost {
public:
    virtual ~MemoryWarningHost() = default;
    virtual bool isLaunching() const = 0;
    virtual bool isRootViewOnWindow() const = 0;
    virtual void saveAppModelProject() = 0;
    virtual void overwriteActiveProject() = 0;
    virtual void stopScreenTimer() = 0;
    // Leaves the model manager's delegates, drops the root view (the next
    // access rebuilds it, with a new timer) and records that no balloon shows.
    virtual void dropRootView() = 0;
};

void handleMemoryWarning(ViewPlaces& places, MemoryWarningHost& host);

}  // namespace nw::mainscreen
