// The main object's 10 ms timer list: a doubly linked list of nodes owned by
// the objects that use them. Appending keeps start order; a callback may stop
// its own node (or another) during the walk. Render thread only.
#pragma once

#include <cstdint>

struct TgTimerList;

struct TgTimerNode {
    using Callback = void (*)(void* user);
    uint8_t reload = 0;
    uint8_t countdown = 0;
    uint8_t repeat = 0;   // 0 one-shot, 127 repeating
    uint8_t linked = 0;   // 127 while in a list
    TgTimerList* list = nullptr;
    Callback callback = nullptr;
    void* user = nullptr;
    TgTimerNode* prev = nullptr;
    TgTimerNode* next = nullptr;
};

struct TgTimerList {
    TgTimerNode* first = nullptr;
    TgTimerNode* last = nullptr;
    // The walk's next node, so that stopping it inside a callback is safe.
    TgTimerNode* walkNext = nullptr;
};

void TimerInit(TgTimerNode* node, TgTimerList* list);
void TimerSet(TgTimerNode* node, TgTimerNode::Callback cb, void* user, int period, int repeat);
inline void TimerStart(TgTimerNode* node, TgTimerNode::Callback cb, void* user, int period) {
    TimerSet(node, cb, user, period, 127);
}
void TimerStop(TgTimerNode* node);
void TimerTick(TgTimerNode* node, int argument);
// One walk over the list (the main object's tick).
void TimerWalk(TgTimerList* list);
