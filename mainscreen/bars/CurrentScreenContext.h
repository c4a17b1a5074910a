// What the bars' and the screen switch's rules read, taken now: the device
// class, the remembered sub-screens and the section chord panel's keyboard
// button (ViewStates), and the current phrase (the app settings' crPhrase):
// whether it has a style file and whether its part has voice link on.
// Main thread only (the model is).
#pragma once

#include "mainscreen/grid/ScreenPlan.h"

namespace nw::mainscreen {

grid::ScreenContext currentScreenContext();

}  // namespace nw::mainscreen
