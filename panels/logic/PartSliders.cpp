/*
 * Holds the part panel's slider table and looks sliders up by model key. Callers address a row by
 * its index and reach the model through its read and write pointers, so panel code needs no case
 * for each slider.
 */
#include "panels/logic/PartSliders.h"

#include <cstring>

#include "model/TrackModel.h"

namespace nw::panels {

namespace {

using T = model::TrackModel;

}  // namespace

// The position of a row is the slider's number, used by callers and returned by partSliderOfKey,
// so inserting or moving a row renumbers the sliders after it. The array is built on the first
// call and lives on, so the reference and the key pointers in it stay valid. The key must match
// the model's own spelling, "portamentTime" included, because the lookup compares exact text.
const std::array<PartSlider, kPartSliderCount>& partSliders() {
    // Control numbers as the tone generator takes them (filter 74 and 71,
    // envelope 73, 75, 72, vibrato 76-78, volume 7, pan 10, sends 94, 93, 91,
    // portamento time 5).
    static const std::array<PartSlider, kPartSliderCount> table{{
        {"filterCutoff", "CUTOFF", 74, [](const T& t) { return t.filterCutoff(); },
         [](T& t, std::int64_t v) { t.setFilterCutoff(v); }},
        {"filterReso", "RESO", 71, [](const T& t) { return t.filterReso(); },
         [](T& t, std::int64_t v) { t.setFilterReso(v); }},
        {"aegAttack", "ATTACK", 73, [](const T& t) { return t.aegAttack(); },
         [](T& t, std::int64_t v) { t.setAegAttack(v); }},
        {"aegDecay", "DECAY", 75, [](const T& t) { return t.aegDecay(); },
         [](T& t, std::int64_t v) { t.setAegDecay(v); }},
        {"aegRelease", "RELEASE", 72, [](const T& t) { return t.aegRelease(); },
         [](T& t, std::int64_t v) { t.setAegRelease(v); }},
        {"vibratoRate", "V.RATE", 76, [](const T& t) { return t.vibratoRate(); },
         [](T& t, std::int64_t v) { t.setVibratoRate(v); }},
        {"vibratoDepth", "V.DEPTH", 77, [](const T& t) { return t.vibratoDepth(); },
         [](T& t, std::int64_t v) { t.setVibratoDepth(v); }},
        {"vibratoDelay", "V.DELAY", 78, [](const T& t) { return t.vibratoDelay(); },
         [](T& t, std::int64_t v) { t.setVibratoDelay(v); }},
        {"volume", "VOLUME", 7, [](const T& t) { return t.volume(); }, [](T& t, std::int64_t v) { t.setVolume(v); }},
        {"pan", "PAN", 10, [](const T& t) { return t.pan(); }, [](T& t, std::int64_t v) { t.setPan(v); }},
        {"varDry", "DRY", std::nullopt, [](const T& t) { return t.varDry(); },
         [](T& t, std::int64_t v) { t.setVarDry(v); }},
        {"varSend", "VAR", 94, [](const T& t) { return t.varSend(); },
         [](T& t, std::int64_t v) { t.setVarSend(v); }},
        {"choSend", "CHO", 93, [](const T& t) { return t.choSend(); },
         [](T& t, std::int64_t v) { t.setChoSend(v); }},
        {"revSend", "REV", 91, [](const T& t) { return t.revSend(); },
         [](T& t, std::int64_t v) { t.setRevSend(v); }},
        {"portamentTime", "PORTA", 5, [](const T& t) { return t.portamentTime(); },
         [](T& t, std::int64_t v) { t.setPortamentTime(v); }},
    }};
    return table;
}

// Compares characters, not pointers, so a key from any buffer matches if it is spelled the same,
// case included. The key must be a non-null, terminated string. For example, "filterReso" gives 1
// and "pan" gives 9, while a key without a slider gives nullopt.
std::optional<std::int32_t> partSliderOfKey(const char* key) {
    const auto& table = partSliders();
    for (std::size_t i = 0; i < table.size(); ++i)
        if (std::strcmp(table[i].key, key) == 0) return static_cast<std::int32_t>(i);
    return std::nullopt;
}

}  // namespace nw::panels
