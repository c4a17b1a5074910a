// The inter-app audio routing kit, as far as the app asks it: a controller
// made with the kit's API key, two CoreMIDI request handlers, triggers (a
// kind, a state and an action) that a routing host shows as buttons, and
// audio sender ports that would carry the app's output to the host.
// A desktop has no routing host: the controller is never connected and
// nobody presses the triggers, so tests press them (perform()) and set the
// connected state. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace nw::platform::routing {

// The kit's system trigger kinds the app uses.
inline constexpr std::int32_t kTriggerKindPlayStop = 2;
inline constexpr std::int32_t kTriggerKindRewind = 3;

struct ComponentDescription {
    std::uint32_t componentType = 0;
    std::uint32_t componentSubType = 0;
    std::uint32_t componentManufacturer = 0;
    std::uint32_t componentFlags = 0;
    std::uint32_t componentFlagsMask = 0;
};

// The audio the port is fed with.
struct ClientFormat {
    double sampleRate = 0;
    std::uint32_t channels = 0;
};

class Trigger {
public:
    using Action = std::function<void(Trigger&)>;
    Trigger(std::int32_t kind, Action action) : kind_(kind), action_(std::move(action)) {}
    std::int32_t kind() const { return kind_; }
    std::int32_t state() const { return state_; }
    void setState(std::int32_t state) { state_ = state; }
    // What the host does when its button is pressed.
    void perform() {
        if (action_) action_(*this);
    }

private:
    std::int32_t kind_;
    std::int32_t state_ = 0;
    Action action_;
};

class AudioSenderPort {
public:
    AudioSenderPort(std::string name, std::string title, ComponentDescription description)
        : name_(std::move(name)), title_(std::move(title)), description_(description) {}
    const std::string& name() const { return name_; }
    const std::string& title() const { return title_; }
    const ComponentDescription& componentDescription() const { return description_; }
    const ClientFormat& clientFormat() const { return format_; }
    void setClientFormat(const ClientFormat& format) { format_ = format; }

private:
    std::string name_, title_;
    ComponentDescription description_;
    ClientFormat format_;
};

class Controller {
public:
    using EnableHandler = std::function<void(bool enable)>;
    // The key is kept only to be handed to a host's kit; it is never logged.
    explicit Controller(std::string apiKey) : apiKey_(std::move(apiKey)) {}
    bool hasApiKey() const { return !apiKey_.empty(); }

    // The host's requests to enable or disable CoreMIDI receiving / sending.
    void setCoreMidiReceivingHandler(EnableHandler handler) { receiving_ = std::move(handler); }
    void setCoreMidiSendingHandler(EnableHandler handler) { sending_ = std::move(handler); }
    const EnableHandler& coreMidiReceivingHandler() const { return receiving_; }
    const EnableHandler& coreMidiSendingHandler() const { return sending_; }

    void addTrigger(std::shared_ptr<Trigger> trigger);
    void removeTrigger(const std::shared_ptr<Trigger>& trigger);
    const std::vector<std::shared_ptr<Trigger>>& triggers() const { return triggers_; }

    void addAudioSenderPort(std::shared_ptr<AudioSenderPort> port);
    void removeAudioSenderPort(const std::shared_ptr<AudioSenderPort>& port);
    const std::vector<std::shared_ptr<AudioSenderPort>>& audioSenderPorts() const { return ports_; }

    // A routing host is connected: never on this platform.
    bool connected() const { return connected_; }
    void setConnectedForTesting(bool connected) { connected_ = connected; }

private:
    std::string apiKey_;
    EnableHandler receiving_, sending_;
    std::vector<std::shared_ptr<Trigger>> triggers_;
    std::vector<std::shared_ptr<AudioSenderPort>> ports_;
    bool connected_ = false;
};

}  // namespace nw::platform::routing
