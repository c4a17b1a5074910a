// The process's memory and time figures (the task-information record).
#pragma once

#include <cstdint>

#include "Arrangio/Export.h"

namespace Arrangio {

struct TaskBasicInfo {
    std::int32_t suspendCount = 0;
    std::uint64_t virtualSize = 0;   // bytes
    std::uint64_t residentSize = 0;  // bytes
    double userTime = 0;             // seconds
    double systemTime = 0;           // seconds
    std::int32_t policy = 0;         // scheduling policy of the calling thread
};

class ARRANGIO_EXPORT MemoryInfo {
public:
    // Any thread. Read from /proc; a figure that cannot be read stays 0.
    static TaskBasicInfo used();
};

}  // namespace Arrangio
