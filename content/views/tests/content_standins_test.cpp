// The content screens' stand-ins on real widgets: every operation the main
// screen calls is recorded, in order, with its arguments; each draws (its
// name) rather than staying blank.
#include <gtest/gtest.h>

#include <QImage>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "app/shell/testing/WidgetTestApp.h"
#include "content/views/ContentListView.h"
#include "content/views/VoiceSelectView.h"

namespace nw::content::views::standin {
namespace {

class ContentStandinsTest : public app::testing::WidgetTest {};

TEST_F(ContentStandinsTest, EveryOperationIsRecordedInOrder) {
    ContentListView list(true, false);
    VoiceSelectView voices(1);
    struct Case {
        const RecordingView* view;
        std::function<void()> call;
        std::string recorded;
    } const cases[] = {
        {&list, [&] { list.update(); }, "update"},
        {&list, [&] { list.updateList(); }, "updateList"},
        {&list, [&] { list.updateContentName(); }, "updateContentName"},
        {&list, [&] { list.updateSelectedContent(); }, "updateSelectedContent"},
        {&list, [&] { list.updateCategory(); }, "updateCategory"},
        {&list, [&] { list.updateLoadTargetButton(); }, "updateLoadTargetButton"},
        {&list, [&] { list.updatePlaybackStateWithState(2); }, "updatePlaybackStateWithState:2"},
        {&list, [&] { list.updateSectionPlayBackState(); }, "updateSectionPlayBackState"},
        {&list, [&] { list.setCopiedContentWithFileName("Intro"); }, "setCopiedContentWithFileName:Intro"},
        {&list, [&] { list.renameContentAtIndex(14); }, "renameContentAtIndex:14"},
        {&voices, [&] { voices.update(); }, "update"},
        {&voices, [&] { voices.updateList(); }, "updateList"},
        {&voices, [&] { voices.updateSelectedVoice(); }, "updateSelectedVoice"},
        {&voices, [&] { voices.updateHardwareButton(); }, "updateHardwareButton"},
        {&voices, [&] { voices.updateTitleLabels(); }, "updateTitleLabels"},
        {&voices, [&] { voices.updateInstrumentAppButton(); }, "updateInstrumentAppButton"},
    };
    for (const Case& c : cases) {
        const std::size_t before = c.view->calls().size();
        c.call();
        const auto after = c.view->calls();
        ASSERT_EQ(after.size(), before + 1) << c.recorded;
        EXPECT_EQ(after.back(), c.recorded) << c.view->name();
    }
    // Nothing is being resolved or copied.
    EXPECT_EQ(list.resolvingFileName(), "");
    EXPECT_EQ(list.copyingFileName(), "");
    EXPECT_EQ(list.copyingPhraseIndex(), -1);
}

// A blank widget would not show which place it stands in for.
TEST_F(ContentStandinsTest, EachDrawsItsName) {
    ContentListView sectionSave(false, true);
    VoiceSelectView phraseVoice(0);
    EXPECT_FALSE(sectionSave.forPhrase());
    EXPECT_TRUE(sectionSave.forSave());
    EXPECT_EQ(phraseVoice.target(), 0);
    for (RecordingView* view : std::initializer_list<RecordingView*>{&sectionSave, &phraseVoice}) {
        view->resize(400, 300);
        const QImage image = view->grab().toImage();
        // The name's top band holds text: more than the background and the frame.
        std::set<QRgb> colours;
        for (int y = 4; y < 40; ++y)
            for (int x = 4; x < 396; ++x) colours.insert(image.pixel(x, y));
        EXPECT_GT(colours.size(), 2u) << view->name();
    }
}

}  // namespace
}  // namespace nw::content::views::standin
