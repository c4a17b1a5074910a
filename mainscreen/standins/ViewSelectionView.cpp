/*
 * Gives each top-level screen a button whose place in the label list is its item number, so the
 * order must match the numbers selectedView holds.
 */
#include "mainscreen/standins/ViewSelectionView.h"

#include "model/ViewStates.h"

namespace nw::mainscreen::standin {

ViewSelectionView::ViewSelectionView(QWidget* parent)
    : ButtonColumnView("ViewSelectionView", 0,
                       {"Phrase View", "Phrase Select", "Phrase Edit", "Part Voice", "Part Edit", "Section Edit",
                        "Song", "Mixer", "Effect"},
                       parent) {}

void ViewSelectionView::update() {
    record("update");
    tapItem(static_cast<std::int32_t>(model::ViewStates::sharedInstance().selectedView()));
}

}  // namespace nw::mainscreen::standin
