// The shared UI state: device-dependent defaults for each class, and which
// group a reset restores.
#include "model/ViewStates.h"

#include "model/AppUtility.h"

#include <gtest/gtest.h>

namespace nw::model {
namespace {

// Puts the process-wide device class back to Tablet when the test's scope ends, also after a
// failed ASSERT, so that later tests do not inherit a phone class.
struct RestoreTablet {
    ~RestoreTablet() { setDeviceClass(DeviceClass::Tablet); }
};

TEST(ViewStates, DeviceDefaultsPerClass) {
    RestoreTablet restore;
    struct Case {
        DeviceClass device;
        double keyboard;
        ViewPoint pianoRoll, upper;
    } const cases[] = {
            {DeviceClass::Tablet, 3184, {0, 1784}, {3330, 0}},
            {DeviceClass::Phone, 1612, {0, 950}, {1859, 0}},
            {DeviceClass::ShortPhone, 1612, {0, 950}, {1859, 0}},
    };
    for (const Case& c : cases) {
        // The class has to be set before the ViewStates object is built, because its starting
        // offsets are chosen for the class in force at that moment.
        setDeviceClass(c.device);
        ViewStates states;
        SCOPED_TRACE(static_cast<int>(c.device));
        EXPECT_EQ(states.simpleKeyboardOffsetX(), c.keyboard);
        EXPECT_EQ(states.pianoRollContentOffset(), c.pianoRoll);
        EXPECT_EQ(states.recUpperKeyboardContentOffset(), c.upper);
        // This offset is the same for all three classes, so it stands outside the case table.
        EXPECT_EQ(states.recLowerKeyboardContentOffset(), (ViewPoint{2388, 0}));
    }
}

TEST(ViewStates, ResetRestoresFirstGroupOnlyAndAsksTheDeviceAgain) {
    RestoreTablet restore;
    ViewStates states;
    EXPECT_EQ(states.sectionEditSubMenu(), 5);
    EXPECT_EQ(states.appConfigSelectedMainTab(), 1);
    EXPECT_TRUE(states.selectionSingle());
    // The first two values belong to the group that initializeStates() restores, to 1.0 and 3. The
    // four set after them must survive it.
    states.setPianoRollScaleX(2.5);
    states.setPianoRollQuantizeNote(7);
    states.setSelectionSingle(false);
    states.setAppConfigFileExportTypeSong(false);
    states.setSelectedView(6);
    states.setRecUpperKeyboardContentOffset({10, 0});

    setDeviceClass(DeviceClass::Phone);
    states.initializeStates();
    EXPECT_EQ(states.pianoRollScaleX(), 1.0);
    EXPECT_EQ(states.pianoRollQuantizeNote(), 3);
    EXPECT_EQ(states.simpleKeyboardOffsetX(), 1612);  // the class asked again
    EXPECT_FALSE(states.selectionSingle());
    EXPECT_FALSE(states.appConfigFileExportTypeSong());
    EXPECT_EQ(states.selectedView(), 6);
    // This offset has a device default too, but the reset leaves it alone: it stays at 10 and does
    // not become the phone's 1859.
    EXPECT_EQ(states.recUpperKeyboardContentOffset(), (ViewPoint{10, 0}));
}

TEST(ViewStates, SharedInstanceIsOne) {
    ViewStates::sharedInstance().setMixdownMode(true);
    EXPECT_TRUE(ViewStates::sharedInstance().mixdownMode());
    EXPECT_EQ(&ViewStates::sharedInstance(), &ViewStates::sharedInstance());
    // The shared instance outlives this test, so the flag is switched off again for whatever runs
    // next.
    ViewStates::sharedInstance().setMixdownMode(false);
}

}  // namespace
}  // namespace nw::model
