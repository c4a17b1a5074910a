#include "sources_softsynth/tests/support/PreparedTable.h"

#include <gtest/gtest.h>

#include <utility>

namespace nwtest {

PreparedTable::PreparedTable(std::vector<uint8_t> img) : image(std::move(img)) {
    status = PrepareWaveTable(image.data(), image.size(), &config);
    EXPECT_EQ(status, 0u);
    if (status == 0) lib.InitVceLib(config.voiceLibrary, config.voiceLibraryLength);
}

int PreparedTable::selectFirstVoice(SelectedElement (&sel)[4]) {
    return lib.pvd.SelectElements(lib.pvd.FindVce(0, 0, 0), 60, 100, {}, sel, 4);
}

}  // namespace nwtest
