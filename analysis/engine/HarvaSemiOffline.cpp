/*
 * Bounds the length of audio decoded at once by cutting the stream into segments for an inner
 * offline engine. Samples are cut into blocks and fed on one by one; when enough have gathered,
 * addData calls cutSegment, which reports that segment through the relays. The relays look up this
 * engine's callback slots at each call, so a slot may be filled or changed after init, and an
 * empty one yields 0.
 */
#include "analysis/engine/HarvaSemiOffline.h"

#include "analysis/engine/HarvaOffline.h"

#include <algorithm>
#include <cstdint>

namespace harva {

namespace {

// Relays from the offline engine to this engine's own slots; its done calls
// are swallowed (this engine reports done once, at the end of the data).
int relayChord(const t_chord& chord, double weight, void* self) {
    auto* e = static_cast<HarvaSemiOffline*>(self);
    const t_chord copy = chord;
    return e->chordCallback ? e->chordCallback(copy, weight, e->chordUserData) : 0;
}
int relayBarline(t_barline b, double weight, void* self) {
    auto* e = static_cast<HarvaSemiOffline*>(self);
    return e->barlineCallback ? e->barlineCallback(b, weight, e->barlineUserData) : 0;
}
int relayTatum(t_tatum t, void* self) {
    auto* e = static_cast<HarvaSemiOffline*>(self);
    return e->tatumCallback ? e->tatumCallback(t, e->tatumUserData) : 0;
}
int relayBeat(t_beat b, double weight, void* self) {
    auto* e = static_cast<HarvaSemiOffline*>(self);
    return e->beatCallback ? e->beatCallback(b, weight, e->beatUserData) : 0;
}
int relayKey(t_key k, int mode, double weight, void* self) {
    auto* e = static_cast<HarvaSemiOffline*>(self);
    return e->keyChangeCallback ? e->keyChangeCallback(k, mode, weight, e->keyChangeUserData) : 0;
}
int swallowDone(int, void*) { return 0; }

}  // namespace

HarvaSemiOffline::HarvaSemiOffline() = default;
HarvaSemiOffline::~HarvaSemiOffline() = default;

int HarvaSemiOffline::init(int lag, const std::string& modelDirectory, int hop) {
    initialised_ = false;
    // Each init starts a new inner engine with default tempo settings, so setTempoType has to be
    // called again afterwards. The engine gets this as a raw pointer, so this object must stay in
    // place while it is fed.
    offline_ = std::make_shared<HarvaOffline>();
    offline_->chordCallback = relayChord;
    offline_->barlineCallback = relayBarline;
    offline_->tatumCallback = relayTatum;
    offline_->beatCallback = relayBeat;
    offline_->keyChangeCallback = relayKey;
    offline_->doneCallback = swallowDone;
    offline_->chordUserData = offline_->barlineUserData = offline_->tatumUserData = offline_->beatUserData =
        offline_->keyChangeUserData = offline_->doneUserData = this;
    blocks_.clear();
    samplesSinceSegment_ = 0;
    const int status = offline_->init(lag, modelDirectory, hop);
    if (status == kSuccess) initialised_ = true;
    return status;
}

int HarvaSemiOffline::setMemoryLimit(int megabytes) {
    // For 100 megabytes this gives 98.91 / 0.4923 * 1000, cut to 200914 blocks. The cap at
    // INT32_MAX precedes the cast because a larger double has no defined conversion to int.
    const double blocks = (static_cast<double>(megabytes) - 1.09) / 0.4923 * 1000.0;
    const double clamped = std::min(blocks, static_cast<double>(INT32_MAX));
    const int limit = static_cast<int>(clamped);
    blockLimit_ = limit <= kMinimumBlockLimit ? kMinimumBlockLimit : limit;
    return 0;
}

int HarvaSemiOffline::setTempoType(int tempoType, int forcedHypothesis) {
    if (!initialised_) return kNotInitialised;
    return offline_->setTempoType(tempoType, forcedHypothesis);
}

void HarvaSemiOffline::feedBlock(const float* block) {
    offline_->addData(block, kBlock);
    ++blockCount_;
}

int HarvaSemiOffline::addData(const float* samples, int count) {
    if (!initialised_) return kNotInitialised;
    // Computed in 64 bits, since a block limit near INT32_MAX times kBlock would overflow an int.
    const std::int64_t bound = static_cast<std::int64_t>(blockLimit_) * kBlock;
    blocks_.cut(samples, count, [&](const float* block, bool fromInput) {
        feedBlock(block);
        if (!fromInput) return;
        samplesSinceSegment_ += kBlock;
        // Cuts only after a block count divisible by 3, so a segment can run slightly past the
        // bound. With a limit of 200914 and both counters starting at zero, input block 200915
        // exceeds it but the cut follows block 200916.
        if (blockCount_ % 3 == 0 && samplesSinceSegment_ > bound) {
            offline_->cutSegment();
            samplesSinceSegment_ = 0;
        }
    });
    return kSuccess;
}

int HarvaSemiOffline::endOfData() {
    if (!initialised_) return kNotInitialised;
    const int status = offline_->endOfData();
    reportDone(kSuccess);
    return status;
}

}  // namespace harva
