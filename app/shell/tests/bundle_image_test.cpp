// Bundle images: the build's art under the device prefix, a miss as a null
// image logged once per name, and every name asked for collected.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <QImage>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/shell/BundleImage.h"
#include "app/shell/testing/WidgetTestApp.h"
#include "model/AppUtility.h"
#include "platform/log/LogChannel.h"

namespace nw::app {
namespace {

// Looks images up in two ways: named() puts a prefix chosen by the device class before the name,
// ipad_ for Tablet and iphone_ for Phone, while unprefixed() uses the name as given. The device
// class, the miss log's handler and the lookup hook are shared state, so whatever a test changes
// is put back. The widget-test helper listens through that same hook and later checks the names it
// has gathered.
class BundleImageTest : public testing::WidgetTest {
protected:
    void TearDown() override {
        model::setDeviceClass(model::DeviceClass::Tablet);
        // The handler set by a test captures that test's local vector by reference, so it must not
        // outlive the test.
        BundleImage::missLog().setHandler(nullptr);
        WidgetTest::TearDown();
    }
};

TEST_F(BundleImageTest, LoadsTheBuildsArtUnderTheDevicePrefix) {
    struct Case {
        model::DeviceClass device;
        QSize size;
    } const cases[] = {{model::DeviceClass::Tablet, {200, 200}},
                       {model::DeviceClass::Phone, {100, 100}},
                       {model::DeviceClass::ShortPhone, {100, 100}}};
    for (const Case& c : cases) {
        model::setDeviceClass(c.device);
        const QImage image = BundleImage::named("nw_bg_popup_notice.png");
        ASSERT_FALSE(image.isNull()) << static_cast<int>(c.device);
        EXPECT_EQ(image.size(), c.size) << static_cast<int>(c.device);
    }
    const QImage clear = BundleImage::unprefixed("common_nw_btn_clear.png");
    ASSERT_FALSE(clear.isNull());
    EXPECT_EQ(clear.size(), QSize(1, 1));
    EXPECT_EQ(qAlpha(clear.pixel(0, 0)), 0);
}

TEST_F(BundleImageTest, AMissIsANullImageLoggedOncePerName) {
    std::vector<std::string> logged;
    BundleImage::missLog().setHandler([&](const std::string& m) { logged.push_back(m); });
    // The allowance takes the full prefixed name, since that is the form lookups report. It keeps
    // the helper's own check from failing on names that are absent on purpose.
    testing::allowMissingImage("ipad_nw_no_such_image.png");
    testing::allowMissingImage("ipad_nw_no_such_other.png");
    EXPECT_TRUE(BundleImage::named("nw_no_such_image.png").isNull());
    EXPECT_TRUE(BundleImage::named("nw_no_such_image.png").isNull());
    EXPECT_TRUE(BundleImage::named("nw_no_such_other.png").isNull());
    // Three lookups of two distinct names give two messages; the repeated name adds none.
    ASSERT_EQ(logged.size(), 2u);
    EXPECT_NE(logged[0].find("ipad_nw_no_such_image.png"), std::string::npos) << logged[0];
    EXPECT_NE(logged[1].find("ipad_nw_no_such_other.png"), std::string::npos) << logged[1];
}

TEST_F(BundleImageTest, TheLookupHookHearsEveryNameAskedFor) {
    std::vector<std::string> asked;
    // Setting a hook hands back the previous one, kept here so that the helper's collecting can
    // resume afterwards.
    auto collecting = BundleImage::setLookupHook([&](const std::string& name) { asked.push_back(name); });
    ASSERT_TRUE(collecting) << "the widget-test helper collects every name";
    model::setDeviceClass(model::DeviceClass::Phone);
    (void)BundleImage::named("nw_bg_popup_notice.png");
    (void)BundleImage::unprefixed("common_nw_btn_clear.png");
    // With no hook set, the next lookup goes unheard, so the list stays at two names.
    BundleImage::setLookupHook(nullptr);
    (void)BundleImage::named("nw_bg_popup_notice.png");
    BundleImage::setLookupHook(std::move(collecting));
    EXPECT_EQ(asked, (std::vector<std::string>{"iphone_nw_bg_popup_notice.png", "common_nw_btn_clear.png"}));
}

TEST_F(BundleImageTest, TheWidgetTestsCheckFailsOnANameTheBundleLacks) {
    (void)BundleImage::named("nw_not_in_the_manifest.png");
    // The macro swallows the expected failure and requires its text to contain the prefixed name.
    EXPECT_NONFATAL_FAILURE(testing::expectLookedUpImagesExist(), "ipad_nw_not_in_the_manifest.png");
    (void)BundleImage::named("nw_bg_popup_notice.png");
    // This passes although the missing name was asked for earlier in the test, so the check above
    // must have used up the names gathered until then.
    testing::expectLookedUpImagesExist();  // present: no failure
}

}  // namespace
}  // namespace nw::app
