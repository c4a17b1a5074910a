// The places the cloud bookkeeping refreshes or looks at: the four content
// lists (phrase select and save, section select and save) and the app
// settings' project file page. Main thread only.
#pragma once

#include <initializer_list>

#include "mainscreen/cloud/CloudServices.h"

namespace nw::mainscreen {

// The given content lists that are shown reload their lists.
void updateContentLists(CloudScreen& screen, std::initializer_list<std::int64_t> places);
// All four content lists that are shown reload their lists.
void updatePhraseAndSection(CloudScreen& screen);
// The settings' file page is on screen (place 34 shown, its page not
// hidden), or any content list is shown.
bool isNeededToMonitorCloud(CloudScreen& screen);

}  // namespace nw::mainscreen
