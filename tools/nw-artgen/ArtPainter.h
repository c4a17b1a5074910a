// Draws one manifest entry with QPainter, in tablet points scaled to the
// image's pixel size. The kinds:
//   panel   a rounded box with a thin lighter rim (pop-up backgrounds)
//   button  a rounded, shaded key with its label centred
//   knob    a round knob with a pointer mark at twelve o'clock
//   thumb   a slider's grip: a rounded upright bar with a centre groove
//   track   a slider's or scroll bar's groove, a slim rounded bar
//   icon    the label drawn as a glyph on a clear ground
//   arrow   a triangle pointing the way the label says (up, down, left, right)
//   fill    the colour over the whole image
//   clear   a fully transparent image
// The state shades it: on lighter, sel with a blue rim, dis at 40 % opacity.
#pragma once

#include <QImage>

#include "tools/nw-artgen/Manifest.h"

namespace nw::artgen {

// The entry drawn at `scale` (1 tablet, 0.5 phone); sizes round to whole
// pixels, at least 1.
QImage paintEntry(const ArtEntry& entry, double scale);

}  // namespace nw::artgen
