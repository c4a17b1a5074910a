// The analysis engine's interface: every engine (semi-offline, offline,
// online) implements harva::IHarva and reports beats, bar lines, chords, key
// changes and the end of the analysis through six plain callback slots, each
// with its own untyped user-data pointer.
//
// Threads: an engine runs on the thread that feeds it; callbacks are called
// on that thread, synchronously, from inside init/addData/endOfData.
#pragma once

#include <cstdint>
#include <string>

namespace harva {

// Status codes of the engine operations and of the done callback.
enum Status : int {
    kSuccess = 0,
    kModelFileFailed = 1,      // a model file failed to open
    kOutOfMemory = 3,          // memory ran out while the engine was set up
    kTooManyChordClasses = 4,  // the model lists more than 20 chord classes
    kNotInitialised = 5,       // an operation before a successful init
};

struct t_tatum {
    std::int32_t sample;        // sample position of the beat from the first sample fed
    std::int32_t tatum_number;  // running beat number from 0
};

struct t_beat {
    std::int32_t beat_index;
    std::int32_t tatum_number;
};

struct t_barline {
    std::int32_t beat_index;  // running number of the bar's first beat
    std::int32_t bar_number;  // running from 0
};

struct t_chord {
    std::int32_t beat_index;  // beat at which the chord starts
    std::int32_t root;        // 0-11, C = 0
    std::int32_t type;        // chord-type code, see chordTypeNames
    std::int32_t bass;        // pitch class 0-11
    std::int32_t reserved;    // always 0
};

struct t_key {
    std::int32_t beat_index;
    std::int32_t key;  // 0-11
};

using ChordCallback = int (*)(const t_chord& chord, double weight, void* userData);
using BarlineCallback = int (*)(t_barline barline, double weight, void* userData);
using TatumCallback = int (*)(t_tatum tatum, void* userData);
using BeatCallback = int (*)(t_beat beat, double weight, void* userData);
using KeyChangeCallback = int (*)(t_key key, int mode, double weight, void* userData);
using DoneCallback = int (*)(int status, void* userData);

class IHarva {
public:
    ChordCallback chordCallback = nullptr;
    BarlineCallback barlineCallback = nullptr;
    TatumCallback tatumCallback = nullptr;
    BeatCallback beatCallback = nullptr;
    KeyChangeCallback keyChangeCallback = nullptr;
    DoneCallback doneCallback = nullptr;
    void* chordUserData = nullptr;
    void* barlineUserData = nullptr;
    void* tatumUserData = nullptr;
    void* beatUserData = nullptr;
    void* keyChangeUserData = nullptr;
    void* doneUserData = nullptr;

    virtual ~IHarva() = default;
    virtual int init(int lag, const std::string& modelDirectory, int hop) = 0;
    virtual int setTempoType(int tempoType, int forcedHypothesis) = 0;
    virtual int endOfData() = 0;
    virtual int addData(const float* samples, int count) = 0;

protected:
    // Engines report through these; an empty slot is skipped. Every engine
    // passes the weight 1.0.
    void reportChord(const t_chord& chord) const {
        if (chordCallback) chordCallback(chord, 1.0, chordUserData);
    }
    void reportBarline(t_barline barline) const {
        if (barlineCallback) barlineCallback(barline, 1.0, barlineUserData);
    }
    void reportTatum(t_tatum tatum) const {
        if (tatumCallback) tatumCallback(tatum, tatumUserData);
    }
    void reportBeat(t_beat beat) const {
        if (beatCallback) beatCallback(beat, 1.0, beatUserData);
    }
    void reportKeyChange(t_key key, int mode) const {
        if (keyChangeCallback) keyChangeCallback(key, mode, 1.0, keyChangeUserData);
    }
    void reportDone(int status) const {
        if (doneCallback) doneCallback(status, doneUserData);
    }
};

}  // namespace harva
