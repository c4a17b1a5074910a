// AOBJ_C, voice assignment: the 64 note keys and the channel pool that hands
// out the 32 channel keys, voice stealing when none are free (LiberateCkey's
// strategies in the order 8, 0, 24), the polyphony counts, and the 100 ms
// scoring that silences channels too quiet for the current load.
// Render thread only; nothing allocates.
#pragma once

#include "sources_softsynth/TgTimer.h"
#include "sources_softsynth/keys/NoteKey.h"

#include <cstdint>

class UTG_C;
class VCE_LIB;

// CULL_TBL[i], i 0-256: the attenuation (0.1875 dB steps) above which a
// channel is silenced at load index i.
int CullThreshold(int libIndex);
// A channel's scoring attenuation c under its amplitude driver's priority
// depth e (piano channels): the distance to full attenuation scaled by e.
int ApplyPriorityDepth(int c, int e);

class AOBJ_C {
public:
    static constexpr int kNoteKeys = 64, kChannels = 32;

    // Main thread, once: binds the keys to the renderer (none: the keys play nothing).
    void InitAobj(UTG_C* main, ksyn::spcm::svtg::SQV048::CSvtgModel* model, TgTimerList* timers);
    bool sounding() const { return model_ != nullptr; }

    NKEY_C* GetFreeNkey();
    // Reserves n channel keys for a note of `part` into out; answers how many it got.
    int Reserve(int n, PART_C* part, CKEY_C** out);
    // The entry goes back to the free list (a channel key was damped).
    void LnkNucc(CKEY_C* ck);
    CKEY_C* LiberateCkey(int pass);
    int GetLibIndex() const;
    void SetMaxPoly(int n);
    int GetPolyCount() const { return polyCntr_; }
    int GetPeakPoly();
    void ClearPeak() { peak_ = 0; }
    // The 100 ms scoring (the timer callback).
    void Score();
    void FlushVoices() {}
    void StartVoices();

    UTG_C* main() const { return main_; }
    const VCE_LIB* voices() const;
    const uint8_t* waveData() const;
    CKEY_C& ckey(int i) { return ckeys_[i & (kChannels - 1)]; }
    NKEY_C& nkey(int i) { return nkeys_[i & (kNoteKeys - 1)]; }
    int poolSize() const { return size_; }
    ksyn::spcm::svtg::SQV048::CSvtgModel* model() const { return model_; }

private:
    int ListFree(int n, CKEY_C** out);
    void RlsNucc(CKEY_C* ck, PART_C* part);
    int ChannelLevel(CKEY_C* ck, int threshold) const;
    void ResetPool(int size);
    static int Remove(uint8_t* list, int* count, uint8_t value);

    UTG_C* main_ = nullptr;
    ksyn::spcm::svtg::SQV048::CSvtgModel* model_ = nullptr;
    DrvShared shared_;
    NKEY_C nkeys_[kNoteKeys];
    CKEY_C ckeys_[kChannels];
    // The pool: channel key numbers in free-list and used-list order.
    uint8_t free_[kChannels] = {}, used_[kChannels] = {};
    int freeCount_ = 0, usedCount_ = 0;
    int size_ = kChannels;
    int polyCntr_ = 0, parts_ = 0, peak_ = 0;
    int strategy_ = 0, attempt_ = 0, scoreTicks_ = 0;
    TgTimerNode timer_;
};
