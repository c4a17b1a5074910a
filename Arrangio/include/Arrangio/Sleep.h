// The framework's sleep, which returns at once.
//
// Programs that link the framework bind their own calls of sleep() to it by
// linking with -Wl,--wrap=sleep: the linker then sends every sleep() call of
// that program's own objects to __wrap_sleep. Nothing else in the process is
// affected; the C library's sleep() stays what it is for every other library.
#pragma once

#include "Arrangio/Export.h"

namespace Arrangio {

// Any thread. Returns 0 at once without waiting.
ARRANGIO_EXPORT unsigned int sleep(unsigned int seconds);

}  // namespace Arrangio

extern "C" ARRANGIO_EXPORT unsigned int __wrap_sleep(unsigned int seconds);
