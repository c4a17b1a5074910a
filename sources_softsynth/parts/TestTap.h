// The tap through which the tone generator's older tests see what a part,
// the A/D part and a part group were handed (the main object's routing).
// A production build compiles every NW_TG_TAP to nothing: the parts hold no
// record and make no check per message. The tone generator's own test
// program compiles the parts' sources a second time with NW_TG_TEST_HOOKS
// (tests/support/Hooked*.cpp), and there each tap reaches the records in
// tests/support/PartTaps. Render thread, as the parts.
#pragma once

#ifdef NW_TG_TEST_HOOKS
namespace nwtest {
enum class Tap { kPartMsg, kProgramChange, kResetRows, kAdpMsg, kSystemWord, kGmWord };
// One record for `owner`'s list of that kind.
void TapRecord(const void* owner, Tap tap, int a, int b, int c, int d);
// The owner is gone: its lists go, so that a new object at its address
// starts with none.
void TapForget(const void* owner);
}  // namespace nwtest
#define NW_TG_TAP(owner, tap, a, b, c, d) ::nwtest::TapRecord(owner, ::nwtest::Tap::tap, a, b, c, d)
#define NW_TG_TAP_FORGET(owner) ::nwtest::TapForget(owner)
#else
#define NW_TG_TAP(owner, tap, a, b, c, d) static_cast<void>(0)
#define NW_TG_TAP_FORGET(owner) static_cast<void>(0)
#endif
