/*
 * Hands out channel keys to notes, takes them back when they are damped, and steals sounding ones
 * when the pool runs dry. Reserve draws from the free list, with LiberateCkey choosing victims
 * while too few are free; RlsNucc books a channel as used and LnkNucc books it back. Those two
 * keep the voice and part counts, which GetLibIndex turns into a load index and CullThreshold into
 * a silencing limit. Score, run by the timer, applies that limit and writes the scores by which
 * LiberateCkey later ranks its victims.
 */
#include "sources_softsynth/keys/VoiceAssign.h"

#include "sources_softsynth/CtrlState.h"
#include "sources_softsynth/TgMain.h"
#include "sources_softsynth/keys/VoiceKey.h"

#include <algorithm>
#include <cassert>

namespace {

// Every 16th value of the threshold curve; between them it runs straight.
constexpr int kCullAnchors[17] = {254, 254, 252, 248, 242, 234, 225, 215, 204, 193, 181, 170, 158, 147, 137, 129, 121};
// The release-candidate searches in the order they are tried.
constexpr int kStrategies[3] = {8, 0, 24};

void ScoreTick(void* user) { static_cast<AOBJ_C*>(user)->Score(); }

}  // namespace

// Flat at 254 up to index 26, a small step to 253 from 29, then integer interpolation between the
// anchors. Index 40 gives a = 2 and r = 8, so 252 + (248 - 252) * 8 / 16 = 250.
int CullThreshold(int i) {
    i = std::clamp(i, 0, 256);
    if (i <= 26) return 254;
    if (i < 32) return 254 - (i - 26) * 2 / 6;
    const int a = i / 16, r = i % 16;
    if (a >= 16) return kCullAnchors[16];
    return kCullAnchors[a] + (kCullAnchors[a + 1] - kCullAnchors[a]) * r / 16;
}

// A positive depth lowers the attenuation and a negative one raises it, at an eighth of the rate.
// With c = 156 the distance f is 100: e = 16 gives d = 50 and a result of 106, e = -128 gives d =
// -50 and 206.
int ApplyPriorityDepth(int c, int e) {
    if (e == 0) return c;
    const int f = 256 - c, g = f * e;
    const int d = e < 1 ? g / 256 : g / 32;
    return std::max(0, static_cast<int>(static_cast<int16_t>(256 - (f + d))));
}

void AOBJ_C::InitAobj(UTG_C* main, ksyn::spcm::svtg::SQV048::CSvtgModel* model, TgTimerList* timers) {
    main_ = main;
    model_ = model;
    shared_ = {};
    for (int i = 0; i < kChannels; ++i) ckeys_[i].InitCkey(this, model, &shared_, i);
    for (NKEY_C& k : nkeys_) {
        k = NKEY_C {};
        k.Init(this);
    }
    peak_ = 0;
    ResetPool(kChannels);
    if (timers) {
        TimerInit(&timer_, timers);
        TimerStart(&timer_, &ScoreTick, this, 1);
    }
}

const VCE_LIB* AOBJ_C::voices() const { return main_ ? &main_->voices : nullptr; }
const uint8_t* AOBJ_C::waveData() const { return main_ ? main_->waveData() : nullptr; }

// Only the first size_ channel keys enter the free list, which is how a smaller polyphony is
// enforced. The used list is emptied without damping anything, so holders must have let go before.
void AOBJ_C::ResetPool(int size) {
    size_ = std::clamp(size, 1, kChannels);
    freeCount_ = usedCount_ = 0;
    for (int i = 0; i < size_; ++i) free_[freeCount_++] = static_cast<uint8_t>(i);
    polyCntr_ = parts_ = 0;
    strategy_ = attempt_ = 0;
    if (main_)
        for (PartGroup& g : main_->groups)
            for (PART_C* p : g.parts)
                if (p) p->voiceCount = 0;
}

// Keeps the order of the rest, so the free list works as a queue and the channel freed longest ago
// is handed out first. The 0 for a missing value is what stops a channel from being booked twice.
int AOBJ_C::Remove(uint8_t* list, int* count, uint8_t value) {
    for (int i = 0; i < *count; ++i) {
        if (list[i] != value) continue;
        std::copy(list + i + 1, list + *count, list + i);
        --*count;
        return 1;
    }
    return 0;
}

NKEY_C* AOBJ_C::GetFreeNkey() {
    for (NKEY_C& k : nkeys_)
        if (k.free()) return &k;
    // With no free key, a released one without attached channels goes first, then any without
    // channels, then key 0 whatever it is playing. The old owner must unlink it before it is
    // reused.
    NKEY_C* pick = nullptr;
    for (NKEY_C& k : nkeys_)
        if ((k.state & NKEY_C::kReleased) && k.attached() == 0) {
            pick = &k;
            break;
        }
    if (!pick)
        for (NKEY_C& k : nkeys_)
            if (k.attached() == 0) {
                pick = &k;
                break;
            }
    if (!pick) pick = &nkeys_[0];
    if (pick->owner) pick->owner->RlsNkey(pick, 3);
    return pick;
}

// Only looks: the channels stay on the free list until RlsNucc moves them, so Reserve can call
// this again after each steal and refill out from the start.
int AOBJ_C::ListFree(int n, CKEY_C** out) {
    const int k = std::min(n, freeCount_);
    for (int i = 0; i < k; ++i) {
        out[i] = &ckeys_[free_[i]];
        out[i]->score = 1;
    }
    return k;
}

void AOBJ_C::RlsNucc(CKEY_C* ck, PART_C* part) {
    if (!Remove(free_, &freeCount_, static_cast<uint8_t>(ck->index))) return;
    used_[usedCount_++] = static_cast<uint8_t>(ck->index);
    ++polyCntr_;
    if (part) {
        if (part->voiceCount == 0) ++parts_;
        ++part->voiceCount;
    }
}

// Reads ck->part to lower the right voice count, so the part must still be set when a channel
// comes back. A channel that is not on the used list is ignored.
void AOBJ_C::LnkNucc(CKEY_C* ck) {
    if (!ck || !Remove(used_, &usedCount_, static_cast<uint8_t>(ck->index))) return;
    if (freeCount_ < kChannels) free_[freeCount_++] = static_cast<uint8_t>(ck->index);
    if (polyCntr_ > 0) --polyCntr_;
    if (ck->part && ck->part->voiceCount > 0 && --ck->part->voiceCount == 0 && parts_ > 0) --parts_;
}

int AOBJ_C::Reserve(int n, PART_C* part, CKEY_C** out) {
    n = std::clamp(n, 0, NKEY_C::kMaxChannels);
    int got = ListFree(n, out);
    // Each pass frees one used channel; the loop ends when none can be freed.
    for (int pass = 0; got < n; ++pass) {
        CKEY_C* c = LiberateCkey(pass);
        if (!c) break;
        if (c->parent) c->parent->RlsCkey(c, 3);
        // A channel its note did not know still leaves, so every pass frees one.
        if (c->parent) c->Damp(3);
        got = ListFree(n, out);
    }
    for (int i = 0; i < got; ++i) {
        RlsNucc(out[i], part);
        out[i]->part = part;
        out[i]->drv.DampCh(1);
    }
    FlushVoices();
    return got;
}

// A nonzero strategy takes only channels given a key-off without kNoDriverOff, or whose note is at
// state 0xC0 or above; zero takes any that has a note. strategy_ lasts across passes, so an
// exhausted search is not repeated within one Reserve. On equal scores the channel longest in use
// goes.
CKEY_C* AOBJ_C::LiberateCkey(int pass) {
    if (pass == 0) strategy_ = attempt_ = 0;
    ++attempt_;
    while (strategy_ < 3) {
        const int s = kStrategies[strategy_];
        CKEY_C* best = nullptr;
        for (int i = 0; i < usedCount_; ++i) {
            CKEY_C* c = &ckeys_[used_[i]];
            if (!c->parent) continue;
            if (s != 0) {
                const bool offGiven = (c->flags & (CKEY_C::kKeyOff | CKEY_C::kNoDriverOff)) == CKEY_C::kKeyOff;
                if (!offGiven && c->parent->state < 0xC0) continue;
            }
            if (!best || c->score > best->score) best = c;
        }
        if (best) return best;
        ++strategy_;
    }
    return nullptr;
}

// Twelve channels over three parts give 2 * 12 * 3 = 72, for which CullThreshold answers 238.
int AOBJ_C::GetLibIndex() const { return std::min(256, 2 * polyCntr_ * std::min(parts_, 4)); }

int AOBJ_C::GetPeakPoly() {
    peak_ = std::max(peak_, polyCntr_);
    return peak_;
}

// Sizes from 33 to 128 send the part message but leave the pool unchanged.
void AOBJ_C::SetMaxPoly(int n) {
    if (n < 1 || n > 128) return;
    if (main_)
        for (PartGroup& g : main_->groups)
            for (PART_C* p : g.parts)
                if (p) p->PartMsg(1, 120, 0, 0);
    if (n > kChannels) return;
    // Anything still holding a channel lets it go before the pool is rebuilt.
    for (CKEY_C& c : ckeys_)
        if (c.parent) c.parent->RlsCkey(&c, 0);
    ResetPool(n);
}

void AOBJ_C::StartVoices() {
    if (model_) model_->StartPending();
}

int AOBJ_C::ChannelLevel(CKEY_C* ck, int threshold) const {
    int c = std::max(0, ck->drv.velocityLevel());
    // From nine voices on, secondary channels count as 32 steps (6 dB) quieter, so they are culled
    // and stolen earlier.
    if ((ck->flags & CKEY_C::kSecondary) && polyCntr_ >= 9) c += 32;
    if (model_ && ck->drv.record() && ck->drv.GetChStatus() != 3)
        c += model_->GetEgAttenuation(ck->drv.record());
    c = ApplyPriorityDepth(c, ck->drv.priorityDepth());
    (void)threshold;
    return c == 0 ? 1 : c;
}

void AOBJ_C::Score() {
    // Every tick: channels whose sound ended leave their notes.
    for (CKEY_C& c : ckeys_)
        if (c.parent && c.drv.GetChStatus() == 3) c.parent->RlsCkey(&c, 6);
    for (NKEY_C& k : nkeys_)
        if (k.owner && k.type == NKEY_C::kKeyOffType) k.Tick();
    if (++scoreTicks_ < 10) return;
    scoreTicks_ = 0;
    const int t = CullThreshold(GetLibIndex());
    for (CKEY_C& ck : ckeys_) {
        if (!ck.parent) continue;
        const int c = ChannelLevel(&ck, t);
        // The part volume is left out of this test and enters only the score below, so turning a
        // part down makes its channels likelier to be stolen but does not cull them.
        if (c > t) {
            ck.score = 0xFFFF;
            ck.parent->RlsCkey(&ck, 5);
            continue;
        }
        const int volume = ck.part ? ck.part->GetPrm(21) : 127;
        ck.score = static_cast<uint16_t>(c + CtrlAtt(CtrlLin(volume == 0 ? 1 : volume)));
        if (c > 96 && (ck.flags & CKEY_C::kDrumPitch)) ck.flags |= CKEY_C::kKeyOff | CKEY_C::kEnded;
    }
}
