// The cloud account and the container address. The account is the
// user-defaults setting "cloud root" (empty: none); the container address is
// fetched on a global queue and published atomically, so any thread may
// read it. The documents folder is <root>/Documents/.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace nw::cloud {

inline constexpr const char* kCloudRootKey = "cloud root";

class CloudContainer {  // any thread
public:
    // rootSetting is read at each call (the app passes a reader of UserDefaults "cloud root").
    explicit CloudContainer(std::function<std::string()> rootSetting);
    ~CloudContainer();
    CloudContainer(const CloudContainer&) = delete;
    CloudContainer& operator=(const CloudContainer&) = delete;

    bool hasAccount() const;  // the setting is non-empty
    // Fetch on globalQueue(Default): publishes the container address (fileUrlForPath(root) with a
    // trailing "/") or none (no account, or the root folder missing and not creatable) atomically;
    // `done` (may be empty) then runs on the global queue.
    void fetchContainerAddress(std::function<void()> done = {});
    std::optional<std::string> containerAddress() const;  // atomically published copy
    void clearContainerAddress();
    void setContainerAddressForTesting(std::optional<std::string> address);

    struct State;

private:
    std::shared_ptr<State> state_;
};

}  // namespace nw::cloud
