// ChgChList: a part's list of the channel drivers that sound for it, and the
// way a parameter change reaches them: a change number is handed to every
// listed member (or only those on one note), unless a hook has claimed that
// number. Members are linked in place, so nothing allocates.
// Render thread only.
#pragma once

#include <cstdint>

class ChgChMember {
public:
    virtual ~ChgChMember() = default;
    // Recompute what change n names; selector is the note asked for, or 255.
    virtual void ChgCh(int n, int selector) = 0;

    ChgChMember* next = nullptr;
    uint8_t note = 255;
    bool everyNote = false;  // takes the notices of every note
};

class ChgChList {
public:
    using Hook = void (*)(void* user, int n);
    static constexpr int kChanges = 31;

    void Init();
    void Append(ChgChMember* m);
    void Remove(ChgChMember* m);
    void SetHook(Hook hook, void* user, int n);
    void Notify(int n) { NotifyEach(n, 255); }
    // selector 255: every member; otherwise only members on that note.
    void NotifyEach(int n, int selector);
    bool empty() const { return !head_; }

private:
    ChgChMember* head_ = nullptr;
    ChgChMember* tail_ = nullptr;
    Hook hook_ = nullptr;
    void* user_ = nullptr;
    int hooked_ = kChanges;  // no change uses it
};
