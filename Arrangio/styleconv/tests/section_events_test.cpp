// Section markers, section events and section list edits on the style
// model: names and numbers, bar length and bar lines, the section order and
// next-section table, default section tempi, the marker/event conversion,
// and the name, group and channel-table edits.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "Arrangio/styleconv/SmfStyle.h"

using namespace Arrangio::styleconv;

namespace {

// Gives the byte pointer that the section name functions take. It points into s, so the string
// must outlive the call that uses it; a temporary built in the argument list lasts just long
// enough.
const std::uint8_t* u8(const std::string& s) { return reinterpret_cast<const std::uint8_t*>(s.data()); }

// Builds a meta event: status 0xFF, with the kind in the meta type. The helpers below differ in
// type and data only: 0x06 is a marker, 0x58 a time signature, 0x51 a tempo and 0x2F the end of
// the track.
std::unique_ptr<CEvnt> meta(std::uint64_t t, std::uint8_t type, const Bytes& data) {
    auto e = std::make_unique<CEvnt>();
    e->setStatus(0xFF);
    e->setMetaType(type);
    e->setTime(t);
    e->setData(data.data(), data.size());
    return e;
}
std::unique_ptr<CEvnt> marker(std::uint64_t t, const std::string& text) {
    return meta(t, 0x06, Bytes(text.begin(), text.end()));
}
// The denominator is given as a power of two, as in a MIDI file: 3 and 2 mean 3/4, 6 and 3 mean
// 6/8.
std::unique_ptr<CEvnt> timeSig(std::uint64_t t, std::uint8_t num, std::uint8_t powerOfTwo) {
    return meta(t, 0x58, {num, powerOfTwo, 24, 8});
}
std::unique_ptr<CEvnt> tempo(std::uint64_t t) { return meta(t, 0x51, {0x07, 0xA1, 0x20}); }
std::unique_ptr<CEvnt> eot(std::uint64_t t) { return meta(t, 0x2F, {}); }
// The status carries no channel here; the channel is set separately and counts from 0.
std::unique_ptr<CEvnt> channel(std::uint64_t t, std::uint8_t status, std::uint8_t ch, std::uint8_t d1,
                               std::uint8_t d2) {
    auto e = std::make_unique<CEvnt>();
    e->setStatus(status);
    e->setCh(ch);
    e->setTime(t);
    e->setPost(d1, d2);
    return e;
}
// A section event is controller 3 with the section number as its value. Numbers run from 0 to 23,
// and the tests use 24 as the first invalid one.
std::unique_ptr<CEvnt> section(std::uint64_t t, std::uint8_t value, std::uint8_t ch = 0) {
    return channel(t, 0xB0, ch, 3, value);
}

// A style with one track per list, events in the order given.
struct Style {
    CSmfStyleDecorator model;
    // Takes the events over: each unique_ptr is released into pushBackEvent, and the track holds
    // the event from then on. With the default division of 480 a 4/4 bar is 1920 ticks, which the
    // times in the tests rely on.
    explicit Style(std::vector<std::vector<std::unique_ptr<CEvnt>>> tracks, std::uint16_t division = 480) {
        model.getHead().division = division;
        for (auto& events : tracks) {
            auto trk = std::make_unique<CTrk>();
            for (auto& e : events) trk->pushBackEvent(e.release());
            model.getTrkList().push_back(std::move(trk));
        }
    }
};

// Collects events in the order given. The fold moves them in one by one because a unique_ptr
// cannot be copied, and a braced vector initialiser would have to copy its elements.
template <typename... E>
std::vector<std::unique_ptr<CEvnt>> track(E... events) {
    std::vector<std::unique_ptr<CEvnt>> v;
    (v.push_back(std::move(events)), ...);
    return v;
}

// Wraps a single track for Style, again with push_back since the inner vector can only be moved.
std::vector<std::vector<std::unique_ptr<CEvnt>>> tracks(std::vector<std::unique_ptr<CEvnt>> a) {
    std::vector<std::vector<std::unique_ptr<CEvnt>>> v;
    v.push_back(std::move(a));
    return v;
}

// One line per event of the first track: "t:marker Main B", "t:cc3 6",
// "t:note 60", "t:tempo", "t:eot".
std::string describe(const CTrk& trk) {
    // Channel, velocity and tempo value are left out of the text, so a comparison covers kind,
    // time and order but not those.
    std::ostringstream out;
    for (const auto& e : trk.getEvntList()) {
        out << e->getTime() << ':';
        if (e->getStatus() == 0xFF && e->getMetaType() == 0x06)
            out << "marker " << std::string(e->data().begin(), e->data().end());
        else if (e->getStatus() == 0xFF && e->getMetaType() == 0x51) out << "tempo";
        else if (e->getStatus() == 0xFF && e->getMetaType() == 0x2F) out << "eot";
        else if (e->getStatus() == 0xB0 && e->post(0) == 3) out << "cc3 " << int(e->post(1));
        else if (e->getStatus() == 0x90) out << "note " << int(e->post(0));
        else out << "event";
        out << '\n';
    }
    return out.str();
}

}  // namespace

TEST(SectionEvents, NamesAndNumbers) {
    // Numbers here are controller 3 values, not the engine sections of convFromStringToSection:
    // Fill BA is 8 here and 17 there. Text after a complete name is ignored, as in Main A1 extra,
    // but case must match. The -1 in the refused rows is never compared.
    const struct {
        const char* text;
        Result result;
        int number;
    } cases[] = {
        {"Main A", 0, 0},         {"Main A1 extra", 0, 0}, {"MA", 0, 0},          {"Fill In AA", 0, 1},
        {"FAA", 0, 1},            {"Fill BA", 0, 8},        {"Intro D", 0, 21},    {"Ending C", 0, 16},
        {"Break Fill", 0x80000002u, -1}, {"ID", 0x80000002u, -1}, {"main a", 0x80000002u, -1},
    };
    for (const auto& c : cases) {
        // 99 is no section number, so a successful call that did not write n would show.
        std::uint8_t n = 99;
        const std::string t = c.text;
        EXPECT_EQ(CSmfStyleDecorator::getSectionNumber(u8(t), t.size(), n), c.result) << t;
        if (c.result == 0) {
            EXPECT_EQ(n, c.number) << t;
        }
    }
    std::uint8_t n = 0;
    // A null or empty text is a bad argument, with a code apart from the 0x80000002 for text that
    // names no section.
    EXPECT_EQ(CSmfStyleDecorator::getSectionNumber(nullptr, 3, n), 0x80000001u);
    EXPECT_EQ(CSmfStyleDecorator::getSectionNumber(u8("Main A"), 0, n), 0x80000001u);
    // A marker that names no section is told apart by the lowest byte 0x24.
    EXPECT_TRUE(CSmfStyleDecorator::isNoSectionName(CSmfStyleDecorator::getSectionNumber(marker(0, "Verse").get(), n)));
    EXPECT_TRUE(CSmfStyleDecorator::isNoSectionName(CSmfStyleDecorator::getSectionNumber(marker(0, "").get(), n)));
    std::string name;
    EXPECT_EQ(CSmfStyleDecorator::getSectionName(20, name), 0u);
    EXPECT_EQ(name, "Fill In DC");
    EXPECT_EQ(CSmfStyleDecorator::getSectionName(24, name), 0x80000001u);

    Style s(tracks(track(section(0, 24), eot(0))));
    bool flag = true;
    s.model.isCC03(flag);
    EXPECT_FALSE(flag) << "a value of 24 is no section number";
    // 23 is the highest valid number. The event with 24 is still in the track, so one valid
    // section event is enough to turn the flag true.
    s.model.getTrkList()[0]->insertEvnt(section(0, 23).release());
    s.model.isCC03(flag);
    EXPECT_TRUE(flag);
}

TEST(SectionEvents, BarLengthAndBarLines) {
    // A bar is division * 4 * numerator / 2^power ticks: 6/8 gives 480 * 4 * 6 / 8 = 1440, the
    // same as 3/4. Repeating the same signature later is accepted.
    const struct {
        int numerator1, power1, numerator2, power2;  // 0: no such time signature
        Result result;
        std::uint64_t length;
    } cases[] = {
        {4, 2, 0, 0, 0, 1920},
        {3, 2, 0, 0, 0, 1440},
        {6, 3, 0, 0, 0, 1440},
        {4, 2, 4, 2, 0, 1920},
        {4, 2, 3, 2, 0x80000082u, 0},  // two different signatures: no bar length
        {0, 0, 0, 0, 0x80000012u, 0},  // none
    };
    for (const auto& c : cases) {
        Style s(tracks(track()));
        CTrk& t = *s.model.getTrkList()[0];
        if (c.numerator1) t.pushBackEvent(timeSig(0, std::uint8_t(c.numerator1), std::uint8_t(c.power1)).release());
        if (c.numerator2) t.pushBackEvent(timeSig(1920, std::uint8_t(c.numerator2), std::uint8_t(c.power2)).release());
        std::uint64_t len = 0;
        EXPECT_EQ(s.model.getBarLength(len), c.result) << c.numerator1 << "/" << c.numerator2;
        if (c.result == 0) {
            EXPECT_EQ(len, c.length);
        }
    }
    // A 3/4 bar is 1440 ticks, so 2880 starts the third bar, while 2000 in the next style falls
    // between two bar lines and is refused.
    Style onBar(tracks(track(timeSig(0, 3, 2), marker(2880, "Main B"), section(2880, 6), eot(4320))));
    EXPECT_EQ(onBar.model.checkSectionBoundary(), 0u);
    Style offBar(tracks(track(timeSig(0, 3, 2), marker(2000, "Main B"), eot(4320))));
    EXPECT_EQ(offBar.model.checkSectionBoundary(), 0x80000042u);
    Style notASection(tracks(track(timeSig(0, 3, 2), marker(2000, "Verse"), eot(4320))));
    EXPECT_EQ(notASection.model.checkSectionBoundary(), 0u) << "a marker naming no section is passed over";
}

TEST(SectionEvents, OrderNextTableAndFirstTime) {
    // Sections 3, 0 and 6 are Intro A, Main A and Main B, starting one, two and three bars of 1920
    // ticks into the track.
    Style s(tracks(track(timeSig(0, 4, 2), section(1920, 3), section(3840, 0), section(5760, 6), eot(7680))));
    std::uint8_t order[24];
    std::uint64_t bars[24];
    ASSERT_EQ(s.model.getSectionOrder(order, bars, 24), 0u);
    // The three sections found in the track come first, in playing order. Twelve more follow as
    // defaults without repeating those three, and 255 fills the array up to 24.
    const std::vector<int> want = {3, 0, 6, 1, 7, 13, 12, 19, 18, 8, 4, 9, 10, 15, 16};
    for (std::size_t i = 0; i < 24; ++i) {
        EXPECT_EQ(order[i], i < want.size() ? want[i] : 255) << i;
        // Bars count from 0, so tick 1920 is bar 1. For the sections that are not in the track, 0
        // is a filler and not a position.
        EXPECT_EQ(bars[i], i < 3 ? i + 1 : 0) << i;
    }
    std::uint8_t table[24];
    ASSERT_EQ(s.model.getNextCC03Table(table, 24), 0u);
    // Each section points to the one that follows it in the track: 3 to 0 and 0 to 6. Section 6 is
    // the last and gets 255, like the numbers that do not occur.
    for (int v = 0; v < 24; ++v) EXPECT_EQ(table[v], v == 3 ? 0 : v == 0 ? 6 : 255) << v;
    std::uint64_t first = 0;
    s.model.getFisrtSectionTime(first);
    EXPECT_EQ(first, 1920u);
    EXPECT_EQ(s.model.getSectionOrder(nullptr, bars, 24), 0x80000001u);
    Style noEnd(tracks(track(timeSig(0, 4, 2), section(0, 3))));
    EXPECT_EQ(noEnd.model.getSectionOrder(order, bars, 24), 0x80000022u) << "a track must end with end of track";
}

TEST(SectionEvents, DefaultSectionTempo) {
    Style s(tracks(track(tempo(0), section(0, 0), section(7680, 6), eot(9600))));
    ASSERT_EQ(s.model.addDefaultSectionTempo(), 0u);
    // The section at 0 already has a tempo in its tick and gets no second one. The section at 7680
    // has none, so one is placed directly after its event.
    EXPECT_EQ(describe(*s.model.getTrkList()[0]), "0:tempo\n0:cc3 0\n7680:cc3 6\n7680:tempo\n9600:eot\n");
}

TEST(SectionEvents, MarkersAndSectionEventsAgree) {
    // Each row builds its events through a function because they are held by unique_ptr and could
    // not be moved out of this const table into a Style.
    const struct {
        const char* what;
        std::vector<std::unique_ptr<CEvnt>> (*events)();
        const char* after;
    } cases[] = {
        {"second section event at one tick goes",
         [] { return track(section(0, 0), section(0, 6), marker(0, "Main A"), eot(1920)); },
         "0:marker Main A\n0:cc3 0\n1920:eot\n"},
        {"short fill name under its event is written out",
         [] { return track(marker(0, "FAA"), section(0, 1), eot(1920)); }, "0:marker Fill In AA\n0:cc3 1\n1920:eot\n"},
        {"marker takes the event's section",
         [] { return track(marker(0, "Main A"), section(0, 6), eot(1920)); }, "0:marker Main B\n0:cc3 6\n1920:eot\n"},
        {"lone marker gains its event, and stands first in its tick",
         [] {
             // The note stands before the marker here, so the conversion has to move the marker
             // ahead of it and put the new section event between the two.
             std::vector<std::unique_ptr<CEvnt>> v;
             v.push_back(channel(1920, 0x90, 0, 60, 100));
             v.push_back(marker(1920, "Main B"));
             v.push_back(eot(3840));
             return v;
         },
         "1920:marker Main B\n1920:cc3 6\n1920:note 60\n3840:eot\n"},
        {"lone event gains its marker",
         [] { return track(section(0, 12), eot(1920)); }, "0:marker Main C\n0:cc3 12\n1920:eot\n"},
        {"a repeated section goes",
         [] { return track(section(0, 0), marker(0, "Main A"), section(1920, 0), eot(3840)); },
         "0:marker Main A\n0:cc3 0\n3840:eot\n"},
    };
    for (const auto& c : cases) {
        Style s(tracks(c.events()));
        // Where marker and event disagree the event wins: Main A over value 6 becomes Main B. Of
        // two events in one tick the first stays. A section equal to the one before it is removed,
        // as at 1920 in the last row.
        EXPECT_EQ(s.model.convFromMakerToCC03(), 0u) << c.what;
        EXPECT_EQ(describe(*s.model.getTrkList()[0]), c.after) << c.what;
    }
    Style bad(tracks(track(section(0, 24), eot(1920))));
    // The lowest four bits of a failed result tell which step of the conversion failed.
    const Result r = bad.model.convFromMakerToCC03();
    EXPECT_TRUE(failed(r));
    EXPECT_EQ(r & 0xF, 5u) << "a value of 24 cannot be named in step 5";
}

TEST(SectionEvents, CreatingAndDeletingSingleEvents) {
    Style s(tracks(track(meta(0, 0x03, {'A'}), channel(0, 0xC0, 0, 1, 0), meta(0, 0x03, {'B'}),
                         meta(10, 0x03, {'C'}), eot(1920))));
    // Of the five events the two names at tick 0 go. The program change between them, the name at
    // 10 and the end of track remain.
    ASSERT_EQ(s.model.deleteSeqName0(), 0u);
    EXPECT_EQ(s.model.getTrkList()[0]->getEvntList().size(), 3u) << "only the names at time 0 go";
    // A null track is passed over with success, whereas section 24 on a real track is an error.
    EXPECT_EQ(CSmfStyleDecorator::createMarkerEvnt(nullptr, 0, 0), 0u);
    EXPECT_EQ(CSmfStyleDecorator::createMarkerEvnt(s.model.getTrkList()[0].get(), 0, 24), 0x80000015u);
    CSmfStyleDecorator::EventRefs markers;
    // The list holds plain pointers to events outside the model, so m and notSection must stay
    // alive until markers is used for the last time, with the empty model below.
    auto m = marker(960, "Intro A");
    markers.push_back(m.get());
    auto notSection = marker(960, "Verse");
    markers.push_back(notSection.get());
    ASSERT_EQ(s.model.createCC03EventFromMakerEvent(markers), 0u);
    CSmfStyleDecorator::EventRefs events;
    s.model.getCC03Event(events);
    // Only Intro A yields an event, with value 3 at the marker's own tick; Verse names no section
    // and is skipped without an error.
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0]->post(1), 3);
    EXPECT_EQ(events[0]->getTime(), 960u);
    CSmfStyleDecorator empty;
    EXPECT_EQ(empty.createCC03EventFromMakerEvent(markers), 0x80000001u);
}

namespace {

// Makes a section with the given names and one channel table per listed channel. The track number
// set here is what getCtabData later finds the table by, counted from 0.
std::unique_ptr<CSection> sectionNamed(std::vector<std::string> names, std::vector<std::uint8_t> channels = {}) {
    auto s = std::make_unique<CSection>();
    s->setNameList(names);
    for (std::uint8_t ch : channels) {
        auto t = new CCtabData;
        t->setTrkNo(ch);
        s->addCtabData(t);
    }
    return s;
}

std::vector<std::vector<std::string>> names(const CSmfStyleDecorator& m) {
    std::vector<std::vector<std::string>> out;
    for (const auto& s : m.getSectionList()) out.push_back(s->nameList());
    return out;
}

}  // namespace

TEST(SectionListEdits, SortDeleteAndCorrespond) {
    // Sorting also filters: Break A is no known name and disappears, while Break Fill stays and
    // goes last. The groups come out as Main, Fill, Intro and Ending.
    CSmfStyleDecorator::NameList list = {"Intro A", "Main B", "Break A", "Fill In AB", "Main A", "Break Fill",
                                         "Ending A"};
    CSmfStyleDecorator::sortSectionNameList(list);
    EXPECT_EQ(list, (CSmfStyleDecorator::NameList{"Main A", "Main B", "Fill In AB", "Intro A", "Ending A",
                                                  "Break Fill"}));
    EXPECT_TRUE(CSmfStyleDecorator::CompareInfo("Main", "Main A"));
    // Bytes compare as unsigned: 0xC3 has to sort after the letter A, whereas as a signed char it
    // would be negative and come first.
    EXPECT_TRUE(CSmfStyleDecorator::CompareInfo("Main A", "Main \xC3"));

    CSmfStyleDecorator m;
    m.getSectionList().push_back(sectionNamed({"Main A", "Main B"}));
    m.getSectionList().push_back(sectionNamed({"Intro A"}));
    m.getSectionList().push_back(sectionNamed({"Fill In AB"}));
    // Main B shares its section with Main A, so only the name goes. Intro A, deleted next, is the
    // sole name of its section, so there the whole section goes.
    EXPECT_EQ(m.deleteSection("Main B"), 0u);
    EXPECT_EQ(names(m), (std::vector<std::vector<std::string>>{{"Main A"}, {"Intro A"}, {"Fill In AB"}}));
    EXPECT_EQ(m.deleteSection("Intro A"), 0u);
    EXPECT_EQ(names(m), (std::vector<std::vector<std::string>>{{"Main A"}, {"Fill In AB"}}));
    EXPECT_EQ(m.deleteSection("Intro A"), 0x80000001u);

    // The mask has one bit per section number, 24 in all, and a clear bit asks for that section to
    // be deleted. With all bits set nothing changes.
    EXPECT_EQ(m.correspondSection(0xFFFFFF), 0u);
    EXPECT_EQ(names(m).size(), 2u);
    // Bit 2 (Fill In AB) clear: refused, yet Main A's clear bit 0 still deletes.
    EXPECT_EQ(m.correspondSection(0xFFFFFF & ~0x5u), 0x80000001u);
    EXPECT_EQ(names(m), (std::vector<std::vector<std::string>>{{"Fill In AB"}}));
}

TEST(SectionListEdits, GroupsRolesAndSplitPoints) {
    Style s(tracks(track(section(0, 3), section(1920, 0), section(3840, 9), section(5760, 10), eot(7680))));
    CSmfStyleDecorator& m = s.model;
    for (int i = 0; i < 4; ++i) m.getSectionList().push_back(sectionNamed({"Old"}, {7, 9, 10, 11}));
    EXPECT_EQ(m.setCtabGroup(3), 0x80000001u);
    // The names are rebuilt from the section events in the track, here two to a segment, so Old
    // disappears and the last two segments end up without names.
    ASSERT_EQ(m.setCtabGroup(1), 0u);
    EXPECT_EQ(names(m), (std::vector<std::vector<std::string>>{{"Intro A", "Main A"}, {"Intro B", "Ending B"}, {}, {}}));

    // Channel numbers are 1-16 (source channel + 1).
    const CSmfStyleDecorator::ChannelMap roles = {{8, 2}, {10, 2}, {11, 0}, {12, 0}};
    ASSERT_EQ(m.resetNttNtrOnBass(0, roles), 0u);
    // Reads three zone 1 settings of a source channel counted from 0, so 9 here is channel 10 in
    // roles. A table that was not changed reads 0, 0, 0.
    auto zone1 = [&](std::size_t segment, std::uint8_t sourceChannel) {
        const CCtabData* t = m.getSection(segment)->getCtabData(sourceChannel);
        std::uint8_t rule = 0, table = 0, bass = 0;
        t->getNtr(1, rule);
        t->getNtt(1, table);
        t->getOnBass(1, bass);
        return std::vector<int>{rule, table, bass};
    };
    // For group 0, segment 1 gets the intro and ending rules and segment 2 the main rules. Segment
    // 2 gets them although it has no names at this point.
    EXPECT_EQ(zone1(1, 9), (std::vector<int>{0, 3, 0})) << "fixed bass, intro/ending";
    EXPECT_EQ(zone1(2, 9), (std::vector<int>{0, 1, 1})) << "fixed bass, main";
    EXPECT_EQ(zone1(2, 11), (std::vector<int>{1, 2, 0})) << "chord, main";
    EXPECT_EQ(zone1(1, 11), (std::vector<int>{0, 3, 0})) << "chord, intro/ending";
    EXPECT_EQ(zone1(2, 10), (std::vector<int>{0, 0, 0})) << "channel 11 acts only as a fixed bass or drum";
    EXPECT_EQ(zone1(2, 7), (std::vector<int>{0, 0, 0})) << "channel 8 is never acted on";
    EXPECT_EQ(zone1(0, 11), (std::vector<int>{0, 0, 0})) << "segment 0 is not group 0's";
    EXPECT_EQ(m.resetNttNtrOnBass(0, {}), 0x80000002u);

    // Value 1 limits channel 12 to an upper split point of 95, while channel 10 with value 0 reads
    // 127, the top of the key range. All four segments are checked, since this call takes no
    // group.
    ASSERT_EQ(m.resetPlexitone({{12, 1}, {10, 0}}), 0u);
    for (std::size_t i = 0; i < 4; ++i) {
        std::uint8_t upper = 0;
        m.getSection(i)->getCtabData(11)->getUpperSplitPoint(upper);
        EXPECT_EQ(upper, 95) << i;
        m.getSection(i)->getCtabData(9)->getUpperSplitPoint(upper);
        EXPECT_EQ(upper, 127) << i;
    }
    CSmfStyleDecorator few;
    EXPECT_EQ(few.resetPlexitone({{12, 1}}), 0x80000002u);
    EXPECT_EQ(few.setCtabGroup(0), 0x80000002u);
}

TEST(SectionListEdits, DefaultsFillAndTheStyleLoadsBack) {
    // Main A is the one section in the track, as marker and as event 0, so it is the only name
    // that the clean-up below keeps.
    Style s(tracks(track(marker(0, "DVN2"), marker(0, "Main A"), section(0, 0), eot(1920))));
    CSmfStyleDecorator& m = s.model;
    m.getSectionList().push_back(sectionNamed({"Main A", "Break A"}));
    m.getSectionList().push_back(sectionNamed({"Break B"}));
    ASSERT_EQ(m.deleteUnuseSection(), 0u);
    EXPECT_EQ(names(m)[0], std::vector<std::string>{"Main A"});
    EXPECT_EQ(names(m)[1], std::vector<std::string>{"Dummy"}) << "a section left without names is reset";
    // The reset section is not left empty: it comes with 16 channel tables.
    EXPECT_EQ(m.getSection(1)->getCtabDataList().size(), 16u);

    // This step adds the missing section names; addCtabDefault below then fills the list up to 24
    // sections.
    ASSERT_EQ(m.addSectionDefault(), 0u);
    CSmfStyleDecorator::NameList all;
    m.getSectionNameList(all);
    for (const char* handled : {"Main B", "Main C", "Main D", "Fill In AA", "Intro A", "Ending A", "Intro B"})
        EXPECT_NE(std::find(all.begin(), all.end(), handled), all.end()) << handled;
    EXPECT_EQ(std::find(all.begin(), all.end(), "Intro D"), all.end()) << "Intro D is not handled";

    ASSERT_EQ(m.addCtabDefault(), 0u);
    EXPECT_EQ(m.getSectionList().size(), 24u);
    // A second run finds the list already full and adds nothing.
    EXPECT_EQ(m.addCtabDefault(), 0u);
    EXPECT_EQ(m.getSectionList().size(), 24u);
    Bytes stored;
    // The round trip shows that filler sections are stored too: the last one, at index 23, comes
    // back as Dummy with its 16 tables.
    ASSERT_EQ(m.store(stored), 0u);
    CSmfStyleDecorator back;
    ASSERT_EQ(back.load(stored), 0u);
    EXPECT_EQ(back.getSectionList().size(), 24u);
    EXPECT_EQ(back.getSection(23)->nameList(), std::vector<std::string>{"Dummy"});
    EXPECT_EQ(back.getSection(23)->getCtabDataList().size(), 16u);
}
