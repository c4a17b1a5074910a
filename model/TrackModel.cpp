/*
 * Holds the settings of one part in a single static table, which the constructor, archiving,
 * copying and clearing all walk. Two filters of use divide the work: construction passes the whole
 * table, while copyModel() and clear() pass only the archived fields. What the part is currently
 * playing therefore survives both a copy into it and a clear. Undo relies on copyModel() and so
 * leaves that choice alone too.
 */
#include "model/TrackModel.h"

#include "model/ModelCoding.h"

namespace nw::model {

const FieldTable<TrackModel>& TrackModel::fields() {
    using M = TrackModel;
    using I = std::int64_t;
    constexpr Write A = Write::Always, D = Write::UnlessDefault, T = Write::Transient;
    // Adding a setting means adding a row here as well as the property in the header; without the
    // row, neither copying nor clearing would reach it. The last two rows are Transient and have a
    // null key, since they have no place in an archive. The key strings must stay as they are for
    // saved data to be found again.
    static const FieldTable<M> table{
        field("trackName", "CODE_KEY_TRACK_NAME", A, &M::trackName_, OptString{}),
        field("muteSwitch", "CODE_KEY_MUTESW", D, &M::muteSwitch_, false),
        field("voiceLink", "CODE_KEY_VCELINK", D, &M::voiceLink_, false),
        field("trackVceMSB", "CODE_KEY_BANKMSB", D, &M::trackVceMSB_, I{0}),
        field("trackVceLSB", "CODE_KEY_BANKLSB", D, &M::trackVceLSB_, I{0}),
        field("trackVcePgm", "CODE_KEY_PROGRAM", D, &M::trackVcePgm_, I{0}),
        field("volume", "CODE_KEY_VOLUME", D, &M::volume_, I{100}),
        field("pan", "CODE_KEY_PAN", D, &M::pan_, I{64}),
        field("varDry", "CODE_KEY_VARDRY", D, &M::varDry_, I{127}),
        field("varSend", "CODE_KEY_VARSEND", D, &M::varSend_, I{0}),
        field("choSend", "CODE_KEY_CHOSEND", D, &M::choSend_, I{0}),
        field("revSend", "CODE_KEY_REVSEND", D, &M::revSend_, I{40}),
        field("filterCutoff", "CODE_KEY_FLT_CUTOFF", D, &M::filterCutoff_, I{64}),
        field("filterReso", "CODE_KEY_FLT_RESO", D, &M::filterReso_, I{64}),
        field("aegAttack", "CODE_KEY_AEG_ATK", D, &M::aegAttack_, I{64}),
        field("aegDecay", "CODE_KEY_AEG_DCY", D, &M::aegDecay_, I{64}),
        field("aegRelease", "CODE_KEY_AEG_REL", D, &M::aegRelease_, I{64}),
        field("vibratoRate", "CODE_KEY_VIB_RATE", D, &M::vibratoRate_, I{64}),
        field("vibratoDepth", "CODE_KEY_VIB_DPT", D, &M::vibratoDepth_, I{64}),
        field("vibratoDelay", "CODE_KEY_VIB_DLY", D, &M::vibratoDelay_, I{64}),
        field("portamentSwitch", "CODE_KEY_PORTA_SW", D, &M::portamentSwitch_, false),
        field("portamentTime", "CODE_KEY_PORTA_TIME", D, &M::portamentTime_, I{0}),
        field("monoPoly", "CODE_KEY_MONOPOLY", D, &M::monoPoly_, true),
        field("pitchBendRange", "CODE_KEY_PB_RANGE", D, &M::pitchBendRange_, I{2}),
        field("inputChannel", "CODE_KEY_INCH", D, &M::inputChannel_, I{0}),
        field("outputChannel", "CODE_KEY_OUTCH", D, &M::outputChannel_, I{0}),
        field("internalSwitch", "CODE_KEY_INTSW", D, &M::internalSwitch_, true),
        field("externalSwitch", "CODE_KEY_EXTSW", D, &M::externalSwitch_, false),
        field("trackColor", "CODE_KEY_TRACKCOLOR", D, &M::trackColor_, I{-1}),
        field("interAppAudioType", "CODE_KEY_INTERAPPAUDIO_TYPE", D, &M::interAppAudioType_, kNoAudioUnit),
        field("interAppAudioSubType", "CODE_KEY_INTERAPPAUDIO_SUBTYPE", D, &M::interAppAudioSubType_, kNoAudioUnit),
        field("interAppAudioManufacturer", "CODE_KEY_INTERAPPAUDIO_MANUFACTURER", D,
              &M::interAppAudioManufacturer_, kNoAudioUnit),
        field("interAppAudioOutChannel", "CODE_KEY_INTERAPPAUDIO_OUTCHANNEL", D, &M::interAppAudioOutChannel_, I{0}),
        field("activePhrase", nullptr, T, &M::activePhrase_, I{-1}),
        field("isPlayable", nullptr, T, &M::isPlayable_, true),
    };
    return table;
}

// No filter is passed here, so the transient defaults, activePhrase -1 and isPlayable true, belong
// to construction and are not restored by clear().
TrackModel::TrackModel() { Fields::initialise(*this, fields()); }

void TrackModel::encodeWithCoder(foundation::KeyedArchiver& coder) const { Coding::encode(*this, coder, fields()); }

void TrackModel::initWithCoder(foundation::KeyedUnarchiver& coder) { Coding::decode(*this, coder, fields()); }

// The target keeps its own activePhrase: copying a track with 2 into one with 5 leaves 5.
void TrackModel::copyModel(TrackModel& target) const { Fields::copy(*this, target, fields(), archivedFields); }

// A cleared part that had isPlayable false still has it false afterwards.
void TrackModel::clear() { Fields::reset(*this, fields(), archivedFields); }

}  // namespace nw::model
