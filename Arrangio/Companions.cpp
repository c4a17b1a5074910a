// The converters' small companions: the cancellation flag, the style/map pair
// and the process's memory figures.
#include <sched.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "Arrangio/Canceller.h"
#include "Arrangio/MemoryInfo.h"
#include "Arrangio/StyleAndMap.h"

namespace Arrangio {

// The release store pairs with the acquire load below, so a thread that sees true also sees what
// the canceller's thread wrote before. Neither method clears the flag, which is why the converters
// make a new Canceller for each conversion.
void Canceller::cancel() { isCanceled_.store(true, std::memory_order_release); }
bool Canceller::isCanceled() const { return isCanceled_.load(std::memory_order_acquire); }

StyleAndMap::StyleAndMap(Data style, std::string map) : style_(std::move(style)), map_(std::move(map)) {}
StyleAndMap::~StyleAndMap() {
    style_.reset();
    map_.clear();
}

TaskBasicInfo MemoryInfo::used() try {
    TaskBasicInfo info;
    const long page = ::sysconf(_SC_PAGESIZE);
    const long ticks = ::sysconf(_SC_CLK_TCK);
    // /proc/self/stat: fields 14 utime, 15 stime, 23 vsize, 24 rss (pages).
    std::ifstream in("/proc/self/stat");
    std::string line;
    if (std::getline(in, line)) {
        // The process name stands in parentheses and may itself hold spaces or ')', so counting
        // starts after the last one.
        const auto close = line.rfind(')');
        if (close != std::string::npos) {
            std::istringstream fields(line.substr(close + 2));
            std::string f;
            unsigned long long v[24] = {};
            // Field i lands in v[i - 1], so field 14 is v[13]. The state letter parses as 0, and
            // fields missing from a short line stay 0.
            for (int i = 3; i <= 24 && fields >> f; ++i) v[i - 1] = std::strtoull(f.c_str(), nullptr, 10);
            if (ticks > 0) {
                // Ticks become seconds: 250 ticks at 100 per second give 2.5.
                info.userTime = double(v[13]) / double(ticks);
                info.systemTime = double(v[14]) / double(ticks);
            }
            info.virtualSize = v[22];
            if (page > 0) info.residentSize = v[23] * std::uint64_t(page);
        }
    }
    info.policy = ::sched_getscheduler(0);
    return info;
} catch (...) {
    return {};  // out of memory (styleconv/Result.h)
}

}  // namespace Arrangio
