// The section chord panel: the current section's chord lane and the chord of
// its first slot, with a button that asks the main screen for the chord
// keyboard ("show_sectionChord_keyboard"). It creates the chord lane, which
// it shares with the section settings panel: the lane belongs to whichever
// of the two holds it. Main thread only.
#pragma once

#include <QPointer>
#include <QWidget>

#include "panels/controls/PanelBase.h"
#include "panels/SectionChordFlowView.h"

namespace nw::panels {

class SectionEditChordView : public PanelBase {
public:
    explicit SectionEditChordView(QWidget* parent = nullptr);

    void update();
    void updateChord();
    SectionChordFlowView* chordFlowView();
    // Takes the lane back into this panel (as its child, at the lane's place).
    void embedChordFlowView();

    // Read back for tests.
    QString chordText() const { return chordText_; }
    app::CustomButton& keyboardButton() { return *keyboard_; }

private:
    QPointer<SectionChordFlowView> lane_;
    QString chordText_;
    QLabel* chord_;
    app::CustomButton* keyboard_;
};

}  // namespace nw::panels
