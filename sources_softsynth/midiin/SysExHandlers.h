// The System Exclusive handlers that make parameter records: QV parameter
// changes (and bulk dumps, read in the same layout), the universal messages
// with the maker's master tuning, and the model-specific messages.
// Render thread only.
#pragma once

#include "sources_softsynth/midiin/MidiMsg.h"

// F0 43 1n 4C hh mm ll d0 .. dk F7 (and F0 43 0n 4C ...).
class QvExcData final : public MidiMsg {
protected:
    void Build() override;

private:
    void system(int mm, int ll, int count);
    void effect(int hh, int mm, int ll, int count);
};

// F0 7E .., F0 7F .. and F0 43 1n 27 ..: rows by leading ID and sub-IDs.
class GmExcData final : public MidiMsg {
public:
    struct Row {
        uint8_t sub1, sub2;
        uint8_t length;  // 0: any
        uint8_t handler;
    };

protected:
    void Build() override;

private:
    void run(int handler);
    void destinations(int firstPair, int pairs, int channel, int base);
    void scaleTuning();
    void masterTuning();
};

// F0 43 73 01 ..: piano-key settings and the variation-part word.
class ModelExcData final : public MidiMsg {
protected:
    void Build() override;
};
