/*
 * Finds which of the screen's content lists and file page are shown, to reload those lists or to
 * decide whether the cloud has to be watched. The screen is asked anew on each call, and a place
 * that is not shown is skipped.
 */
#include "mainscreen/cloud/CloudPlaces.h"

#include "mainscreen/places/MainViewIndex.h"

namespace nw::mainscreen {

namespace {
constexpr std::initializer_list<std::int64_t> kContentListPlaces = {kMainViewPhraseSelect, kMainViewPhraseSave,
                                                                   kMainViewSectionSelect, kMainViewSectionSave};
}  // namespace

void updateContentLists(CloudScreen& screen, std::initializer_list<std::int64_t> places) {
    for (std::int64_t place : places)
        if (ContentListPlace* list = screen.shownContentList(place)) list->updateList();
}

void updatePhraseAndSection(CloudScreen& screen) { updateContentLists(screen, kContentListPlaces); }

bool isNeededToMonitorCloud(CloudScreen& screen) {
    // A hidden page does not settle the answer; the content lists are still looked at.
    if (ProjectFilePage* page = screen.shownProjectFilePage(); page && !page->isHidden()) return true;
    for (std::int64_t place : kContentListPlaces)
        if (screen.shownContentList(place)) return true;
    return false;
}

}  // namespace nw::mainscreen
