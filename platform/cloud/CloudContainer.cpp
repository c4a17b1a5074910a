#include "platform/cloud/CloudContainer.h"

#include <filesystem>
#include <mutex>
#include <system_error>

#include "platform/cloud/CloudAddress.h"
#include "platform/dispatch/Dispatch.h"

namespace nw::cloud {

// Shared with the fetch blocks, so a fetch that ends after the container is
// gone publishes into state nobody reads any more.
struct CloudContainer::State {
    std::function<std::string()> rootSetting;
    mutable std::mutex mutex;                      // guards `address` (the pointer swap only)
    std::shared_ptr<const std::string> address;    // none: nullptr

    void publish(std::optional<std::string> value) {
        auto next = value ? std::make_shared<const std::string>(std::move(*value)) : nullptr;
        std::lock_guard lock(mutex);
        address.swap(next);
    }
    std::shared_ptr<const std::string> load() const {
        std::lock_guard lock(mutex);
        return address;
    }
};

namespace {

// Global queue. The address of the root folder, created with its Documents
// folder when missing; none when there is no account or it cannot be made.
std::optional<std::string> resolveContainerAddress(const std::string& root) {
    if (root.empty()) return std::nullopt;
    std::error_code ec;
    std::filesystem::path folder = std::filesystem::absolute(root, ec);
    if (ec) return std::nullopt;
    folder = folder.lexically_normal();
    std::filesystem::create_directories(folder / "Documents", ec);
    if (!std::filesystem::is_directory(folder / "Documents", ec)) return std::nullopt;
    std::string url = fileUrlForPath(folder);
    if (url.back() != '/') url.push_back('/');
    return url;
}

}  // namespace

CloudContainer::CloudContainer(std::function<std::string()> rootSetting) : state_(std::make_shared<State>()) {
    state_->rootSetting = std::move(rootSetting);
}

CloudContainer::~CloudContainer() = default;

bool CloudContainer::hasAccount() const {
    return state_->rootSetting && !state_->rootSetting().empty();
}

void CloudContainer::fetchContainerAddress(std::function<void()> done) {
    dispatch::globalQueue(dispatch::Priority::Default)->async([state = state_, done = std::move(done)] {
        std::string root = state->rootSetting ? state->rootSetting() : std::string();
        state->publish(resolveContainerAddress(root));
        if (done) done();
    });
}

std::optional<std::string> CloudContainer::containerAddress() const {
    auto address = state_->load();
    if (!address) return std::nullopt;
    return *address;
}

void CloudContainer::clearContainerAddress() { state_->publish(std::nullopt); }

void CloudContainer::setContainerAddressForTesting(std::optional<std::string> address) {
    state_->publish(std::move(address));
}

}  // namespace nw::cloud
