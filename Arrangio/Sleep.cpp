// The framework's sleep returns at once. The app and the framework link with
// -Wl,--wrap=sleep, so their own calls of sleep() arrive here; no global
// sleep is exported, which would stop every library's sleep() from waiting.
#include "Arrangio/Sleep.h"

namespace Arrangio {

unsigned int sleep(unsigned int) { return 0; }

}  // namespace Arrangio

extern "C" unsigned int __wrap_sleep(unsigned int seconds) { return Arrangio::sleep(seconds); }
