// PART_C, one tone-generator part: what a MIDI channel and a parameter word
// address. It keeps its settings as a block of parameter cells reached through
// PART_PRM_TBL rows, filters channel voice messages by its receive switches
// and hands notes to its current voice key, controllers to its rows, its
// controller state and its RPN/NRPN state. Render thread only.
#pragma once

#include "sources_softsynth/CtrlState.h"
#include "sources_softsynth/parts/ChgChList.h"
#include "sources_softsynth/parts/PartParamTable.h"
#include "sources_softsynth/parts/PartRpn.h"
#include "sources_softsynth/parts/ProgramChange.h"
#include "sources_softsynth/keys/PianoKey.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

class UTG_C;
class PartGroup;
struct SetupBlock;

class PART_C {
public:
    PART_C() = default;
    ~PART_C();  // out of line: the tests' build forgets the part's tap records there
    PART_C(const PART_C&) = delete;
    PART_C& operator=(const PART_C&) = delete;

    static constexpr int kCaptured = 128;
    static constexpr int kHooks = 6;
    static constexpr uint8_t kNotCapturing = 255;
    using CtrlHook = void (*)(void* user, int value);

    // kind: bits 0-3 the default column, bit 6 an all-parameter reset, bit 7
    // the power-on reset. id is the part id (group x 64 + index).
    void InitPart(UTG_C* main, PartGroup* group, int id, int kind = 0x80);

    // Row access: reset one row for a kind, read it, write it (clamped, no
    // check or apply). Writes answer -1 when refused.
    int InitPrm(int row, int kind);
    int GetPrm(int row) const;
    int SetPrm(int row, int value);
    // Through PRM_MAP: check, write, apply, stopping at the first refusal.
    int SetMapPrm(int family, int number, int value);
    int GetMapPrm(int family, int number) const;
    // The parameter read of the main object: families 0, 6 and 7 answer 255.
    int GetPrmByRow(int family, int number) const;
    int receiveChannel() const { return GetPrm(14); }

    // The entry for everything the part receives.
    int PartMsg(int family, int number, int value, int value2);
    void CtrlChg(int controller, int value);
    void NoteOffPart(int note, int source, int velocity);
    void Sostenuto(int value);
    void ResetAllCtrl();
    void HoldNotes();
    void ReplayNotes();
    // Resets rows first..last for a kind (the GM2 assignable controller).
    void ResetRows(int first, int last, int kind);
    void SetCtrlHook(int slot, CtrlHook hook, void* user, int controller);

    // What the controller state and the setup memory ask of the part.
    TgTimerList* timerList() const;
    void NotifyPart(int kind, int note) { chgCh.NotifyEach(kind, note); }
    void FwdLevel();
    int GroupGet(int kind, int number) const;
    int GroupAttOffset() const { return 0; }
    // The variation block takes this part as its insertion input.
    bool VariationInsertion() const;
    const uint8_t* DrumNoteData(int note) const;
    SetupBlock* DrumSetup() const;
    void UpdateVariationControl();
    // A drum setup this part plays loaded another kit: play it too.
    void ProgramChange(int msb, int lsb, int program);
    // The program-change state's choice: hands the voice to the key its kind
    // names (the normal key without one).
    void InstallVoice(const uint8_t* voice, uint16_t kind, int fromMode, int msb, int lsb, int program);

    VKEY_C* currentKey() { return current_; }
    int currentKeyIndex() const { return currentIndex_; }
    VKEY_C& key(int i) { return *keys_[static_cast<size_t>(i)]; }
    int capturedCount() const { return capturedCount_; }
    uint8_t sostenutoMemo() const { return memo_; }

    CTRL_C ctrl;
    PartRpn rpn;
    PPRG_C pprg;
    ChgChList chgCh;
    int id = 0;
    int number = 0;
    PartGroup* group = nullptr;
    UTG_C* main = nullptr;
    int voiceCount = 0;

private:
    struct Hook {
        CtrlHook callback;
        void* user;
        uint8_t controller;
    };
    uint8_t& cell(int row) { return cells_[PART_PRM_TBL[static_cast<size_t>(row)].cell]; }
    uint8_t cell(int row) const { return cells_[PART_PRM_TBL[static_cast<size_t>(row)].cell]; }
    int Check(int row, int value) const;
    int Write(int row, int value);
    void Apply(int row);
    void ChannelVoice(int status, int value1, int value2);
    void CallHooks(int controller, int value);
    void AllKeys(void (VKEY_C::*op)());

    std::array<uint8_t, kPartCells> cells_ {};
    std::array<KeyNote, kCaptured> captured_ {};
    int capturedCount_ = kNotCapturing;
    uint8_t memo_ = 0;
    std::array<Hook, kHooks> hooks_ {};
    VKEY_C nullKey_;
    VKEYN_C normalKey_;
    VKEYD_C drumKey_;
    VKPC_C pianoKey_;
public:
    VKPC_C& pianoKey() { return pianoKey_; }

private:
    std::array<VKEY_C*, 3> keys_ {&normalKey_, &drumKey_, &pianoKey_};
    int currentIndex_ = 4;
    VKEY_C* current_ = &nullKey_;
};
