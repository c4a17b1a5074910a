/*
 * Builds fake MIDI devices and a test environment where time moves only when a test asks for it,
 * while posted port notifications are logged. The constructor installs the virtual MIDI system and
 * subscribes to notifications; advance() then moves the clock and runs main-queue work. Each
 * notice is stamped with that clock and stored under a mutex, ready for postedNamed().
 */
#include "HubFixture.h"

namespace nw::midi::testing {

coremidi::DeviceSpec makeDevice(const std::string& name, int sources, int destinations, const char* manufacturer) {
    coremidi::DeviceSpec d{name, manufacturer ? std::optional<std::string>(manufacturer) : std::nullopt, 0, {}};
    coremidi::EntitySpec e{name, {}, {}};
    // Numbering starts at 0: makeDevice("Pad", 2, 1) yields "Pad In 0", "Pad In 1" and "Pad Out
    // 0".
    for (int i = 0; i < sources; ++i) e.sources.push_back({"in", name + " In " + std::to_string(i), false, -1});
    for (int i = 0; i < destinations; ++i) e.destinations.push_back({"out", name + " Out " + std::to_string(i), false, -1});
    d.entities.push_back(e);
    return d;
}

HubTest::HubTest() : midi(coremidi::VirtualMidi::install()) {
    dispatch::markMainThread();
    auto& c = foundation::NotificationCenter::defaultCenter();
    for (const char* n : {kMidiPortStatusChangeNotification, kMidiPortActiveSensBeginReceivingNotification,
                          kMidiPortActiveSensTimedOutNotification}) {
        tokens_.push_back(c.addObserver(n, [this](const foundation::Notification& note) {
            std::string detail;
            if (const auto* v = note.userInfo.count(kMidiPortConnectionType) ? &note.userInfo.at(kMidiPortConnectionType) : nullptr) {
                detail = *v->asString();
            } else if (note.userInfo.count(kMidiPortSourcePortKey)) {
                detail = std::to_string(*note.userInfo.at(kMidiPortSourcePortKey).integerValue());
            }
            // The lock covers just the append, since detail is local to this call.
            std::lock_guard lock(postedMutex);  // begin notices come from input threads
            posted.push_back({note.name, detail, clock.now()});
        }));
    }
}

HubTest::~HubTest() {
    // Observers capture this, so they go first; notices posted by the final drain are then not
    // recorded.
    for (int t : tokens_) foundation::NotificationCenter::defaultCenter().removeObserver(t);
    dispatch::drainMainQueue();
}

void HubTest::advance(double seconds, double step) {
    const double end = clock.now() + seconds;
    while (clock.now() + 1e-9 < end) {
        // Clamping lands the last step on end: advance(0.025) moves by 0.01, 0.01 and 0.005. The
        // step must be positive.
        clock.set(std::min(end, clock.now() + step));
        dispatch::drainMainQueue();
    }
    dispatch::drainMainQueue();
}

std::vector<Posted> HubTest::postedNamed(const std::string& name) const {
    std::lock_guard lock(postedMutex);
    std::vector<Posted> out;
    for (const auto& p : posted) {
        if (p.name == name) out.push_back(p);
    }
    return out;
}

}  // namespace nw::midi::testing
