// The hosting tests' LV2 folder (the test instrument and mda-lv2 only) and
// the URIs of the units they host.
#pragma once

#include <cstdlib>
#include <string>

namespace nw::sequencer::test {

inline constexpr const char* kTestSineURI = "http://noteweave.test/lv2/sine";
inline constexpr const char* kEPianoURI = "http://drobilla.net/plugins/mda/EPiano";
inline constexpr const char* kTestToneURI = "http://drobilla.net/plugins/mda/TestTone";

// Points lilv at the tests' own folder (before any world is made).
inline void useTestLv2Path() { setenv("LV2_PATH", NW_TEST_LV2_PATH, 1); }

}  // namespace nw::sequencer::test
