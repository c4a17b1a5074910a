// Transport and locate: start, stop, top, moves by measures and jumps,
// keeping the pattern sequence in step with the song. Every seek runs with
// both sequences' timer reception off, so it never interleaves with a tick.
// Main thread.
#include <cmath>

#include "model/ModelManager.h"
#include "sequencer/hub/SequenceManager.h"

namespace nw::sequencer {

// Moves both sequences' positions for the transport commands. Each locating call works out its
// target first, then seeks inside this wrapper, which turns timer reception off, runs the block
// and turns it on again. The switch is plain on/off, so the block must not call the wrapper again:
// the inner return would let ticks in before the outer seeks are done. movePatternBy does not use
// the wrapper itself and relies on its caller being inside it.
void SequenceManager::doBlockDuringSeqTimerDisable(const std::function<void()>& block) {
    songSeq_->setEnableReceivingTimer(false);
    pattSeq_->setEnableReceivingTimer(false);
    block();
    songSeq_->setEnableReceivingTimer(true);
    pattSeq_->setEnableReceivingTimer(true);
}

std::uint32_t SequenceManager::activeSectionLengthTick() const {
    const std::int64_t active = modelManager_->appModel().activeSection();
    const model::SectionModel* section = modelManager_->sectionModelAtIndex(static_cast<std::int32_t>(active));
    // Only whole quarter notes count: a length of 4.5 gives 4 of them and 0.5 gives 0 ticks. The
    // negated comparison sends NaN to 0 as well.
    if (section == nullptr || !(section->sectionLength() > 0)) return 0;
    return static_cast<std::uint32_t>(std::floor(section->sectionLength())) * kQuarterNoteTick;
}

// A pattern restart owed to the song's next measure start, from a pattern
// position on a measure boundary, starts the song alone: the measure handler
// starts the pattern in step with it.
bool SequenceManager::startWithPreCountMeasure(std::uint8_t measures) {
    const std::uint16_t measure = pattSeq_->oneMeasureTick();
    const bool owed = isRestartOfPattern() && measure != 0 && pattSeq_->seqPositionTick() % measure == 0;
    if (!owed) pattSeq_->continueSeqWithPreCountMeasure(measures);
    return songSeq_->continueSeqWithPreCountMeasure(measures);
}

void SequenceManager::stop() {
    pattSeq_->stopSeq();
    songSeq_->stopSeq();
}

void SequenceManager::top() {
    const auto& common = modelManager_->commonModel();
    std::uint32_t target = 0;
    const auto loopStart = static_cast<std::uint32_t>(std::max(0.0, common.songLoopA()) * kQuarterNoteTick);
    // Only a position past the loop start returns to it: with the loop starting at beat 8, a call
    // at beat 10 lands on 8, and a call at exactly 8 lands on 0.
    if (common.songLoopSw() && songSeq_->seqPositionTick() > loopStart) target = loopStart;
    doBlockDuringSeqTimerDisable([&] {
        songSeq_->seekSeqPosition(target);
        pattSeq_->seekSeqPosition(0);
    });
    songSeq_->flushNoteOffAsynchronously();
}

// The pattern moves by the song's distance, wrapped at the section's end; a
// section of 0 ticks uses the distance unreduced.
void SequenceManager::movePatternBy(std::uint32_t distance, bool forward) {
    const std::uint32_t length = activeSectionLengthTick();
    const std::uint32_t p = pattSeq_->seqPositionTick();
    const std::uint32_t d = length ? distance % length : distance;
    std::uint32_t target;
    if (forward) {
        // Compares with the ticks left in the section instead of adding first. With length 1920, p
        // 1800 and distance 2200, d is 280 and 120 ticks are left, so the target is 160.
        target = d < length - p ? p + d : d - (length - p);
    } else {
        target = p - d;
        // With length 1920, p 100 and d 300, the unsigned subtraction wraps and adding the length
        // brings it back to 1720.
        if (p < d) target += length;
    }
    pattSeq_->seekSeqPosition(target);
}

void SequenceManager::forwardMeasure(std::int32_t measures, bool isSyncPatt) {
    const std::uint32_t m = songSeq_->oneMeasureTick();
    const std::uint32_t o = songSeq_->seqPositionTick();
    const std::int64_t current = std::max<std::int32_t>(0, songSeq_->currentMeasureAndBeat().meas);
    // Counts from the start of the current measure, so a move from mid-measure lands on a measure
    // line: at tick 6720 with 1920-tick measures, one measure on is 7680 and the pattern moves by
    // 960.
    const auto t = static_cast<std::uint32_t>(std::max<std::int64_t>(0, current + measures) * m);
    doBlockDuringSeqTimerDisable([&] {
        songSeq_->seekSeqPosition(t);
        if (isSyncPatt) {
            movePatternBy(t - o, true);
        } else {
            pattSeq_->seekSeqPosition(0);
        }
    });
}

void SequenceManager::rewindMeasure(std::int32_t measures, bool isSyncPatt) {
    const std::uint32_t m = songSeq_->oneMeasureTick();
    const std::uint32_t o = songSeq_->seqPositionTick();
    const MeasBeat mb = songSeq_->currentMeasureAndBeat();
    // Past the first beat, returning to the start of the current measure uses up one of the
    // requested measures: one back from measure 5, beat 2 lands on measure 5, but from beat 0 on
    // measure 4.
    const std::int64_t back = measures - (mb.beat > 0 ? 1 : 0);
    const std::int64_t target = std::max<std::int64_t>(0, static_cast<std::int64_t>(mb.meas) - back);
    const auto t = static_cast<std::uint32_t>(target * m);
    doBlockDuringSeqTimerDisable([&] {
        songSeq_->seekSeqPosition(t);
        if (isSyncPatt) {
            movePatternBy(o - t, false);
        } else {
            pattSeq_->seekSeqPosition(0);
        }
    });
}

double SequenceManager::currentTimeStamp(bool song) const {
    return static_cast<double>((song ? songSeq_ : pattSeq_)->seqPositionTick()) / kQuarterNoteTick;
}

void SequenceManager::setCurrentTimeStamp(double beats) {
    if (!(beats > 0)) beats = 0;
    std::int64_t index = 0;
    switch (songSeq_->timeSignatureDenominator()) {
        case 4:
            index = 3;
            break;
        case 8:
            index = 4;
            break;
        case 16:
            index = 5;
            break;
        default:
            break;
    }
    const double rounded = model::ModelManager::quantizedTimeStamp(beats, index);
    const auto t = static_cast<std::uint32_t>(rounded * kQuarterNoteTick);
    const std::uint32_t o = songSeq_->seqPositionTick();
    const bool playing = isPlaying();
    doBlockDuringSeqTimerDisable([&] {
        songSeq_->seekSeqPosition(t);
        // A stopped pattern restarts from its top; a playing one shifts by the song's distance.
        // The two branches below order the subtraction so that the unsigned distance cannot wrap.
        if (!playing) {
            pattSeq_->seekSeqPosition(0);
        } else if (t < o) {
            movePatternBy(o - t, false);
        } else {
            movePatternBy(t - o, true);
        }
    });
}

void SequenceManager::setBpm(float bpm) { midiTimer_->setBpm(bpm); }

}  // namespace nw::sequencer
