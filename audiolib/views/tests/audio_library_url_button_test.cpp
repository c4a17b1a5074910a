// The link button on the offscreen platform: taps open only web addresses,
// through the shell's open-URL hook, and the underline sits under the text
// the button shows, 3 points below it on a tablet and 2 on a phone.
#include <gtest/gtest.h>

#include <QImage>
#include <QTest>
#include <memory>
#include <string>
#include <vector>

#include "app/shell/OpenURL.h"
#include "app/shell/testing/WidgetTestApp.h"
#include "audiolib/views/AudioLibraryURLButton.h"
#include "model/AppUtility.h"

namespace nw::audiolib {
namespace {

// Measures the link button from its painted image: one row of pixels is searched for the exact
// link blue, and the columns found are compared with the text rectangle that the button reports.
// Taps end in an opener put in by SetUp(), which records the address and opens nothing. The device
// class decides the gap above the underline and is set before the button is made.
const QRgb kBlue = qRgb(0, 122, 255);

class URLButton : public app::testing::WidgetTest {
protected:
    void SetUp() override {
        app::setExternalURLOpenerForTesting([this](const std::string& url) {
            opened.push_back(url);
            return true;
        });
    }
    void TearDown() override {
        // The opener captures this fixture, so it must not stay in place once the fixture is gone.
        app::setExternalURLOpenerForTesting({});
        model::setDeviceClass(model::DeviceClass::Tablet);
        WidgetTest::TearDown();
    }
    std::vector<std::string> opened;
};

// The columns of row y that are exactly the link blue.
std::vector<int> blueColumns(const QImage& image, int y) {
    // Columns come out in ascending order, so front() and back() are the ends of the line. Blended
    // edge pixels of the letters do not match exactly and are left out.
    std::vector<int> xs;
    for (int x = 0; x < image.width(); ++x)
        if (image.pixel(x, y) == kBlue) xs.push_back(x);
    return xs;
}

TEST_F(URLButton, OnlyAWebAddressOpensAndIsUnderlined) {
    struct Case {
        const char* title;
        bool link;
    } cases[] = {
        {"(invalid)", false},
        {"", false},
        {"ftp://example.test/track", false},
        {"http://soundcloud.test/someone/track", true},
        {"https://soundcloud.test/a", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        // The list belongs to the fixture, so without this a case would also see the taps of
        // earlier ones.
        opened.clear();
        std::unique_ptr<AudioLibraryURLButton> button(AudioLibraryURLButton::urlButton());
        button->resize(400, 30);
        button->setTitle(QString::fromUtf8(c.title));
        QTest::mouseClick(button.get(), Qt::LeftButton, {}, QPoint(10, 15));
        EXPECT_EQ(opened, c.link ? std::vector<std::string>{c.title} : std::vector<std::string>{});
        const QImage image = button->grab().toImage();
        const auto xs = blueColumns(image, button->underlineY());
        if (!c.link) {
            EXPECT_TRUE(xs.empty());
            continue;
        }
        const QRect text = button->titleTextRect();
        ASSERT_FALSE(xs.empty());
        EXPECT_EQ(xs.front(), 0);  // left-aligned
        EXPECT_EQ(xs.back(), text.right());
        // Together with the two ends this proves a line without gaps: a text 200 wide needs all
        // the columns 0 to 199.
        EXPECT_EQ(static_cast<int>(xs.size()), text.width());
        EXPECT_LT(text.width(), 400);  // under the text, not across the button
    }
    EXPECT_EQ(AudioLibraryURLButton::urlButton()->font().pixelSize(), 16);
}

TEST_F(URLButton, TheUnderlineFollowsTheTitleAndTheDevice) {
    struct Case {
        model::DeviceClass device;
        int gap;
    } cases[] = {{model::DeviceClass::Tablet, 3}, {model::DeviceClass::Phone, 2}, {model::DeviceClass::ShortPhone, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gap);
        model::setDeviceClass(c.device);
        std::unique_ptr<AudioLibraryURLButton> button(AudioLibraryURLButton::urlButton());
        button->resize(120, 30);
        button->setTitle("https://soundcloud.test/a-title-longer-than-the-button");
        const QRect text = button->titleTextRect();
        EXPECT_EQ(button->underlineY(), text.top() + text.height() + c.gap);
        QImage image = button->grab().toImage();
        // The text is cut at the button's edge, and so is its underline.
        EXPECT_EQ(blueColumns(image, button->underlineY()).size(), 120u);
        for (int gap = 0; gap <= 4; ++gap) {
            if (gap == c.gap) continue;
            // Half the button's width of 120 is the limit. A line would fill the row, while a few
            // stray blue pixels are allowed.
            EXPECT_LT(blueColumns(image, text.top() + text.height() + gap).size(), 60u) << gap;
        }
        if (c.device == model::DeviceClass::Tablet) {
            button->resize(400, 30);
            button->setTitle("https://soundcloud.test/someone/track");
            button->grab().save(QString::fromStdString(app::testing::screenshotPath("audiolib-link-button.png").string()));
        }
        button->setTitle("(invalid)");
        // underlineY() still names a row for a title that is no link; only the painting stops.
        EXPECT_TRUE(blueColumns(button->grab().toImage(), button->underlineY()).empty());
    }
}

}  // namespace
}  // namespace nw::audiolib
