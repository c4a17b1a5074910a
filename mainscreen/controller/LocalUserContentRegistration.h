// Stand-in until the user-content databases land: the registration of the
// local user phrases and sections, which any thread may call (the launch on
// the main thread, the life cycle on a global queue, the cloud switch on the
// screen's user-content queue). It holds no widget and no controller, so a
// queued job that keeps its handle may outlive the screen; it only counts
// the registrations it was asked for.
#pragma once

#include <atomic>
#include <cstdint>

#include "app/shell/RootViewController.h"

namespace nw::mainscreen::standin {

class LocalUserContentRegistration : public app::UserContentRegistration {
public:
    void addLocalUserContentInfo() override { registrations_.fetch_add(1, std::memory_order_relaxed); }
    std::int64_t registrations() const { return registrations_.load(std::memory_order_relaxed); }

private:
    std::atomic<std::int64_t> registrations_{0};
};

}  // namespace nw::mainscreen::standin
