// nw-sf2tbl IN.sf2 OUT.tbl --voices VOICES.json [--verbose]
// Converts a General MIDI SoundFont into our wave table and writes the
// built-in voice list beside it. Presets, zones, stereo pairs, attenuation,
// pan, tuning, envelopes, LFOs, filters and exclusive classes are mapped as
// far as the records hold them (scale tuning as a share of the key follow);
// what cannot be expressed is counted (one summary line, the list with
// --verbose). Voices carry our General MIDI names.
// A zone's initial attenuation is applied at 0.4 of its value, as the players
// the General MIDI SoundFonts are voiced on apply it: in full, a piano sits
// about 8 dB and some cymbals over 10 dB below the rest of the set.
// Both files are replaced together or not at all.
#include "GeneralMidiNames.h"
#include "Sf2Reader.h"

#include "platform/foundation/AtomicFile.h"
#include "tools/common/Tool.h"

#include "sources_softsynth/SetupMemory.h"
#include "sources_softsynth/SvtgTables.h"
#include "sources_softsynth/WaveTableBuilder.h"
#include "sources_softsynth/drivers/DrvCh.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <map>

using namespace nwtbl;

namespace {

constexpr nw::tools::ToolSpec kSpec{
    "nw-sf2tbl", "nw-sf2tbl IN.sf2 OUT.tbl --voices VOICES.json [--verbose]",
    "  converts a General MIDI SoundFont into a wave table and its voice list\n"
    "  --verbose  list each kind of SoundFont data the table cannot express, with its count"};

// What the table approximates or leaves out, by kind.
struct Log {
    std::map<std::string, int> counts;
    void note(const std::string& what, int n = 1) { counts[what] += n; }
    void print(bool verbose) const {
        if (verbose)
            for (const auto& [what, n] : counts) std::cerr << "nw-sf2tbl: " << what << ": " << n << "\n";
    }
    std::string summary() const {
        if (counts.empty()) return "";
        int items = 0;
        for (const auto& entry : counts) items += entry.second;
        return "; " + std::to_string(items) + " details of " + std::to_string(counts.size()) +
               " kinds approximated (--verbose lists them)";
    }
};

// One playable zone: a preset zone combined with an instrument zone.
struct Merged {
    std::array<int32_t, sf2::GenCount> g {};
    uint8_t keyLo, keyHi, velLo, velHi;
    int sample;
    bool consumed = false;
    int companion = -1;  // index of the right-channel zone
};

int32_t instValue(const sf2::Zone& z, const sf2::Zone& global, int g) {
    if (z.set[g]) return z.gen[g];
    if (global.set[g]) return global.gen[g];
    return sf2::DefaultGen(g);
}

int32_t presetValue(const sf2::Zone& z, const sf2::Zone& global, int g) {
    if (z.set[g]) return z.gen[g];
    if (global.set[g]) return global.gen[g];
    return 0;
}

bool additive(int g) {
    switch (g) {
    case sf2::StartOffset: case sf2::EndOffset: case sf2::StartLoopOffset: case sf2::EndLoopOffset:
    case sf2::StartCoarse: case sf2::EndCoarse: case sf2::StartLoopCoarse: case sf2::EndLoopCoarse:
    case sf2::Keynum: case sf2::Velocity: case sf2::SampleId: case sf2::SampleModes: case sf2::ExclusiveClass:
    case sf2::RootKey: case sf2::InstrumentId: return false;
    default: return true;
    }
}

// The LFO speed index whose speed (0.01 Hz) is nearest.
int LfoSpeedIndex(double centiHz) {
    int best = 2;
    for (int x = 2; x <= 93; ++x)
        if (std::abs(DrvLfoSpeed(x) - centiHz) < std::abs(DrvLfoSpeed(best) - centiHz)) best = x;
    return best;
}
double seconds(int32_t timecents) { return std::pow(2.0, std::clamp(timecents, -12000, 8000) / 1200.0); }
uint8_t attenuationSteps(double centibels) {
    return static_cast<uint8_t>(std::clamp(std::lround(centibels / 3.75), 0L, 255L));
}
// The share of a zone's initial attenuation that the table applies.
constexpr double kAttenuationShare = 0.4;
int8_t clampS8(long v, long lo = -128, long hi = 127) { return static_cast<int8_t>(std::clamp(v, lo, hi)); }

const char* kCategories[16] = {"Piano", "Chromatic Percussion", "Organ", "Guitar", "Bass", "Strings",
                               "Ensemble", "Brass", "Reed", "Pipe", "Synth Lead", "Synth Pad",
                               "Synth Effects", "Ethnic", "Percussive", "Sound Effects"};

class Converter {
public:
    Converter(const sf2::SoundFont& sf, Log& log) : sf_(sf), log_(log) {}

    bool run(WaveTableBuilder& b, nlohmann::ordered_json& voices) {
        velocityCurve_ = b.addCurve(VelocityCurve());
        std::vector<const sf2::Preset*> order;
        for (const sf2::Preset& p : sf_.presets) order.push_back(&p);
        std::stable_sort(order.begin(), order.end(), [](auto* a, auto* c) {
            return std::make_pair(a->bank, a->program) < std::make_pair(c->bank, c->program);
        });
        std::map<std::pair<int, int>, bool> seen;
        for (const sf2::Preset* p : order) {
            if (p->bank > 128 || p->program > 127) {
                log_.note("presets outside banks 0-128 skipped");
                continue;
            }
            int msb = p->bank == 128 ? 127 : 0, lsb = p->bank == 128 ? 0 : p->bank;
            if (!seen.emplace(std::make_pair(p->bank, p->program), true).second) {
                log_.note("duplicate presets skipped");
                continue;
            }
            int v = convertPreset(b, *p);
            if (v < 0) continue;
            b.map(msb, lsb, p->program, v);
            voices.push_back({{"name", GeneralMidiVoiceName(p->bank, p->program)},
                              {"category", p->bank == 128 ? "Drum Kit" : kCategories[p->program / 8]},
                              {"msb", msb},
                              {"lsb", lsb},
                              {"program", p->program}});
        }
        b.alias(121, 0);
        b.alias(120, 127);
        // The banks a GS reset selects on every part.
        b.alias(119, 0);
        b.alias(118, 127);
        return true;
    }

private:
    int sampleData(WaveTableBuilder& b, int s) {
        auto it = dataOf_.find(s);
        if (it != dataOf_.end()) return it->second;
        const sf2::SampleHeader& h = sf_.samples[s];
        std::vector<int16_t> d(sf_.data.begin() + h.start, sf_.data.begin() + h.end);
        int id = b.addSampleData(std::move(d));
        dataOf_[s] = id;
        return id;
    }

    std::vector<Merged> merge(const sf2::Preset& p) {
        std::vector<Merged> out;
        for (const sf2::Zone& pz : p.zones) {
            int inst = pz.gen[sf2::InstrumentId];
            if (inst < 0 || inst >= static_cast<int>(sf_.instruments.size())) {
                log_.note("zones naming a missing instrument");
                continue;
            }
            const sf2::Instrument& ins = sf_.instruments[inst];
            uint8_t pkLo = pz.set[sf2::KeyRange] || !p.global.set[sf2::KeyRange] ? pz.keyLo : p.global.keyLo;
            uint8_t pkHi = pz.set[sf2::KeyRange] || !p.global.set[sf2::KeyRange] ? pz.keyHi : p.global.keyHi;
            uint8_t pvLo = pz.set[sf2::VelRange] || !p.global.set[sf2::VelRange] ? pz.velLo : p.global.velLo;
            uint8_t pvHi = pz.set[sf2::VelRange] || !p.global.set[sf2::VelRange] ? pz.velHi : p.global.velHi;
            for (const sf2::Zone& iz : ins.zones) {
                Merged m;
                for (int g = 0; g < sf2::GenCount; ++g) {
                    m.g[g] = instValue(iz, ins.global, g);
                    if (additive(g)) m.g[g] += presetValue(pz, p.global, g);
                }
                uint8_t ikLo = iz.set[sf2::KeyRange] ? iz.keyLo : ins.global.keyLo;
                uint8_t ikHi = iz.set[sf2::KeyRange] ? iz.keyHi : ins.global.keyHi;
                uint8_t ivLo = iz.set[sf2::VelRange] ? iz.velLo : ins.global.velLo;
                uint8_t ivHi = iz.set[sf2::VelRange] ? iz.velHi : ins.global.velHi;
                m.keyLo = std::max(pkLo, ikLo);
                m.keyHi = std::min<uint8_t>(std::min(pkHi, ikHi), 127);
                m.velLo = std::max(pvLo, ivLo);
                m.velHi = std::min<uint8_t>(std::min(pvHi, ivHi), 127);
                m.sample = iz.gen[sf2::SampleId];
                if (m.keyLo > m.keyHi || m.velLo > m.velHi) continue;
                if (m.sample < 0 || m.sample >= static_cast<int>(sf_.samples.size())) {
                    log_.note("zones naming a missing sample");
                    continue;
                }
                const sf2::SampleHeader& h = sf_.samples[m.sample];
                // end - start only once end > start: a start near 2^32 must not wrap.
                if ((h.type & 0x8000) || h.end <= h.start || h.end - h.start <= 1 || h.end > sf_.data.size()) {
                    log_.note("zones with ROM or empty samples skipped");
                    continue;
                }
                if (iz.modulators + pz.modulators) log_.note("modulators not expressed", iz.modulators + pz.modulators);
                out.push_back(m);
            }
        }
        // Stereo pairs: a left sample zone takes the zone of its linked right
        // sample over the same ranges as its companion.
        for (size_t i = 0; i < out.size(); ++i) {
            const sf2::SampleHeader& h = sf_.samples[out[i].sample];
            if (!(h.type & 4) || out[i].consumed) continue;
            for (size_t j = 0; j < out.size(); ++j) {
                if (j == i || out[j].consumed || out[j].sample != h.link) continue;
                if (out[j].keyLo != out[i].keyLo || out[j].keyHi != out[i].keyHi || out[j].velLo != out[i].velLo ||
                    out[j].velHi != out[i].velHi)
                    continue;
                out[i].companion = static_cast<int>(j);
                out[j].consumed = true;
                break;
            }
        }
        return out;
    }

    // The zone's root key: its override, else the sample's original pitch.
    uint8_t rootKey(const Merged& m) const {
        const sf2::SampleHeader& h = sf_.samples[m.sample];
        const int root = m.g[sf2::RootKey] >= 0 ? m.g[sf2::RootKey] : (h.pitch <= 127 ? h.pitch : 60);
        return static_cast<uint8_t>(std::clamp(root, 0, 127));
    }

    WaveSpec waveFor(WaveTableBuilder& b, const Merged& m) {
        const sf2::SampleHeader& h = sf_.samples[m.sample];
        WaveSpec w;
        w.width = 2;
        w.data = sampleData(b, m.sample);
        uint32_t len = h.end - h.start;
        if (m.g[sf2::StartOffset] || m.g[sf2::EndOffset] || m.g[sf2::StartCoarse] || m.g[sf2::EndCoarse])
            log_.note("sample start/end offsets not expressed");
        int mode = m.g[sf2::SampleModes] & 3;
        int64_t ls = int64_t(h.loopStart) - h.start + m.g[sf2::StartLoopOffset] + 32768LL * m.g[sf2::StartLoopCoarse];
        int64_t le = int64_t(h.loopEnd) - h.start + m.g[sf2::EndLoopOffset] + 32768LL * m.g[sf2::EndLoopCoarse];
        if (mode == 1 || mode == 3) {
            if (ls >= 0 && le > ls + 1 && le <= len) {
                w.looped = true;
                w.loopStart = static_cast<uint32_t>(ls);
                w.loopEnd = static_cast<uint32_t>(le);
                if (mode == 3) log_.note("loop-until-release played as a plain loop");
            } else {
                log_.note("bad loops played one-shot");
            }
        }
        w.rootKey = rootKey(m);
        // The nearest semitone, and the rest (within 50 cents) in the fine
        // index's steps of 25/32 cent.
        long cents = 100L * m.g[sf2::CoarseTune] + m.g[sf2::FineTune] + h.correction;
        long semitones = std::lround(cents / 100.0);
        if (semitones < -64 || semitones > 63) log_.note("tunings beyond 64 semitones limited");
        w.coarse = clampS8(semitones, -64, 63);
        w.fine = clampS8(std::lround((cents - 100 * semitones) * 32 / 25.0), -64, 63);
        w.rate = h.rate ? h.rate : 44100;
        w.pan = static_cast<uint8_t>(std::clamp(64 + std::lround(std::clamp(m.g[sf2::Pan], -500, 500) * 63 / 500.0), 0L, 127L));
        if (m.g[sf2::ScaleTuning] == 0) w.fixedPitch = true;
        if (m.g[sf2::Keynum] >= 0 || m.g[sf2::Velocity] >= 0) log_.note("fixed key or velocity not expressed");
        w.noteLow = m.keyLo;
        w.noteHigh = m.keyHi;
        w.velLow = m.velLo;
        w.velHigh = m.velHi;
        return w;
    }

    ElementBlocks blocksFor(const Merged& m) {
        ElementBlocks blk = DefaultBlocks();
        const auto& g = m.g;
        // Amplitude envelope: from silence through the attack to the zone's
        // attenuation, held there (a first decay between equal levels: one
        // covers half a full range in its table time, so the rate whose time
        // is twice the hold), then the decay to the sustain level. The zone's
        // attenuation, at its 0.4 share (see the header), rides on every level.
        uint8_t* c = blk.c.data();
        const int att = attenuationSteps(std::clamp(g[sf2::Attenuation], 0, 1440) * kAttenuationShare);
        const int sustain = std::min(255, att + attenuationSteps(std::clamp(g[sf2::SustainVolEnv], 0, 1440)));
        const double hold = seconds(g[sf2::HoldVolEnv]);
        c[kAegRate1] = static_cast<uint8_t>(SvtgRateIndex(kSvtgTables.A, seconds(g[sf2::AttackVolEnv])));
        c[kAegRate2] = static_cast<uint8_t>(hold < 0.002 ? 127 : SvtgRateIndex(kSvtgTables.B, 2 * hold));
        c[kAegRate3] = static_cast<uint8_t>(SvtgRateIndex(kSvtgTables.B, seconds(g[sf2::DecayVolEnv])));
        c[kAegRate4] = 0;  // the sustain holds
        c[kAegRelease] = c[kAegReleaseDamper] =
            static_cast<uint8_t>(SvtgRateIndex(kSvtgTables.C, seconds(g[sf2::ReleaseVolEnv]), true, 1));
        c[kAegLevel0] = 255;
        c[kAegLevel1] = c[kAegLevel2] = static_cast<uint8_t>(att);
        c[kAegLevel3] = static_cast<uint8_t>(sustain);
        // The volume envelope's delay is the key-on delay (1/100 s).
        if (g[sf2::DelayVolEnv] > -12000)
            wr16(blk.keyRange() + kKrDelay,
                 static_cast<uint16_t>(std::min(2000L, std::lround(seconds(g[sf2::DelayVolEnv]) * 100))));
        // The SoundFont's default velocity response, on every zone.
        wr16(c + kAegCurveVel, static_cast<uint16_t>(velocityCurve_));
        c[kAegVelDepth] = 0xF0;
        if (g[sf2::KeyToVolEnvHold] || g[sf2::KeyToVolEnvDecay] || g[sf2::KeyToModEnvHold] || g[sf2::KeyToModEnvDecay])
            log_.note("key-scaled envelope times not expressed");
        // Pitch envelope from the modulation envelope: levels in cents at full
        // depth (64), rising to the amount and decaying to its sustain share.
        if (const int amount = std::clamp(g[sf2::ModEnvToPitch], -2400, 2400)) {
            uint8_t* pb = blk.b.data();
            pb[kPegDepth] = 64;
            pb[kPegRate1] = static_cast<uint8_t>(SvtgRateIndex(kSvtgTables.A, seconds(g[sf2::AttackModEnv])));
            pb[kPegRate2] = static_cast<uint8_t>(SvtgRateIndex(kSvtgTables.B, seconds(g[sf2::DecayModEnv])));
            pb[kPegRate3] = 0;
            pb[kPegRelease] = static_cast<uint8_t>(SvtgRateIndex(kSvtgTables.C, seconds(g[sf2::ReleaseModEnv]), true, 1));
            const int held = amount - amount * std::clamp(g[sf2::SustainModEnv], 0, 1000) / 1000;
            wr16(pb + kPegLevel1, static_cast<uint16_t>(amount));
            wr16(pb + kPegLevel2, static_cast<uint16_t>(held));
            wr16(pb + kPegLevel3, static_cast<uint16_t>(held));
            if (g[sf2::DelayModEnv] > -12000)
                wr16(pb + kPegDelay, static_cast<uint16_t>(std::min(1000L, std::lround(seconds(g[sf2::DelayModEnv]) * 100))));
        }
        // Filter and the filter envelope.
        uint8_t* d = blk.d.data();
        int fc = g[sf2::FilterFc], q = std::clamp(g[sf2::FilterQ], 0, 960);
        if (fc < 13500 || q > 0 || g[sf2::ModEnvToFilterFc] || g[sf2::ModLfoToFilterFc]) {
            d[kDcfSwitch] = 1;
            d[kDcf0 + kDcfType] = 0;
            double hz = 8.176 * std::pow(2.0, std::clamp(fc, 1500, 13500) / 1200.0);
            wr16(d + kDcf0 + kDcfCutoff, static_cast<uint16_t>(HzToCutoffWord(hz)));
            double damping = std::min(2.0, 1.41421356 / std::pow(10.0, q / 200.0));
            d[kDcf0 + kDcfResonance] = static_cast<uint8_t>(ResonanceByteForDamping(damping));
            d[kDcf0 + kDcfLevel] = 48;
            if (g[sf2::ModEnvToFilterFc]) {
                // Depth 64: the levels are the amount in cents.
                d[kFegDepth] = 64;
                d[kFegRate1] = static_cast<uint8_t>(SvtgRateIndex(kSvtgTables.A, seconds(g[sf2::AttackModEnv])));
                d[kFegRate2] = static_cast<uint8_t>(SvtgRateIndex(kSvtgTables.B, seconds(g[sf2::DecayModEnv])));
                d[kFegRelease] = d[kFegReleaseHold] =
                    static_cast<uint8_t>(SvtgRateIndex(kSvtgTables.C, seconds(g[sf2::ReleaseModEnv]), true, 1));
                const int amount = std::clamp(g[sf2::ModEnvToFilterFc], -12000, 12000);
                const int held = amount - amount * std::clamp(g[sf2::SustainModEnv], 0, 1000) / 1000;
                // From 0 up to the amount, down to the sustain share, held.
                wr16(d + kFegLevel1 + 2, static_cast<uint16_t>(amount));
                wr16(d + kFegLevel1 + 4, static_cast<uint16_t>(held));
                wr16(d + kFegLevel1 + 6, static_cast<uint16_t>(held));
            }
        }
        // One LFO: vibrato rate when it drives pitch, else the modulation LFO's.
        uint8_t* a = blk.a.data();
        bool vib = g[sf2::VibLfoToPitch] != 0;
        bool mod = g[sf2::ModLfoToPitch] || g[sf2::ModLfoToFilterFc] || g[sf2::ModLfoToVolume];
        if (vib || mod) {
            int freq = vib ? g[sf2::FreqVibLfo] : g[sf2::FreqModLfo];
            int delay = vib ? g[sf2::DelayVibLfo] : g[sf2::DelayModLfo];
            double hz = 8.176 * std::pow(2.0, std::clamp(freq, -16000, 4500) / 1200.0);
            a[kLfoControl] = 2 | 0x40;  // triangle, restarted at each key-on
            a[kLfoSpeed] = static_cast<uint8_t>(LfoSpeedIndex(hz * 100));
            wr16(a + kLfoDelay, static_cast<uint16_t>(std::min(500L, std::lround(seconds(delay) * 100))));
            wr16(a + kLfoSwitches, 0xE000);  // every output waits for the delay
            int pitch = vib ? g[sf2::VibLfoToPitch] : g[sf2::ModLfoToPitch];
            wr16(a + kLfoPitch, static_cast<uint16_t>(std::clamp(std::abs(pitch), 0, 400)));
            wr16(a + kLfoFilter, static_cast<uint16_t>(std::clamp(std::abs(g[sf2::ModLfoToFilterFc]), 0, 4800)));
            a[kLfoAmp] = static_cast<uint8_t>(std::min<int>(128, attenuationSteps(std::abs(g[sf2::ModLfoToVolume]))));
            a[kLfoPolarity] = static_cast<uint8_t>((pitch < 0 ? 0x80 : 0) | (g[sf2::ModLfoToVolume] < 0 ? 0x40 : 0) |
                                                   (g[sf2::ModLfoToFilterFc] < 0 ? 0x20 : 0));
            if (vib && mod && g[sf2::FreqVibLfo] != g[sf2::FreqModLfo]) log_.note("two LFO rates merged into one");
            if (vib && g[sf2::ModLfoToPitch]) log_.note("modulation LFO pitch depth dropped beside vibrato");
        }
        // Scale tuning other than a semitone a key: the pitch follows the key
        // by that share of the distance from the zone's root key (0 is the
        // wave's fixed pitch).
        if (const int scale = g[sf2::ScaleTuning]; scale != 100 && scale != 0) {
            if (scale < 0 || scale > kMaxFollowShare) log_.note("scale tunings beyond 0-200 cents limited");
            blk.keyRange()[kKrCentre] = rootKey(m);
            blk.keyRange()[kKrFollow] = kFollowByShare;
            blk.keyRange()[kKrFollowShare] = static_cast<uint8_t>(std::clamp(scale, 0, kMaxFollowShare));
        }
        blk.sub()[kSubExclusive] = static_cast<uint8_t>(std::clamp(g[sf2::ExclusiveClass], 0, 127));
        if (g[sf2::ReverbSend] || g[sf2::ChorusSend]) ++sendZones_;
        return blk;
    }

    int convertPreset(WaveTableBuilder& b, const sf2::Preset& p) {
        std::vector<Merged> zones = merge(p);
        bool drum = p.bank == 128;
        struct Elem {
            int channels;
            std::vector<int> zones;
        };
        std::vector<Elem> elems;
        auto overlaps = [&](const Merged& a, const Merged& c) {
            return a.keyLo <= c.keyHi && c.keyLo <= a.keyHi && a.velLo <= c.velHi && c.velLo <= a.velHi;
        };
        for (size_t i = 0; i < zones.size(); ++i) {
            if (zones[i].consumed) continue;
            int ch = zones[i].companion >= 0 ? 2 : 1;
            Elem* target = nullptr;
            for (Elem& e : elems) {
                if (e.channels != ch || e.zones.size() == kMaxWavesPerElement) continue;
                bool clash = false;
                for (int z : e.zones) clash = clash || overlaps(zones[z], zones[i]);
                if (!clash) {
                    target = &e;
                    break;
                }
            }
            if (!target) {
                if (elems.size() == kMaxElementsPerVoice) {
                    log_.note("layers beyond 32 elements dropped");
                    continue;
                }
                elems.push_back({ch, {}});
                target = &elems.back();
            }
            target->zones.push_back(static_cast<int>(i));
        }
        if (elems.empty()) {
            log_.note("presets without playable zones skipped");
            return -1;
        }
        VoiceSpec v;
        v.name = GeneralMidiVoiceName(p.bank, p.program);
        v.drum = drum;
        v.hold = drum ? 0 : 0x30;  // sustain holds melodic notes
        DrumTable table {};
        // A note's alternate group is its zones' exclusive class: 0 (none)
        // unless a zone gives one. The fallback's 64 would put every note of
        // the kit in one group, so each hit would cut all the others.
        std::array<bool, kDrumNoteCount> grouped {};
        if (drum) {
            for (int k = 0; k < kDrumNoteCount; ++k) {
                uint8_t* row = table.data() + k * 24;
                std::memcpy(row, kDrumFallbackPrm, 24);
                // Every drum note plays at pitch note 60 plus its coarse and
                // fine tune; the kit's zones are rooted at their own keys, so
                // the coarse tune moves each note back to its own pitch.
                row[0] = static_cast<uint8_t>(64 + kDrumNoteFirst + k - 60);
                row[1] = 64;
                row[2] = 127;  // full level: 64 would take 12 dB off every hit
            }
        }
        for (const Elem& e : elems) {
            ElementSpec es;
            es.blockBits = kBitA | kBitB | kBitC | kBitD;  // every zone keeps its own parameters
            es.channels = static_cast<uint8_t>(e.channels);
            for (int zi : e.zones) {
                const Merged& m = zones[zi];
                WaveSpec w = waveFor(b, m);
                int node = b.addWave(w);
                if (m.companion >= 0) {
                    int right = b.addWave(waveFor(b, zones[m.companion]));
                    b.setCompanion(node, right);
                }
                WaveEntrySpec we;
                we.list = b.addList({node});
                we.noteLow = m.keyLo;
                we.noteHigh = m.keyHi;
                we.velLow = m.velLo;
                we.velHigh = m.velHi;
                we.own = blocksFor(m);
                we.ownZone = true;
                es.waves.push_back(we);
                if (drum) {
                    int cls = std::clamp(m.g[sf2::ExclusiveClass], 0, 127);
                    for (int note = std::max<int>(m.keyLo, kDrumNoteFirst); note <= std::min<int>(m.keyHi, kDrumNoteLast); ++note)
                        if (cls || !grouped[note - kDrumNoteFirst]) {
                            table[(note - kDrumNoteFirst) * 24 + 3] = static_cast<uint8_t>(cls);
                            grouped[note - kDrumNoteFirst] = true;
                        }
                }
            }
            SlotSpec s;
            s.element = b.addElement(std::move(es));
            v.slots.push_back(s);
        }
        if (drum) v.drumTable = static_cast<uint16_t>(b.addDrumTable(table));
        return b.addVoice(std::move(v));
    }

public:
    int sendZones_ = 0;

private:
    // The default velocity-to-attenuation response of a SoundFont, 40 log10
    // (127 / v) dB, as a level curve read at velocity - 1 with depth 15 (an
    // offset of twice the negated value, in 0.375 dB steps).
    static std::array<uint8_t, kCurveSize> VelocityCurve() {
        std::array<uint8_t, kCurveSize> c {};
        for (int i = 0; i < 128; ++i) {
            const double db = 40.0 * std::log10(127.0 / (i + 1));
            const long steps = std::clamp(std::lround(db / 0.375 / 2.0), 0L, 128L);
            c[static_cast<size_t>(i)] = static_cast<uint8_t>(256 - steps) ;
        }
        return c;
    }
    int velocityCurve_ = 0xFFFF;

private:
    const sf2::SoundFont& sf_;
    Log& log_;
    std::map<int, int> dataOf_;
};

int run(const nw::tools::Args& args) {
    std::string in, out, voicesPath;
    bool verbose = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--voices") {
            if (i + 1 == args.size()) return nw::tools::usageError(kSpec, "--voices needs a file");
            voicesPath = args[++i];
        } else if (a == "--verbose") {
            verbose = true;
        } else if (a.size() > 1 && a[0] == '-') {
            return nw::tools::usageError(kSpec, "unknown option " + a);
        } else if (in.empty()) {
            in = a;
        } else if (out.empty()) {
            out = a;
        } else {
            return nw::tools::usageError(kSpec, "too many files");
        }
    }
    if (in.empty() || out.empty() || voicesPath.empty())
        return nw::tools::usageError(kSpec, "a SoundFont, a table and --voices are needed");
    sf2::SoundFont sf;
    std::string error;
    if (!sf2::Read(in, &sf, &error)) return nw::tools::failure(kSpec, error);
    Log log;
    WaveTableBuilder builder;
    nlohmann::ordered_json voices = nlohmann::ordered_json::array();
    Converter conv(sf, log);
    conv.run(builder, voices);
    if (conv.sendZones_) log.note("zone reverb/chorus sends not expressed (drum kits keep the setup's)", conv.sendZones_);
    std::vector<uint8_t> image = builder.build(&error);
    if (image.empty()) return nw::tools::failure(kSpec, "cannot build the table from " + in + ": " + error);
    const std::string json = voices.dump(1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
    // Both files staged first; the voice list goes in place, then the table,
    // so a table is never left beside a voice list of another build.
    nw::foundation::StagedFile table, list;
    if (!table.stage(out, image.data(), image.size(), &error) || !list.stage(voicesPath, json.data(), json.size(), &error) ||
        !list.commit(&error) || !table.commit(&error))
        return nw::tools::failure(kSpec, error);
    log.print(verbose);
    std::cerr << "nw-sf2tbl: " << voices.size() << " voices, " << image.size() << " bytes" << log.summary() << "\n";
    return 0;
}

}  // namespace

int main(int argc, char** argv) { return nw::tools::runTool(kSpec, argc, argv, run); }
