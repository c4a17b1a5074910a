// Test support: the loader's style fixtures (written by style_fixtures.py with
// python3-mido), the engine start-up, and a reader of a loaded section's
// sequence through python3-mido.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Arrangio/accomp/load/StyleImage.h"
#include "platform/testing/Bytes.h"

namespace accomp_test {

using nw::testing::Bytes;

// The named fixture (see style_fixtures.py). Call NW_REQUIRE_PYTHON("mido")
// first.
const Bytes& fixture(const std::string& name);
// The capacity style grown to each of the given event counts.
std::vector<Bytes> grownStyles(const std::vector<int>& counts);

// initMyKernel, initMyItron, initMyCantor8: a fresh engine.
void startEngine();
// Starts the engine and loads the bytes through my_acc_oLoadStyle.
std::int64_t loadStyle(const Bytes& style);

// The header of the framework's work area.
Arrangio::accomp::StyleHeader* loadedHeader();

// The sequence block of a section as mido reads it, one line per message:
// "<absolute tick> <message>" (mido's text form without time=).
std::string sectionAsMido(int section);
// The same for the sequence block at an image offset ("no sequence" for 0,
// -1 or a ghost).
std::string sequenceAsMido(std::int32_t offset);

}  // namespace accomp_test
