#include "uEffect/frame/up_assert.h"

#include <cstdio>
#include <cstdlib>

namespace keff::up {

// fputs on stderr only: the report must not allocate on a path that is dying.
void up_AssertFailed(const char* text, const char* function, const char* file, int line) {
    std::fprintf(stderr, "%s:%d: %s: Assertion `%s' failed.\n", file, line, function, text);
    std::abort();
}

}  // namespace keff::up
