// Stand-in for play control's module start-up and style change, until the
// engine's play path (play control, play object, parts and tracks) lands: the
// header pointers and the section set, with the least the loader and the port
// layer need of them. Also the module start-ups of the saver and of style
// spreading, which do nothing until those land.
//
// Thread: the render thread that holds renderMutex() (see Kernel.h).
#pragma once

#include <cstdint>

#include "Arrangio/accomp/StyleImage.h"

namespace Arrangio::accomp {

// The header of the style in play and of the style being changed to.
extern StyleHeader* acc_psHeader;
extern StyleHeader* acc_psNewHeader;
extern std::uint8_t acc_bSectSet;

void acc_VInitModule();       // both header pointers to none
void acc_VSaveInitModule();   // nothing yet
void acc_VInitSpreadStyle();  // nothing yet
void acc_VSetSectSet(std::uint8_t set);
// The loaded style's header (work area + 0xAE0) becomes the next and the
// current header.
void acc_VStyleLoadEnd(std::uint8_t kind, std::uint8_t* workArea);
// The current section in section-select numbering (Main A until the play
// object keeps one).
std::uint8_t acc_BGetSectSelectStandIn();

// The current header for readers that answer "no style" values: none when no
// header is set or its tempo is 0 (a zeroed header before any load).
const StyleHeader* loadedHeader();

}  // namespace Arrangio::accomp
