/*
 * Allocates one effect block per call; the caller owns it and deletes it through CKeffIF's virtual
 * destructor.
 */
#include "sources_softsynth/effects/Cho.h"
#include "sources_softsynth/effects/Rev.h"
#include "sources_softsynth/effects/Var.h"

#include <new>

namespace keff {

CKeffIF* CreateReverbBlock() { return new (std::nothrow) vx30::CRev(); }
CKeffIF* CreateChorusBlock() { return new (std::nothrow) vx30::CCho(); }
CKeffIF* CreateVariationBlock() { return new (std::nothrow) vx30::CVar(); }

}  // namespace keff
