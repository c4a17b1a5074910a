// The named notifications the main screen handles between screens, as far
// as its reports need them: a slider or knob the user holds
// ("slider_knob_did_touch" / "slider_knob_did_release", the part's channel
// under "channnel" and the control number under "number" in the user
// information) is kept off the received controllers' write-back until let
// go. The other notifications join with the handlers they start. Observed
// from creation until the screen goes. Main thread (the posting thread).
#pragma once

#include <vector>

namespace nw::mainscreen {

class ControllerParts;

class ControllerNotifications {
public:
    explicit ControllerNotifications(ControllerParts& parts);
    ~ControllerNotifications();
    ControllerNotifications(const ControllerNotifications&) = delete;
    ControllerNotifications& operator=(const ControllerNotifications&) = delete;

private:
    std::vector<int> tokens_;
};

}  // namespace nw::mainscreen
