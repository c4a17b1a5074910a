// A sub-menu bar (places 7, 8, 9): type 0 phrase edit (items 0-4), 1 section
// edit (5-8, then the chord-assist button), 2 effect (9-12), each item's
// button tagged 1500 + item on the bar's background image; another type has
// no background and no buttons. A tap selects the button and tells the
// delegate, except a second tap on the selected button while
// shouldUpdateSelectedButton is NO. The chord-assist button only posts
// "show_audio_chord_assist" and is never selected. The phrase-edit bar's
// chord and voice buttons can be disabled under black covers of alpha 0.5
// (tags 1551, 1552). Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include <QImage>
#include <QWidget>

#include "mainscreen/bars/BarLayout.h"

namespace nw::app {
class CustomButton;
}

namespace nw::mainscreen {

class SubMenuView;

class SubMenuViewDelegate {
public:
    virtual ~SubMenuViewDelegate() = default;
    // A button of the bar was tapped (or selected by update) with its item.
    virtual void subMenuViewDidSelect(SubMenuView& view, std::uint64_t item) = 0;
};

inline constexpr const char* kShowAudioChordAssistNotification = "show_audio_chord_assist";

class SubMenuView : public QWidget {
public:
    // Sized to its background image; the place gives its origin.
    explicit SubMenuView(std::int32_t type, QWidget* parent = nullptr);

    std::int32_t subMenuType() const { return type_; }
    void setDelegate(SubMenuViewDelegate* delegate) { delegate_ = delegate; }

    // The tap rule; a button outside the bar's own range does nothing.
    void viewButtonDidTap(app::CustomButton* button);
    // Selects `button` and deselects the others of the bar's range.
    void setSelectedButton(app::CustomButton* button);
    // Enables or disables the button of `item`; its cover, where it has one,
    // shows exactly while it is disabled.
    void setButtonOfViewEnabled(std::int64_t item, bool enabled);
    // Taps the button of the remembered sub-screen (ViewStates), voice and
    // chord replaced by remix where the current phrase cannot show them,
    // then updateButtonEnablement.
    void update();
    // Phrase-edit bar only: chord while the current phrase has no style
    // file, voice while its part has voice link on.
    void updateButtonEnablement();
    // Posts "show_audio_chord_assist" with no object.
    void audioChordAssistButtonDidTap();

    bool shouldUpdateSelectedButton() const { return rule_.shouldUpdate(); }
    void setShouldUpdateSelectedButton(bool should) { rule_.setShouldUpdate(should); }

    // Read back (tests, screenshots): the button of an item (nullptr outside
    // the bar's range), the chord-assist button (nullptr but on the
    // section-edit bar) and the selected item (-1 before the first tap).
    app::CustomButton* buttonOfItem(std::int64_t item) const;
    app::CustomButton* audioChordAssistButton() const { return chordAssist_; }
    std::int64_t selectedItem() const { return rule_.selected(); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    std::int32_t type_;
    QImage background_;
    std::vector<app::CustomButton*> buttons_;  // the bar's range, in item order
    app::CustomButton* chordAssist_ = nullptr;
    SubMenuViewDelegate* delegate_ = nullptr;
    BarTapRule rule_;
};

}  // namespace nw::mainscreen
