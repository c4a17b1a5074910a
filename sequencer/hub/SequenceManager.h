// SequenceManager: the sequencer hub. It owns the pattern sequence ("PATTERN
// Seq", looping) and the song sequence ("SONG Seq"), the MIDI timer that
// clocks them (240 ticks per quarter note) and the tracks it registered in
// them; it turns every tick of the timer into a step of both sequences and
// every event a track fires into MIDI bytes for the audio engine's output
// queues, and reports to its delegate (the main screen).
//
// Threads:
// - Render thread: midiTimer() (the tick drive), the sequences' and tracks'
//   render-thread callbacks, recMessage(), outMidiMessageFromSequencer(),
//   sendControlChangeFromSequencer(). They read only HubRenderCopies and the
//   hub's atomics, send through queue 4 and the engine's external-output
//   ring, and reach the main queue through dispatch::postFromRenderThread.
// - Main thread: construction, registration, the main-thread entry points,
//   the forwarded state reports and everything the hub posts.
// - receivedMidiMessageFromExternal(): the MIDI port's input thread.
// - outMidiMessageFromCoreMotion(): the keyboard sender's motion queue.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/ModelManagerDelegate.h"
#include "platform/clock/Clock.h"
#include "platform/dispatch/Dispatch.h"
#include "sequencer/PatternPhrase.h"
#include "sequencer/SongPhrase.h"
#include "sequencer/SongSeq.h"
#include "sequencer/audio/AudioUnitDelegate.h"
#include "sequencer/audio/MidiTimer.h"
#include "sequencer/audio/MultiChannelAUPlayer.h"
#include "sequencer/hub/HubRenderCopies.h"
#include "sequencer/hub/MidiPortControl.h"
#include "sequencer/hub/NoteweaveMidiPortDelegate.h"
#include "sequencer/hub/SequenceManagerDelegate.h"
#include "sequencer/hub/SongTrackNotice.h"

namespace nw::model {
class ModelManager;
}

namespace nw::sequencer {

class StyleRenderer;
class SequencerContents;

class SequenceManager final : public MidiTimerDelegate,
                              public SongSeqDelegate,
                              public SongTrackDelegate,
                              public SongTrackNoteOffDelegate,
                              public NoteweaveMidiPortDelegate,
                              public AudioUnitDelegate,
                              public PatternPhraseDelegate,
                              public SongPhraseDelegate,
                              public model::ModelManagerDelegate {
public:
    static constexpr std::uint16_t kQuarterNoteTick = 240;
    // Active sensing leaves when more than this lies since the last one.
    static constexpr double kActiveSensingInterval = 0.18;
    // Seconds between two frees of what the sequences retired.
    static constexpr double kCollectInterval = 0.5;

    struct Dependencies {
        MultiChannelAUPlayer* engine = nullptr;       // not owned; outlives the hub
        MidiPortControl* port = nullptr;              // not owned; null: no MIDI port
        std::shared_ptr<StyleRenderer> renderer;      // null: none yet
        SequencerContents* contents = nullptr;        // not owned; null: none
        const platform::Clock* clock = nullptr;       // null: the process clock
        model::ModelManager* modelManager = nullptr;  // null: the shared one
        bool startAudio = true;                       // start the graph and the timer
    };

    // The app's one hub. The app's start-up (or a harness) names its
    // neighbours first with setSharedDependencies(); without them the hub
    // takes the shared engine and no port.
    static SequenceManager& sharedManager();
    static void setSharedDependencies(Dependencies deps);
    // Tests and harnesses that build their own hub make it the shared one for
    // a while (the keyboard sender reaches the hub through sharedManager()).
    static void setSharedManagerForTesting(SequenceManager* hub);

    explicit SequenceManager(Dependencies deps);
    ~SequenceManager() override;
    SequenceManager(const SequenceManager&) = delete;
    SequenceManager& operator=(const SequenceManager&) = delete;

    // ---- Accessors (main thread) ----
    const SongSeqRef& pattSeq() const { return pattSeq_; }
    const SongSeqRef& songSeq() const { return songSeq_; }
    const std::shared_ptr<MidiTimer>& midiTimer() const { return midiTimer_; }
    MultiChannelAUPlayer& auPlayer() const { return *engine_; }
    SequenceManagerDelegate* delegate() const { return delegate_.load(std::memory_order_acquire); }
    void setDelegate(SequenceManagerDelegate* d) { delegate_.store(d, std::memory_order_release); }
    bool isPlaying() const { return songSeq_->isPlaying(); }
    bool isPreCount() const { return songSeq_->isPreCount(); }
    bool isClockOut() const { return isClockOut_.load(std::memory_order_relaxed); }
    void setIsClockOut(bool on) { isClockOut_.store(on, std::memory_order_relaxed); }
    HubRenderCopies& renderCopies() { return copies_; }
    SeqMode modeOf(const SongSeq& seq) const { return &seq == pattSeq_.get() ? kSeqModePattern : kSeqModeSong; }
    std::uint8_t voiceBankMSBHistory(int ch) const { return bankMsb_[static_cast<std::size_t>(ch & 15)].load(); }
    std::uint8_t voiceBankLSBHistory(int ch) const { return bankLsb_[static_cast<std::size_t>(ch & 15)].load(); }
    // The hosted-instrument maps: channel 0-7 to part, part 0-7 to receive
    // channel; 255 none.
    void setInstAppDispToPart(int channel, std::uint8_t part);
    void setInstAppPartToOutCh(int part, std::uint8_t channel);
    // Refreshes the render copies of every part and the channel map from the
    // models.
    void refreshRenderCopiesFromModel();

    // ---- Track registration (main thread) ----
    bool addSongTrack(const SongTrackRef& track, std::uint32_t quantizeTick, SeqMode mode);
    bool removeSongTrack(const SongTrackRef& track, std::uint32_t quantizeTick, SeqMode mode);
    bool isRegistered(const SongTrack* track, SeqMode mode) const;

    // ---- Transport (main thread) ----
    void start() { startWithPreCountMeasure(0); }
    bool startWithPreCountMeasure(std::uint8_t measures);
    void stop();
    void top();
    void forward(std::int32_t measures) { forwardMeasure(measures, isPlaying()); }
    void rewind(std::int32_t measures) { rewindMeasure(measures, isPlaying()); }
    void forwardOfPatternRec(std::int32_t measures) { forwardMeasure(measures, true); }
    void rewindOfPatternRec(std::int32_t measures) { rewindMeasure(measures, true); }
    void forwardMeasure(std::int32_t measures, bool isSyncPatt);
    void rewindMeasure(std::int32_t measures, bool isSyncPatt);
    // In beats: the song sequence's position (true) or the pattern sequence's.
    double currentTimeStamp(bool song) const;
    void setCurrentTimeStamp(double beats);
    void setBpm(float bpm);
    std::uint32_t activeSectionLengthTick() const;
    // Runs `block` with both sequences' timer reception off.
    void doBlockDuringSeqTimerDisable(const std::function<void()>& block);

    // ---- Routing entry points (each on its queue's thread) ----
    void outMidiMessageFromMainThread(const std::uint8_t* bytes, std::uint16_t length);
    void outMidiMessageFromMainThreadExternalOnly(const std::uint8_t* bytes, std::uint16_t length, bool externalOnly);
    void outMidiMessageFromMainThreadInternalOnly(const std::uint8_t* bytes, std::uint16_t length, bool internalOnly);
    void outMidiMessageFromMainThreadForceDamp(const std::uint8_t* bytes, std::uint16_t length, bool forceDamp);
    void outMidiMessageFromCoreMotion(const std::uint8_t* bytes, std::uint16_t length);
    void outMidiMessageFromSequencer(const std::uint8_t* bytes, std::uint16_t length);
    void sendControlChangeFromSequencer(std::uint8_t ch, std::uint8_t number, std::uint8_t value);
    static bool isNotifyCCTarget(std::uint8_t number);

    // ---- NoteweaveMidiPortDelegate ----
    void receivedMidiMessageFromExternal(const std::uint8_t* bytes, std::uint16_t length) override;
    void receivedMidiMessageFromMainThreadNoteOff(const std::uint8_t* bytes, std::uint16_t length) override;
    void disconnectActiveSensing() override;

    // ---- MidiTimerDelegate (render thread) ----
    void midiTimer(MidiTimer& timer, std::uint16_t elapsedTick, const Timeval* currentTimeval,
                   std::uint16_t internalTimingClockSendCount) override;

    // ---- AudioUnitDelegate (render thread) ----
    void recMessage(MidiByteRing& recordRing) override;

    // ---- SongSeqDelegate ----
    void songSequencerClickWithAccent(SongSeq&, bool accent) override;
    void songSequencerMeasure(SongSeq&, std::int32_t measure, std::uint8_t beat) override;
    void songSequencerDidChangeSeqState(SongSeq&, SeqState state) override;
    bool respondsToDidChangeUndoBuf() const override { return true; }
    bool respondsToDidChangeRedoBuf() const override { return true; }
    void songSequencerDidChangeUndoBuf(SongSeq&, std::uint32_t) override;
    void songSequencerDidChangeRedoBuf(SongSeq&, std::uint32_t) override;
    bool respondsToDidFailWithError() const override { return true; }
    void songSequencerDidFailWithError(SongSeq&, std::int32_t error) override;

    // ---- SongTrackDelegate (render thread unless noted) ----
    void trackSendNoteOnCh(SongTrack&, std::uint8_t ch, std::uint8_t note, std::uint8_t velocity,
                           std::uint16_t gateTime, std::uint32_t eventTag) override;
    void trackSendControlChangeCh(SongTrack&, std::uint8_t ch, std::uint8_t number, std::uint8_t value,
                                  std::uint32_t eventTag) override;
    void trackSendPitchBendCh(SongTrack&, std::uint8_t ch, std::uint8_t lsb, std::uint8_t msb,
                              std::uint32_t eventTag) override;
    void trackSendProgramChangeCh(SongTrack&, std::uint8_t ch, std::uint8_t number, std::uint32_t eventTag) override;
    void trackSendSetupEvents(SongTrack&, std::uint8_t ch) override;
    void trackDidEnterTrackBlockRange(SongTrack&, TrackBlockRange) override;
    // The thread that changed the state; handled on the main queue.
    void trackDidChangeTrackState(SongTrack&, TrackState state, bool automatically) override;
    bool respondsToTrackDidFailWithError() const override { return true; }
    void trackDidFailWithError(SongTrack&, std::int32_t error) override;

    // ---- SongTrackNoteOffDelegate (render thread) ----
    void trackSendNoteOffCh(SongTrackNoteOff&, std::uint8_t ch, std::uint8_t note, std::uint32_t eventTag) override;

    // ==== Pattern phrases, sections and chains (main thread unless noted) ====
    PatternPhrase* patternPhraseAtIndex(int slot) const;
    // False when the phrase could not be made or its MIDI data does not read
    // (reported to the delegate with the reader's status); the slot stays empty.
    bool createPatternPhraseAtIndex(int slot, const std::optional<std::string>& path);
    void removePatternPhraseAtIndex(int slot, bool isDirectly);
    void clearPatternPhraseAtIndex(int slot, bool directly);
    void requestEventsOfPatternPhraseAtIndex(int slot, SongEventType type);
    // Renders the listed slots for the section on the renderer's own thread;
    // the result comes back through the main queue. A later call abandons an
    // earlier one that has not finished.
    void updateDataOfPatternPhraseAtIndexArray(const std::vector<std::int32_t>& slots, int section,
                                               bool isEnablePlayback, bool isRestart, bool isSeqPlay);
    // A render started and its result not yet taken on the main queue.
    bool isUpdatingPatternPhrase() const { return pendingRender_ != 0; }
    void enablePatternPhrasePlaybackAtIndex(int slot, int section, bool isRestart);
    void enablePatternPhrasePlaybackAtIndexArray(const std::vector<std::int32_t>& slots, int section, bool isRestart);
    void disablePatternPhrasePlaybackAtIndex(int slot, bool isQuantize);
    void disablePatternPhrasePlaybackAtIndexArray(const std::vector<std::int32_t>& slots, bool isQuantize);
    void fireSequencerOfPatternAtSectionIndex() { isRestartOfPattern_.store(true, std::memory_order_release); }
    bool isRestartOfPattern() const { return isRestartOfPattern_.load(std::memory_order_acquire); }
    bool sectionDummyStartOn() const { return sectionDummyStartOn_.load(std::memory_order_acquire); }
    void changeSectionState(SectionState state, int section, bool isForce);
    SectionState sectionState(int section) const;
    std::vector<std::int32_t> chainSections() const;
    std::int32_t nextChainSection(int section) const;  // 255: none
    std::int32_t prevChainSection(int section) const;  // 255: none
    bool isSectionEmpty(int section) const;
    void clearAllPhrases();
    void patternPhraseDidChangeSongEvents(PatternPhrase& phrase, const EventList& events,
                                          std::int32_t phraseIndex) override;

    // ==== Song blocks (main thread) ====
    SongPhrase* songPhraseAtIndex(int block) const;
    // False when the block could not be made or its MIDI data does not read
    // (reported to the delegate with the reader's status); the index stays empty.
    bool createSongPhraseAtIndex(int block);
    bool createSongPhraseAtIndex(int block, int patternPhraseIndex, int section);
    void removeSongPhraseAtIndex(int block);
    void clearSongPhraseAtIndex(int block) { removeSongPhraseAtIndex(block); }
    void requestEventsOfSongPhraseAtIndex(int block, SongEventType type);
    void enableSongTrackPlaybackAtIndex(int part);
    void enableSongTrackPlaybackAtIndexArray(const std::vector<std::int32_t>& parts);
    void disableSongTrackPlaybackAtIndex(int part);
    void disableSongTrackPlaybackAtIndexArray(const std::vector<std::int32_t>& parts);
    void updateDataOfSongTrackAtIndex(int) {}
    void updateDataOfSongTrackAtIndexArray(const std::vector<std::int32_t>& parts) {
        for (const std::int32_t p : parts) updateDataOfSongTrackAtIndex(p);
    }
    bool splitSongPhraseAtIndex(int block, int newBlock, double position);
    bool combineSongPhraseAtIndexArray(const std::vector<std::int32_t>& blocks);
    // The neighbours of `block` on its part, -1 for none; either may be null.
    void prevPhraseIndex(int* prev, int* next, int block) const;
    double loopPhraseLengthFormSongPhraseIndex(int block, int nextBlock) const;
    void updateLoopSongBlocks();
    void songPhraseDidChangeSongEvents(SongPhrase& phrase, const EventList& events, std::int32_t trackNumber) override;

    // ==== Model reactions (main thread, inside the model change) ====
    void observeValueForKeyOfAppModel(const std::string& key, model::AppModel& m,
                                      const model::ModelChange& change) override;
    void observeValueForKeyOfCommonModel(const std::string& key, model::CommonModel& m,
                                         const model::ModelChange& change) override;
    void observeValueForKeyOfTrackModel(const std::string& key, model::TrackModel& m, std::int64_t index,
                                        const model::ModelChange& change) override;
    void observeValueForKeyOfSectionModel(const std::string& key, model::SectionModel& m, std::int64_t index,
                                          const model::ModelChange& change) override;
    void observeValueForKeyOfPhraseModel(const std::string& key, model::PhraseModel& m, std::int64_t index,
                                         const model::ModelChange& change) override;
    void observeValueForKeyOfSongPhraseModel(const std::string& key, model::SongPhraseModel& m, std::int64_t index,
                                             const model::ModelChange& change) override;

    // Render thread: external bytes the output ring refused (clock and active
    // sensing).
    std::uint64_t externalSendDrops() const { return externalDrops_.load(std::memory_order_relaxed); }

    // ==== Track event notices (SequenceManagerNotices.cpp) ====
    // SongTrackDelegate, on the thread of the change (main, or render while
    // a take records): each change becomes a notice in that thread's ring.
    void trackDidAddEvent(SongTrack&, SongEvent&) override;
    void trackDidRemoveEvent(SongTrack&, SongEvent&) override;
    void trackDidEditEvent(SongTrack&, SongEvent&) override;
    void trackDidMoveEvent(SongTrack&, SongEvent&, std::uint32_t fromPosition) override;
    // Main thread: the oldest notice with its owner's mode and index, or
    // nothing (also for a notice whose track has no owner: it is dropped).
    std::optional<SongTrackNotice> dequeSongTrackNotice();
    // Notices lost to a full ring (both rings).
    std::uint64_t droppedNotices() const { return droppedNotices_.load(std::memory_order_relaxed); }

    // ==== Recording (SequenceManagerRecording.cpp) ====
    // Main thread. Entry while armed, and exit while not armed or while an
    // exit waits for its take to end, are ignored.
    void recEntryWithSeqMode(SeqMode mode, std::int32_t index);
    void recStartWithSeqMode(SeqMode mode, std::int32_t index);
    void recStopWithSeqMode(SeqMode mode, std::int32_t index);
    // Stores the take once the record track reports off (at once when it is).
    void recExitWithSeqMode(SeqMode mode, std::int32_t index, bool isSongResize);
    void recTouchedCCNumber(std::int64_t number);
    void recReleasedCCNumber(std::int64_t number);
    void recTouchedPitchBend();
    void recReleasedPitchBend();
    void setRecTempoIsEntry(bool isEntry);
    void recSetupPatternRecordingSection();
    bool isRecording() const { return isRecording_; }
    bool isRecordingStandby() const { return isRecordingStandby_; }
    std::int32_t recDestPhraseIndex() const { return recDestPhraseIndex_; }
    // The record tempo factor of the app state's record-tempo index.
    static float recTempoFactor(std::int64_t index);
    // SongTrackDelegate, main queue.
    bool respondsToRecTrackDidChangeRecState() const override { return true; }
    void recTrackDidChangeRecState(SongTrackRec& track, std::int32_t state, bool automatically) override;

    // ==== MIDI file export (SequenceManagerExport.cpp, main thread) ====
    // The section chain is chainSections() (pattern sections above).
    // Device 0-7; nothing while playing or counting in.
    std::optional<std::vector<std::uint8_t>> songSmfDataWithDevice(std::int32_t device);
    std::optional<std::vector<std::uint8_t>> patternSmfDataWithDevice(std::int32_t device);

private:
    static bool instAppSlotLookup(void* context, int channel, int* slot, int* slotChannel);
    void handleSeqStateOnMain(SongSeq* seq, SeqState state);
    void handleTrackStateOnMain(const SongTrack* track, std::uint32_t tag, TrackState state, bool automatically);
    void measureOnMain(SeqMode mode, std::int32_t measure, std::uint8_t beat);
    SongTrackRef findRegistered(const SongTrack* track, SeqMode mode) const;
    void movePatternBy(std::uint32_t distance, bool forward);
    double now() const { return clock_->now(); }
    static Timeval timevalOf(double seconds);

    MultiChannelAUPlayer* engine_;
    MidiPortControl* port_;
    std::shared_ptr<StyleRenderer> renderer_;
    SequencerContents* contents_;
    const platform::Clock* clock_;
    model::ModelManager* modelManager_;
    bool startedAudio_;
    const std::uint64_t liveId_;  // what posted blocks name the hub by
    std::shared_ptr<MidiTimer> midiTimer_;
    SongSeqRef pattSeq_;
    SongSeqRef songSeq_;
    std::vector<SongTrackRef> pattTrackArray_;  // main thread
    std::vector<SongTrackRef> songTrackArray_;  // main thread
    HubRenderCopies copies_;
    std::array<std::atomic<std::uint8_t>, 16> bankMsb_{};
    std::array<std::atomic<std::uint8_t>, 16> bankLsb_{};
    std::array<std::atomic<std::uint8_t>, 8> instAppDispToPartMap_;
    std::array<std::atomic<std::uint8_t>, 8> instAppPartToOutChMap_;
    std::atomic<bool> isClockOut_{false};
    Timeval lastTxFETv_{};  // render thread after construction
    std::atomic<std::uint64_t> externalDrops_{0};
    std::atomic<SequenceManagerDelegate*> delegate_{nullptr};

    // ==== Pattern phrases, song blocks and model reactions ====
    void patternMeasureOnRenderThread(SongSeq& seq, std::int32_t measure, std::uint8_t beat);
    void chainStepOnMain(int activeSection);
    void renderFinishedOnMain(std::uint64_t generation, const StyleDictionary& result, std::vector<std::int32_t> slots,
                              int section, bool isEnablePlayback, bool isRestart, bool isSeqPlay);
    void sectionStateOfTrackOnMain(std::uint32_t tag, TrackState state);
    void sectionStateOfSequenceOnMain(SeqState state);
    bool somePartPlaysPatternPhrase() const;
    void adoptSongPhrase(SongPhrase& phrase);
    void reportPhraseFailure(SeqMode mode, int index, std::int32_t status);
    model::PhraseModel* phraseModel(int slot) const;
    model::SongPhraseModel* blockModel(int block) const;
    int channelOfPart(std::int64_t part) const;
    void setPartActivePhrase(int part, std::int64_t active, bool playable);
    void reloopBlock(int block, int next);
    void refreshChannelsOfTracks(const model::ModelChange& change);
    void applyMuteToPart(int part, bool mute);
    void refreshSectionCopies();

    std::map<int, std::unique_ptr<PatternPhrase>> pattPhraseDictionary_;  // main thread
    std::map<int, std::unique_ptr<SongPhrase>> songPhraseDictionary_;     // main thread
    std::array<SectionState, kSectionCount> sectionStates_{};              // main thread
    std::uint64_t renderGeneration_ = 0;                                   // main thread
    std::uint64_t pendingRender_ = 0;                                      // main thread; 0 none
    std::atomic<bool> isRestartOfPattern_{false};
    std::atomic<bool> sectionDummyStartOn_{false};
    std::shared_ptr<dispatch::Timer> collectTimer_;  // main queue: frees what the sequences retired

    // ==== Track event notices ====
    void addNotice(SongTrackNoticeType type, SongTrack& track, SongEvent& event, std::uint32_t oldPosition);
    void noticeOverflowOnMain();
    SongTrackNoticeRing mainNotices_;    // produced on the main thread
    SongTrackNoticeRing renderNotices_;  // produced on the render thread
    std::atomic<std::uint64_t> noticeOrder_{0};
    std::atomic<std::uint64_t> droppedNotices_{0};
    std::atomic<bool> renderOverflowPosted_{false};

    // ==== Recording ====
    // The armed sequence and track, published to the render thread as one
    // pointer and retired through RenderEpoch when replaced.
    struct RecDest {
        SongSeqRef sequence;
        SongTrackRecRef track;
    };
    struct PendingRecExit {
        SeqMode mode;
        std::int32_t index;
        bool isSongResize;
        SongTrackRecRef track;
    };
    void setRecDest(const SongSeqRef& sequence, const SongTrackRecRef& track);
    SongTrackRecRef recTrackOf(SeqMode mode, std::int32_t index) const;
    void recSetupSectionForPhrase(std::int32_t slot);
    std::vector<std::int32_t> recOtherPatternSlots() const;
    void finishRecExit(const PendingRecExit& exit);
    void followRecordingClickAndTempo(bool recording);
    std::atomic<RecDest*> recDest_{nullptr};
    std::array<std::uint8_t, 1024> recScratch_{};  // render thread
    bool isRecording_ = false;                      // main thread, as the rest below
    bool isRecordingStandby_ = false;
    std::int32_t recDestPhraseIndex_ = -1;
    std::int64_t recHistoryActiveSection_ = 0;
    std::array<std::int64_t, kPartCount> recHistoryActivePhrases_{};
    std::optional<PendingRecExit> pendingRecExit_;

    // ==== MIDI file export ====
    std::uint32_t exportVoiceOf(const SongTrack& track) const;
    void mapExportVoice(SongTrack& track, std::uint32_t voice, std::int32_t device);
};

}  // namespace nw::sequencer
