// The platform's Bluetooth LE interface, as far as the app asks it: the
// central manager's authorisation and the system version that decides
// whether the authorisation may be asked at all. A desktop has no Bluetooth
// LE MIDI pairing, so this layer reports "not available": authorisation 0
// (never determined) on a system version that has the query (13.1). Tests
// put other answers in for a while. Main thread only.
#pragma once

#include <optional>
#include <string>

namespace nw::platform::bluetooth {

// CBManagerAuthorization's values.
enum class Authorization : int { NotDetermined = 0, Restricted = 1, Denied = 2, AllowedAlways = 3 };

Authorization centralManagerAuthorization();
// "13.1": the version this layer's interface corresponds to.
std::string systemVersion();

// True when dotted version `a` is below `b`, compared number by number
// ("13.0" < "13.1" < "13.10"; a missing number counts as 0).
bool isVersionBelow(const std::string& a, const std::string& b);

// Other answers for a test's scope (nullopt keeps the layer's own).
class ScopedBluetoothAnswers {
public:
    ScopedBluetoothAnswers(std::optional<Authorization> authorization, std::optional<std::string> version);
    ~ScopedBluetoothAnswers();
    ScopedBluetoothAnswers(const ScopedBluetoothAnswers&) = delete;
    ScopedBluetoothAnswers& operator=(const ScopedBluetoothAnswers&) = delete;

private:
    std::optional<Authorization> previousAuthorization_;
    std::optional<std::string> previousVersion_;
};

}  // namespace nw::platform::bluetooth
