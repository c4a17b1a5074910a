// CommonModel: the settings of a project that concern the whole song: tempo,
// time signature, solo, song loop and length, grid, first screen, file
// version, the display order of sections and parts (which also gives each part
// its channel), master volume, note shift, tuning and chain play.
#pragma once

#include "model/Model.h"
#include "model/ModelFields.h"

#include <atomic>

namespace nw::model {

class CommonModel : public Model {
public:
    CommonModel();
    ModelClass modelClass() const override { return ModelClass::CommonModel; }

    std::string archiveClassName() const override { return "CommonModel"; }
    void encodeWithCoder(foundation::KeyedArchiver& coder) const override;
    void initWithCoder(foundation::KeyedUnarchiver& coder) override;

    void copyModel(CommonModel& target) const;  // all sixteen fields, in table order
    void clear();

    // The identity lists 0..25 and 0..7, set through the setters.
    void initializeSectionPositions();
    void initializeTrackPositions();

    // The channel (trackPositions entry) of part 0..7; -1 for any other index.
    std::int64_t channelOfTrackAtIndex(std::int64_t index) const;
    // The first part whose channel is `channel`; -1 when none.
    std::int64_t trackIndexOfChannel(std::int64_t channel) const;

    // Any thread: the tempo as last stored (on the main thread). The MIDI
    // input compares the tempo it measures from received clock with this,
    // without a lock, before handing a change to the main queue.
    std::int64_t tempoFromAnyThread() const { return tempoForOtherThreads_.load(std::memory_order_relaxed); }
    // Any thread: the time-signature index as last stored, for the hosted
    // units' time signature, which the render thread reads every cycle.
    std::int64_t commonTimeSigFromAnyThread() const {
        return timeSigForOtherThreads_.load(std::memory_order_relaxed);
    }

    static const FieldTable<CommonModel>& fields();
    static plist::Array identityPositions(int count);

    NW_MODEL_PROPERTY(std::int64_t, tempo, Tempo)
    NW_MODEL_PROPERTY(std::int64_t, commonTimeSig, CommonTimeSig)
    NW_MODEL_PROPERTY(std::int64_t, soloTrack, SoloTrack)
    NW_MODEL_PROPERTY(bool, songLoopSw, SongLoopSw)
    NW_MODEL_PROPERTY(double, songLoopA, SongLoopA)
    NW_MODEL_PROPERTY(double, songLoopB, SongLoopB)
    NW_MODEL_PROPERTY(double, songLength, SongLength)
    NW_MODEL_PROPERTY(std::int64_t, songQuantize, SongQuantize)
    NW_MODEL_PROPERTY(std::int64_t, defaultScreen, DefaultScreen)
    NW_MODEL_PROPERTY(OptString, fileVersion, FileVersion)
    NW_MODEL_PROPERTY(plist::Array, sectionPositions, SectionPositions)  // 26 integer numbers
    NW_MODEL_PROPERTY(plist::Array, trackPositions, TrackPositions)      // 8 integer numbers
    NW_MODEL_PROPERTY(std::int64_t, masterVolume, MasterVolume)
    NW_MODEL_PROPERTY(std::int64_t, noteShift, NoteShift)
    NW_MODEL_PROPERTY(std::int64_t, masterTune, MasterTune)
    NW_MODEL_PROPERTY(bool, chainPlay, ChainPlay)

private:
    void didStore(const char* keyPath) override;
    std::atomic<std::int64_t> tempoForOtherThreads_{0};
    std::atomic<std::int64_t> timeSigForOtherThreads_{0};
};

}  // namespace nw::model
