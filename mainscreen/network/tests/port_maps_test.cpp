// The hub's maps made from the stored port list, on their own and as the
// port settings hand them to the hub.
#include "mainscreen/network/PortMaps.h"

#include <gtest/gtest.h>

#include "Fakes.h"
#include "mainscreen/network/MidiPortSettings.h"

namespace nw::mainscreen {
namespace {

// Builds one stored port entry. "OutputActive" starts with a capital, unlike the other keys, and
// has to be spelled that way.
plist::Value entry(bool connected, bool inputActive, bool outputActive, long long input, long long output) {
    return plist::Dictionary{{"name", std::string("port")},  {"connected", connected},
                             {"inputActive", inputActive},    {"OutputActive", outputActive},
                             {"input", input},                {"output", output}};
}

// The input and the output of an entry are judged apart: each needs the entry connected, its own
// active flag set and a number of 0 or more. One entry can so add to both lists, to one or to
// neither.
TEST(PortMaps, ConnectedActiveNonNegativeNumbersInStoredOrder) {
    struct Case {
        const char* what;
        plist::Array entries;
        std::vector<std::int32_t> sources, destinations;
    };
    // In the last case the first dictionary has no numbers, the second has an integer as
    // `inputActive` and a string as `output`, and the third has an integer as `connected`.
    // Integers do not pass for booleans, nor strings for numbers, so only the final entry counts
    // and gives {6} and {6}.
    const Case cases[] = {
        {"the four settings",
         {entry(true, false, true, 2, 3), entry(true, true, true, -1, 1), entry(false, true, true, 4, 4),
          entry(true, true, false, 2, 0)},
         {2},
         {3, 1}},
        {"a number in two entries is listed twice",
         {entry(true, true, true, 1, 5), entry(true, true, true, 1, 5)},
         {1, 1},
         {5, 5}},
        {"port 0 counts, an output of -1 does not", {entry(true, true, true, 0, -1)}, {0}, {}},
        {"nothing connected", {entry(false, true, true, 0, 0), entry(false, true, true, 1, 1)}, {}, {}},
        {"an empty list", {}, {}, {}},
        {"missing keys, wrong types and a non-dictionary count as absent",
         {plist::Dictionary{{"connected", true}, {"inputActive", true}, {"OutputActive", true}},
          plist::Dictionary{{"connected", true}, {"inputActive", 1LL}, {"OutputActive", true},
                            {"input", 7LL}, {"output", std::string("8")}},
          plist::Dictionary{{"connected", 1LL}, {"inputActive", true}, {"input", 9LL}},
          plist::Value(std::string("stray")), entry(true, true, true, 6, 6)},
         {6},
         {6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const PortMaps maps = portMapsFromEntries(c.entries);
        EXPECT_EQ(maps.sources, c.sources);
        EXPECT_EQ(maps.destinations, c.destinations);
    }
}

TEST(PortMaps, SettingsChangeSetsSourcesThenDestinationsAndNoNetworkWork) {
    fakes::FakeHub hub;
    fakes::FakeSettings settings;
    fakes::BrowserMaker browsers;
    settings.maps = {entry(true, false, true, 2, 3), entry(true, true, true, -1, 1), entry(false, true, true, 4, 4),
                     entry(true, true, false, 2, 0)};
    MidiPortSettings ports(hub, settings, browsers.factory());
    ports.midiPortSettingsDidChange();
    // Comparing the whole list proves the order and also that the change neither disconnects nor
    // connects anything.
    EXPECT_EQ(hub.calls, (std::vector<std::string>{"setSourceMap", "setDestinationMap"}));
    EXPECT_EQ(hub.sourceMap, (std::vector<std::int32_t>{2}));
    EXPECT_EQ(hub.destinationMap, (std::vector<std::int32_t>{3, 1}));
    // A changed port list must neither start a search nor leave one scheduled.
    EXPECT_TRUE(browsers.made.empty());
    EXPECT_FALSE(ports.isSearchScheduled());
}

}  // namespace
}  // namespace nw::mainscreen
