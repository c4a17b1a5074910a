/*
 * Turns sample pairs into half-rate frames, passes each frame's spectrum to the tracker, and after
 * infer reads its answers out of the decoded path. The frame queries go through checkFrame, which
 * throws until infer has run; a later addData makes them throw again. reset replaces the tracker
 * with all it has gathered, so a start state has to be set after reset and before infer.
 */
#include "analysis/beat/CBeatDetect.h"

#include "analysis/Numeric.h"
#include "analysis/beat/PairSumFrame.h"

#include <algorithm>
#include <stdexcept>

namespace Bexto {

CBeatDetect::CBeatDetect(int framelen, int hopsize, int decimation, bool halve, float fs, float bpmMin, float bpmMax)
    : hop_(hopsize), framelen_(framelen), halve_(halve), fs_(fs), decimation_(decimation), bpmMin_(bpmMin),
      bpmMax_(bpmMax) {
    if (framelen <= 0) throw std::domain_error("hopsize must be positive");
    if (hopsize <= 0) throw std::domain_error("hopsize must be positive");
    // A hop is a whole number of sample pairs; a hop of one sample would
    // never complete a frame.
    if (hopsize < 2) throw std::domain_error("hopsize must be at least 2");
    if (framelen < hopsize) throw std::domain_error("framelen must be greater than or equal to hopsize");
    if (!(fs > 0.0f)) throw std::domain_error("fs must be positive");
    if (!(bpmMin >= 30.0f)) throw std::domain_error("bpm_min must be greater than 30");
    if (!(bpmMin < bpmMax)) throw std::domain_error("bpm_min must be less than bpm_max");
    if (decimation <= 0) throw std::domain_error("decimation must be a natural number");
    reset();
}

void CBeatDetect::reset() {
    // The tracker first: its checks refuse a frame length before any buffer
    // of that length is made.
    tracker_.reset(new QzBeatTrackOffline(framelen_, 10, decimation_, fs_, fs_ / static_cast<float>(hop_), bpmMin_,
                                          bpmMax_));
    const int f = framelen_ / 2;
    frame_.reset(new float[static_cast<std::size_t>(f)]());
    magnitudes_.reset(new float[static_cast<std::size_t>(framelen_)]());
    pending_ = 0;
    total_ = 0;
    inferred_ = false;
    transform_.reset(new CFft(static_cast<std::size_t>(f)));
    transform_->setWindow(static_cast<std::size_t>(f), CFft::kHamming);
}

// Drops the oldest hop and leaves the last h places for new sums. With framelen 8 and hop 4,
// entries 2 and 3 move to 0 and 1.
void CBeatDetect::shiftFrame() {
    const int f = framelen_ / 2, h = hop_ / 2;
    std::copy(frame_.get() + h, frame_.get() + f, frame_.get());
}

void CBeatDetect::processFrame() {
    const auto f = static_cast<std::size_t>(framelen_ / 2);
    transform_->magnitude(magnitudes_.get(), frame_.get(), f, -1, 1);
    tracker_->pushData(magnitudes_.get());
}

void CBeatDetect::addData(const float* samples, int count) {
    inferred_ = false;
    if (count % 2 != 0) throw std::invalid_argument("lenData must be even");
    if (count < 0) throw std::invalid_argument("lenData must be positive");
    total_ += count;
    // 36000 seconds are ten hours: at 44100 Hz the limit is 1,587,600,000 samples, counted over
    // all blocks since reset.
    if (fs_ * 36000.0f <= static_cast<float>(total_))
        throw std::out_of_range("Input audio exceeds max. allowed duration");
    if (!samples || count == 0) return;

    std::fill_n(magnitudes_.get(), framelen_, 0.0f);
    const int h = hop_ / 2, f = framelen_ / 2, n = count / 2;
    if (n == h) {
        shiftFrame();
        float* frame = frame_.get();
        for (int i = 0; i < n; ++i) frame[f - h + i] = samples[2 * i] + samples[2 * i + 1];
        processFrame();
        return;
    }
    pending_ = appendPairSums(frame_.get(), f, h, pending_, samples, n, [this] { processFrame(); });
}

void CBeatDetect::infer() {
    tracker_->infer();
    inferred_ = true;
}

void CBeatDetect::checkFrame(int frame, int* tempo, int* k) const {
    if (frame >= frameCount())
        throw std::domain_error("frame index must be less than the number of times addData was called");
    if (frame < 0) throw std::domain_error("frame index must be positive");
    if (!inferred_) throw std::logic_error("getInfoAtFrame wa scalled before calling infer()");
    const BeatTempoHmm& model = tracker_->model();
    // With a decimation of 10, frames 20 to 29 share path entry 2. The path needs its own bound,
    // as its length counts observations, not frames.
    const std::size_t t = static_cast<std::size_t>(frame / tracker_->decimation());
    if (t >= model.path().size())
        throw std::domain_error("idx must be less than the number of times pushData() was called");
    model.tempoAndPhase(model.path()[t], tempo, k);
}

void CBeatDetect::beatInfo(int frame, int* period, int* phase) const {
    int tempo, k;
    checkFrame(frame, &tempo, &k);
    const int d = tracker_->decimation();
    const int p = tracker_->model().fpbMin() + tempo;
    *period = p;
    *phase = k;
    if (halve_) {
        // The phase counts down, so q, halfway through the beat, becomes a second phase 0. With p
        // = 80 and d = 4, q is 10: k = 13 turns into 3 and k = 10 into a beat.
        const int q = p / (2 * d);
        if (k >= q) *phase = k - q;
        *period = p / 2;
    }
    // Only the first of an observation's d frames may report phase 0; otherwise getBeats would see
    // the same beat up to d times.
    if (*phase == 0 && frame % d != 0) *phase = 1;
}

bool CBeatDetect::onWholeBeat(int frame) const {
    int tempo, k;
    checkFrame(frame, &tempo, &k);
    return k == 0;
}

void CBeatDetect::getInfoAtFrame(int frame, int* period, int* phase) const {
    int tempo, k;
    checkFrame(frame, &tempo, &k);
    const int d = tracker_->decimation();
    const int p = tracker_->model().fpbMin() + tempo;
    // The r frames already passed are taken off, so this phase counts in frames: k = 2, d = 4 and
    // r = 1 give 11, which setStartState divides back to 2.
    const int r = frame % d;
    *phase = k * d + d - r;
    *period = p * d;
    // One subtraction can be too few: p = 41, d = 1 and k = 40 give period 20 and phase 41, which
    // comes down to 1.
    if (halve_) {
        *period = p * d / 2;
        while (*phase >= *period) *phase -= *period;
    }
    if (*phase == 0 && r != 0) *phase = 1;
}

int CBeatDetect::getBeats(std::list<int>& beats, int every, int offset) const {
    beats.clear();
    if (every <= 0) throw std::invalid_argument("every must be positive");
    // With every = 4 and offset = 1, c starts at 3, so the beats with index 1, 5, 9 are listed.
    // Beats with no onset near them leave c as it is and take no place in the count.
    int c = wrapIndex(-offset, every);
    const int frames = frameCount();
    for (int f = 0; f < frames; ++f) {
        int period, phase;
        beatInfo(f, &period, &phase);
        if (phase != 0 || !tracker_->nearOnset(f)) continue;
        if (c == 0) beats.push_back(f);
        c = (c + 1) % every;
    }
    return static_cast<int>(beats.size());
}

void CBeatDetect::setStartState(int period, int phase) {
    // Callers see the halved period, so it is doubled back: 160 becomes 320 and, with d = 4, the
    // model's period 80.
    if (halve_) period *= 2;
    const int d = tracker_->decimation();
    tracker_->setStartState(period / d, phase / d);
}

}  // namespace Bexto
