// The parts' PartParams.cpp compiled again for this test program with the test tap
// on (parts/TestTap.h): this object takes the place of the library's, whose
// tap compiles to nothing.
#define NW_TG_TEST_HOOKS 1
#include "sources_softsynth/parts/PartParams.cpp"
