/*
 * Holds one constant table that ties a control number to a part key and to the setter that writes
 * it, and searches it from either side. Both lookups return pointers into that table, so they stay
 * valid for the whole run and must not be freed.
 */
#include "mainscreen/PartControlChanges.h"

#include "model/TrackModel.h"

namespace nw::mainscreen {

namespace {
using model::TrackModel;
// The size is repeated in the header and must match the rows: with a row too few, the last entry
// would have number 0, an empty key and a null writer. The lambdas capture nothing, so they
// convert to plain function pointers.
constexpr std::array<PartControlChange, 15> kControls{{
    {5, "portamentTime", [](TrackModel& t, std::int64_t v) { t.setPortamentTime(v); }},
    {7, "volume", [](TrackModel& t, std::int64_t v) { t.setVolume(v); }},
    {10, "pan", [](TrackModel& t, std::int64_t v) { t.setPan(v); }},
    {65, "portamentSwitch", [](TrackModel& t, std::int64_t v) { t.setPortamentSwitch(v != 0); }},
    {71, "filterReso", [](TrackModel& t, std::int64_t v) { t.setFilterReso(v); }},
    {72, "aegRelease", [](TrackModel& t, std::int64_t v) { t.setAegRelease(v); }},
    {73, "aegAttack", [](TrackModel& t, std::int64_t v) { t.setAegAttack(v); }},
    {74, "filterCutoff", [](TrackModel& t, std::int64_t v) { t.setFilterCutoff(v); }},
    {75, "aegDecay", [](TrackModel& t, std::int64_t v) { t.setAegDecay(v); }},
    {76, "vibratoRate", [](TrackModel& t, std::int64_t v) { t.setVibratoRate(v); }},
    {77, "vibratoDepth", [](TrackModel& t, std::int64_t v) { t.setVibratoDepth(v); }},
    {78, "vibratoDelay", [](TrackModel& t, std::int64_t v) { t.setVibratoDelay(v); }},
    {91, "revSend", [](TrackModel& t, std::int64_t v) { t.setRevSend(v); }},
    {93, "choSend", [](TrackModel& t, std::int64_t v) { t.setChoSend(v); }},
    {94, "varSend", [](TrackModel& t, std::int64_t v) { t.setVarSend(v); }},
}};
}  // namespace

const std::array<PartControlChange, 15>& partControlChanges() { return kControls; }

// A linear search: 74 gives the filterCutoff entry, 64 gives nullptr.
const PartControlChange* partControlChangeForNumber(std::uint8_t number) {
    for (const PartControlChange& c : kControls)
        if (c.number == number) return &c;
    return nullptr;
}

// The key must match exactly, including case.
const PartControlChange* partControlChangeForKey(std::string_view key) {
    for (const PartControlChange& c : kControls)
        if (c.key == key) return &c;
    return nullptr;
}

}  // namespace nw::mainscreen
