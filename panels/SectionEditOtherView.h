// The section settings panel: the current section's name, category, length
// and the chord at its start, above the chord lane it is handed by the main
// screen (it does not make or own one: the lane belongs to whichever section
// panel holds it). Main thread only.
#pragma once

#include <QPointer>
#include <QWidget>

#include "panels/controls/PanelBase.h"
#include "panels/SectionChordFlowView.h"

class QLineEdit;

namespace nw::panels {

class SectionEditOtherView : public PanelBase {
public:
    explicit SectionEditOtherView(QWidget* parent = nullptr);

    void update();
    void updateSectionNameField();
    void updateCategory();
    void updateSectionLength();
    void updateChordLabel();
    SectionChordFlowView* chordFlowView();
    void setChordFlowView(SectionChordFlowView* lane);
    void embedChordFlowView();

    // Read back for tests.
    QLineEdit& nameField() { return *name_; }
    PanelStepper& categoryStepper() { return *category_; }
    PanelStepper& lengthStepper() { return *length_; }
    QString chordLabelText() const;

private:
    QPointer<SectionChordFlowView> lane_;
    QLineEdit* name_;
    PanelStepper* category_;
    PanelStepper* length_;
    QLabel* chordLabel_;
};

}  // namespace nw::panels
