// The view selector (place 5): the column of nine buttons that chooses the
// main screen's shown screen (MainViewType 0 phrase view to 8 effect),
// button t tagged 1400 + t. A tap selects the button and tells the delegate,
// except a second tap on the selected button while shouldUpdateSelectedButton
// is NO. Phrase edit and part voice can be disabled: they keep their normal
// image under a black cover of alpha 0.5 (tags 1452, 1453). On phones the
// column lies on its background image and scrolls; on tablets it does not.
// Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "app/controls/gestures/ScrollView.h"
#include "mainscreen/bars/BarLayout.h"

class QAbstractButton;

namespace nw::mainscreen {

class PlainImageButton;
class ViewSelectionView;

class ViewSelectionViewDelegate {
public:
    virtual ~ViewSelectionViewDelegate() = default;
    // A button was tapped (or selected by update) with its view type.
    virtual void viewSelectionViewDidSelect(ViewSelectionView& view, std::uint32_t viewType) = 0;
};

class ViewSelectionView : public app::ScrollView {
public:
    explicit ViewSelectionView(QWidget* parent = nullptr);

    void setDelegate(ViewSelectionViewDelegate* delegate) { delegate_ = delegate; }

    // The tap rule; a button not of this bar does nothing.
    void viewButtonDidTap(QAbstractButton* button);
    // Selects `button` and deselects the others.
    void setSelectedButton(QAbstractButton* button);
    // Enables or disables the button of `viewType`; its cover, where it has
    // one, shows exactly while it is disabled.
    void setButtonOfViewEnabled(std::int64_t viewType, bool enabled);
    // Taps the button of ViewStates' selectedView, then updateButtonEnablement.
    void update();
    // Phrase edit while the current phrase is valid; part voice while the
    // current part has voice link off or hosts an instrument app.
    void updateButtonEnablement();

    bool shouldUpdateSelectedButton() const { return rule_.shouldUpdate(); }
    void setShouldUpdateSelectedButton(bool should) { rule_.setShouldUpdate(should); }

    // Read back (tests, screenshots): the button of a view type (nullptr
    // outside 0-8) and the selected view type (-1 before the first tap).
    PlainImageButton* buttonOfView(std::int64_t viewType) const;
    std::int64_t selectedViewType() const;

private:
    std::vector<PlainImageButton*> buttons_;
    ViewSelectionViewDelegate* delegate_ = nullptr;
    BarTapRule rule_;
};

}  // namespace nw::mainscreen
