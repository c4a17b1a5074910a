// The phrase chord panel: how the current phrase follows the section's
// chords: its source chord, the follow type (0-6), retrigger, the high key and
// the high and low note limits. Shows the model, writes it when a control
// moves. Also the recording panel's chord view. Main thread only.
#pragma once

#include <QWidget>

#include "panels/controls/PanelBase.h"

namespace nw::panels {

class PhraseEditChordView : public PanelBase {
public:
    explicit PhraseEditChordView(QWidget* parent = nullptr);

    void update();
    void updateChord();
    void updateTypeView();
    void updateRetriggerButton();
    void updateHighKeyView();
    void updateHighLimitView();
    void updateLowLimitView();

    // Read back for tests.
    QString chordText() const { return chordText_; }
    PanelStepper& typeStepper() { return *type_; }
    PanelStepper& highKeyStepper() { return *highKey_; }
    PanelStepper& highLimitStepper() { return *highLimit_; }
    PanelStepper& lowLimitStepper() { return *lowLimit_; }
    app::CustomButton& retriggerButton() { return *retrigger_; }

private:
    QString chordText_;
    QLabel* chord_;
    PanelStepper* type_;
    PanelStepper* highKey_;
    PanelStepper* highLimit_;
    PanelStepper* lowLimit_;
    app::CustomButton* retrigger_;
};

}  // namespace nw::panels
