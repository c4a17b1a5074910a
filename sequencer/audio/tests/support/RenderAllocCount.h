// Allocations and frees made while the calling thread holds the render mark,
// counted by the test binary's replacement of global operator new and delete
// (one replacement per binary, so every no-allocation test shares it).
#pragma once

namespace nw::sequencer::test {

int renderAllocations();
int renderFrees();

}  // namespace nw::sequencer::test
