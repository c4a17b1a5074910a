#include "audiolib/views/AudioLibraryViewController.h"

#include <QEvent>
#include <QPainter>
#include <utility>

namespace nw::audiolib::standin {

AudioLibraryViewController::AudioLibraryViewController(std::map<std::string, std::string> soundCloudClientInfo,
                                                       QWidget* parent)
    : QWidget(parent), clientInfo_(std::move(soundCloudClientInfo)) {
    setHidden(true);
    // Which keys came, never their values.
    std::string keys;
    for (const auto& [key, value] : clientInfo_) keys += (keys.empty() ? "" : ",") + key;
    record("initWithSoundCloudClientInfo:" + keys);
}

void AudioLibraryViewController::setSoundCloudAppID(const std::string& appID) {
    appID_ = appID;
    record("setSoundCloudAppID");
}

void AudioLibraryViewController::present(QWidget* over) {
    record("present");
    if (over) {
        setParent(over);
        setGeometry(over->rect());
    }
    presented_ = true;
    show();
    raise();
}

void AudioLibraryViewController::dismiss() {
    record("dismiss");
    presented_ = false;
    hide();
}

// The presented screen keeps covering its host when the host is resized.
bool AudioLibraryViewController::event(QEvent* e) {
    if (e->type() == QEvent::ParentChange && parentWidget()) setGeometry(parentWidget()->rect());
    return QWidget::event(e);
}

void AudioLibraryViewController::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QColor(34, 36, 44));
    p.setPen(QColor(230, 232, 236));
    p.drawText(rect(), Qt::AlignCenter, QStringLiteral("AudioLibraryViewController"));
}

void AudioLibraryViewController::record(std::string call) { calls_.push_back(std::move(call)); }

}  // namespace nw::audiolib::standin
