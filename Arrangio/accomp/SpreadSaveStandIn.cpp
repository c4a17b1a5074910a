// Stand-in for the module start-ups of the style saver and of style
// spreading, until those modules land (the saver, the copies for saving and
// the spreading of shared sections replace this file): neither has state to
// set up yet.
//
// Thread: the render thread that holds renderMutex() (see Kernel.h).
#include "Arrangio/accomp/PlayControl.h"

namespace Arrangio::accomp {

void acc_VSaveInitModule() {}
void acc_VInitSpreadStyle() {}

}  // namespace Arrangio::accomp
