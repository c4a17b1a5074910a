// The store's defaults: one walk over each field list, the device-dependent
// ones chosen by the class the process runs as right now.
#include "model/ViewStates.h"

#include "model/AppUtility.h"

namespace nw::model {

#define DEV(phone, tablet) (deviceClass() == DeviceClass::Tablet ? (tablet) : (phone))
#define NW_VIEW_STATES_DEFAULT(type, name, Name, value) name##_ = static_cast<type>(value);

ViewStates& ViewStates::sharedInstance() {
    static ViewStates states;  // a function-local static: created once, under the runtime's lock
    return states;
}

ViewStates::ViewStates() {
    NW_VIEW_STATES_KEPT(NW_VIEW_STATES_DEFAULT)
    initializeStates();
}

void ViewStates::initializeStates() { NW_VIEW_STATES_RESET(NW_VIEW_STATES_DEFAULT) }

#undef NW_VIEW_STATES_DEFAULT
#undef DEV

}  // namespace nw::model
