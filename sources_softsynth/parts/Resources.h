// The resource connection table: the effect inputs that one part at a time can
// be connected to (the insertion input, the variation block, the channel
// mixer) and which of them a part's level, pan and sends reach. When the
// variation block works as an insertion effect, the part connected to it
// feeds it its own level, pan and sends through the effect host.
// Render thread only, apart from InitResources at power-on.
#pragma once

#include <array>
#include <cstdint>

class UTG_C;
class TgResources;

inline constexpr int kNoPart = -1;

// Level code of a send value 0-127: the attenuation of Lin2(v) in 0.375 dB
// steps, 255 for 0.
int SendLevelCode(int value);
// The dry send's code: 8 more, 255 from 247 up.
int DrySendCode(int value);

class TGR_AR {
public:
    virtual ~TGR_AR() = default;
    void InitRsc(TgResources* table, int number, int unit, int kind);
    virtual void Connect(int part) { connected = part; }
    virtual void LevelChg(int /*part*/) {}
    virtual void PanChg(int /*part*/, int /*pan*/) {}
    virtual void DryChg(int /*part*/, int /*value*/) {}
    virtual void RevChg(int /*part*/, int /*value*/) {}
    virtual void ChoChg(int /*part*/, int /*value*/) {}
    virtual void VarChg(int /*part*/, int /*value*/) {}
    virtual void Assign(int /*part*/, TGR_AR* /*source*/) {}

    TgResources* table = nullptr;
    int connected = kNoPart;
    int number = 0, unit = 0, kind = 0;
    uint8_t flags = 0;  // bit 7: the pan belongs to the assigned source
};

// The insertion input: it keeps its connection; its effect operations do
// nothing in this system.
class TGR_IR final : public TGR_AR {};

// The variation block's input.
class TGR_VAR final : public TGR_AR {
public:
    void Connect(int part) override;
    void LevelChg(int part) override;
    void PanChg(int part, int pan) override;
    void DryChg(int part, int value) override;
    void RevChg(int part, int value) override;
    void ChoChg(int part, int value) override;
    void Assign(int part, TGR_AR* source) override;
    void VarMode(int mode);

    int remembered = kNoPart;
    int mode = 0;  // 1 system effect, 0 insertion effect
};

// The channel mixer: every part's channels go through it, so its changes are
// change notices to the part's sounding channels (0 level, 1 pan, 2-5 the
// dry, reverb, chorus and variation sends).
class TGR_MR final : public TGR_AR {
public:
    bool Has(int part) const { return part != kNoPart; }
    void LevelChg(int part) override { Notify(part, 0); }
    void PanChg(int part, int) override { Notify(part, 1); }
    void DryChg(int part, int) override { Notify(part, 2); }
    void RevChg(int part, int) override { Notify(part, 3); }
    void ChoChg(int part, int) override { Notify(part, 4); }
    void VarChg(int part, int) override { Notify(part, 5); }

private:
    void Notify(int part, int notice);
};

struct Connections {
    TGR_AR* items[2] = {nullptr, nullptr};
    int count = 0;
    void add(TGR_AR* r) {
        if (r && count < 2) items[count++] = r;
    }
};

struct QvConnection {
    int kind, value;
};

class TgResources {
public:
    void InitResources(UTG_C* main);
    // index within the resources of a kind (1 insertion, 4 variation, 6 mixer).
    void ConnectRsc(int index, int kind, int part);
    void SetVarMode(bool system);
    void RebuildConnections();
    Connections GetConnections(int part, int purpose);
    // Whether purpose 3 (the variation input) names a resource for the part.
    bool OnVariation(int part) const { return part != kNoPart && var_.connected == part; }
    QvConnection GetQvPartCnct(int part);

    void FwdLevel(int part);
    void FwdPan(int part, int pan);
    void FwdDry(int part, int value);
    void FwdRev(int part, int value);
    void FwdCho(int part, int value);
    void FwdVar(int part, int value);
    // What a part row's apply names (pan, dry, reverb, chorus, variation).
    void Forward(int what, int part);
    // A rebuilt part group: the connections are made again.
    void Rebuild() { RebuildConnections(); }

    // A part's shared row 0-7 (3 pan, 4 dry, 5 reverb, 6 chorus, 7
    // variation), and its level for the variation input.
    int PartRow(int part, int row) const;
    int PartLevel(int part) const;
    void SendEffectWord(uint32_t msbFirst);
    void SetInsertionPan(int unit, int pan);
    void SetInsertionLevel(int unit, int level);
    void SetInsertionSend(int unit, int send, int code);
    bool variationSystem() const { return var_.mode == 1; }
    const TGR_VAR& variation() const { return var_; }
    UTG_C* main = nullptr;

private:
    TGR_AR* At(int index, int kind);
    bool IsAdPart(int part) const;

    TGR_IR insertion_;
    TGR_VAR var_;
    TGR_MR mixer_;
    TGR_AR null_;
    std::array<TGR_AR*, 4> list_ {&insertion_, &var_, &mixer_, &null_};
};
