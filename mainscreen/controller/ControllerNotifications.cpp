/*
 * Passes slider and knob touches and releases, posted as notifications, on to the sequencer
 * reports, from construction until the destructor removes both observers.
 */
#include "mainscreen/controller/ControllerNotifications.h"

#include <cstdint>
#include <optional>

#include "mainscreen/controller/ControllerParts.h"
#include "mainscreen/reports/SequencerReports.h"
#include "panels/logic/TouchNotices.h"
#include "platform/foundation/NotificationCenter.h"

namespace nw::mainscreen {

namespace {

// Empty when the key is missing; otherwise integerValue's own result, which may be empty too.
std::optional<std::int64_t> integerOf(const plist::Dictionary& info, const char* key) {
    const auto it = info.find(key);
    return it == info.end() ? std::nullopt : it->second.integerValue();
}

}  // namespace

ControllerNotifications::ControllerNotifications(ControllerParts& parts) {
    auto& center = foundation::NotificationCenter::defaultCenter();
    // One pass per name; touch is copied into the closure, so each observer knows which of the two
    // it serves.
    for (const bool touch : {true, false}) {
        tokens_.push_back(center.addObserver(
                touch ? panels::kSliderKnobDidTouch : panels::kSliderKnobDidRelease,
                [&parts, touch](const foundation::Notification& notice) {
                    // The key has three n's and must match the sender's spelling, since a notice
                    // without it is dropped silently. The reports are looked up at each notice, so
                    // ones created later are still reached.
                    const auto channel = integerOf(notice.userInfo, "channnel");
                    const auto number = integerOf(notice.userInfo, "number");
                    // Before the engines run no controller is received.
                    if (!channel || !number || !parts.reports) return;
                    if (touch)
                        parts.reports->controlDidTouch(*channel, *number);
                    else
                        parts.reports->controlDidRelease(*channel, *number);
                }));
    }
}

ControllerNotifications::~ControllerNotifications() {
    for (int token : tokens_) foundation::NotificationCenter::defaultCenter().removeObserver(token);
}

}  // namespace nw::mainscreen
