// The audio library's side panel, drawn with QPainter: the category buttons
// under the headers "Local" and "SoundCloud", the signed-in user's avatar and
// name, the connect/disconnect button and the free-space bar. Taps on a
// category button always reach the delegate, even on the selected one;
// setSelectedCategoryIndex() marks a button without telling it. The rules
// live in AudioLibraryCategoryRules.h. Main thread only; the avatar is
// fetched on a worker queue (ImageFetch) and set on the main queue.
#pragma once

#include <QImage>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "audiolib/AudioLibraryCategoryRules.h"
#include "platform/net/HttpClient.h"

namespace nw::dispatch {
class Queue;
}

namespace nw::audiolib {

class AudioLibraryCategoryView;

class AudioLibraryCategoryViewDelegate {
public:
    virtual ~AudioLibraryCategoryViewDelegate() = default;
    virtual void categoryDidChangeInAudioLibraryCategoryView(AudioLibraryCategoryView&) = 0;
    virtual void audioLibraryCategoryViewAuthenticationButtonDidTap(AudioLibraryCategoryView&) = 0;
};

class AudioLibraryCategoryView : public QWidget {
public:
    // `isAuthenticated` answers whether a service user is signed in.
    AudioLibraryCategoryView(std::function<bool()> isAuthenticated, net::HttpClientOptions httpOptions = {},
                             QWidget* parent = nullptr);
    ~AudioLibraryCategoryView() override;

    void setDelegate(AudioLibraryCategoryViewDelegate* delegate) { delegate_ = delegate; }
    void setSelectedCategoryIndex(int index);
    int selectedCategoryIndex() const { return selected_; }

    void update();  // the sign-in button, then the free space
    void updateAuthenticationButton();
    void updateDiskCapacityInfo();
    // Where the free space is read; tests give their own sizes.
    void setDiskSpaceReader(std::function<categorypanel::DiskSpace()> reader) { diskReader_ = std::move(reader); }
    std::string freeSpaceText() const { return freeText_; }
    double freeSpaceFillWidth() const { return fillWidth_; }

    void setUserName(const std::optional<std::string>& name);
    void setAvatarImageOfURL(const std::optional<std::string>& url);
    bool avatarVisible() const { return avatarVisible_; }
    QImage avatar() const { return avatar_; }

    // Lays the panel out for its size and reads the free space; the owner
    // calls it after every change of size or orientation (a resize alone
    // lays nothing out).
    void updateForOrientation(bool landscape);
    // Highlights and grows the receiving category's button for 0.2 s, then
    // returns it over another 0.2 s (main-queue timers on the process clock).
    void startCategoryButtonHighlightAnimation();
    bool isButtonHighlighted(int category) const { return highlighted_ == category; }
    double buttonScale(int category) const { return highlighted_ == category ? scale_ : 1.0; }

    QRect buttonRect(int category) const { return layout_.buttons[category]; }
    QRect signInRect() const { return layout_.signIn; }
    std::string signInAccessibilityLabel() const { return authenticated_ ? "Disconnect" : "Connect"; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    struct Shared;
    void categoryButtonDidTap(int category);

    AudioLibraryCategoryViewDelegate* delegate_ = nullptr;
    int selected_ = 0;
    std::function<bool()> isAuthenticated_;
    std::function<categorypanel::DiskSpace()> diskReader_;
    bool authenticated_ = false;
    categorypanel::Layout layout_;
    std::string freeText_ = "0.00 GB Free";
    double fillWidth_ = 0;
    std::optional<std::string> userName_;
    QImage avatar_;
    bool avatarVisible_ = false;
    int pressed_ = -1;
    int highlighted_ = -1;
    double scale_ = 1.0;
    QImage connect_, disconnect_;
    std::shared_ptr<Shared> shared_;
    std::shared_ptr<dispatch::Queue> avatarQueue_;
};

}  // namespace nw::audiolib
