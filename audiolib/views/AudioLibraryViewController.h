// Stand-in for the audio library screen, until the audio library lands: a
// full-screen widget that draws its name only and records its calls. It
// keeps the sound-sharing client info it is given ("clientID",
// "clientSecret", "redirectURL", from the settings) and the application id,
// and never logs, draws or records the id or the secret. Main thread only.
#pragma once

#include <QWidget>
#include <map>
#include <string>
#include <vector>

#include "audiolib/AudioLibraryFileManager.h"

namespace nw::audiolib::standin {

class AudioLibraryViewController : public QWidget {
public:
    explicit AudioLibraryViewController(std::map<std::string, std::string> soundCloudClientInfo,
                                        QWidget* parent = nullptr);

    void setSoundCloudAppID(const std::string& appID);
    const std::string& soundCloudAppID() const { return appID_; }
    const std::map<std::string, std::string>& soundCloudClientInfo() const { return clientInfo_; }
    AudioLibraryFileManager& audioFileManager() { return AudioLibraryFileManager::sharedManager(); }

    // Covers `over` whole (made its child) and shows; dismiss hides it again.
    void present(QWidget* over);
    void dismiss();
    bool isPresented() const { return presented_; }

    std::vector<std::string> calls() const { return calls_; }

protected:
    void paintEvent(QPaintEvent*) override;
    bool event(QEvent*) override;

private:
    void record(std::string call);

    std::map<std::string, std::string> clientInfo_;
    std::string appID_;
    bool presented_ = false;
    std::vector<std::string> calls_;
};

}  // namespace nw::audiolib::standin
