/*
 * Takes the messages for one part, filters them by the receive rows and passes notes to the
 * current voice key, bend, pressure and assignable controllers to ctrl, and further controllers to
 * rows through SetMapPrm. PartMsg is the entry and branches to ChannelVoice, CtrlChg or a row
 * write. InstallVoice picks the current key from three, and InitPart has to run first because it
 * attaches them. Between HoldNotes and ReplayNotes capturedCount_ leaves its idle value: new notes
 * are dropped while releases are still tracked.
 */
#include "sources_softsynth/parts/Part.h"
#include "sources_softsynth/parts/TestTap.h"

#include "sources_softsynth/SetupMemory.h"
#include "sources_softsynth/TgMain.h"

namespace {
// Note source of a channel voice message by its status's low nibble.
constexpr uint8_t kNoteSource[16] = {0, 1, 2, 3, 4, 5, 6, 7, 0xF8, 0xF9, 0xFA, 0xFB, 0xFC, 0xFD, 0xFE, 0xFF};

constexpr int kRowReceiveBend = 51, kRowReceiveChPressure = 52, kRowReceiveProgram = 53, kRowReceiveControl = 54,
              kRowReceivePolyPressure = 55, kRowReceiveNotes = 56, kRowReceiveModulation = 59,
              kRowReceiveSostenuto = 65, kRowReceiveBank = 67, kRowAc1 = 92, kRowAc2 = 99, kRowSustain = 136;
// Above 127, so it cannot collide with a MIDI controller number in hooks_.
constexpr int kChannelPressureHook = 0xD0;
constexpr int kNoticeChannelPressure = 24;

void NoHook(void*, int) {}
}  // namespace

void PART_C::InitPart(UTG_C* m, PartGroup* g, int partId, int kind) {
    // At power-on the keys are not attached yet, so only later resets silence them.
    if (!(kind & 0x80)) AllKeys(&VKEY_C::AllSoundOff);
    main = m;
    group = g;
    id = partId;
    const int index = partId & 0x3F;
    // In group 1, id 73 gives index 9 and number 25.
    number = (g ? g->number : 0) * 16 + index;
    cells_[0] = 0;
    cells_[1] = static_cast<uint8_t>(number);
    cells_[2] = static_cast<uint8_t>(kind & 0x0F);
    capturedCount_ = kNotCapturing;
    memo_ = 0;
    for (Hook& h : hooks_) h = {&NoHook, nullptr, 255};
    for (int row = 0; row < kPartRows; ++row) InitPrm(row, kind);
    // This and the drum settings below override row defaults, so they have to follow the loop that
    // resets every row.
    SetPrm(14, index);
    const int setups = g ? g->setupCount : 0;
    if (index == 9 || (index == 25 && setups >= 3)) {
        SetPrm(10, 0);
        SetPrm(11, (kind & 0x0F) == 2 ? 120 : 127);
        SetPrm(12, 0);
        SetPrm(13, 0);
        SetPrm(17, index == 9 ? 2 : 4);
    }
    chgCh.Init();
    keys_ = {&normalKey_, &drumKey_, &pianoKey_};
    AOBJ_C* aobj = m ? &m->aobj : nullptr;
    nullKey_.Attach(this, aobj, 4);
    for (int i = 0; i < 3; ++i) keys_[static_cast<size_t>(i)]->Attach(this, aobj, i);
    currentIndex_ = 4;
    current_ = &nullKey_;
    pprg.InitPprg(this, kind & 0x0F);
    rpn.Init(this);
    ctrl.InitCtrl(this, kind);
    voiceCount = 0;
}

void PART_C::AllKeys(void (VKEY_C::*op)()) {
    for (VKEY_C* k : keys_) (k->*op)();
}

PART_C::~PART_C() { NW_TG_TAP_FORGET(this); }

int PART_C::PartMsg(int family, int num, int value, int value2) {
    NW_TG_TAP(this, kPartMsg, family, num, value, value2);
    switch (family) {
    case kFamilyVoice: ChannelVoice(num, value, value2); return 0;
    case kFamilyControl:
        if (GetPrm(kRowReceiveControl)) CtrlChg(num, value);
        return 0;
    case kFamilyRpn:
        if (num == 127) {
            rpn.Control(127, 0);
            return 0;
        }
        return SetMapPrm(family, num, value);
    case kFamilyNrpn:
    case kFamilyQv08:
    case kFamilyQv0A:
    case kFamilyRow: return SetMapPrm(family, num, value);
    case kFamilySpecial:
        if (num == 120 && value == 17) HoldNotes();
        else if (num == 120 && value == 18) ReplayNotes();
        else if (num == 99) pianoKey_.Setting(value, value2);  // a piano-key setting
        return 0;
    default: return 0;
    }
}

void PART_C::ChannelVoice(int status, int v1, int v2) {
    const uint8_t source = kNoteSource[status & 0x0F];
    switch (status & 0xF0) {
    case 0x80:
        if (GetPrm(kRowReceiveNotes)) NoteOffPart(v1, source, v2);
        return;
    case 0x90:
        if (!GetPrm(kRowReceiveNotes)) return;
        if (v2 == 0) {
            // Velocity 0 on a note on means a release; 128 lies outside the MIDI range, so it
            // differs from every real release velocity.
            NoteOffPart(v1, source, 128);
            return;
        }
        // Tested after the velocity 0 case, so that releases sent that way still reach the
        // captured list during a hold.
        if (capturedCount_ != kNotCapturing) return;
        current_->NoteOn({static_cast<uint8_t>(v1), static_cast<uint8_t>(v2), source});
        return;
    case 0xA0:
        if (GetPrm(kRowReceivePolyPressure)) ctrl.CtrlSrc(1, v2, v1);
        return;
    case 0xC0:
        if (GetPrm(kRowReceiveProgram)) pprg.ChgPrm(2, v1);
        return;
    case 0xD0:
        if (!GetPrm(kRowReceiveChPressure)) return;
        ctrl.CtrlSrc(2, v1, 255);
        chgCh.Notify(kNoticeChannelPressure);
        CallHooks(kChannelPressureHook, v1);
        return;
    case 0xE0:
        // Centred on 0: v1 0 and v2 64 give 64 * 128 - 8192 = 0, and 127 with 127 gives 8191.
        if (GetPrm(kRowReceiveBend)) ctrl.CtrlSrc(0, (v2 * 128 + v1) - 8192, 255);
        return;
    default: return;
    }
}

void PART_C::CallHooks(int controller, int value) {
    for (Hook& h : hooks_)
        if (h.controller == controller) h.callback(h.user, value);
}

void PART_C::SetCtrlHook(int slot, CtrlHook hook, void* user, int controller) {
    if (slot < 0 || slot >= kHooks) return;
    // CallHooks calls each slot without a test, so a null hook is replaced by one that does
    // nothing.
    hooks_[static_cast<size_t>(slot)] = {hook ? hook : &NoHook, user, static_cast<uint8_t>(controller)};
}

// One controller can feed both assignable inputs and still do its own work in the switch. The
// hooks run last, even when a receive row has blocked the change. The row that gates control
// changes as a whole is tested in PartMsg, not here.
void PART_C::CtrlChg(int controller, int value) {
    if (controller == GetPrm(kRowAc1)) ctrl.CtrlSrc(4, value, 255);
    if (controller == GetPrm(kRowAc2)) ctrl.CtrlSrc(5, value, 255);
    switch (controller) {
    case 0:
    case 32:
        if (GetPrm(kRowReceiveBank)) pprg.ChgPrm(controller == 0 ? 0 : 1, value);
        break;
    case 1:
        if (GetPrm(kRowReceiveModulation)) ctrl.CtrlSrc(3, value, 255);
        break;
    case 6: case 38: case 96: case 97: case 98: case 99: case 100: case 101: rpn.Control(controller, value); break;
    case 66:
        if (GetPrm(kRowReceiveSostenuto)) Sostenuto(value);
        break;
    case 84: current_->PortaCtrl(value); break;
    case 120:
        if (value == 0) AllKeys(&VKEY_C::AllSoundOff);
        break;
    case 121:
        if (value == 0) ResetAllCtrl();
        break;
    case 123: case 124: case 125:
        if (value == 0)
            for (VKEY_C* k : keys_)
                if (k->active) k->AllNotesOff();
        break;
    case 126:
        if (value >= 0 && value <= 16) SetMapPrm(kFamilyQv08, 5, 0);
        break;
    case 127:
        if (value == 0) SetMapPrm(kFamilyQv08, 5, 1);
        break;
    default: SetMapPrm(kFamilyControl, controller, value); break;
    }
    CallHooks(controller, value);
}

// Goes to every active key, not just the current one, because InstallVoice leaves the old key's
// active flag set when it changes keys. During a hold a released note is struck from the captured
// list by setting it to 255, which ReplayNotes passes over.
void PART_C::NoteOffPart(int note, int source, int velocity) {
    for (VKEY_C* k : keys_)
        if (k->active)
            k->NoteOff({static_cast<uint8_t>(note), static_cast<uint8_t>(velocity), static_cast<uint8_t>(source)});
    if (capturedCount_ == kNotCapturing) return;
    for (int i = 0; i < capturedCount_; ++i) {
        KeyNote& c = captured_[static_cast<size_t>(i)];
        if (c.note == note && c.source == source) c.note = 255;
    }
}

// With sustain at 100, a press saves 100 in memo_, raises sustain to 127 and sets bit 7, giving
// 0xE4; the release masks out 100 and writes it back. Bit 7 also keeps a repeated press from
// saving the raised 127 as the original value.
void PART_C::Sostenuto(int value) {
    if (value >= 64) {
        const int sustain = GetPrm(kRowSustain);
        if (!(memo_ & 0x80) && sustain >= 64) {
            memo_ = static_cast<uint8_t>(sustain & 0x7F);
            SetMapPrm(kFamilyControl, 64, 127);
            memo_ |= 0x80;
        }
    } else if (memo_ & 0x80) {
        const int restore = memo_ & 0x7F;
        memo_ = 0;
        SetMapPrm(kFamilyControl, 64, restore);
    }
    current_->Sostenuto(value);
    for (VKEY_C* k : keys_)
        if (k != current_ && k->HasNotes()) k->Sostenuto(value);
}

void PART_C::ResetAllCtrl() {
    ctrl.CtrlSrc(0, 0, 255);
    ctrl.CtrlSrc(2, 0, 255);
    ctrl.CtrlSrc(1, 0, 1);
    for (int s = 3; s <= 5; ++s) ctrl.CtrlSrc(s, 0, 255);
    SetMapPrm(kFamilyControl, 11, 127);
    // Cleared along with sustain, or a later sostenuto release would bring the old sustain value
    // back.
    memo_ = 0;
    SetMapPrm(kFamilyControl, 64, 0);
    SetMapPrm(kFamilyControl, 65, 0);
    current_->Sostenuto(0);
    SetMapPrm(kFamilyControl, 67, 0);
    current_->PortaCtrl(128);
    rpn.Control(127, 0);
}

void PART_C::HoldNotes() {
    // The notes are copied before the keys are silenced. At most 128 are asked for, which keeps
    // the count apart from kNotCapturing, 255.
    capturedCount_ = current_->HoldNotes(captured_.data(), kCaptured);
    AllKeys(&VKEY_C::AllSoundOff);
}

// The notes go to the key that is current now, which may have changed since the hold, and bypass
// the receive and hold tests of ChannelVoice.
void PART_C::ReplayNotes() {
    if (capturedCount_ != kNotCapturing)
        for (int i = 0; i < capturedCount_; ++i)
            if (captured_[static_cast<size_t>(i)].note != 255) current_->NoteOn(captured_[static_cast<size_t>(i)]);
    capturedCount_ = kNotCapturing;
}

TgTimerList* PART_C::timerList() const { return main ? main->timerList() : nullptr; }

void PART_C::FwdLevel() {
    if (main) main->resources.FwdLevel(id);
}

int PART_C::GroupGet(int kind, int num) const { return group ? group->GrpGet(kind, num) : 0; }

SetupBlock* PART_C::DrumSetup() const { return group ? group->SetupForMode(GetPrm(17)) : nullptr; }

const uint8_t* PART_C::DrumNoteData(int note) const {
    SetupBlock* block = DrumSetup();
    return block ? GetNoteData(block, note) : nullptr;
}

bool PART_C::VariationInsertion() const { return main && main->resources.OnVariation(id); }

void PART_C::ProgramChange(int msb, int lsb, int program) {
    NW_TG_TAP(this, kProgramChange, msb, lsb, program, 0);
    pprg.ChgVce(msb, lsb, program, 1);  // the setup holds the kit already
}

// Bit 0 of kind is tested first, so 0x0201 selects the drum key and 0x0200 the piano key. A null
// voice selects the normal key with kind 0 and leaves it inactive, so NoteOffPart skips it.
void PART_C::InstallVoice(const uint8_t* voice, uint16_t kind, int fromMode, int msb, int lsb, int program) {
    constexpr int kNormal = 0, kDrum = 1, kPiano = 2;
    int index = kNormal;
    if (voice && (kind & 1)) {
        // A fromMode of 1 installs the kit without touching the group's setup.
        if (GetPrm(17) >= 2 && fromMode != 1)
            if (SetupBlock* setup = DrumSetup()) ChangeSetupVoice(setup, this, msb, lsb, program);
        index = kDrum;
    } else if (voice && (kind >> 8) == 2) {
        index = kPiano;
    }
    VKEY_C* k = keys_[static_cast<size_t>(index)];
    // Only a change of key silences the old one; a new voice on the same key leaves its notes to
    // SetVoice.
    if (current_ != k) current_->AllSoundOff();
    k->SetVoice(voice, voice ? kind : 0);
    k->active = voice != nullptr;
    currentIndex_ = index;
    current_ = k;
    if (main) main->resources.Forward(kApplyNone, id);  // the connection is read again
}

void PART_C::UpdateVariationControl() {
    if (main && main->effectHost()) main->effectHost()->UpdateVariationControl();
}
