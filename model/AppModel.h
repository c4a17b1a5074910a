// AppModel: the settings that belong to the app rather than to a song (MIDI
// ports and sync, metronome, recording, keyboard, cloud switch, what a new
// project looks like) and the transient selection state many screens share.
// The live instance belongs to ModelManager; it is the root of the settings
// file and, unlike the project models, archives every archived field always.
#pragma once

#include "model/Model.h"
#include "model/ModelFields.h"

#include <atomic>

namespace nw::model {

class AppModel : public Model {
public:
    AppModel();
    ModelClass modelClass() const override { return ModelClass::AppModel; }

    std::string archiveClassName() const override { return "AppModel"; }
    void encodeWithCoder(foundation::KeyedArchiver& coder) const override;
    void initWithCoder(foundation::KeyedUnarchiver& coder) override;

    // Copies the 30 archived fields into `target` through its setters, then
    // resets its transient fields there.
    void copyModel(AppModel& target) const;
    // Every field to its default; the port list is emptied in place (no report).
    void clear();
    // The port list's observable entry access: replaces the entry at `index`
    // and reports one Replacement change of "midiPortMaps" at that index.
    // False (nothing changes, nobody is told) past the list's end.
    bool replaceObjectInMidiPortMapsAtIndex(std::size_t index, plist::Dictionary entry);

    // Any thread: the values as last stored (on the main thread), for the MIDI
    // input and the keyboard sender, which read them on their own threads.
    std::int64_t velocityRangeMinFromAnyThread() const { return velocityMin_.load(std::memory_order_relaxed); }
    std::int64_t velocityRangeMaxFromAnyThread() const { return velocityMax_.load(std::memory_order_relaxed); }
    bool isReceivingF8FromAnyThread() const { return receivingF8_.load(std::memory_order_relaxed); }

    static const FieldTable<AppModel>& fields();

    NW_MODEL_PROPERTY(bool, localMidi, LocalMidi)
    NW_MODEL_PROPERTY(OptDictionary, activeFileInfo, ActiveFileInfo)  // a ProjectFileInfo
    NW_MODEL_PROPERTY(OptString, networkPortName, NetworkPortName)
    NW_MODEL_PROPERTY(plist::Array, midiPortMaps, MidiPortMaps)      // MidiPortMap dictionaries
    NW_MODEL_PROPERTY(bool, isBackgroundPlay, IsBackgroundPlay)
    NW_MODEL_PROPERTY(std::int64_t, operationKnob, OperationKnob)
    NW_MODEL_PROPERTY(std::int64_t, operationFader, OperationFader)
    NW_MODEL_PROPERTY(std::int64_t, externalDevice, ExternalDevice)
    NW_MODEL_PROPERTY(std::int64_t, recTempo, RecTempo)
    NW_MODEL_PROPERTY(bool, recIsOneLoop, RecIsOneLoop)
    NW_MODEL_PROPERTY(std::int64_t, midiSync, MidiSync)
    NW_MODEL_PROPERTY(bool, clockOut, ClockOut)
    NW_MODEL_PROPERTY(bool, metroRecSw, MetroRecSw)
    NW_MODEL_PROPERTY(bool, metroPlySw, MetroPlySw)
    NW_MODEL_PROPERTY(std::int64_t, metroVolume, MetroVolume)
    NW_MODEL_PROPERTY(std::int64_t, metroBeat, MetroBeat)
    NW_MODEL_PROPERTY(std::int64_t, metroCount, MetroCount)
    NW_MODEL_PROPERTY(bool, isEditing, IsEditing)
    NW_MODEL_PROPERTY(bool, iCloudEnabled, ICloudEnabled)
    NW_MODEL_PROPERTY(bool, iCloudAccessible, ICloudAccessible)
    NW_MODEL_PROPERTY(std::int64_t, recMode, RecMode)
    NW_MODEL_PROPERTY(std::int64_t, recQuantize, RecQuantize)
    NW_MODEL_PROPERTY(bool, largeKeyboard, LargeKeyboard)
    NW_MODEL_PROPERTY(std::int64_t, velocityRange, VelocityRange)
    NW_MODEL_PROPERTY(std::int64_t, velocityRangeMin, VelocityRangeMin)
    NW_MODEL_PROPERTY(std::int64_t, velocityRangeMax, VelocityRangeMax)
    NW_MODEL_PROPERTY(std::int64_t, sectionLoadTarget, SectionLoadTarget)
    NW_MODEL_PROPERTY(double, newSectionLength, NewSectionLength)
    NW_MODEL_PROPERTY(bool, newVoiceLink, NewVoiceLink)
    NW_MODEL_PROPERTY(float, acaAudioVolume, AcaAudioVolume)
    // Transient, never archived.
    NW_MODEL_PROPERTY(std::int64_t, crTrack, CrTrack)
    NW_MODEL_PROPERTY(std::int64_t, crSection, CrSection)
    NW_MODEL_PROPERTY(std::int64_t, crPhrase, CrPhrase)
    NW_MODEL_PROPERTY(std::int64_t, activeSection, ActiveSection)
    NW_MODEL_PROPERTY(std::int64_t, recTarget, RecTarget)
    NW_MODEL_PROPERTY(bool, isReceivingF8, IsReceivingF8)
    NW_MODEL_PROPERTY(bool, mixdownSyncMode, MixdownSyncMode)
    NW_MODEL_PROPERTY(bool, voiceWaveUpdatable, VoiceWaveUpdatable)

private:
    void didStore(const char* keyPath) override;
    void publish();
    std::atomic<std::int64_t> velocityMin_{0};
    std::atomic<std::int64_t> velocityMax_{0};
    std::atomic<bool> receivingF8_{false};
};

}  // namespace nw::model
