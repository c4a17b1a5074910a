// Where installed voice data is looked for follows the home folder.
#include <gtest/gtest.h>

#include "content/AppPurchaseManager.h"
#include "platform/testing/TestHome.h"

namespace nw::content {
namespace {

TEST(AppPurchaseManager, DownloadedWaveDataLivesUnderTheHomesCaches) {
    nw::testing::TestHome home;
    EXPECT_EQ(AppPurchaseManager::sharedManager().downloadedWaveDataFilePath(),
              home.home() / "Library" / "Caches" / "DownloadedContents" / "voices" / "Downloaded.tbl");
}

}  // namespace
}  // namespace nw::content
