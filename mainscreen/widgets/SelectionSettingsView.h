// The selection pop-up: a balloon the transport bar's selection button opens.
// It switches the selection mode (single or additional, kept in the UI state)
// and offers the selection actions; it selects nothing itself, each action is
// reported to its delegate. Which of the four conditional actions (to start,
// to end, part, note) show follows the target code; whether they are usable
// follows the "selection_did_change" report. The widget shows the plain
// SelectionSettingsState. Main thread only.
#pragma once

#include "app/controls/menus/BalloonView.h"
#include "mainscreen/selection/SelectionSettingsState.h"

#include <cstdint>

namespace nw::app {
class CustomButton;
}
namespace nw::model {
class ViewStates;
}

namespace nw::mainscreen {

class SelectionSettingsView;

enum SelectionSettingsTag : int {
    kSelectionSingleTag = 4800,
    kSelectionAdditionalTag = 4801,
    kSelectionModeCoverTag = 4802,
    kSelectionToStartTag = 4803,
    kSelectionToEndTag = 4804,
    kSelectionPartTag = 4805,
    kSelectionNoteTag = 4806,
    kSelectionActionCoverTag = 4807,  // inside each of the four conditional buttons
};

// The action reports, each with the tapped button; also told when the
// balloon is about to close (BalloonViewDelegate).
class SelectionSettingsViewDelegate : public app::BalloonViewDelegate {
public:
    virtual void selectionSettingsViewToStartButtonDidTap(SelectionSettingsView&, app::CustomButton&) = 0;
    virtual void selectionSettingsViewToEndButtonDidTap(SelectionSettingsView&, app::CustomButton&) = 0;
    virtual void selectionSettingsViewPartButtonDidTap(SelectionSettingsView&, app::CustomButton&) = 0;
    virtual void selectionSettingsViewNoteButtonDidTap(SelectionSettingsView&, app::CustomButton&) = 0;
    virtual void selectionSettingsViewInvertButtonDidTap(SelectionSettingsView&, app::CustomButton&) = 0;
    virtual void selectionSettingsViewAllButtonDidTap(SelectionSettingsView&, app::CustomButton&) = 0;
    virtual void selectionSettingsViewNoneButtonDidTap(SelectionSettingsView&, app::CustomButton&) = 0;
};

class SelectionSettingsView : public app::BalloonView {
public:
    // Target code 5, the mode from `states`, observing "selection_did_change".
    SelectionSettingsView(QPointF origin, const QImage& image, model::ViewStates& states);
    ~SelectionSettingsView() override;

    std::int32_t targetView() const { return state_.targetView(); }
    void setTargetView(std::int32_t code);
    void setSelectionModeEnabled(bool enabled);
    void updateSelectionModeButtons();
    // The transport bar's rule for a code; answers whether its selection
    // button is enabled.
    bool applySelectionTarget(std::int32_t code);

    void setDelegate(SelectionSettingsViewDelegate* delegate);
    SelectionSettingsViewDelegate* selectionDelegate() const { return delegate_; }

    app::CustomButton* buttonWithTag(int tag) const;
    // Invert, all and none have no tags.
    app::CustomButton* invertButton() const { return invert_; }
    app::CustomButton* allButton() const { return all_; }
    app::CustomButton* noneButton() const { return none_; }

    const SelectionSettingsState& state() const { return state_; }

private:
    void build();
    void applyLook(const SelectionSettingsLook& look);
    app::CustomButton* actionButton(const char* title, const char* english, const char* japanese, QRect frame,
                                    void (SelectionSettingsViewDelegate::*report)(SelectionSettingsView&,
                                                                                  app::CustomButton&));

    SelectionSettingsState state_;
    SelectionSettingsViewDelegate* delegate_ = nullptr;
    app::CustomButton* single_ = nullptr;
    app::CustomButton* additional_ = nullptr;
    QWidget* modeCover_ = nullptr;
    app::CustomButton* conditional_[4] = {};  // to start, to end, part, note
    app::CustomButton* invert_ = nullptr;
    app::CustomButton* all_ = nullptr;
    app::CustomButton* none_ = nullptr;
    int observer_ = 0;
};

}  // namespace nw::mainscreen
