// The shell's open-URL hook goes through Qt's desktop services (a handler
// registered there for a scheme stands in for the desktop's browser), refuses
// what does not parse, and gives way to a test's own opener.
#include <gtest/gtest.h>

#include <QDesktopServices>
#include <QObject>
#include <QUrl>
#include <string>
#include <vector>

#include "app/shell/OpenURL.h"
#include "app/shell/testing/WidgetTestApp.h"

namespace nw::app {
namespace {

class Browser : public QObject {
    Q_OBJECT
public:
    std::vector<std::string> opened;
public slots:
    void open(const QUrl& url) { opened.push_back(url.toString(QUrl::FullyEncoded).toStdString()); }
};

class OpenURLTest : public testing::WidgetTest {};

TEST_F(OpenURLTest, OpensThroughTheDesktopsHandlerForTheScheme) {
    Browser browser;
    QDesktopServices::setUrlHandler("https", &browser, "open");
    const std::string page = "https://auth.example/oauth2/authorize?client_id=k&code_challenge=abc-_&state=s%20t";
    EXPECT_TRUE(openExternalURL(page));
    EXPECT_FALSE(openExternalURL("https://exa mple.com/"));
    EXPECT_FALSE(openExternalURL("no scheme at all"));
    QDesktopServices::unsetUrlHandler("https");
    EXPECT_EQ(browser.opened, std::vector<std::string>{page});
}

TEST_F(OpenURLTest, ATestsOpenerTakesThePlaceOfTheDesktop) {
    Browser browser;
    QDesktopServices::setUrlHandler("https", &browser, "open");
    std::vector<std::string> seen;
    setExternalURLOpenerForTesting([&](const std::string& url) {
        seen.push_back(url);
        return false;
    });
    EXPECT_FALSE(openExternalURL("https://a.example/"));
    setExternalURLOpenerForTesting({});
    EXPECT_TRUE(openExternalURL("https://b.example/"));
    QDesktopServices::unsetUrlHandler("https");
    EXPECT_EQ(seen, std::vector<std::string>{"https://a.example/"});
    EXPECT_EQ(browser.opened, std::vector<std::string>{"https://b.example/"});
}

}  // namespace
}  // namespace nw::app

#include "open_url_test.moc"
