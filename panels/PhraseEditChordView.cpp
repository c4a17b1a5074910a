#include "panels/PhraseEditChordView.h"

namespace nw::panels {
PhraseEditChordView::PhraseEditChordView(QWidget* parent) : PanelBase("CHORD", parent) {}
void PhraseEditChordView::update() {}
void PhraseEditChordView::updateChord() {}
void PhraseEditChordView::updateTypeView() {}
void PhraseEditChordView::updateRetriggerButton() {}
void PhraseEditChordView::updateHighKeyView() {}
void PhraseEditChordView::updateHighLimitView() {}
void PhraseEditChordView::updateLowLimitView() {}
}  // namespace nw::panels
