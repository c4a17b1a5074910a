#include "sources_softsynth/parts/Resources.h"

#include "sources_softsynth/TgMain.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr int kSendDry = 0, kSendReverb = 1, kSendChorus = 2;
constexpr int kPurposeDirect = 0, kPurposeSends = 1, kPurposeLevel = 2;
constexpr int kKindInsertion = 1, kKindVariation = 4, kKindMixer = 6;
constexpr int kFirstIndex[8] = {0, 0, 1, 1, 1, 3, 2, 3};
constexpr int kRowPan = 3, kRowDry = 4, kRowReverb = 5, kRowChorus = 6, kRowVariation = 7;
constexpr int kAdLevelRow = 37;
constexpr int kConnectionRow = 188;
constexpr uint8_t kKeepConnection = 0x10;
constexpr int kVoiceLevelByte = 5;
}  // namespace

int SendLevelCode(int value) {
    const int v = std::clamp(value, 0, 127);
    const int x = v >= 127 ? 255 : 2 * v;
    if (x == 0) return 255;
    return static_cast<int>(std::lround(20.0 * std::log10(255.0 / x) / 0.375));
}

int DrySendCode(int value) {
    const int s = SendLevelCode(value);
    return s >= 247 ? 255 : s + 8;
}

void TGR_AR::InitRsc(TgResources* t, int n, int u, int k) {
    table = t;
    number = n;
    unit = u;
    kind = k;
    connected = kNoPart;
    flags = 0;
}

void TGR_VAR::Connect(int part) {
    if (mode == 1) {
        remembered = part;
        return;
    }
    if (part == connected) return;
    const int old = connected;
    connected = kNoPart;
    if (old != kNoPart) {
        Connections c = table->GetConnections(old, kPurposeSends);
        for (int i = 0; i < c.count; ++i) c.items[i]->Assign(old, nullptr);
    }
    remembered = connected = part;
    if (part == kNoPart) {
        table->SetInsertionLevel(unit, 255);
        return;
    }
    Assign(part, nullptr);
}

void TGR_VAR::Assign(int part, TGR_AR* source) {
    (void)source;  // a source resource's values are the effect host's to take
    flags &= 0x7F;
    if (part == kNoPart) return;  // a new value needs a part
    PanChg(part, table->PartRow(part, kRowPan));
    LevelChg(part);
    if (mode == 1) {
        DryChg(part, table->PartRow(part, kRowDry));
        VarChg(part, table->PartRow(part, kRowVariation));
    } else {
        DryChg(part, 127);
        VarChg(part, 0);
    }
    RevChg(part, table->PartRow(part, kRowReverb));
    ChoChg(part, table->PartRow(part, kRowChorus));
}

void TGR_VAR::LevelChg(int part) { table->SetInsertionLevel(unit, table->PartLevel(part)); }

void TGR_VAR::PanChg(int, int pan) {
    if (flags & 0x80) return;
    table->SetInsertionPan(unit, pan == 0 ? 64 : pan);
}

void TGR_VAR::DryChg(int, int value) { table->SetInsertionSend(unit, kSendDry, DrySendCode(value)); }
void TGR_VAR::RevChg(int, int value) { table->SetInsertionSend(unit, kSendReverb, SendLevelCode(value)); }
void TGR_VAR::ChoChg(int, int value) { table->SetInsertionSend(unit, kSendChorus, SendLevelCode(value)); }

void TGR_MR::Notify(int part, int notice) {
    if (PART_C* p = table && table->main ? table->main->PartById(part) : nullptr) p->NotifyPart(notice, 255);
}

void TGR_VAR::VarMode(int m) {
    table->SendEffectWord(0x02015A00u | static_cast<uint32_t>(m & 0x7F));
    if (m == 1) {
        const int old = connected;
        connected = kNoPart;
        mode = 1;
        if (old != kNoPart) {
            Connections c = table->GetConnections(old, kPurposeSends);
            for (int i = 0; i < c.count; ++i) c.items[i]->Assign(old, nullptr);
        }
    } else {
        mode = 0;
        const int part = remembered;
        connected = kNoPart;
        Connect(part);
    }
}

void TgResources::InitResources(UTG_C* m) {
    main = m;
    insertion_.InitRsc(this, 0, 0, kKindInsertion);
    var_.InitRsc(this, 1, 0, kKindVariation);
    var_.remembered = kNoPart;
    var_.mode = 0;
    mixer_.InitRsc(this, 2, 0, kKindMixer);
    null_.InitRsc(this, 3, 0, 0);
}

bool TgResources::IsAdPart(int part) const { return part == kUtgAdPartId; }

int TgResources::PartRow(int part, int row) const {
    if (!main) return 0;
    if (IsAdPart(part)) return main->adPart.GetPrm(row);
    PART_C* p = main->PartById(part);
    return p ? p->GetPrm(row) : 0;
}

int TgResources::PartLevel(int part) const {
    if (!main) return 255;
    if (IsAdPart(part)) return main->adPart.GetPrm(kAdLevelRow);
    PART_C* p = main->PartById(part);
    if (!p) return 255;
    int level = std::min(255, static_cast<int>(p->ctrl.levelAttenuation()));
    if (const uint8_t* voice = p->currentKey()->voice)
        level = std::clamp(level + static_cast<int8_t>(voice[kVoiceLevelByte]), 0, 255);
    return level;
}

TGR_AR* TgResources::At(int index, int kind) {
    if (kind < 0 || kind > 7) return nullptr;
    const int i = kFirstIndex[kind] + index;
    return i >= 0 && i < static_cast<int>(list_.size()) ? list_[static_cast<size_t>(i)] : nullptr;
}

void TgResources::ConnectRsc(int index, int kind, int part) {
    if (TGR_AR* r = At(index, kind)) r->Connect(part);
}

Connections TgResources::GetConnections(int part, int purpose) {
    Connections c;
    auto mixerCheck = [&] {
        if (mixer_.Has(part)) c.add(&mixer_);
    };
    const bool onVar = OnVariation(part);
    const bool onIns = insertion_.connected == part && part != kNoPart;
    switch (purpose) {
    case kPurposeDirect:
        if (onIns) c.add(&insertion_);
        else mixerCheck();
        break;
    case kPurposeSends:
        if (onVar) c.add(&var_);
        else if (onIns) c.add(&insertion_);
        else mixerCheck();
        break;
    case kPurposeLevel:
        if (onVar) {
            c.add(&var_);
        } else if (onIns) {
            c.add(&insertion_);
            PART_C* p = main && !IsAdPart(part) ? main->PartById(part) : nullptr;
            if (p && p->currentKey()->piano) mixerCheck();
        } else {
            mixerCheck();
        }
        break;
    case 3:
        if (onVar) c.add(&var_);
        break;
    default: break;
    }
    return c;
}

void TgResources::FwdLevel(int part) {
    Connections c = GetConnections(part, kPurposeLevel);
    for (int i = 0; i < c.count; ++i) c.items[i]->LevelChg(part);
}

void TgResources::FwdPan(int part, int pan) {
    Connections c = GetConnections(part, kPurposeLevel);
    for (int i = 0; i < c.count; ++i) c.items[i]->PanChg(part, pan);
}

void TgResources::FwdDry(int part, int value) {
    Connections c = GetConnections(part, kPurposeSends);
    for (int i = 0; i < c.count; ++i) c.items[i]->DryChg(part, variationSystem() ? value : 127);
}

void TgResources::FwdRev(int part, int value) {
    Connections c = GetConnections(part, kPurposeSends);
    for (int i = 0; i < c.count; ++i) c.items[i]->RevChg(part, value);
}

void TgResources::FwdCho(int part, int value) {
    Connections c = GetConnections(part, kPurposeSends);
    for (int i = 0; i < c.count; ++i) c.items[i]->ChoChg(part, value);
}

void TgResources::FwdVar(int part, int value) {
    if (!variationSystem()) return;
    Connections c = GetConnections(part, kPurposeSends);
    for (int i = 0; i < c.count; ++i) c.items[i]->VarChg(part, value);
}

void TgResources::Forward(int what, int part) {
    switch (what) {
    case kApplyPan: FwdPan(part, PartRow(part, kRowPan)); return;
    case kApplyDry: FwdDry(part, PartRow(part, kRowDry)); return;
    case kApplyReverb: FwdRev(part, PartRow(part, kRowReverb)); return;
    case kApplyChorus: FwdCho(part, PartRow(part, kRowChorus)); return;
    case kApplyVariation: FwdVar(part, PartRow(part, kRowVariation)); return;
    default: return;  // a connection switch or a new voice: nothing audible here
    }
}

void TgResources::SetVarMode(bool system) {
    var_.VarMode(system ? 1 : 0);
    if (!main) return;
    auto resend = [&](int part) {
        Connections c = GetConnections(part, kPurposeSends);
        for (int i = 0; i < c.count; ++i) {
            TGR_AR* r = c.items[i];
            if (r == &mixer_) {
                r->Assign(part, nullptr);
                continue;
            }
            r->DryChg(part, system ? PartRow(part, kRowDry) : 127);
            r->VarChg(part, system ? PartRow(part, kRowVariation) : 0);
        }
    };
    for (PartGroup& g : main->groups)
        for (PART_C* p : g.parts) resend(p->id);
    resend(kUtgAdPartId);
}

void TgResources::RebuildConnections() {
    var_.connected = kNoPart;
    if (main && (main->controlFlags() & kKeepConnection)) return;
    var_.remembered = kNoPart;
    var_.VarMode(0);
    Connections c = GetConnections(kUtgAdPartId, kPurposeSends);
    for (int i = 0; i < c.count; ++i) {
        c.items[i]->DryChg(kUtgAdPartId, 127);
        c.items[i]->VarChg(kUtgAdPartId, 0);
    }
}

QvConnection TgResources::GetQvPartCnct(int part) {
    if (var_.connected == part && part != kNoPart) return {2, var_.number};
    PART_C* p = main && !IsAdPart(part) ? main->PartById(part) : nullptr;
    if (p && p->GetPrm(kConnectionRow)) return {5, 127};
    return variationSystem() ? QvConnection {0, 0} : QvConnection {1, 0};
}

void TgResources::SendEffectWord(uint32_t w) {
    if (main && main->effectHost()) main->effectHost()->DecodeWord(w);
}
void TgResources::SetInsertionPan(int unit, int pan) {
    if (main && main->effectHost()) main->effectHost()->SetInsertionPan(unit, pan);
}
void TgResources::SetInsertionLevel(int unit, int level) {
    if (main && main->effectHost()) main->effectHost()->SetInsertionLevel(unit, level);
}
void TgResources::SetInsertionSend(int unit, int send, int code) {
    if (main && main->effectHost()) main->effectHost()->SetInsertionSend(unit, send, code);
}
