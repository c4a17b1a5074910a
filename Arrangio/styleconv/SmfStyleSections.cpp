// Section markers and section events of a style's tracks: the 24 section
// names and numbers, the lookups and checks on them, the section order, and
// the conversion that makes markers and section events agree.
#include "Arrangio/styleconv/HostCallbacks.h"
#include "Arrangio/styleconv/SmfStyle.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <limits>
#include <new>

namespace Arrangio::styleconv {

namespace {

// Translates between marker texts, section events and the section numbers 0 to 23, and brings the
// two kinds of event into step within the tracks. The gathering methods collect borrowed pointers,
// track by track, and the order, table, tempo and conversion methods work on those lists. Bar
// positions come from one bar length, so the time signatures of the file must agree.
// convFromMakerToCC03 drives the conversion: delete duplicates, gather, create the missing
// partners, then move the markers to the head of their tick.
struct SectionRow {
    const char* name;
    const char* other[2];
};

// By section number; the other texts are recognised as well.
constexpr SectionRow kSections[CSmfStyleDecorator::kSectionCount] = {
    {"Main A", {"MA", nullptr}},          {"Fill In AA", {"Fill AA", "FAA"}}, {"Fill In AB", {"Fill AB", "FAB"}},
    {"Intro A", {"IA", nullptr}},         {"Ending A", {"EA", nullptr}},      {"Break A", {nullptr, nullptr}},
    {"Main B", {"MB", nullptr}},          {"Fill In BB", {"Fill BB", "FBB"}}, {"Fill In BA", {"Fill BA", "FBA"}},
    {"Intro B", {"IB", nullptr}},         {"Ending B", {"EB", nullptr}},      {"Break B", {nullptr, nullptr}},
    {"Main C", {"MC", nullptr}},          {"Fill In CC", {"Fill CC", "FCC"}}, {"Fill In CD", {"Fill CD", "FCD"}},
    {"Intro C", {"IC", nullptr}},         {"Ending C", {"EC", nullptr}},      {"Break C", {nullptr, nullptr}},
    {"Main D", {"MD", nullptr}},          {"Fill In DD", {"Fill DD", "FDD"}}, {"Fill In DC", {"Fill DC", "FDC"}},
    {"Intro D", {nullptr, nullptr}},      {"Ending D", {nullptr, nullptr}},   {"Break D", {nullptr, nullptr}},
};

// The length is compared first because the text need not end in a zero byte. What follows the
// prefix is ignored: "Main A 2" still matches "Main A".
bool beginsWith(const std::uint8_t* text, std::size_t len, const char* prefix) {
    if (!prefix) return false;
    const std::size_t n = std::strlen(prefix);
    return len >= n && std::memcmp(text, prefix, n) == 0;
}

bool isMarker(const CEvnt& e) { return e.getStatus() == 0xFF && e.getMetaType() == 0x06; }
// Neither the channel nor the value in post(1) is tested, so a value of 24 or more passes here and
// callers that need a section number must check the range.
bool isSectionEvent(const CEvnt& e) { return e.getStatus() == 0xB0 && e.post(0) == 3; }
bool isMeta(const CEvnt& e, std::uint8_t type) { return e.getStatus() == 0xFF && e.getMetaType() == type; }

// Section number of a section marker, or false for any other event.
bool sectionMarkerNumber(const CEvnt& e, std::uint8_t& number) {
    return isMarker(e) && CSmfStyleDecorator::getSectionNumber(&e, number) == kOk;
}

// The list holds borrowed pointers, valid until a track erases the event. They come in track
// order, then list order, so times can step back where a new track starts.
template <typename Pick>
void gather(const TrackList& tracks, CSmfStyleDecorator::EventRefs& list, Pick pick) {
    list.clear();
    for (const auto& t : tracks) {
        if (!t) continue;
        for (const auto& e : t->getEvntList())
            if (e && pick(*e)) list.push_back(e.get());
    }
}

// Bars count from 0: with 1920 ticks to a bar, time 3840 is in bar 2. A length of 0 gives bar 0
// instead of a division by zero.
std::uint64_t barOf(std::uint64_t time, std::uint64_t barLength) { return barLength ? time / barLength : 0; }

// Fills order/bars from (value, time) pairs, then the default order's
// missing entries.
template <typename Values>
void sectionOrder(const Values& values, std::uint64_t barLength, std::uint8_t* order, std::uint64_t* bars,
                  std::size_t n) {
    std::fill(order, order + n, std::uint8_t{255});
    std::fill(bars, bars + n, std::uint64_t{0});
    std::size_t next = 0;
    for (const auto& [value, time] : values) {
        if (next >= n) break;
        order[next] = value;
        bars[next] = barOf(time, barLength);
        ++next;
    }
    // Fills the slots left over from the first n default entries, skipping numbers already
    // present. With n = 4 and values 6, 0, at most two entries are added; their bars stay 0.
    for (std::size_t j = 0; j < n; ++j) {
        const auto s = static_cast<std::uint8_t>(getDefaultCc03Oder(static_cast<int>(j)));
        if (std::find(order, order + n, s) != order + n) continue;
        if (next < n) order[next++] = s;
    }
}

// Moves the event at `it` to the first place among the events of its tick.
void moveToHeadOfTick(EventList& list, EventList::iterator it) {
    const std::uint64_t t = (*it)->getTime();
    auto head = it;
    while (head != list.begin() && (*std::prev(head))->getTime() == t) --head;
    // splice relinks the node without copying the event, so pointers and iterators to it stay
    // valid. Of two markers moved within one tick, the later one ends up in front.
    if (head != it) list.splice(head, list, it);
}

}  // namespace

// ---- names and numbers ----

Result CSmfStyleDecorator::getSectionNumber(const std::uint8_t* text, std::size_t len, std::uint8_t& number) {
    // Fails with 1 for no text and 2 for no match, leaving number untouched. The first matching
    // row wins: "FAB" matches nothing in rows 0 and 1 and gives 2.
    if (!text || len == 0) return fail(1);
    for (unsigned i = 0; i < kSectionCount; ++i) {
        const SectionRow& row = kSections[i];
        if (beginsWith(text, len, row.name) || beginsWith(text, len, row.other[0]) ||
            beginsWith(text, len, row.other[1])) {
            number = static_cast<std::uint8_t>(i);
            return kOk;
        }
    }
    return fail(2);
}

Result CSmfStyleDecorator::getSectionNumber(const CEvnt* event, std::uint8_t& number) {
    if (!event) return fail(1);
    const Bytes& text = event->data();
    // An empty text is no section name either.
    const Result r = text.empty() ? fail(2) : getSectionNumber(text.data(), text.size(), number);
    return r ? nest(r, 4) : kOk;
}

Result CSmfStyleDecorator::getSectionName(unsigned number, std::string& name) {
    if (number >= kSectionCount) return fail(1);
    name = kSections[number].name;
    return kOk;
}

// In each group of six the fill-ins are the second and third rows, so these are the numbers with a
// remainder of 1 or 2 when divided by 6.
bool CSmfStyleDecorator::isFillInSection(unsigned number) {
    switch (number) {
        case 1: case 2: case 7: case 8: case 13: case 14: case 19: case 20: return true;
        default: return false;
    }
}

Result CSmfStyleDecorator::isCC03(bool& flag) const {
    flag = false;
    for (const auto& t : tracks_) {
        if (!t) continue;
        for (const auto& e : t->getEvntList())
            if (e && isSectionEvent(*e) && e->post(1) < kSectionCount) flag = true;
    }
    return kOk;
}

Result CSmfStyleDecorator::isEOT(const CEvnt* event, bool& flag) {
    if (!event) return fail(1);
    flag = isMeta(*event, 0x2F);
    return kOk;
}

// ---- gathering ----

Result CSmfStyleDecorator::getCC03Event(EventRefs& list) const {
    gather(tracks_, list, isSectionEvent);
    return kOk;
}

Result CSmfStyleDecorator::getMarkerEvent(EventRefs& list) const {
    gather(tracks_, list, [](const CEvnt& e) {
        std::uint8_t n = 0;
        return sectionMarkerNumber(e, n);
    });
    return kOk;
}

Result CSmfStyleDecorator::getTempoEvent(EventRefs& list) const {
    gather(tracks_, list, [](const CEvnt& e) { return isMeta(e, 0x51); });
    return kOk;
}

Result CSmfStyleDecorator::getTimeSignatureEvent(EventRefs& list) const {
    gather(tracks_, list, [](const CEvnt& e) { return isMeta(e, 0x58); });
    return kOk;
}

// Gives the latest End of Track time. A track that has events but does not finish with End of
// Track fails with 2; null and empty tracks are skipped, and with nothing to look at t is 0.
Result CSmfStyleDecorator::getEndTime(std::uint64_t& t) const {
    t = 0;
    for (const auto& trk : tracks_) {
        if (!trk || trk->getEvntList().empty()) continue;
        const CEvnt* last = trk->getEvntList().back().get();
        bool eot = false;
        if (!last || isEOT(last, eot) || !eot) return fail(2);
        t = std::max(t, last->getTime());
    }
    return kOk;
}

// Compares the first section marker and first section event of each track, so each track must be
// in time order. If there are none, t stays at the largest 64-bit value and the result is still
// kOk.
Result CSmfStyleDecorator::getFisrtSectionTime(std::uint64_t& t) const {
    t = std::numeric_limits<std::uint64_t>::max();
    for (const auto& trk : tracks_) {
        if (!trk) continue;
        bool markerSeen = false, eventSeen = false;
        for (const auto& e : trk->getEvntList()) {
            if (!e) continue;
            std::uint8_t n = 0;
            if (!markerSeen && sectionMarkerNumber(*e, n)) {
                markerSeen = true;
                t = std::min(t, e->getTime());
            }
            if (!eventSeen && isSectionEvent(*e)) {
                eventSeen = true;
                t = std::min(t, e->getTime());
            }
        }
    }
    return kOk;
}

// ---- bar length and bar lines ----

Result CSmfStyleDecorator::checkTimeSignatureEvent(const EventRefs& list) const {
    if (list.empty()) return fail(1);
    const CEvnt* first = list.front();
    for (const CEvnt* e : list) {
        if (e->getStatus() != 0xFF) return fail(3);
        if (e->getMetaType() != 0x58) return fail(5);
        if (e->getSize() != 4) return fail(7);
        if (first->getSize() != 4 || !std::equal(e->data().begin(), e->data().end(), first->data().begin()))
            return fail(8);
    }
    // With the top bit set, the division counts SMPTE frames instead of ticks per quarter note,
    // and no bar length follows from it.
    if (head_.division & 0x8000) return fail(0xA);
    return kOk;
}

Result CSmfStyleDecorator::getBarLength(std::uint64_t& len) const {
    EventRefs list;
    if (const Result r = getTimeSignatureEvent(list)) return nest(r, 1);
    if (const Result r = checkTimeSignatureEvent(list)) return nest(r, 2);
    const Bytes& sig = list.front()->data();
    // The exponent comes from the file, and shifting a 64-bit value by 64 or more is undefined, so
    // it is held to 63.
    const unsigned shift = std::min<unsigned>(sig[1], 63);
    // The denominator is given as a power of two. At 480 ticks per quarter, 3/4 has bytes 3 and 2:
    // 480 * 3 * 4 = 5760, shifted by 2 gives 1440. A large exponent or a division of 0 gives
    // length 0, which callers must allow for.
    len = (std::uint64_t{head_.division} * sig[0] * 4) >> shift;
    return kOk;
}

Result CSmfStyleDecorator::checkSectionBoundary() const {
    std::uint64_t bar = 0;
    if (const Result r = getBarLength(bar)) return nest(r, 1);
    // A bar length of 0 must not reach the modulo; in that case just tick 0 counts as a bar line.
    auto onBarLine = [bar](std::uint64_t t) { return bar ? t % bar == 0 : t == 0; };
    for (const auto& trk : tracks_) {
        if (!trk) continue;
        for (const auto& e : trk->getEvntList()) {
            std::uint8_t n = 0;
            if (e && (isSectionEvent(*e) || sectionMarkerNumber(*e, n)) && !onBarLine(e->getTime()))
                return nest(fail(4), 2);
        }
    }
    return kOk;
}

// ---- section order ----

Result CSmfStyleDecorator::getSectionOrder(std::uint8_t* order, std::uint64_t* bars, std::size_t n) const {
    if (!order || !bars || n == 0) return fail(1);
    std::uint64_t bar = 0, end = 0;
    if (const Result r = getBarLength(bar)) return nest(r, 1);
    // The end time is not used further; the call refuses files whose tracks do not finish with End
    // of Track.
    if (const Result r = getEndTime(end)) return nest(r, 2);
    EventRefs events;
    getCC03Event(events);
    std::vector<std::pair<std::uint8_t, std::uint64_t>> values;
    for (const CEvnt* e : events) values.emplace_back(e->post(1), e->getTime());
    sectionOrder(values, bar, order, bars, n);
    return kOk;
}

Result CSmfStyleDecorator::getSectionOrderByMarker(std::uint8_t* order, std::uint64_t* bars, std::size_t n) const {
    if (!order || !bars || n == 0) return fail(1);
    std::uint64_t bar = 0, end = 0;
    if (const Result r = getBarLength(bar)) return nest(r, 1);
    if (const Result r = getEndTime(end)) return nest(r, 2);
    EventRefs markers;
    getMarkerEvent(markers);
    std::vector<std::pair<std::uint8_t, std::uint64_t>> values;
    for (const CEvnt* e : markers) {
        std::uint8_t number = 0;
        // Needs no check: getMarkerEvent kept just the markers whose text has a number.
        getSectionNumber(e, number);
        values.emplace_back(number, e->getTime());
    }
    sectionOrder(values, bar, order, bars, n);
    return kOk;
}

// Stores for each section value the value of the section event after it, or 255 for none. Values
// 0, 1, 6 give table[0] = 1, table[1] = 6 and table[6] = 255. A value that occurs more than once
// keeps the follower of its last occurrence.
Result CSmfStyleDecorator::getNextCC03Table(std::uint8_t* table, std::size_t n) const {
    if (!table || n == 0) return fail(1);
    std::fill(table, table + n, std::uint8_t{255});
    EventRefs events;
    getCC03Event(events);
    for (std::size_t i = 0; i < events.size(); ++i) {
        const std::uint8_t v = events[i]->post(1);
        if (v >= n) continue;
        if (i + 1 < events.size()) {
            const std::uint8_t next = events[i + 1]->post(1);
            table[v] = next < n ? next : 255;
        } else {
            table[v] = 255;
        }
    }
    return kOk;
}

// ---- tempi ----

Result CSmfStyleDecorator::addDefaultSectionTempo() {
    // Copies the first tempo found to each section event time that has none. With a tempo at 0 and
    // sections at 0 and 1920, one copy goes to 1920; without a tempo or section event nothing is
    // done.
    EventRefs tempi, events;
    if (const Result r = getTempoEvent(tempi)) return nest(r, 1);
    if (const Result r = getCC03Event(events)) return nest(r, 2);
    if (tracks_.empty() || tempi.empty() || events.empty()) return kOk;
    CTrk* first = tracks_.front().get();
    if (!first) return fail(1);
    const CEvnt* model = tempi.front();
    for (const CEvnt* e : events) {
        const std::uint64_t t = e->getTime();
        bool present = false;
        for (const CEvnt* tempo : tempi) {
            if (tempo->getTime() > t) break;
            if (tempo->getTime() == t) present = true;
        }
        if (present) continue;
        auto* copy = new (std::nothrow) CEvnt(*model);
        if (!copy) return nest(fail(5), 3);
        copy->setTime(t);
        if (const Result r = first->insertEvnt(copy)) return nest(nest(r, 7), 3);
    }
    return kOk;
}

// ---- creating events ----

Result CSmfStyleDecorator::createMarkerEvnt(CTrk* track, std::uint64_t time, unsigned number) {
    // A null track is no error: nothing is created and the result is kOk.
    if (!track) return kOk;
    std::string name;
    if (const Result r = getSectionName(number, name)) return nest(r, 5);
    auto e = std::make_unique<CEvnt>();
    e->setStatus(0xFF);
    e->setMetaType(0x06);
    e->setTime(time);
    e->setData(reinterpret_cast<const std::uint8_t*>(name.data()), name.size());
    return track->insertBeforeEvnt(e.release());
}

namespace {

std::unique_ptr<CEvnt> shortEvent(std::uint64_t time, std::uint8_t status, std::uint8_t d1, std::uint8_t d2,
                                  std::uint8_t d3, std::uint8_t d4) {
    auto e = std::make_unique<CEvnt>();
    e->setStatus(status);
    e->setCh(0);
    e->setTime(time);
    e->setPost(d1, d2, d3, d4);
    return e;
}

}  // namespace

Result CSmfStyleDecorator::createBeforeShortEvnt(CTrk* track, std::uint64_t time, std::uint8_t status,
                                                 std::uint8_t d1, std::uint8_t d2, std::uint8_t d3, std::uint8_t d4) {
    if (!track) return kOk;
    return track->insertBeforeEvnt(shortEvent(time, status, d1, d2, d3, d4).release());
}

Result CSmfStyleDecorator::createShortEvnt(CTrk* track, std::uint64_t time, std::uint8_t status, std::uint8_t d1,
                                           std::uint8_t d2, std::uint8_t d3, std::uint8_t d4) {
    if (!track) return kOk;
    return track->insertEvnt(shortEvent(time, status, d1, d2, d3, d4).release());
}

// The new section events go to the first track, whichever track a marker is in. Null entries and
// markers that name no section are passed over.
Result CSmfStyleDecorator::createCC03EventFromMakerEvent(const EventRefs& markers) {
    if (tracks_.empty() || !tracks_.front()) return fail(1);
    for (const CEvnt* m : markers) {
        std::uint8_t number = 0;
        if (!m || getSectionNumber(m, number)) continue;
        if (const Result r = createShortEvnt(tracks_.front().get(), m->getTime(), 0xB0, 3, number, 0, 0))
            return nest(r, 2);
    }
    return kOk;
}

Result CSmfStyleDecorator::deleteSeqName0() {
    for (auto& trk : tracks_) {
        if (!trk) continue;
        EventList& list = trk->getEvntList();
        // The scan stops at the first event past tick 0, so a sequence name later in the track
        // stays. This relies on the track being in time order.
        for (auto it = list.begin(); it != list.end() && (*it)->getTime() <= 0;) {
            if (isSequenceNameEvent(it->get())) it = list.erase(it);
            else ++it;
        }
    }
    return kOk;
}

// ---- markers to section events ----

namespace {

// Walks the tracks' events that `sectionOf` gives a section number (0-23)
// and deletes each but the first met whose time equals that of the one met
// before it, or whose number has been seen; every one met marks its number.
template <typename SectionOf>
void deleteSameTimeOrSeen(TrackList& tracks, bool seen[CSmfStyleDecorator::kSectionCount], SectionOf sectionOf) {
    std::fill(seen, seen + CSmfStyleDecorator::kSectionCount, false);
    // previous starts as 0, a real time, so this flag keeps a first event at tick 0 from being
    // taken for a duplicate.
    bool first = true;
    std::uint64_t previous = 0;
    for (auto& trk : tracks) {
        if (!trk) continue;
        EventList& list = trk->getEvntList();
        for (auto it = list.begin(); it != list.end();) {
            std::uint8_t k = 0;
            if (!sectionOf(**it, k)) {
                ++it;
                continue;
            }
            const std::uint64_t t = (*it)->getTime();
            // previous and seen carry over from track to track. Numbers 0 at tick 0, 6 at tick 0
            // and 6 at tick 1920 leave just the first: the second shares its time, and although
            // dropped it marks 6 as seen, so the third goes too.
            const bool drop = !first && (t == previous || seen[k]);
            first = false;
            previous = t;
            seen[k] = true;
            it = drop ? list.erase(it) : std::next(it);
        }
    }
}

}  // namespace

Result CSmfStyleDecorator::deleteSameTimeCC03Event(bool seen[kSectionCount]) {
    // Values of 24 and above are no section numbers: left in place, unseen.
    deleteSameTimeOrSeen(tracks_, seen, [](const CEvnt& e, std::uint8_t& k) {
        if (!isSectionEvent(e) || e.post(1) >= kSectionCount) return false;
        k = e.post(1);
        return true;
    });
    return kOk;
}

Result CSmfStyleDecorator::deleteSameTimeMarkerEvent(bool seen[kSectionCount]) {
    deleteSameTimeOrSeen(tracks_, seen, sectionMarkerNumber);
    return kOk;
}

// Merges the lists by time, so both must be in time order, and markers must come from
// getMarkerEvent since their numbers are looked up without a check. New partners go to the first
// track.
Result CSmfStyleDecorator::modifySectionIndexEvent(const EventRefs& events, const EventRefs& markers) {
    CTrk* first = tracks_.empty() ? nullptr : tracks_.front().get();
    std::size_t ci = 0, mi = 0;
    while (ci < events.size() || mi < markers.size()) {
        const CEvnt* c = ci < events.size() ? events[ci] : nullptr;
        CEvnt* m = mi < markers.size() ? markers[mi] : nullptr;
        if (c && (!m || c->getTime() < m->getTime())) {
            if (const Result r = createMarkerEvnt(first, c->getTime(), c->post(1))) return nest(r, 1);
            ++ci;
        } else if (m && (!c || m->getTime() < c->getTime())) {
            std::uint8_t k = 0;
            getSectionNumber(m, k);
            if (const Result r = createBeforeShortEvnt(first, m->getTime(), 0xB0, 3, k, 0, 0)) return nest(r, 2);
            ++mi;
        } else {
            std::uint8_t k = 0;
            getSectionNumber(m, k);
            const unsigned v = c->post(1);
            // Both exist at this time, and the section event is left as it is. A fill-in marker
            // keeps its number but gets the full name, "Fill AA" becoming "Fill In AA"; another
            // marker takes the event's name if they differ, so "Main A" beside value 6 becomes
            // "Main B".
            const bool rename = isFillInSection(k) || v != k;
            if (rename) {
                std::string name;
                if (const Result r = getSectionName(isFillInSection(k) ? k : v, name)) return nest(r, 3);
                m->setData(reinterpret_cast<const std::uint8_t*>(name.data()), name.size());
            }
            ++ci;
            ++mi;
        }
    }
    return kOk;
}

Result CSmfStyleDecorator::moveMarkerToHead() {
    for (auto& trk : tracks_) {
        if (!trk) continue;
        EventList& list = trk->getEvntList();
        for (auto it = list.begin(); it != list.end();) {
            // Taken before the move: afterwards it stands at the head of the tick, and stepping on
            // from there would walk the same events again.
            auto next = std::next(it);
            std::uint8_t k = 0;
            if (sectionMarkerNumber(**it, k)) moveToHeadOfTick(list, it);
            it = next;
        }
    }
    return kOk;
}

// The order of steps matters. Deleting must come before gathering, because erased events would
// leave dangling pointers in the lists. Moving the markers comes last so that it covers the new
// ones too. The nest code tells which step failed.
Result CSmfStyleDecorator::convFromMakerToCC03() {
    bool seen[kSectionCount];
    if (const Result r = deleteSameTimeCC03Event(seen)) return nest(r, 1);
    if (const Result r = deleteSameTimeMarkerEvent(seen)) return nest(r, 2);
    EventRefs events, markers;
    if (const Result r = getCC03Event(events)) return nest(r, 3);
    if (const Result r = getMarkerEvent(markers)) return nest(r, 4);
    if (const Result r = modifySectionIndexEvent(events, markers)) return nest(r, 5);
    if (const Result r = moveMarkerToHead()) return nest(r, 6);
    return kOk;
}

}  // namespace Arrangio::styleconv
