/*
 * Keeps members in a singly linked list through their own next pointers and passes a change number
 * to them in the order appended, or instead to the one hook that has claimed it.
 */
#include "sources_softsynth/parts/ChgChList.h"

void ChgChList::Init() {
    head_ = tail_ = nullptr;
    hook_ = nullptr;
    user_ = nullptr;
    hooked_ = kChanges;
}

void ChgChList::Append(ChgChMember* m) {
    if (!m) return;
    // Taking it out first moves a member already listed to the end; linking it twice would close a
    // loop.
    Remove(m);
    m->next = nullptr;
    if (tail_) tail_->next = m;
    else head_ = m;
    tail_ = m;
}

void ChgChList::Remove(ChgChMember* m) {
    ChgChMember* prev = nullptr;
    for (ChgChMember* c = head_; c; prev = c, c = c->next) {
        if (c != m) continue;
        if (prev) prev->next = c->next;
        else head_ = c->next;
        if (tail_ == c) tail_ = prev;
        c->next = nullptr;
        return;
    }
}

void ChgChList::SetHook(Hook hook, void* user, int n) {
    hook_ = hook;
    user_ = user;
    hooked_ = n;
}

void ChgChList::NotifyEach(int n, int selector) {
    if (n < 0 || n >= kChanges) return;
    if (n == hooked_ && hook_) {
        hook_(user_, n);
        return;
    }
    for (ChgChMember* c = head_; c;) {
        ChgChMember* next = c->next;  // a member may leave the list as it changes
        if (selector == 255 || c->everyNote || c->note == selector) c->ChgCh(n, selector);
        c = next;
    }
}
