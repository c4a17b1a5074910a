// A small LV2 instrument for the hosting tests: a sine while any key is held
// (velocity > 0 note-on, released by the matching note-off), and control
// outputs that report what the host told it: the last time:Position fields
// (-1 until given) and how many note-ons, note-offs and positions arrived.
#include <lv2/atom/atom.h>
#include <lv2/atom/util.h>
#include <lv2/core/lv2.h>
#include <lv2/midi/midi.h>
#include <lv2/time/time.h>
#include <lv2/urid/urid.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>

namespace {

// Each port number indexes both the host's pointers and the reported values, so the order here
// matters: the loops over kTempo to kSpeed and kTempo to the end rely on the outputs standing last
// and together. The host creates an instance, connects buffers, then calls run, which first takes
// in the events, then fills the audio, then copies the reports out. Note and position handlers
// change only the instance, and run alone writes to the host's buffers.
enum Port : uint32_t { kEvents, kOut, kLevel, kTempo, kBeat, kBeatsPerBar, kBeatUnit, kSpeed,
                       kNoteOns, kNoteOffs, kPositions, kPortCount };

// The instance keeps the host's port pointers without owning them. heldTotal equals the sum of
// held over all channels and keys, so run can tell whether to sound without scanning 2048
// counters. Entries are counts, so a key struck twice needs two note-offs.
struct Sine {
    void* ports[kPortCount] = {};
    double rate = 44100, phase = 0;
    int held[16][128] = {};
    int heldTotal = 0;
    float report[kPortCount] = {};
    LV2_URID midiEvent = 0, position = 0, bpm = 0, beat = 0, beatsPerBar = 0, beatUnit = 0, speed = 0;
};

// Events can't be recognised without numeric ids for their URIs, so a host that offers no urid:map
// gets null instead of an instance. Allocation failure also ends in null, with no exception
// crossing into the host.
LV2_Handle instantiate(const LV2_Descriptor*, double rate, const char*, const LV2_Feature* const* features) {
    LV2_URID_Map* map = nullptr;
    for (int i = 0; features && features[i]; ++i) {
        if (std::strcmp(features[i]->URI, LV2_URID__map) == 0) map = static_cast<LV2_URID_Map*>(features[i]->data);
    }
    if (map == nullptr) return nullptr;
    auto* s = new (std::nothrow) Sine;
    if (s == nullptr) return nullptr;
    s->rate = rate;
    s->midiEvent = map->map(map->handle, LV2_MIDI__MidiEvent);
    s->position = map->map(map->handle, LV2_TIME__Position);
    s->bpm = map->map(map->handle, LV2_TIME__beatsPerMinute);
    s->beat = map->map(map->handle, LV2_TIME__beat);
    s->beatsPerBar = map->map(map->handle, LV2_TIME__beatsPerBar);
    s->beatUnit = map->map(map->handle, LV2_TIME__beatUnit);
    s->speed = map->map(map->handle, LV2_TIME__speed);
    // Only the position fields start at -1; the three counters after kSpeed start at 0.
    for (uint32_t p = kTempo; p <= kSpeed; ++p) s->report[p] = -1;
    return s;
}

void connect(LV2_Handle h, uint32_t port, void* data) {
    if (port < kPortCount) static_cast<Sine*>(h)->ports[port] = data;
}

// The body is chosen by size alone, so a four-byte integer would be read as float bits.
// takePosition therefore reads beatUnit from the atom itself and ignores this result.
float numberOf(const LV2_Atom* a) {
    if (a == nullptr) return -1;
    switch (a->size) {
    case sizeof(float): return static_cast<float>(reinterpret_cast<const LV2_Atom_Float*>(a)->body);
    case sizeof(double): return static_cast<float>(reinterpret_cast<const LV2_Atom_Double*>(a)->body);
    default: return -1;
    }
}

// The position is counted even when it carries none of the known fields. A field that is absent
// keeps its earlier report, so -1 means it never came in a readable form.
void takePosition(Sine* s, const LV2_Atom_Object* obj) {
    s->report[kPositions] += 1;
    LV2_ATOM_OBJECT_FOREACH(obj, prop) {
        const LV2_Atom* v = &prop->value;
        const float x = numberOf(v);  // Float or Double
        if (prop->key == s->bpm) s->report[kTempo] = x;
        else if (prop->key == s->beat) s->report[kBeat] = x;
        else if (prop->key == s->beatsPerBar) s->report[kBeatsPerBar] = x;
        else if (prop->key == s->beatUnit) {
            // time:beatUnit is an integer.
            s->report[kBeatUnit] = v->size == 4 ? static_cast<float>(reinterpret_cast<const LV2_Atom_Int*>(v)->body)
                                                : static_cast<float>(reinterpret_cast<const LV2_Atom_Long*>(v)->body);
        } else if (prop->key == s->speed) s->report[kSpeed] = x;
    }
}

// For 93 3C 64 the channel is 3, the key 60 and the velocity 100, so held[3][60] goes up. With a
// last byte of 00 the same message counts as a note-off.
void takeMidi(Sine* s, const uint8_t* m, uint32_t size) {
    if (size < 3) return;
    const int ch = m[0] & 0x0F, key = m[1] & 0x7F;
    const uint8_t kind = m[0] & 0xF0;
    if (kind == 0x90 && m[2] > 0) {
        s->report[kNoteOns] += 1;
        ++s->held[ch][key];
        ++s->heldTotal;
    } else if (kind == 0x80 || kind == 0x90) {
        s->report[kNoteOffs] += 1;
        // An unmatched note-off is still reported, but must not lower the counts: a negative
        // heldTotal would keep a later note silent.
        if (s->held[ch][key] > 0) {
            --s->held[ch][key];
            --s->heldTotal;
        }
    }
}

// All events of the block are applied before any sample is made, and their frame times are not
// used. A note-on at frame 200 sounds from frame 0, and a note struck and released within one
// block is never heard.
void run(LV2_Handle h, uint32_t frames) {
    auto* s = static_cast<Sine*>(h);
    if (const auto* seq = static_cast<const LV2_Atom_Sequence*>(s->ports[kEvents])) {
        LV2_ATOM_SEQUENCE_FOREACH(seq, ev) {
            if (ev->body.type == s->midiEvent) {
                takeMidi(s, reinterpret_cast<const uint8_t*>(ev + 1), ev->body.size);
            } else {
                const auto* obj = reinterpret_cast<const LV2_Atom_Object*>(&ev->body);
                if (obj->body.otype == s->position) takePosition(s, obj);
            }
        }
    }
    const float level = s->ports[kLevel] ? *static_cast<const float*>(s->ports[kLevel]) : 0.25f;
    if (auto* out = static_cast<float*>(s->ports[kOut])) {
        const double step = 2 * M_PI * 440.0 / s->rate;
        for (uint32_t i = 0; i < frames; ++i) {
            out[i] = s->heldTotal > 0 ? level * static_cast<float>(std::sin(s->phase)) : 0.0f;
            // The phase runs on while silent, so a note starts wherever the sine then stands. At
            // 44100 Hz a step is about 0.063 radians, some 100 frames a period, and one
            // subtraction is enough to wrap it.
            s->phase += step;
            if (s->phase > 2 * M_PI) s->phase -= 2 * M_PI;
        }
    }
    // Reports go out after the events, so they include this block, even one of zero frames.
    for (uint32_t p = kTempo; p < kPortCount; ++p) {
        if (s->ports[p]) *static_cast<float*>(s->ports[p]) = s->report[p];
    }
}

void cleanup(LV2_Handle h) { delete static_cast<Sine*>(h); }

// The sine, then three descriptions a host must refuse (nwrefused.lv2): the
// same code under their URIs, so a host that skipped its checks would load them.
const LV2_Descriptor kDescriptors[] = {
    {"http://noteweave.test/lv2/sine", instantiate, connect, nullptr, run, nullptr, cleanup, nullptr},
    {"http://noteweave.test/lv2/needs-feature", instantiate, connect, nullptr, run, nullptr, cleanup, nullptr},
    {"http://noteweave.test/lv2/no-audio", instantiate, connect, nullptr, run, nullptr, cleanup, nullptr},
    {"http://noteweave.test/lv2/odd-port", instantiate, connect, nullptr, run, nullptr, cleanup, nullptr},
};

}  // namespace

// Indexes 0 to 3 give descriptors; null from 4 on tells the host that the list has ended.
extern "C" LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor(uint32_t index) {
    return index < sizeof kDescriptors / sizeof kDescriptors[0] ? &kDescriptors[index] : nullptr;
}
