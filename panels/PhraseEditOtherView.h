// The phrase settings panel: the current phrase's name, length, category,
// transpose and play mode. Shows the model, writes it when a control moves.
// Main thread only.
#pragma once

#include <QWidget>

#include "panels/controls/PanelBase.h"

class QLineEdit;

namespace nw::panels {

class PhraseEditOtherView : public PanelBase {
public:
    explicit PhraseEditOtherView(QWidget* parent = nullptr);

    void update();
    void updatePhraseName();
    void updateLength();
    void updateCategory();
    void updateTranspose();
    void updatePhrasePlayMode();

    // Read back for tests.
    QLineEdit& nameField() { return *name_; }
    PanelStepper& lengthStepper() { return *length_; }
    PanelStepper& categoryStepper() { return *category_; }
    PanelStepper& transposeStepper() { return *transpose_; }
    PanelStepper& playModeStepper() { return *playMode_; }

private:
    QLineEdit* name_;
    PanelStepper* length_;
    PanelStepper* category_;
    PanelStepper* transpose_;
    PanelStepper* playMode_;
};

}  // namespace nw::panels
