#include "sources_softsynth/renderer/SvtgModEg.h"

#include "sources_softsynth/renderer/LevelCode.h"

#include <algorithm>

namespace ksyn::spcm::svtg {

namespace {
int32_t move(int32_t v, int32_t target, int32_t rate) {
    int64_t d = int64_t(target) - v;
    if (d >= -rate && d <= rate) return target;
    return d > 0 ? v + rate : v - rate;
}
}  // namespace

void SvtgModEg::Setup(const CSvtgCmn* cmn, int sustainRateIndex, bool holdStates) {
    cmn_ = cmn;
    holdMode = holdStates;
    sustainRate = Rate(sustainRateIndex);
}

// Rate indexes from a record are limited to the table, whatever wrote them.
int32_t SvtgModEg::Rate(int index) const {
    return std::max<int32_t>(1, static_cast<int32_t>(cmn_->decayStep[std::clamp(index, 0, 127)]));
}

// The frames a move over 0xFF000 takes at `step` a block.
int32_t SvtgModEg::HoldFrames(int32_t step) const {
    return static_cast<int32_t>(int64_t(kBlock) * 0xFF000 / std::max<int32_t>(step, 1));
}

void SvtgModEg::Enter(int segment) {
    for (; segment <= 3; ++segment) {
        const int i = segment - 1;
        if (value != level[i]) {
            state = 2 * segment - 1;
            return;
        }
        if (holds_[i]) {
            state = 2 * segment;
            counter = 0;
            return;
        }
    }
    state = 7;
}

void SvtgModEg::KeyOn(const VtgModEg& eg) {
    counter = 0;
    if (!eg.on) {
        state = 7;
        value = 0;
        level[2] = 0;
        return;
    }
    value = CentsToPitch(eg.start);
    delay = CentiSecondsToFrames(eg.delay, cmn_->sampleRate());
    for (int i = 0; i < 3; ++i) {
        rate[i] = Rate(eg.rate[i]);
        hold[i] = HoldFrames(rate[i]);
        holds_[i] = std::clamp<int>(eg.rate[i], 0, 127) <= 126;
        level[i] = CentsToPitch(eg.level[i]);
    }
    if (delay >= 1) state = 0;
    else if (holdMode) Enter(1);
    else if (value != level[0]) state = 1;
    else After(1);
}

void SvtgModEg::After(int from) {
    if (from <= 1) state = value != level[1] ? 3 : value == level[2] ? 7 : 5;
    else if (from == 3) state = value == level[2] ? 7 : 5;
    else state = 7;
}

void SvtgModEg::KeyOff(const VtgModEg& eg) {
    releaseRate = Rate(eg.releaseRate);
    releaseHold = HoldFrames(releaseRate);
    releaseLevel = CentsToPitch(eg.on ? eg.releaseLevel : 0);
    state = 8;
    if (holdMode && value == releaseLevel) {
        state = 9;
        counter = 0;
    }
}

void SvtgModEg::Tick() {
    switch (state) {
        case 0:
            counter = std::min(counter + kBlock, delay);
            if (counter >= delay) {
                if (holdMode) Enter(1);
                else if (value != level[0]) state = 1;
                else After(1);
            }
            break;
        case 1: case 3: case 5: {
            const int i = (state - 1) / 2;
            value = move(value, level[i], rate[i]);
            if (value != level[i]) break;
            if (!holdMode) After(state);
            else if (holds_[i]) {
                state += 1;
                counter = 0;
            } else {
                Enter(i + 2);
            }
            break;
        }
        case 2: case 4: case 6: {
            const int i = (state - 2) / 2;
            if (value != level[i]) {  // the level changed: move again
                state -= 1;
                break;
            }
            counter = std::min(counter + kBlock, hold[i]);
            if (counter >= hold[i]) Enter(i + 2);
            break;
        }
        case 7: value = move(value, level[2], sustainRate); break;
        case 8:
            value = move(value, releaseLevel, releaseRate);
            if (value == releaseLevel) state = 10;
            break;
        case 9:
            if (value != releaseLevel) {
                state = 8;
                break;
            }
            counter = std::min(counter + kBlock, releaseHold);
            if (counter >= releaseHold) state = 10;
            break;
        default: break;
    }
}

void SvtgModEg::Set(const VtgModEg& eg, int field) {
    if (!eg.on) return;  // an envelope switched off at key-on stays off
    if (field == 0) {
        delay = CentiSecondsToFrames(eg.delay, cmn_->sampleRate());
    } else if (field >= 1 && field <= 3) {
        const int i = field - 1;
        rate[i] = Rate(eg.rate[i]);
        hold[i] = HoldFrames(rate[i]);
        holds_[i] = std::clamp<int>(eg.rate[i], 0, 127) <= 126;
    } else if (field == 4) {
        releaseRate = Rate(eg.releaseRate);
        releaseHold = HoldFrames(releaseRate);
    } else if (field >= 5 && field <= 7) {
        level[field - 5] = CentsToPitch(eg.level[field - 5]);
    } else if (field == 8) {
        releaseLevel = CentsToPitch(eg.releaseLevel);
    }
}

int SvtgModEg::Stage() const {
    static constexpr int kStage[11] = {0, 1, 1, 2, 2, 3, 3, 4, 5, 5, 5};
    return state >= 0 && state <= 10 ? kStage[state] : 5;
}

}  // namespace ksyn::spcm::svtg
