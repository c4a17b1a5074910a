// The device class and what follows from it: image names with the device
// prefix (the taller phone's own art only where the bundle has it, never on
// the short phone) and sizes halved on both phones.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "model/AppUtility.h"
#include "platform/testing/TestHome.h"

namespace nw::model {
namespace {

class DeviceClassTest : public ::testing::Test {
protected:
    DeviceClassTest() { std::filesystem::create_directories(bundle_ / "images"); }
    void TearDown() override { setDeviceClass(DeviceClass::Tablet); }
    void addImage(const std::string& file) { std::ofstream(bundle_ / "images" / file) << "png"; }

    testing::TestHome home_;
    std::filesystem::path bundle_ = home_.root() / "bundle";
    testing::ScopedEnvironmentVariable resources_{"NOTEWEAVE_RESOURCES", bundle_.c_str()};
};

TEST_F(DeviceClassTest, TabletIsTheDefaultAndPhonesAreBothPhones) {
    EXPECT_EQ(deviceClass(), DeviceClass::Tablet);
    EXPECT_FALSE(isPhone());
    setDeviceClass(DeviceClass::Phone);
    EXPECT_TRUE(isPhone());
    EXPECT_FALSE(isShortPhoneScreen());
    setDeviceClass(DeviceClass::ShortPhone);
    EXPECT_TRUE(isPhone());
    EXPECT_TRUE(isShortPhoneScreen());
}

TEST_F(DeviceClassTest, ImageNamesFollowTheClassAndTheBundle) {
    struct Case {
        DeviceClass device;
        bool tallArtInBundle;
        const char* expected;
    } const cases[] = {
        {DeviceClass::Tablet, false, "ipad_x.png"},
        {DeviceClass::Tablet, true, "ipad_x.png"},
        {DeviceClass::Phone, false, "iphone_x.png"},
        {DeviceClass::Phone, true, "iphone5_x.png"},
        {DeviceClass::ShortPhone, false, "iphone_x.png"},
        {DeviceClass::ShortPhone, true, "iphone_x.png"},
    };
    for (const Case& c : cases) {
        std::filesystem::remove(bundle_ / "images" / "iphone5_x.png");
        if (c.tallArtInBundle) addImage("iphone5_x.png");
        setDeviceClass(c.device);
        EXPECT_EQ(deviceImageName("x.png"), c.expected)
            << "class " << static_cast<int>(c.device) << ", tall art " << c.tallArtInBundle;
    }
    // A folder of that name is not an image.
    setDeviceClass(DeviceClass::Phone);
    std::filesystem::create_directories(bundle_ / "images" / "iphone5_dir.png");
    EXPECT_EQ(deviceImageName("dir.png"), "iphone_dir.png");
    // The note-length icons take the same prefix.
    EXPECT_EQ(noteValueIconImageName(3, false), "iphone_nw_icon_note4.png");
}

TEST_F(DeviceClassTest, SizesAreHalvedOnBothPhones) {
    struct Case {
        DeviceClass device;
        double width, height;
    } const cases[] = {{DeviceClass::Tablet, 300, 55}, {DeviceClass::Phone, 150, 27.5}, {DeviceClass::ShortPhone, 150, 27.5}};
    for (const Case& c : cases) {
        setDeviceClass(c.device);
        double w = 300, h = 55;
        deviceScaledSize(w, h);
        EXPECT_DOUBLE_EQ(w, c.width) << static_cast<int>(c.device);
        EXPECT_DOUBLE_EQ(h, c.height) << static_cast<int>(c.device);
    }
}

}  // namespace
}  // namespace nw::model
