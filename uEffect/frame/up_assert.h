// The library's assertions guard table reads and values a routine cannot
// encode. They stay on in every build type (our release builds define NDEBUG)
// and report the condition's text and the function, then stop the program.
#pragma once

namespace keff::up {
[[noreturn]] void up_AssertFailed(const char* text, const char* function, const char* file, int line);
}

#define UP_ASSERT(condition, text, function) \
    ((condition) ? static_cast<void>(0) : ::keff::up::up_AssertFailed(text, function, __FILE__, __LINE__))
