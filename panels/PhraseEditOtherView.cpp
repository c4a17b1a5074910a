#include "panels/PhraseEditOtherView.h"

namespace nw::panels {
PhraseEditOtherView::PhraseEditOtherView(QWidget* parent) : PanelBase("PHRASE", parent) {}
void PhraseEditOtherView::update() {}
void PhraseEditOtherView::updatePhraseName() {}
void PhraseEditOtherView::updateLength() {}
void PhraseEditOtherView::updateCategory() {}
void PhraseEditOtherView::updateTranspose() {}
void PhraseEditOtherView::updatePhrasePlayMode() {}
}  // namespace nw::panels
