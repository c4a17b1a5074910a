// Track objects between play steps: generated-note gate times, the to-root
// window after a chord change, and resetting the tracks' set-up records.
//
// Thread: the render thread that holds renderMutex() (see Kernel.h).
#pragma once

#include <cstdint>

namespace Arrangio::accomp {

// Every step with its tick count: counts the generated notes' gate times down.
void acc_VTrkObjAllTrkNgenGateTime(std::uint64_t ticks);
// Ends the generated notes whose gate time has run out.
void acc_VTrkObjAllTrkChkNgenOff();
// Once per pass of acc_LPlaySequence with the ticks the clock advanced: the
// chord-change timer runs up to 0, ending the to-root window.
void acc_VTrkObjAllTrkUpdateDeltaTime(std::uint64_t ticks);
// Every track's set-up record and its part's sent values back to the default
// record (rhythm for source channel 9); a track still on a read-only default
// record leaves it as it is.
void my_acc_VTrkObjResetSetupData();

}  // namespace Arrangio::accomp
