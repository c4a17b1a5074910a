// Service discovery over the Avahi client (a threaded poll of its own).
#pragma once

#include <memory>

#include "platform/net/ServiceDiscovery.h"

namespace nw::net {

std::shared_ptr<DiscoveryBackend> makeAvahiDiscovery();

}  // namespace nw::net
