/*
 * Sends a URL to the test opener when one is set, otherwise parses it strictly and hands it to the
 * desktop.
 */
#include "app/shell/OpenURL.h"

#include <QDesktopServices>
#include <QString>
#include <QUrl>

namespace nw::app {

namespace {
std::function<bool(const std::string&)>& testOpener() {
    static std::function<bool(const std::string&)> opener;
    return opener;
}
}  // namespace

bool openExternalURL(const std::string& url) {
    if (testOpener()) return testOpener()(url);
    const QUrl parsed(QString::fromStdString(url), QUrl::StrictMode);
    // Text such as "example.com/a" parses as a relative URL, so a missing scheme needs its own
    // check.
    if (!parsed.isValid() || parsed.scheme().isEmpty()) return false;
    return QDesktopServices::openUrl(parsed);
}

void setExternalURLOpenerForTesting(std::function<bool(const std::string&)> opener) {
    testOpener() = std::move(opener);
}

}  // namespace nw::app
