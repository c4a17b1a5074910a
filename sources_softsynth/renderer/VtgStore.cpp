#include "sources_softsynth/renderer/VtgStore.h"

namespace ksyn::spcm::svtg {

namespace {

int16_t S16(int32_t v) { return static_cast<int16_t>(v); }

int16_t* EgField(VtgModEg& eg, int i) {
    switch (i) {
        case 0: return &eg.delay;
        case 1: case 2: case 3: return &eg.rate[i - 1];
        case 4: return &eg.releaseRate;
        case 5: case 6: case 7: return &eg.level[i - 5];
        default: return &eg.releaseLevel;
    }
}

}  // namespace

bool VtgStore(VtgChnl& rec, VtgField field, int32_t value, int unit) {
    const bool filterField =
        field == VtgField::FilterCutoff || field == VtgField::FilterResonance || field == VtgField::FilterGlide;
    if (unit != 0 && !(filterField && unit == 1)) return false;
    VtgFilter& filter = unit == 1 ? rec.filter1 : rec.filter;
    VtgLfo& lfo = rec.lfo;
    switch (field) {
        case VtgField::Connection: rec.connection = value; break;
        case VtgField::Send0: case VtgField::Send1: case VtgField::Send2: case VtgField::Send3:
            rec.send[int(field) - int(VtgField::Send0)] = S16(value);
            break;
        case VtgField::PanLeft: rec.panLeft = S16(value); break;
        case VtgField::PanRight: rec.panRight = S16(value); break;
        case VtgField::LfoDelay: rec.lfoDelay = S16(value); break;
        case VtgField::LfoFade: rec.lfoFade = S16(value); break;
        case VtgField::LfoSpeed: lfo.speed = value; break;
        case VtgField::Level: rec.level = S16(value); break;
        case VtgField::LevelRate: rec.levelRate = S16(value); break;
        case VtgField::AegDamper: rec.aegDamper = static_cast<uint8_t>(value); break;
        case VtgField::AegKeyOffMode: rec.aegKeyOffMode = value; break;
        case VtgField::AegAttackRate: rec.aegAttackRate = S16(value); break;
        case VtgField::AegDecay1Rate: rec.aegDecay1Rate = S16(value); break;
        case VtgField::AegDecay2Rate: rec.aegDecay2Rate = S16(value); break;
        case VtgField::AegDecay3Rate: rec.aegDecay3Rate = S16(value); break;
        case VtgField::AegReleaseRate: rec.aegReleaseRate = static_cast<uint16_t>(value); break;
        case VtgField::AegDecay1Level: rec.aegDecay1Level = S16(value); break;
        case VtgField::AegDecay2Level: rec.aegDecay2Level = S16(value); break;
        case VtgField::FilterCutoff: filter.cutoff = S16(value); break;
        case VtgField::FilterResonance: filter.resonance = S16(value); break;
        case VtgField::FilterGlide: filter.glide = S16(value); break;
        case VtgField::Pitch: rec.pitch = S16(value); break;
        case VtgField::LfoCtrlPitch: lfo.ctrlPitch = S16(value); break;
        case VtgField::LfoCtrlAmp: lfo.ctrlAmp = S16(value); break;
        case VtgField::LfoCtrlFilter: lfo.ctrlFilter = S16(value); break;
        case VtgField::LfoSmoothing: lfo.smoothing = S16(value); break;
        case VtgField::LfoVoicePitch: lfo.voicePitch = S16(value); break;
        case VtgField::LfoVoiceAmp: lfo.voiceAmp = S16(value); break;
        case VtgField::LfoVoiceFilter: lfo.voiceFilter = S16(value); break;
        case VtgField::PegDelay: case VtgField::PegRate1: case VtgField::PegRate2: case VtgField::PegRate3:
        case VtgField::PegReleaseRate: case VtgField::PegLevel1: case VtgField::PegLevel2:
        case VtgField::PegLevel3: case VtgField::PegReleaseLevel:
            *EgField(rec.peg, int(field) - int(VtgField::PegDelay)) = S16(value);
            break;
        case VtgField::FegDelay: case VtgField::FegRate1: case VtgField::FegRate2: case VtgField::FegRate3:
        case VtgField::FegReleaseRate: case VtgField::FegLevel1: case VtgField::FegLevel2:
        case VtgField::FegLevel3: case VtgField::FegReleaseLevel:
            *EgField(rec.feg, int(field) - int(VtgField::FegDelay)) = S16(value);
            break;
        case VtgField::PegPitchOffset: rec.peg.pitchOffset = S16(value); break;
        case VtgField::GlideRate: rec.glide.rate = S16(value); break;
        case VtgField::GlideOffset: rec.glide.offset = S16(value); break;
        case VtgField::EqBand0: case VtgField::EqBand1: return false;
    }
    return true;
}

}  // namespace ksyn::spcm::svtg
