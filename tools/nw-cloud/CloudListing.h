// What the mirror sees of a documents folder: each item's kind by the
// mirror's table (on the percent-decoded, precomposed last component of its
// address; extensions compared exactly), its download status and its name.
#pragma once

#include <string>
#include <vector>

#include "platform/cloud/MetadataQuery.h"

namespace nw::tools::cloud {

enum class ItemKind { Project, Phrase, PhraseSet, Ratings, Other };

// "project" for "Song.nwv1" (not ".editing.nwv1"), "phrase" for "nwv2",
// "set" for "nwv3", "ratings" for "RatingDatabase.nwv4", else "other".
ItemKind kindOfAddress(const std::string& address);
const char* kindText(ItemKind kind);
// "current", "not-downloaded", "other"; "downloading" while the flag is set.
const char* statusText(const nw::cloud::CloudItem& item);

// One line per item, "<kind> <status> <name>" (the name precomposed), then
// "projects N phrases N sets N".
std::vector<std::string> listingLines(const std::vector<nw::cloud::CloudItem>& items);

}  // namespace nw::tools::cloud
