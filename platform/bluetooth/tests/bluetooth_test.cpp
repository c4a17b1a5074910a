// The Bluetooth layer's own answers, a test's answers for its scope, and the
// dotted-version order the permission check relies on.
#include <gtest/gtest.h>

#include "platform/bluetooth/Bluetooth.h"

namespace nw::platform::bluetooth {
namespace {

TEST(Bluetooth, NotAvailableUnlessATestSaysOtherwise) {
    EXPECT_EQ(centralManagerAuthorization(), Authorization::NotDetermined);
    EXPECT_EQ(systemVersion(), "13.1");
    {
        ScopedBluetoothAnswers allowed(Authorization::AllowedAlways, std::nullopt);
        EXPECT_EQ(centralManagerAuthorization(), Authorization::AllowedAlways);
        EXPECT_EQ(systemVersion(), "13.1");
        {
            // This scope sets the version alone: the outer scope's authorisation must show through
            // rather than drop to the default.
            ScopedBluetoothAnswers older(std::nullopt, "12.4");
            EXPECT_EQ(centralManagerAuthorization(), Authorization::AllowedAlways);
            EXPECT_EQ(systemVersion(), "12.4");
        }
        // With the inner scope gone the version is unset again, so the default applies.
        EXPECT_EQ(systemVersion(), "13.1");
    }
    EXPECT_EQ(centralManagerAuthorization(), Authorization::NotDetermined);
}

// "9.3" against "13.1" and "13.10" against "13.9" would come out the other way round if compared
// as text; "13" and "13.1.0" cover a missing number counting as 0.
TEST(Bluetooth, VersionsCompareNumberByNumber) {
    struct Case {
        const char* a;
        const char* b;
        bool below;
    } const cases[] = {{"13.0", "13.1", true}, {"13.1", "13.1", false}, {"13.2", "13.1", false},
                       {"13", "13.1", true},   {"13.1.0", "13.1", false}, {"9.3", "13.1", true},
                       {"13.10", "13.9", false}, {"14", "13.1", false}};
    // A failed EXPECT lets the remaining cases run, and the message names the pair.
    for (const Case& c : cases) EXPECT_EQ(isVersionBelow(c.a, c.b), c.below) << c.a << " < " << c.b;
}

}  // namespace
}  // namespace nw::platform::bluetooth
