// The captured engine output on its way into the track: notes a chord change
// started and ended in one step are dropped, then every event takes its tick;
// the finished track loses the notes that end in the tick they start.
#include <algorithm>
#include <cstring>

#include "Arrangio/styleconv/EngineSinks.h"
#include "Arrangio/styleconv/bouncer/StyleBounceCore.h"

namespace Arrangio::styleconv {
namespace {

bool isChannel(const CEvnt& e) { return e.getStatus() >= 0x80 && e.getStatus() < 0xF0; }
bool isNoteEnd(const CEvnt& e) {
    const std::uint8_t s = e.getStatus() & 0xF0;
    return isChannel(e) && (s == 0x80 || (s == 0x90 && e.post(1) == 0));
}
bool isStruckByChord(const CEvnt& e) {
    return isChannel(e) && (e.getStatus() & 0xF0) == 0x90 && e.post(1) > 0 && e.post(2) == kTagChord;
}

}  // namespace

Result outEvent(std::uint64_t tick, CTrk* track, std::uint16_t division) {
    if (!track || sEventRcv.empty()) return kOk;
    const std::uint64_t late = division ? 1920u / division : 0;
    Result status = kOk;
    for (auto& e : sEventRcv) {
        const bool delayed = isNoteEnd(*e) && e->post(2) == kTagNoteEnd;
        e->setTime(delayed ? tick + late : tick);
        if (const Result r = track->insertEvnt(e.release())) {
            status = nest(r, 4);
            break;
        }
    }
    sEventRcv.clear();
    return status;
}

Result removeGateTime0(std::vector<std::unique_ptr<CEvnt>>* list) {
    if (!list) return fail(1);
    if (list->empty()) return kOk;
    static std::uint8_t count[16][128];
    bool again = true;
    while (again) {
        again = false;
        std::memset(count, 0, sizeof count);
        for (std::size_t i = 0; i < list->size(); ++i) {
            const CEvnt& e = *(*list)[i];
            const std::uint8_t ch = e.getCh() & 15, key = e.post(0) & 127;
            if (isStruckByChord(e)) {
                if (++count[ch][key] > 127) return fail(5);
                continue;
            }
            if (!isNoteEnd(e) || count[ch][key] == 0) continue;
            list->erase(list->begin() + std::ptrdiff_t(i));
            std::size_t j = i;
            while (j > 0) {
                --j;
                const CEvnt& on = *(*list)[j];
                if (!isStruckByChord(on) || (on.getCh() & 15) != ch || (on.post(0) & 127) != key) continue;
                list->erase(list->begin() + std::ptrdiff_t(j));
                --count[ch][key];
                while (j > 0) {
                    --j;
                    const CEvnt& cc = *(*list)[j];
                    if (isChannel(cc) && (cc.getStatus() & 0xF0) == 0xB0 && cc.post(0) == 84 &&
                        cc.post(2) == kTagChord && (cc.getCh() & 15) == ch) {
                        list->erase(list->begin() + std::ptrdiff_t(j));
                        break;
                    }
                }
                break;
            }
            again = true;
            break;
        }
    }
    return kOk;
}

Result removeZeroLengthNotes(CTrk* track) {
    if (!track) return fail(1);
    EventList& events = track->getEvntList();
    int sounding[16][128] = {};
    // The note-ons of the tick being walked, oldest first.
    struct Struck {
        int channel, key;
        EventList::iterator at;
    };
    std::vector<Struck> struck;
    std::uint64_t tick = 0;
    for (auto it = events.begin(); it != events.end();) {
        const auto next = std::next(it);
        const CEvnt& e = **it;
        if (e.getTime() != tick) {
            tick = e.getTime();
            struck.clear();
        }
        const bool on = isChannel(e) && (e.getStatus() & 0xF0) == 0x90 && e.post(1) > 0;
        if (!on && !isNoteEnd(e)) {
            it = next;
            continue;
        }
        const int ch = e.getCh() & 15, key = e.post(0) & 127;
        if (on) {
            ++sounding[ch][key];
            struck.push_back({ch, key, it});
            it = next;
            continue;
        }
        const auto mine = [&](const Struck& s) { return s.channel == ch && s.key == key; };
        const auto first = std::find_if(struck.begin(), struck.end(), mine);
        if (first == struck.end()) {
            if (sounding[ch][key] > 0) --sounding[ch][key];
            it = next;
            continue;
        }
        const auto last = std::find_if(struck.rbegin(), struck.rend(), mine);
        const int strokes = int(std::count_if(struck.begin(), struck.end(), mine));
        if (sounding[ch][key] > strokes) {
            // A note struck before this tick is still sounding: the end is
            // its own, and it goes before the stroke that sounds the key again.
            events.splice(first->at, events, it);
        } else {
            // The end can only be that of the latest stroke, which never sounded.
            events.erase(last->at);
            struck.erase(std::next(last).base());
            events.erase(it);
        }
        --sounding[ch][key];
        it = next;
    }
    return kOk;
}

}  // namespace Arrangio::styleconv
