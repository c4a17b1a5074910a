// Stand-in for the module start-up of style spreading, until spreading's
// driver lands (the spreading of shared sections replaces this file): it has
// no state to set up yet.
//
// Thread: the render thread that holds renderMutex() (see Kernel.h).
#include "Arrangio/accomp/PlayControl.h"

namespace Arrangio::accomp {

void acc_VInitSpreadStyle() {}

}  // namespace Arrangio::accomp
