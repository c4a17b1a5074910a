/*
 * Describes the mixer's knobs as a table of accessors on the part model and finds which part a
 * strip shows.
 */
#include "panels/logic/MixerStrips.h"

#include "model/TrackModel.h"

namespace nw::panels {

namespace {

using T = model::TrackModel;

}  // namespace

// Rows are indexed by the enum value and must keep the order of MixerKnob.
const MixerKnobRule& mixerKnobRule(MixerKnob which) {
    static const MixerKnobRule rules[kMixerKnobCount] = {
        {"VOLUME", 7, [](const T& t) { return t.volume(); }, [](T& t, std::int64_t v) { t.setVolume(v); }},
        {"PAN", 10, [](const T& t) { return t.pan(); }, [](T& t, std::int64_t v) { t.setPan(v); }},
        {"VAR", 94, [](const T& t) { return t.varSend(); }, [](T& t, std::int64_t v) { t.setVarSend(v); }},
        {"CHO", 93, [](const T& t) { return t.choSend(); }, [](T& t, std::int64_t v) { t.setChoSend(v); }},
        {"REV", 91, [](const T& t) { return t.revSend(); }, [](T& t, std::int64_t v) { t.setRevSend(v); }},
    };
    return rules[static_cast<std::size_t>(which)];
}

// Searches the part-to-row array backwards, from row to part: with rows 3, 0, 1, 2 for the first
// parts, strip 0 gives part 1. If two parts share a row, the lower part wins.
std::int64_t partOfStrip(const std::array<std::int64_t, kMixerPartCount>& rowOfPart, std::int64_t strip) {
    for (std::size_t part = 0; part < rowOfPart.size(); ++part)
        if (rowOfPart[part] == strip) return static_cast<std::int64_t>(part);
    return -1;
}

}  // namespace nw::panels
