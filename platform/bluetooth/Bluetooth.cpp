/*
 * Answers two platform questions from one process-wide pair of optional overrides, each falling
 * back to a fixed value while unset, and orders dotted version strings.
 */
#include "platform/bluetooth/Bluetooth.h"

#include <cstdlib>

namespace nw::platform::bluetooth {

namespace {
struct Answers {
    std::optional<Authorization> authorization;
    std::optional<std::string> version;
};
Answers& injected() {
    static Answers a;
    return a;
}

// The next number of a dotted version from `pos`, 0 when none is left.
long nextNumber(const std::string& v, std::size_t& pos) {
    if (pos >= v.size()) return 0;
    const std::size_t dot = v.find('.', pos);
    const std::string part = v.substr(pos, dot == std::string::npos ? std::string::npos : dot - pos);
    // Landing on v.size() after the last part makes later calls return 0, so in isVersionBelow
    // "13" against "13.1" goes 13 = 13, then 0 < 1: true.
    pos = dot == std::string::npos ? v.size() : dot + 1;
    return std::strtol(part.c_str(), nullptr, 10);
}
}  // namespace

Authorization centralManagerAuthorization() {
    return injected().authorization.value_or(Authorization::NotDetermined);
}

std::string systemVersion() { return injected().version.value_or("13.1"); }

bool isVersionBelow(const std::string& a, const std::string& b) {
    std::size_t pa = 0, pb = 0;
    while (pa < a.size() || pb < b.size()) {
        const long x = nextNumber(a, pa), y = nextNumber(b, pb);
        if (x != y) return x < y;
    }
    return false;
}

ScopedBluetoothAnswers::ScopedBluetoothAnswers(std::optional<Authorization> authorization,
                                               std::optional<std::string> version)
    : previousAuthorization_(injected().authorization), previousVersion_(injected().version) {
    // The initialisers have already saved the old answers. An empty argument leaves what an
    // enclosing scope set, and each scope puts back what it found, so nested scopes must end in
    // reverse order.
    if (authorization) injected().authorization = authorization;
    if (version) injected().version = std::move(version);
}

ScopedBluetoothAnswers::~ScopedBluetoothAnswers() {
    injected().authorization = previousAuthorization_;
    injected().version = previousVersion_;
}

}  // namespace nw::platform::bluetooth
