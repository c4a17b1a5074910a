// A part cell's Paste and Clear over the real hub on the offline engine: one
// undo step each, then the part's voice (bank MSB, bank LSB, program) sent
// on the part's channel, which is its display row, read where the tone
// generator receives it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "StoreOnHub.h"
#include "app/shell/AppWindow.h"
#include "app/shell/testing/WidgetTestApp.h"
#include "mainscreen/partcolumn/TrackView.h"
#include "model/TrackModel.h"
#include "model/UndoRedoManager.h"
#include "model/store/ClipboardManager.h"
#include "platform/foundation/Paths.h"

namespace nw::mainscreen {
namespace {

using sequencer::test::Bytes;

// Taken before the hub fixture points the resources at its own bundle.
struct BuildResources {
    std::string directory = foundation::resourceDirectory().string();
};

struct PartsOnHub : BuildResources, model::store::testing::StoreOnHub {
    PartsOnHub() { ::setenv("NOTEWEAVE_RESOURCES", directory.c_str(), 1); }
    // Everything the tone generator received since the last call.
    std::vector<Bytes> received() { return drainToneGenerator(100); }
};

class PartVoiceOnHubTest : public app::testing::WidgetTest {};

// The item of the cell's menu with this title, performed.
void perform(TrackButton& cell, const std::string& title) {
    for (const app::MenuItem& item : cell.menuItems()) {
        if (item.title.toStdString() == title) {
            item.perform();
            return;
        }
    }
    ADD_FAILURE() << "no menu item " << title;
}

TEST_F(PartVoiceOnHubTest, PasteAndClearSendTheVoiceOnThePartsRowAfterOneUndoStep) {
    PartsOnHub f;
    app::AppWindow window;
    model::store::ClipboardManager::sharedManager().clear();
    auto& undo = model::UndoRedoManager::sharedManager();
    model::TrackModel& target = *f.mm.trackModelAtIndex(2);
    model::TrackModel& source = *f.mm.trackModelAtIndex(4);
    // Part 2 on row 5 (channel 5), part 5 on row 2.
    f.mm.commonModel().setTrackPositions({0LL, 1LL, 5LL, 3LL, 4LL, 2LL, 6LL, 7LL});
    source.setTrackVceMSB(8);
    source.setTrackVceLSB(3);
    source.setTrackVcePgm(40);
    target.setTrackVceMSB(0);
    target.setTrackVceLSB(0);
    target.setTrackVcePgm(73);
    TrackView column(QRect(0, 0, 168, 560), window.rootView());
    column.update();
    perform(*column.trackButtonOfIndex(4), "Copy");
    f.received();

    struct Case {
        const char* item;
        const char* undoMessage;
        Bytes bank, bankLow, program;
    };
    const model::TrackModel fresh;  // what Clear leaves
    ASSERT_NE(fresh.trackVcePgm(), 40) << "the two cases must differ";
    const Case cases[] = {
        {"Paste", "pasting a part", {0xB5, 0x00, 8}, {0xB5, 0x20, 3}, {0xC5, 40}},
        {"Clear", "clearing a part", {0xB5, 0x00, static_cast<std::uint8_t>(fresh.trackVceMSB())},
         {0xB5, 0x20, static_cast<std::uint8_t>(fresh.trackVceLSB())},
         {0xC5, static_cast<std::uint8_t>(fresh.trackVcePgm())}},
    };
    for (const Case& c : cases) {
        const std::int64_t steps = undo.undoCount();
        perform(*column.trackButtonOfIndex(2), c.item);
        EXPECT_EQ(undo.undoCount(), steps + 1) << c.item;
        ASSERT_FALSE(undo.undoMessages().empty());
        EXPECT_EQ(undo.undoMessages().front(), c.undoMessage) << "newest first";
        EXPECT_EQ(f.received(), (std::vector<Bytes>{c.bank, c.bankLow, c.program})) << c.item;
    }
    // The step holds the part as it was before: two undos bring back 0/0/73.
    ASSERT_TRUE(undo.undo());
    EXPECT_EQ(target.trackVcePgm(), 40);
    ASSERT_TRUE(undo.undo());
    EXPECT_EQ(target.trackVcePgm(), 73);
    EXPECT_EQ(source.trackVcePgm(), 40) << "the copied part is untouched";
    model::store::ClipboardManager::sharedManager().clear();
}

}  // namespace
}  // namespace nw::mainscreen
