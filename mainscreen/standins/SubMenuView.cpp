/*
 * Builds one of three button bars from a type number and, on update, replays the item remembered
 * for that type through the base class's tap rule.
 */
#include "mainscreen/standins/SubMenuView.h"

#include "model/AppUtility.h"
#include "model/ViewStates.h"

namespace nw::mainscreen::standin {

namespace {

// Must stay in step with the label counts in labelsOf: five labels from 0 end at 4, four from 5
// end at 8, so the third bar starts at 9.
std::int32_t firstItemOf(std::int32_t type) {
    switch (type) {
        case 0: return 0;
        case 1: return 5;
        case 2: return 9;
        default: return 0;
    }
}

std::vector<std::string> labelsOf(std::int32_t type) {
    switch (type) {
        case 0: return {"Remix", "Chord", "Voice", "Other", "Save"};
        case 1: return {"Select", "Chord", "Other", "Save"};
        case 2: return {"Connect", "Variation", "Chorus", "Reverb"};
        default: return {};
    }
}

// The room between the view selector and the content area.
QSize barSize() {
    switch (model::deviceClass()) {
        case model::DeviceClass::Tablet: return {172, 560};
        case model::DeviceClass::Phone: return {95, 270};
        case model::DeviceClass::ShortPhone: return {79, 270};
    }
    return {172, 560};
}

}  // namespace

SubMenuView::SubMenuView(std::int32_t type, QWidget* parent)
    : ButtonColumnView("SubMenuView " + std::to_string(type), firstItemOf(type), labelsOf(type), parent), type_(type) {
    // The device class is read once, here; changing it later does not resize an existing bar.
    resize(barSize());
}

void SubMenuView::update() {
    record("update");
    auto& states = model::ViewStates::sharedInstance();
    // Stays -1 for another type, which tapItem drops as being below the first item.
    std::int64_t item = -1;
    if (type_ == 0) item = states.phraseEditSubMenu();
    if (type_ == 1) item = states.sectionEditSubMenu();
    if (type_ == 2) item = states.effectSubMenu();
    tapItem(static_cast<std::int32_t>(item));
}

}  // namespace nw::mainscreen::standin
