// The stored settings the port settings read: the port list, the network
// session's name, and a way to store that name again as it stands (which the
// app model's observers answer as a change). Main thread.
#pragma once

#include <optional>
#include <string>

#include "platform/foundation/PropertyList.h"

namespace nw::model {
class AppModel;
}

namespace nw::mainscreen {

class NetworkPortSettings {
public:
    virtual ~NetworkPortSettings() = default;
    virtual plist::Array midiPortMaps() const = 0;
    virtual std::optional<std::string> networkPortName() const = 0;
    virtual void storeNetworkPortNameAgain() = 0;
};

// The app model's settings behind that interface.
class AppModelNetworkPortSettings final : public NetworkPortSettings {
public:
    explicit AppModelNetworkPortSettings(model::AppModel& app) : app_(app) {}
    plist::Array midiPortMaps() const override;
    std::optional<std::string> networkPortName() const override;
    void storeNetworkPortNameAgain() override;

private:
    model::AppModel& app_;
};

}  // namespace nw::mainscreen
