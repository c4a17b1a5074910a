/*
 * Posts the touch and release notices through the default notification center, both with the same
 * user information so that a listener can pair them.
 */
#include "panels/logic/TouchNotices.h"

#include "platform/foundation/NotificationCenter.h"

namespace nw::panels {

// The key "channnel" is part of the contract with listeners; correcting its spelling here alone
// would make their lookup miss the channel.
plist::Dictionary touchedControlInfo(std::int64_t channel, std::int64_t number) {
    return {{"channnel", plist::Value(static_cast<long long>(channel))},
            {"number", plist::Value(static_cast<long long>(number))}};
}

void postControlTouched(const void* sender, std::int64_t channel, std::int64_t number) {
    foundation::NotificationCenter::defaultCenter().post(kSliderKnobDidTouch, sender,
                                                         touchedControlInfo(channel, number));
}

void postControlReleased(const void* sender, std::int64_t channel, std::int64_t number) {
    foundation::NotificationCenter::defaultCenter().post(kSliderKnobDidRelease, sender,
                                                         touchedControlInfo(channel, number));
}

}  // namespace nw::panels
