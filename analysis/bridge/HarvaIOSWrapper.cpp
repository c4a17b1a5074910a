/*
 * Drives one analysis engine behind plain calls and closures. Set-up picks the engine by type and
 * points its callbacks at the BridgeRelays functions; addData and endOfData then push samples in,
 * and results come back through the relays. Tatum positions gather in tatumArray_, from which the
 * lookups and the final tempo are computed. failed_ guards the path: an exception from the engine
 * sets it, and only a new set-up clears it.
 */
#include "analysis/bridge/HarvaIOSWrapper.h"

#include "analysis/Harva.h"
#include "analysis/engine/BarlineProcessor.h"
#include "analysis/engine/HarvaOffline.h"
#include "analysis/engine/HarvaOnline.h"
#include "analysis/engine/HarvaSemiOffline.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <exception>

// Static functions with a void* argument fit the engine's callback pointers. data is the wrapper
// itself, which must therefore outlive the engine's calls. A result whose closure is empty is
// skipped.
struct BridgeRelays {
    static int onChordChange(const harva::t_chord& c, double weight, void* data) {
        auto& bridge = *static_cast<HarvaIOSWrapper*>(data);
        if (auto block = bridge.chordUpdate()) block(c.beat_index, c.root, c.type, c.bass, c.reserved, weight, bridge);
        return 0;
    }
    static int onBarline(harva::t_barline b, double weight, void* data) {
        auto& bridge = *static_cast<HarvaIOSWrapper*>(data);
        if (auto block = bridge.barlineUpdate()) block(b.beat_index, b.bar_number, weight, bridge);
        return 0;
    }
    static int onBeat(harva::t_beat b, double weight, void* data) {
        auto& bridge = *static_cast<HarvaIOSWrapper*>(data);
        if (auto block = bridge.beatUpdate()) block(b.beat_index, b.tatum_number, weight, bridge);
        return 0;
    }
    static int onTatum(harva::t_tatum t, void* data) {
        auto& bridge = *static_cast<HarvaIOSWrapper*>(data);
        // The vector index serves as the tatum number in the lookups, so tatums must arrive as 0,
        // 1, 2 and so on without gaps.
        assert(t.tatum_number == static_cast<int>(bridge.tatumArray_.size()) &&
               "tatum.tatum_number == [lib.tatumArray count]");
        bridge.tatumArray_.push_back(t.sample);
        return 0;
    }
    static int onDoneAnalysis(int status, void* data) {
        auto& bridge = *static_cast<HarvaIOSWrapper*>(data);
        const double tempo = HarvaIOSWrapper::tempoOfTatums(bridge.tatumArray_, bridge.samplingFrequency_);
        if (auto block = bridge.didFinishAnalysis()) block(tempo, status, bridge);
        return 0;
    }
};

HarvaIOSWrapper::HarvaIOSWrapper() = default;
HarvaIOSWrapper::~HarvaIOSWrapper() = default;

bool HarvaIOSWrapper::setUpAnalysisWithSampleFreq(std::uint16_t rate, int analysisType, int tempoType,
                                                  int /*beatOffset*/, std::uint16_t maximumAllowedMemory) {
    // A refused rate returns before any state changes, so an earlier analysis stays as it was.
    if (rate != kSampleRate) return false;
    tatumArray_.clear();
    samplingFrequency_ = kSampleRate;
    // The old engine may hold a raw pointer to the bar line processor, so it goes first.
    harvaObj_.reset();
    barlineProcessor_.reset();
    failed_ = true;  // until the engine is set up
    try {
        harva::HarvaSemiOffline* semi = nullptr;
        if (analysisType == 1) {
            harvaObj_ = std::make_unique<harva::HarvaOffline>();
        } else if (analysisType == 0) {
            harvaObj_ = std::make_unique<harva::HarvaOnline>();
            barlineProcessor_ = std::make_unique<harva::BarlineProcessor>();
        } else {
            // Any type other than 0 and 1 lands here, but only type 2 gets the memory limit below.
            // The raw pointer is taken before the move, because harvaObj_ sees the engine only as
            // an IHarva.
            auto engine = std::make_unique<harva::HarvaSemiOffline>();
            semi = engine.get();
            harvaObj_ = std::move(engine);
        }
        harvaObj_->init(kLag, "mixture", kHop);
        if (analysisType == 2) semi->setMemoryLimit(maximumAllowedMemory);
        harvaObj_->chordCallback = &BridgeRelays::onChordChange;
        harvaObj_->tatumCallback = &BridgeRelays::onTatum;
        harvaObj_->beatCallback = &BridgeRelays::onBeat;
        harvaObj_->doneCallback = &BridgeRelays::onDoneAnalysis;
        harvaObj_->chordUserData = harvaObj_->tatumUserData = harvaObj_->beatUserData = harvaObj_->doneUserData =
            this;
        if (barlineProcessor_) {
            // The online engine's bar lines are votes; the processor sends a
            // regular grid after the end of the data.
            barlineProcessor_->bind(&BridgeRelays::onBarline, this);
            harvaObj_->barlineCallback = &harva::BarlineProcessor::onBarlineDelegate;
            harvaObj_->barlineUserData = barlineProcessor_.get();
        } else {
            harvaObj_->barlineCallback = &BridgeRelays::onBarline;
            harvaObj_->barlineUserData = this;
        }
        // A non-zero status makes the answer false but failed_ is cleared all the same, so addData
        // then still reaches the engine.
        const bool ok = harvaObj_->setTempoType(tempoType, -1) == 0;
        failed_ = false;
        return ok;
    } catch (const std::exception&) {
        return false;
    }
}

bool HarvaIOSWrapper::addData(const float* data, unsigned size) {
    assert(harvaObj_ && "addData without an engine");
    if (failed_ || !harvaObj_) return false;
    try {
        cleaned_.resize(size);
        for (unsigned i = 0; i < size; ++i) cleaned_[i] = std::isfinite(data[i]) ? data[i] : 0.0f;
        // The engines take signed counts: feed very large buffers in parts.
        constexpr unsigned kPart = 1u << 24;
        // 40,000,000 samples go in as 16,777,216, 16,777,216 and 6,445,568. When a part is
        // refused, the parts before it have already been handed over, and failed_ stays false,
        // unlike after an exception.
        for (unsigned done = 0; done < size;) {
            const unsigned n = std::min(kPart, size - done);
            if (harvaObj_->addData(cleaned_.data() + done, static_cast<int>(n)) != 0) return false;
            done += n;
        }
        return true;
    } catch (const std::exception&) {
        failed_ = true;
        return false;
    }
}

bool HarvaIOSWrapper::endOfData() {
    assert(harvaObj_ && "endOfData without an engine");
    if (failed_ || !harvaObj_) return false;
    try {
        const bool ok = harvaObj_->endOfData() == 0;
        // Runs after the engine has finished, even when its status is non-zero; an exception skips
        // it.
        if (barlineProcessor_) barlineProcessor_->flush();
        return ok;
    } catch (const std::exception&) {
        failed_ = true;
        return false;
    }
}

bool HarvaIOSWrapper::clearAnalysis() {
    // tatumArray_ and the sampling frequency stay, so tatum lookups go on working after the engine
    // is gone.
    harvaObj_.reset();
    return true;
}

int HarvaIOSWrapper::sampleFromTatum(int n) const {
    assert(n >= 0 && n < static_cast<int>(tatumArray_.size()) && "tatum index past the table");
    const int s = tatumArray_[static_cast<std::size_t>(n)];
    // A tatum may have a negative position, which reads as 0 here.
    return s < 0 ? 0 : s;
}

double HarvaIOSWrapper::timeFromTatum(int n) const {
    assert(n >= 0 && n < static_cast<int>(tatumArray_.size()) && "tatum index past the table");
    return timeOfSample(tatumArray_[static_cast<std::size_t>(n)], samplingFrequency_);
}

double HarvaIOSWrapper::timeOfSample(int sample, double samplingFrequency) {
    const double t = sample / samplingFrequency;
    return t > 0.0 ? t : 0.0;
}

// Divides the beat intervals between the first non-negative tatum and the last by the time they
// span. For {-100, 22050, 44100, 66150} at 44100 Hz, f is 1, the span is 44100 samples or 1/60
// minute, and 2 intervals give 120.
double HarvaIOSWrapper::tempoOfTatums(const std::vector<int>& tatums, double samplingFrequency) {
    const auto n = static_cast<int>(tatums.size());
    if (n < 2) return 0.0;
    assert(samplingFrequency > 0.0 && "lib.samplingFrequency > 0.0");
    int f = 0;
    while (f < n && tatums[static_cast<std::size_t>(f)] < 0) ++f;
    const std::int64_t first = f < n ? tatums[static_cast<std::size_t>(f)] : 0;
    // With only negative tatums, first is 0 and last is below it, so the check below answers 0.
    if (f == n) f = 0;
    const std::int64_t last = tatums.back();
    if (!(f < n - 1 && last - first > 0)) return 0.0;
    const double minutes = static_cast<double>(last - first) / samplingFrequency / 60.0;
    assert(minutes > 0.0 && "minute > 0.0");
    return static_cast<double>((n - 1) - f) / minutes;
}

// The getter's copy lets a relay call the closure with the lock released, so a closure may replace
// itself or another one without deadlock.
#define NW_BLOCK_PROPERTY(Type, getter, setter, field)   \
    HarvaIOSWrapper::Type HarvaIOSWrapper::getter() const { \
        std::lock_guard<std::mutex> lock(blocksMutex_);     \
        return field;                                       \
    }                                                       \
    void HarvaIOSWrapper::setter(Type block) {              \
        std::lock_guard<std::mutex> lock(blocksMutex_);     \
        field = std::move(block);                           \
    }

NW_BLOCK_PROPERTY(BarlineBlock, barlineUpdate, setBarlineUpdate, barlineUpdate_)
NW_BLOCK_PROPERTY(BeatBlock, beatUpdate, setBeatUpdate, beatUpdate_)
NW_BLOCK_PROPERTY(ChordBlock, chordUpdate, setChordUpdate, chordUpdate_)
NW_BLOCK_PROPERTY(FinishBlock, didFinishAnalysis, setDidFinishAnalysis, didFinishAnalysis_)
