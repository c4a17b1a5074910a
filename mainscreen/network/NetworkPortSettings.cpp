/*
 * Reads the app model afresh on each call and keeps no copy, so the port settings see the values
 * as they are at that moment.
 */
#include "mainscreen/network/NetworkPortSettings.h"

#include "model/AppModel.h"

namespace nw::mainscreen {

plist::Array AppModelNetworkPortSettings::midiPortMaps() const { return app_.midiPortMaps(); }
std::optional<std::string> AppModelNetworkPortSettings::networkPortName() const { return app_.networkPortName(); }
void AppModelNetworkPortSettings::storeNetworkPortNameAgain() { app_.setNetworkPortName(app_.networkPortName()); }

}  // namespace nw::mainscreen
