// TrackModel: one part, one of the eight instrument lanes of a project: name,
// mute, voice, mixer and sound offsets (MIDI controller form, 64 no change),
// a hosted inter-app instrument, its colour, and the transient choice of what
// the part plays.
#pragma once

#include "model/Model.h"
#include "model/ModelFields.h"

namespace nw::model {

inline constexpr std::uint32_t kNoAudioUnit = 0xFFFFFFFF;

class TrackModel : public Model {
public:
    TrackModel();
    ModelClass modelClass() const override { return ModelClass::TrackModel; }

    std::string archiveClassName() const override { return "TrackModel"; }
    void encodeWithCoder(foundation::KeyedArchiver& coder) const override;
    void initWithCoder(foundation::KeyedUnarchiver& coder) override;

    // The 33 archived fields, in table order; the target's activePhrase and
    // isPlayable stay as they are.
    void copyModel(TrackModel& target) const;
    void clear();  // the 33 archived fields to their defaults

    static const FieldTable<TrackModel>& fields();

    NW_MODEL_PROPERTY(OptString, trackName, TrackName)
    NW_MODEL_PROPERTY(bool, muteSwitch, MuteSwitch)
    NW_MODEL_PROPERTY(bool, voiceLink, VoiceLink)
    NW_MODEL_PROPERTY(std::int64_t, trackVceMSB, TrackVceMSB)
    NW_MODEL_PROPERTY(std::int64_t, trackVceLSB, TrackVceLSB)
    NW_MODEL_PROPERTY(std::int64_t, trackVcePgm, TrackVcePgm)
    NW_MODEL_PROPERTY(std::int64_t, volume, Volume)
    NW_MODEL_PROPERTY(std::int64_t, pan, Pan)
    NW_MODEL_PROPERTY(std::int64_t, varDry, VarDry)
    NW_MODEL_PROPERTY(std::int64_t, varSend, VarSend)
    NW_MODEL_PROPERTY(std::int64_t, choSend, ChoSend)
    NW_MODEL_PROPERTY(std::int64_t, revSend, RevSend)
    NW_MODEL_PROPERTY(std::int64_t, filterCutoff, FilterCutoff)
    NW_MODEL_PROPERTY(std::int64_t, filterReso, FilterReso)
    NW_MODEL_PROPERTY(std::int64_t, aegAttack, AegAttack)
    NW_MODEL_PROPERTY(std::int64_t, aegDecay, AegDecay)
    NW_MODEL_PROPERTY(std::int64_t, aegRelease, AegRelease)
    NW_MODEL_PROPERTY(std::int64_t, vibratoRate, VibratoRate)
    NW_MODEL_PROPERTY(std::int64_t, vibratoDepth, VibratoDepth)
    NW_MODEL_PROPERTY(std::int64_t, vibratoDelay, VibratoDelay)
    NW_MODEL_PROPERTY(bool, portamentSwitch, PortamentSwitch)
    NW_MODEL_PROPERTY(std::int64_t, portamentTime, PortamentTime)
    NW_MODEL_PROPERTY(bool, monoPoly, MonoPoly)
    NW_MODEL_PROPERTY(std::int64_t, pitchBendRange, PitchBendRange)
    NW_MODEL_PROPERTY(std::int64_t, inputChannel, InputChannel)
    NW_MODEL_PROPERTY(std::int64_t, outputChannel, OutputChannel)
    NW_MODEL_PROPERTY(bool, internalSwitch, InternalSwitch)
    NW_MODEL_PROPERTY(bool, externalSwitch, ExternalSwitch)
    NW_MODEL_PROPERTY(std::int64_t, trackColor, TrackColor)
    NW_MODEL_PROPERTY(std::uint32_t, interAppAudioType, InterAppAudioType)
    NW_MODEL_PROPERTY(std::uint32_t, interAppAudioSubType, InterAppAudioSubType)
    NW_MODEL_PROPERTY(std::uint32_t, interAppAudioManufacturer, InterAppAudioManufacturer)
    NW_MODEL_PROPERTY(std::int64_t, interAppAudioOutChannel, InterAppAudioOutChannel)
    // Transient, never archived and never copied.
    NW_MODEL_PROPERTY(std::int64_t, activePhrase, ActivePhrase)
    NW_MODEL_PROPERTY(bool, isPlayable, IsPlayable)
};

}  // namespace nw::model
