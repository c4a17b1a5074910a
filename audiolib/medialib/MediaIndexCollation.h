// The index collation of the browser's sectioned lists: 27 sections "A" to
// "Z" and "#". A title goes to the letter its first character equals at
// primary strength ("É" to "E"), everything else to "#"; titles within a
// section sort by an ICU collator of the first preferred language. One
// thread at a time per object.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace nw::audiolib::medialib {

class MediaIndexCollation {
public:
    // The first preferred language's collation ("en" when none is set).
    MediaIndexCollation();
    explicit MediaIndexCollation(const std::string& language);
    ~MediaIndexCollation();
    MediaIndexCollation(const MediaIndexCollation&) = delete;
    MediaIndexCollation& operator=(const MediaIndexCollation&) = delete;

    static const std::vector<std::string>& sectionTitles();
    std::size_t sectionForTitle(const std::string& title) const;
    // True when `a` sorts before `b`.
    bool less(const std::string& a, const std::string& b) const;

private:
    struct Collators;  // the ICU collators, full and primary strength
    std::unique_ptr<Collators> collators_;
};

}  // namespace nw::audiolib::medialib
