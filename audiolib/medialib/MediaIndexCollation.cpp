// Sections and order through ICU.
#include "audiolib/medialib/MediaIndexCollation.h"

#include <unicode/brkiter.h>
#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include "platform/foundation/PreferredLanguages.h"

namespace nw::audiolib::medialib {

namespace {
// The "C" and "POSIX" locales name no language to collate by, so the next entry is tried.
std::string firstLanguage() {
    auto langs = foundation::preferredLanguages();
    for (const auto& l : langs)
        if (!l.empty() && l != "C" && l != "POSIX") return l;
    return "en";
}

std::unique_ptr<icu::Collator> makeCollator(const std::string& language, icu::Collator::ECollationStrength strength) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Collator> c(icu::Collator::createInstance(icu::Locale(language.c_str()), status));
    if (U_FAILURE(status) || !c) {
        // ICU calls return at once when handed a failed status, so it is reset before the root
        // fallback. The result may still be null; sectionForTitle() then answers "#" and less()
        // compares bytes.
        status = U_ZERO_ERROR;
        c.reset(icu::Collator::createInstance(icu::Locale::getRoot(), status));
    }
    if (c) c->setStrength(strength);
    return c;
}
}  // namespace

// Tertiary strength tells accents and case apart for sorting; primary ignores both, so "é" equals
// "E" when choosing a section.
struct MediaIndexCollation::Collators {
    std::unique_ptr<icu::Collator> full;
    std::unique_ptr<icu::Collator> primary;
};

MediaIndexCollation::MediaIndexCollation() : MediaIndexCollation(firstLanguage()) {}

MediaIndexCollation::MediaIndexCollation(const std::string& language)
    : collators_(new Collators{makeCollator(language, icu::Collator::TERTIARY),
                               makeCollator(language, icu::Collator::PRIMARY)}) {}

// Defined here because unique_ptr needs the complete Collators type to delete it.
MediaIndexCollation::~MediaIndexCollation() = default;

const std::vector<std::string>& MediaIndexCollation::sectionTitles() {
    static const std::vector<std::string> titles = [] {
        std::vector<std::string> t;
        for (char c = 'A'; c <= 'Z'; ++c) t.emplace_back(1, c);
        t.emplace_back("#");
        return t;
    }();
    return titles;
}

std::size_t MediaIndexCollation::sectionForTitle(const std::string& title) const {
    const std::size_t other = sectionTitles().size() - 1;
    icu::UnicodeString text = icu::UnicodeString::fromUTF8(title);
    if (text.isEmpty() || !collators_->primary) return other;
    // The first user-perceived character, with its combining marks.
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> chars(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    // One UTF-16 unit serves if no break iterator is available. For "E" followed by a combining
    // acute the boundary is 2, so the accent stays with its letter.
    int32_t end = 1;
    if (U_SUCCESS(status) && chars) {
        chars->setText(text);
        int32_t next = chars->next();
        if (next != icu::BreakIterator::DONE) end = next;
    }
    icu::UnicodeString first(text, 0, end);
    for (std::size_t i = 0; i < other; ++i) {
        icu::UnicodeString letter(static_cast<UChar>('A' + i));
        UErrorCode s = U_ZERO_ERROR;
        // Digits and symbols equal no letter and fall through to index 26, "#".
        if (collators_->primary->compare(first, letter, s) == UCOL_EQUAL && U_SUCCESS(s)) return i;
    }
    return other;
}

bool MediaIndexCollation::less(const std::string& a, const std::string& b) const {
    if (!collators_->full) return a < b;
    UErrorCode s = U_ZERO_ERROR;
    // Equal titles give false both ways, the strict ordering that a sort needs.
    return collators_->full->compareUTF8(a, b, s) == UCOL_LESS;
}

}  // namespace nw::audiolib::medialib
