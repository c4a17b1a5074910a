/*
 * Keeps the app-wide settings behind one field table that drives defaults, archiving, copying and
 * resetting. Values live in plain members. Three of them are mirrored into atomics so that other
 * threads can read them: a store calls didStore(), which calls publish() when a mirrored value may
 * have changed. The constructor publishes once itself, so the mirrors hold the defaults before the
 * first change.
 */
#include "model/AppModel.h"

#include "model/ModelCoding.h"

#include <cstring>

namespace nw::model {

// Entries hold member pointers rather than values, so one static table, built on the first call,
// serves each instance. An entry gives the key path, archive key, write mode, member and default.
// Transient entries have a null archive key. The key strings are the names in saved settings, so
// renaming one cuts off values stored under the old name.
const FieldTable<AppModel>& AppModel::fields() {
    using M = AppModel;
    using I = std::int64_t;
    constexpr Write A = Write::Always, T = Write::Transient;
    static const FieldTable<M> table{
        field("localMidi", "CODE_KEY_LOCAL_MIDI", A, &M::localMidi_, true),
        field("activeFileInfo", "CODE_KEY_ACTIVE_FILEINFO", A, &M::activeFileInfo_, OptDictionary{}),
        field("networkPortName", "CODE_KEY_NETWORK_PORTNAME", A, &M::networkPortName_, OptString{}),
        field("midiPortMaps", "CODE_KEY_MIDIPORT_MAPS", A, &M::midiPortMaps_, plist::Array{}),
        field("isBackgroundPlay", "CODE_KEY_BACKGROUND_PLAY", A, &M::isBackgroundPlay_, false),
        field("operationKnob", "CODE_KEY_OPERATION_KNOB", A, &M::operationKnob_, I{0}),
        field("operationFader", "CODE_KEY_OPERATION_FADER", A, &M::operationFader_, I{0}),
        field("externalDevice", "CODE_KEY_EXTERNAL_DEVICE", A, &M::externalDevice_, I{0}),
        field("recTempo", "CODE_KEY_REC_TEMPO", A, &M::recTempo_, I{5}),
        field("recIsOneLoop", "CODE_KEY_REC_IS_ONELOOP", A, &M::recIsOneLoop_, false),
        field("midiSync", "CODE_KEY_MIDISYNC", A, &M::midiSync_, I{0}),
        field("clockOut", "CODE_KEY_CLOCKOUT", A, &M::clockOut_, false),
        field("metroRecSw", "CODE_KEY_METRO_REC_SW", A, &M::metroRecSw_, true),
        field("metroPlySw", "CODE_KEY_METRO_PLY_SW", A, &M::metroPlySw_, false),
        field("metroVolume", "CODE_KEY_METRO_VOLUME", A, &M::metroVolume_, I{100}),
        field("metroBeat", "CODE_KEY_METRO_BEAT", A, &M::metroBeat_, I{2}),
        field("metroCount", "CODE_KEY_METRO_COUNT", A, &M::metroCount_, I{1}),
        field("isEditing", "CODE_KEY_IS_EDITING", A, &M::isEditing_, false),
        field("iCloudEnabled", "CODE_KEY_ICLOUD_ENABLED", A, &M::iCloudEnabled_, false),
        field("iCloudAccessible", "CODE_KEY_ICLOUD_ACCESSIBLE", A, &M::iCloudAccessible_, false),
        field("recMode", "CODE_KEY_REC_MODE", A, &M::recMode_, I{0}),
        field("recQuantize", "CODE_KEY_REC_QUANTIZE", A, &M::recQuantize_, I{0}),
        field("largeKeyboard", "CODE_KEY_LARGE_KEYBOARD", A, &M::largeKeyboard_, true),
        field("velocityRange", "CODE_KEY_VELOCITY_RANGE", A, &M::velocityRange_, I{27}),
        field("velocityRangeMin", "CODE_KEY_VELOCITY_RANGE_MIN", A, &M::velocityRangeMin_, I{100}),
        field("velocityRangeMax", "CODE_KEY_VELOCITY_RANGE_MAX", A, &M::velocityRangeMax_, I{127}),
        field("sectionLoadTarget", "CODE_KEY_SECTION_LOAD_TARGET", A, &M::sectionLoadTarget_, I{2}),
        field("newSectionLength", "CODE_KEY_NEW_SECTION_LENGTH", A, &M::newSectionLength_, 32.0),
        field("newVoiceLink", "CODE_KEY_NEW_VOICE_LINK", A, &M::newVoiceLink_, false),
        field("acaAudioVolume", "CODE_KEY_ACA_AUDIO_VOLUME", A, &M::acaAudioVolume_, 0.5f),
        field("crTrack", nullptr, T, &M::crTrack_, I{0}),
        field("crSection", nullptr, T, &M::crSection_, I{0}),
        field("crPhrase", nullptr, T, &M::crPhrase_, I{0}),
        field("activeSection", nullptr, T, &M::activeSection_, I{0}),
        field("recTarget", nullptr, T, &M::recTarget_, I{0}),
        field("isReceivingF8", nullptr, T, &M::isReceivingF8_, false),
        field("mixdownSyncMode", nullptr, T, &M::mixdownSyncMode_, false),
        field("voiceWaveUpdatable", nullptr, T, &M::voiceWaveUpdatable_, false),
    };
    return table;
}

AppModel::AppModel() {
    Fields::initialise(*this, fields());
    publish();
}

void AppModel::didStore(const char* keyPath) {
    // The 13 characters compared are the whole of "velocityRange", so the Min and Max key paths
    // match as well. A further mirrored field needs its key path added here, or other threads keep
    // reading its old value.
    if (std::strncmp(keyPath, "velocityRange", 13) == 0 || std::strcmp(keyPath, "isReceivingF8") == 0) publish();
}

void AppModel::publish() {
    // Relaxed stores keep each value whole but do not tie them together: while 100..127 changes to
    // 20..60, a reader may briefly pair a new limit with an old one.
    velocityMin_.store(velocityRangeMin_, std::memory_order_relaxed);
    velocityMax_.store(velocityRangeMax_, std::memory_order_relaxed);
    receivingF8_.store(isReceivingF8_, std::memory_order_relaxed);
}

void AppModel::encodeWithCoder(foundation::KeyedArchiver& coder) const { Coding::encode(*this, coder, fields()); }

void AppModel::initWithCoder(foundation::KeyedUnarchiver& coder) { Coding::decode(*this, coder, fields()); }

void AppModel::copyModel(AppModel& target) const {
    Fields::copy(*this, target, fields(), archivedFields);
    // The target's own selection state does not survive the copy: with crTrack 3 in either model,
    // the target ends at 0.
    Fields::reset(target, fields(), [](const Field<AppModel>& f) { return !f.archived(); });
}

bool AppModel::replaceObjectInMidiPortMapsAtIndex(std::size_t index, plist::Dictionary entry) {
    // The dictionary is moved into the value before the index is checked, so a caller that moved
    // its entry in does not get it back on false.
    return replaceListEntry(midiPortMaps_, index, plist::Value(std::move(entry)), "midiPortMaps");
}

void AppModel::clear() {
    // The port list is left out here and cleared directly on the member below, which bypasses its
    // setter. The result still equals its table default, an empty array.
    Fields::reset(*this, fields(), [](const Field<AppModel>& f) { return f.keyPath != "midiPortMaps"; });
    midiPortMaps_.clear();
}

}  // namespace nw::model
