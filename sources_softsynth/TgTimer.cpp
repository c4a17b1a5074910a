/*
 * Keeps timers in a linked list whose nodes belong to their users: TimerInit ties a node to a
 * list, TimerSet arms and appends it, and TimerWalk counts down the linked nodes and runs
 * callbacks that fall due.
 */
#include "sources_softsynth/TgTimer.h"

void TimerInit(TgTimerNode* node, TgTimerList* list) {
    *node = TgTimerNode {};
    node->list = list;
}

void TimerSet(TgTimerNode* node, TgTimerNode::Callback cb, void* user, int period, int repeat) {
    if (period <= 0 || !node->list) return;
    // The counters have eight bits, so longer periods are cut to 255 ticks.
    node->countdown = node->reload = static_cast<uint8_t>(period > 255 ? 255 : period);
    node->callback = cb;
    node->user = user;
    node->repeat = static_cast<uint8_t>(repeat);
    // Setting a linked node again restarts its countdown but keeps its place.
    if (node->linked) return;
    TgTimerList* l = node->list;
    node->prev = l->last;
    node->next = nullptr;
    if (l->last) l->last->next = node;
    else l->first = node;
    l->last = node;
    node->linked = 127;
}

void TimerStop(TgTimerNode* node) {
    if (!node->linked) return;
    TgTimerList* l = node->list;
    if (l->walkNext == node) l->walkNext = node->next;
    if (node->prev) node->prev->next = node->next;
    else l->first = node->next;
    if (node->next) node->next->prev = node->prev;
    else l->last = node->prev;
    node->prev = node->next = nullptr;
    node->linked = 0;
}

void TimerTick(TgTimerNode* node, int) {
    if (node->countdown-- != 1) return;
    node->countdown = node->reload;
    TgTimerNode::Callback cb = node->callback;
    void* user = node->user;
    // A one-shot is unlinked before its callback, which may therefore arm it again.
    if (!node->repeat) TimerStop(node);
    if (cb) cb(user);
}

void TimerWalk(TgTimerList* list) {
    TgTimerNode* n = list->first;
    while (n) {
        list->walkNext = n->next;
        TimerTick(n, 0);
        n = list->walkNext;
    }
    list->walkNext = nullptr;
}
