// Which unit the picker marks: the last one whose type, subtype and
// manufacturer all equal the part's; none for no part or no match.
#include <gtest/gtest.h>

#include "mainscreen/picker/InstrumentAppChoice.h"

namespace nw::mainscreen::picker {
namespace {

std::shared_ptr<const sequencer::RemoteAU> unit(std::uint32_t type, std::uint32_t sub, std::uint32_t manu) {
    auto u = std::make_shared<sequencer::RemoteAU>();
    u->_desc.componentType = type;
    u->_desc.componentSubType = sub;
    u->_desc.componentManufacturer = manu;
    return u;
}

TEST(InstrumentAppChoiceTest, MarksTheLastUnitMatchingAllThree) {
    const std::uint32_t I = sequencer::kRemoteInstrumentType, G = sequencer::kRemoteGeneratorType;
    const RemoteUnits units = {unit(I, 1, 2), unit(G, 1, 2), unit(I, 1, 3), unit(I, 1, 2), unit(I, 4, 2)};
    struct Case {
        std::uint32_t type, sub, manu;
        int marked;
    } const cases[] = {
        {I, 1, 2, 3},   // two equal records: the later one
        {G, 1, 2, 1},   // the kind alone tells them apart
        {I, 1, 3, 2},   // the manufacturer alone
        {I, 4, 2, 4},   // the subtype alone
        {G, 4, 2, -1},  // no unit has all three
    };
    for (const Case& c : cases) {
        model::TrackModel track;
        track.setInterAppAudioType(c.type);
        track.setInterAppAudioSubType(c.sub);
        track.setInterAppAudioManufacturer(c.manu);
        EXPECT_EQ(markedUnitIndex(units, &track), c.marked) << c.type << "/" << c.sub << "/" << c.manu;
    }
    EXPECT_EQ(markedUnitIndex(units, nullptr), -1);
    model::TrackModel track;
    track.setInterAppAudioManufacturer(7);
    EXPECT_FALSE(writeUnitIntoPart(units, 5, &track)) << "beyond the list writes nothing";
    EXPECT_EQ(track.interAppAudioManufacturer(), 7u);
}

}  // namespace
}  // namespace nw::mainscreen::picker
