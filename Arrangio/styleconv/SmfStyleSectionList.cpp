// Edits of a style's section list and of its sections' channel tables:
// gathering and ordering section names, default sections and names,
// deleting sections, spreading the names over the segments of a
// channel-table group, and resetting transposition and split points of
// chosen channels by part role.
#include "Arrangio/styleconv/HostCallbacks.h"
#include "Arrangio/styleconv/SmfStyle.h"

#include <algorithm>
#include <new>

namespace Arrangio::styleconv {

namespace {

// Segment of the Main/Fill/Break sections for channel-table groups 0, 1, 2;
// segment 1 holds Intro and Ending B to D.
constexpr std::size_t kGroupSegment[3] = {2, 0, 3};
constexpr std::size_t kIntroEndingSegment = 1;
// The highest segment index in use is 3, so a list of four is the least that lets each group be
// addressed by position.
constexpr std::size_t kMinimumSections = 4;

// compare clips the range to the length of s, so a name shorter than the prefix simply compares
// unequal.
bool beginsWith(const std::string& s, const std::string& prefix) { return s.compare(0, prefix.size(), prefix) == 0; }

// The match is on the whole name, so "Intro A" and "Ending A" are not caught here and go with the
// Main and Fill names.
bool isIntroEndingBToD(const std::string& name) {
    static const char* kNames[] = {"Intro B", "Intro C", "Intro D", "Ending B", "Ending C", "Ending D"};
    return std::any_of(std::begin(kNames), std::end(kNames), [&](const char* n) { return name == n; });
}

Result setNames(CSection& s, const std::string& text) {
    return s.setNameList(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

// Zone-1 settings of a part: transposition rule, table, on-bass flag.
struct ZoneSetting {
    std::uint8_t rule, table, onBass;
};

enum class Part { None, FixBass, FixDrum, Chord, Melody, Bass, DrumFx };

// Channel numbers count from 1, and 1 to 8 have no part. Channels 10 and 11 accept bass and drum
// roles only: role 2 gives FixBass on channel 11 but Bass on channel 12, and role 0 on channel 10
// gives None.
Part partOf(std::uint8_t channelNumber, std::uint8_t role) {
    if (channelNumber < 9 || channelNumber > 16) return Part::None;
    if (channelNumber == 10 || channelNumber == 11) {
        if (role == 2) return Part::FixBass;
        if (role == 3) return Part::FixDrum;
        return Part::None;
    }
    switch (role) {
        case 0: return Part::Chord;
        case 1: return Part::Melody;
        case 2: return Part::Bass;
        case 3: return Part::DrumFx;
        default: return Part::None;
    }
}

// The tonal parts share one setting in the Intro/Ending segment and differ only elsewhere; the two
// drum parts get {1, 0, 0} in both cases.
ZoneSetting settingOf(Part part, bool introEnding) {
    switch (part) {
        case Part::FixBass: return introEnding ? ZoneSetting{0, 3, 0} : ZoneSetting{0, 1, 1};
        case Part::FixDrum: return {1, 0, 0};
        case Part::Chord: return introEnding ? ZoneSetting{0, 3, 0} : ZoneSetting{1, 2, 0};
        case Part::Melody: return introEnding ? ZoneSetting{0, 3, 0} : ZoneSetting{0, 1, 0};
        case Part::Bass: return introEnding ? ZoneSetting{0, 3, 0} : ZoneSetting{0, 1, 1};
        case Part::DrumFx: return {1, 0, 0};
        case Part::None: break;
    }
    return {0, 0, 0};
}

// Stops at the first setter that fails, so channels handled earlier keep their new settings. The
// nesting number tells which setter it was: 1 rule, 2 table, 3 on-bass.
Result resetSegment(CSection& segment, const CSmfStyleDecorator::ChannelMap& roles, bool introEnding) {
    for (const auto& [channel, role] : roles) {
        const Part part = partOf(channel, role);
        if (part == Part::None) continue;
        // partOf lets through only 9 to 16, so the zero-based index is 8 to 15. A segment without
        // a table for the channel is passed over.
        CCtabData* table = segment.getCtabData(static_cast<std::uint8_t>(channel - 1));
        if (!table) continue;
        const ZoneSetting z = settingOf(part, introEnding);
        if (const Result r = table->setNtr(1, z.rule)) return nest(r, 1);
        if (const Result r = table->setNtt(1, z.table)) return nest(r, 2);
        if (const Result r = table->setOnBass(1, z.onBass)) return nest(r, 3);
    }
    return kOk;
}

}  // namespace

bool CSmfStyleDecorator::CompareInfo(const std::string& a, const std::string& b) {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        // Without the casts, a platform with signed char would sort bytes from 0x80 up ahead of
        // ASCII.
        const auto x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        if (x != y) return x < y;
    }
    // Equal strings yield false, which std::stable_sort requires of its comparison.
    return a.size() < b.size();
}

void CSmfStyleDecorator::retrieveStringStartingSpecifiedString(NameList& from, const std::string& prefix,
                                                               NameList& to) {
    // The stable partition keeps the order on both sides, so names sorted beforehand stay sorted
    // within their group. keep ends up at the first name that has the prefix.
    auto keep = std::stable_partition(from.begin(), from.end(),
                                      [&](const std::string& s) { return !beginsWith(s, prefix); });
    to.insert(to.end(), keep, from.end());
    from.erase(keep, from.end());
}

// Sorts by name, then regroups: "Ending A", "Main B", "Break Fill", "Main A" becomes "Main A",
// "Main B", "Ending A", "Break Fill". Duplicates are kept.
Result CSmfStyleDecorator::sortSectionNameList(NameList& names) {
    if (names.empty()) return kOk;
    NameList sorted = names;
    std::stable_sort(sorted.begin(), sorted.end(), CompareInfo);
    // Only names pulled out by one of the prefixes below come back; a name that starts with none
    // of them is dropped from the result.
    names.clear();
    for (const char* group : {"Main", "Fill", "Intro", "Ending", "Break Fill"})
        retrieveStringStartingSpecifiedString(sorted, group, names);
    return kOk;
}

// Renames in place without moving anything, so in a list already sorted the new name stays among
// the Fill entries.
void CSmfStyleDecorator::changeNameFromFillInBAToBreakFill(NameList& names) {
    for (std::string& n : names)
        if (n == "Fill In BA") n = "Break Fill";
}

// Joins the lists of all segments; a name held by two segments appears twice. After a failure,
// names may hold a partial, unsorted list.
Result CSmfStyleDecorator::getSectionNameList(NameList& names) const {
    names.clear();
    for (const auto& s : sections_) {
        if (!s) return fail(1);
        NameList own;
        if (const Result r = s->getNameList(own)) return nest(r, 2);
        names.insert(names.end(), own.begin(), own.end());
    }
    return sortSectionNameList(names);
}

// Tops the list up to 24 segments and leaves a longer one alone. Segments appended before a
// failure remain.
Result CSmfStyleDecorator::addCtabDefault() {
    while (sections_.size() < kSectionCount) {
        auto* raw = new (std::nothrow) CSection;
        if (!raw) return fail(2);
        // Ownership is taken before setDefault, so the early return frees the section.
        std::unique_ptr<CSection> section(raw);
        if (const Result r = section->setDefault()) return nest(r, 3);
        sections_.push_back(std::move(section));
    }
    return kOk;
}

// Looks for names across all segments but appends the absent ones to the first segment only.
Result CSmfStyleDecorator::addSectionDefault() {
    NameList names;
    if (const Result r = getSectionNameList(names)) return nest(r, 1);
    bool present[20] = {};
    for (const std::string& n : names) {
        const int number = convFromStringToSection(n.c_str());
        // The range test keeps the index inside present.
        if (number >= 0 && number < 20) present[number] = true;
    }
    CSection* first = sections_.empty() ? nullptr : sections_.front().get();
    if (!first) return fail(2);
    NameList own;
    if (const Result r = first->getNameList(own)) return nest(r, 2);
    bool appended = false;
    for (int number = 0; number < 20; ++number) {
        if (present[number] || !isHandleSection(number)) continue;
        if (const char* name = convFromSectionToString(number)) {
            own.emplace_back(name);
            appended = true;
        }
    }
    // With nothing to add, the first segment's list is not rewritten.
    if (!appended) return kOk;
    if (const Result r = first->setNameList(own)) return nest(r, 4);
    return kOk;
}

Result CSmfStyleDecorator::deleteUnuseSection() {
    for (auto& s : sections_) {
        if (!s) return fail(1);
        NameList kept;
        for (const std::string& n : s->nameList())
            if (isHandleSection(convFromStringToSection(n.c_str()))) kept.push_back(n);
        // A segment left without names is reset rather than erased, so the other segments keep
        // their positions.
        if (kept.empty()) {
            if (const Result r = s->setDefault()) return nest(r, 3);
        } else if (const Result r = s->setNameList(kept)) {
            return nest(r, 4);
        }
    }
    return kOk;
}

// Removes one occurrence, from the first segment that has the name; null entries are skipped.
Result CSmfStyleDecorator::deleteSection(const std::string& name) {
    for (auto it = sections_.begin(); it != sections_.end(); ++it) {
        if (!*it) continue;
        NameList names = (*it)->nameList();
        auto found = std::find(names.begin(), names.end(), name);
        if (found == names.end()) continue;
        names.erase(found);
        // Erasing moves later segments down one position and invalidates the iterator, so the loop
        // must not go on after this.
        if (names.empty()) sections_.erase(it);
        else (*it)->setNameList(names);
        return kOk;
    }
    return fail(1);
}

// A set bit keeps its section, a clear bit asks for deletion. Mask 0xF24824 sets exactly the bits
// not listed in the switch, so the fifteen listed sections are deleted and the result is kOk. A
// clear bit for an unlisted number yields fail(1), yet the remaining bits are still processed.
Result CSmfStyleDecorator::correspondSection(std::uint32_t mask) {
    Result result = kOk;
    for (unsigned i = 0; i < kSectionCount; ++i) {
        if (mask & (1u << i)) continue;
        switch (i) {
            case 0: case 1: case 3: case 4: case 6: case 7: case 8: case 9: case 10: case 12: case 13: case 15:
            case 16: case 18: case 19: {
                std::string name;
                getSectionName(i, name);
                deleteSection(name);
                break;
            }
            default: result = fail(1); break;
        }
    }
    return result;
}

// Builds two comma-separated lists in event order: events for Main A, Intro B and Ending C give
// "Main A" in others and "Intro B,Ending C" in introEnding. Repeated events repeat the name.
Result CSmfStyleDecorator::getSectionNames(std::string& introEnding, std::string& others) const {
    introEnding.clear();
    others.clear();
    EventRefs events;
    if (const Result r = getCC03Event(events)) return nest(r, 1);
    for (const CEvnt* e : events) {
        std::string name;
        if (const Result r = getSectionName(e->post(1), name)) return nest(r, 3);
        std::string& text = isIntroEndingBToD(name) ? introEnding : others;
        if (!text.empty()) text += ',';
        text += name;
    }
    return kOk;
}

// Empties every name list, then names at most two segments: segment 1 and the group's own, which
// for group 0 is segment 2. The names come from the control change events, not from the lists just
// cleared. A failure after the clearing does not restore the old names.
Result CSmfStyleDecorator::setCtabGroup(unsigned group) {
    if (group > 2) return fail(1);
    if (sections_.size() < kMinimumSections) return fail(2);
    for (auto& s : sections_) {
        if (!s) return fail(3);
        s->clearNameList();
    }
    std::string introEnding, others;
    if (const Result r = getSectionNames(introEnding, others)) return nest(r, 5);
    if (!introEnding.empty()) {
        // Direct indexing holds here because the size check and the null check in the loop above
        // have both passed.
        CSection* segment = sections_[kIntroEndingSegment].get();
        if (const Result r = setNames(*segment, introEnding)) return nest(r, 7);
    }
    if (!others.empty()) {
        CSection* segment = getSection(kGroupSegment[group]);
        if (!segment) return fail(9);
        if (const Result r = setNames(*segment, others)) return nest(r, 0xA);
    }
    return kOk;
}

// Changes only the Intro/Ending segment and the group's segment. The former goes first, so it
// stays changed if the second fails; codes 5 and 7 tell the two apart.
Result CSmfStyleDecorator::resetNttNtrOnBass(unsigned group, const ChannelMap& roles) {
    if (group > 2) return fail(1);
    if (roles.empty()) return fail(2);
    if (sections_.size() < kMinimumSections) return fail(3);
    CSection* introEnding = getSection(kIntroEndingSegment);
    if (!introEnding) return nest(fail(1), 5);
    if (const Result r = resetSegment(*introEnding, roles, true)) return nest(r, 5);
    CSection* main = getSection(kGroupSegment[group]);
    if (!main) return nest(fail(1), 7);
    if (const Result r = resetSegment(*main, roles, false)) return nest(r, 7);
    return kOk;
}

// Unlike the group functions, this goes through every segment of the list.
Result CSmfStyleDecorator::resetPlexitone(const ChannelMap& switches) {
    if (switches.empty()) return fail(1);
    if (sections_.size() < kMinimumSections) return fail(2);
    for (auto& s : sections_) {
        if (!s) return fail(3);
        for (const auto& [channel, on] : switches) {
            // Channel 0 would otherwise wrap to index 255 in the cast below.
            if (channel < 1 || channel > 16) continue;
            CCtabData* table = s->getCtabData(static_cast<std::uint8_t>(channel - 1));
            if (!table) continue;
            if (const Result r = table->setUpperSplitPoint(on ? 95 : 127)) return nest(r, 4);
        }
    }
    return kOk;
}

}  // namespace Arrangio::styleconv
