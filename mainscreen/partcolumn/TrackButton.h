// One cell of the part column: the part's number (its display row), name and
// voice name with the voice-link switch, or for a part that hosts an
// instrument app that app's icon and output channel; a mute and a solo
// button and the selection frame. A tap selects the part or opens its edit
// menu, a double tap opens the part settings dialog (or switches to the
// instrument app), a hold posts "track_move" for the drag handling. The cell
// observes nothing: the column and the main screen push what it shows
// through the setters. Its part is always its tag - 100. Main thread only.
#pragma once

#include <QImage>
#include <QPointer>
#include <QRect>
#include <QString>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/controls/views/TouchEventDetectableView.h"
#include "platform/foundation/PropertyList.h"

class QLabel;

namespace nw::app {
class CustomButton;
class ScrollView;
}

namespace nw::mainscreen {

inline constexpr const char* kTrackWillSelectNotification = "track_will_select";
inline constexpr const char* kTrackDidSelectNotification = "track_did_select";
inline constexpr const char* kTrackMoveNotification = "track_move";

class TrackButton : public app::TouchEventDetectableView {
public:
    // Tags of the cell's parts.
    enum Tag {
        kSelectedFrameTag = 10000,
        kNumberLabelTag = 10001,
        kNameLabelTag = 10002,
        kVoiceNameLabelTag = 10003,
        kVoiceLinkIconTag = 10004,
        kInstrumentAppIconTag = 10005,
        kChannelLabelTag = 10006,
        kMuteButtonTag = 10007,
        kSoloButtonTag = 10008,
    };

    // `tag` is 100 + the part.
    TrackButton(const QRect& frame, std::int32_t tag, QWidget* parent = nullptr);

    std::int64_t trackIndex() const;
    bool isSelected() const;
    void setSelected(bool selected);
    bool muteShown() const;
    bool soloShown() const;

    bool usingInstrumentApp() const { return usingInstrumentApp_; }
    void setUsingInstrumentApp(bool using_);
    // None (a value that is no string) shows the empty text.
    void setTrackName(const std::optional<std::string>& name);
    void setVoiceName(const std::optional<std::string>& name);
    void setVoiceLinkEnabled(bool enabled);
    bool voiceLinkEnabled() const { return voiceLinkEnabled_; }
    void setInstrumentAppIcon(const QImage& icon, const QString& name);
    // 0-based; shown as "CH %d" of channel + 1.
    void setTransmitChannel(std::int64_t channel);
    void setMute(bool on);
    void setSolo(bool on);
    // The part position map (CommonModel trackPositions); anything but 8
    // integer entries leaves the number as it is.
    void updateTrackNumberLabelWithInfo(const plist::Array& trackPositions);
    // Makes this part current between "track_will_select" and "track_did_select".
    void updateSelectedTrack();

    // What the labels show (tests and accessibility).
    QString numberText() const;
    QString trackNameText() const;
    QString voiceNameText() const;
    QString channelText() const;

    // The touch-detecting view's hooks.
    void viewDidTap(app::GestureRecognizer& recognizer, bool onUpperHalf) override;
    void viewDidDoubleTap(app::GestureRecognizer& recognizer) override;
    void viewDidTouchAndHold(app::GestureRecognizer& recognizer) override;
    std::vector<QWidget*> ignorableViews() const override;
    std::vector<app::MenuItem> menuItems() const override;

    // The edit menu's actions.
    void copyMenuDidSelect();
    void pasteMenuDidSelect();
    void clearMenuDidSelect();
    void editMenuDidSelect();
    void openMenuDidSelect();

    void muteButtonDidTap();
    void soloButtonDidTap();

    void showTrackSettingsDialog();
    void launchInstrumentApp();

    app::CustomButton* muteButton() const { return mute_; }
    app::CustomButton* soloButton() const { return solo_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The part of the tag when it is one of the eight, else nothing.
    std::optional<std::int64_t> part() const;
    void sendVoiceOfPart(std::int64_t part) const;
    void holdEnclosingScroll(app::GestureState state);

    QImage background_;
    QImage voiceLinkIconImageEnabled_;
    QImage voiceLinkIconImageDisabled_;
    bool usingInstrumentApp_ = false;
    bool voiceLinkEnabled_ = false;
    QLabel* selectedFrame_ = nullptr;
    QLabel* number_ = nullptr;
    QLabel* name_ = nullptr;
    QLabel* voiceName_ = nullptr;
    QLabel* voiceLink_ = nullptr;
    QLabel* appIcon_ = nullptr;
    QLabel* channel_ = nullptr;
    app::CustomButton* mute_ = nullptr;
    app::CustomButton* solo_ = nullptr;
    QPointer<app::ScrollView> heldScroll_;
};

}  // namespace nw::mainscreen
