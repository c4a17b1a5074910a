// The content screens' stand-ins on real widgets: every operation the main
// screen calls is recorded, in order, with its arguments; the app settings
// hold their pages (the real file page among them), one shown at a time;
// each draws (its name) rather than staying blank.
#include <gtest/gtest.h>

#include <QImage>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "app/shell/testing/WidgetTestApp.h"
#include "content/views/AppConfigView.h"
#include "content/views/ContentListView.h"
#include "content/views/VoiceSelectView.h"

namespace nw::content::views::standin {
namespace {

class ContentStandinsTest : public app::testing::WidgetTest {};

TEST_F(ContentStandinsTest, EveryOperationIsRecordedInOrder) {
    ContentListView list(true, false);
    VoiceSelectView voices(1);
    AppConfigView app;
    auto& general = app.systemGeneralView();
    auto& midi = app.systemMidiView();
    auto& metronome = app.systemMetronomeView();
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
        {&app, [&] { app.update(); }, "update"},
        {&general, [&] { general.updateSoundButton(); }, "updateSoundButton"},
        {&general, [&] { general.updateBackgroundPlayButton(); }, "updateBackgroundPlayButton"},
        {&general, [&] { general.updateRecordingSettings(); }, "updateRecordingSettings"},
        {&general, [&] { general.updateOperationSettings(); }, "updateOperationSettings"},
        {&general, [&] { general.updateMidiSyncSettings(); }, "updateMidiSyncSettings"},
        {&general, [&] { general.updateCloudButton(); }, "updateCloudButton"},
        {&midi, [&] { midi.updateWirelessPortNameLabel(); }, "updateWirelessPortNameLabel"},
        {&midi, [&] { midi.updateMidiPortList(); }, "updateMidiPortList"},
        {&midi, [&] { midi.updateHardwareNameLabel(); }, "updateHardwareNameLabel"},
        {&metronome, [&] { metronome.updateMetronomeSyncButtons(); }, "updateMetronomeSyncButtons"},
        {&metronome, [&] { metronome.updateMetronomeSettings(); }, "updateMetronomeSettings"},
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

TEST_F(ContentStandinsTest, TheAppSettingsShowOnePageAtATime) {
    AppConfigView app;
    app.resize(986, 676);
    EXPECT_EQ(app.shownPage(), AppConfigView::kGeneralPage);
    EXPECT_TRUE(app.fileView().isHidden());
    struct Case {
        AppConfigView::Page page;
        const QWidget* shown;
    } const cases[] = {
        {AppConfigView::kFilePage, &app.fileView()},
        {AppConfigView::kMidiPage, &app.systemMidiView()},
        {AppConfigView::kMetronomePage, &app.systemMetronomeView()},
        {AppConfigView::kGeneralPage, &app.systemGeneralView()},
    };
    const QWidget* pages[] = {&app.systemGeneralView(), &app.systemMidiView(), &app.systemMetronomeView(),
                              &app.fileView()};
    for (const Case& c : cases) {
        app.showPage(c.page);
        for (const QWidget* page : pages) EXPECT_EQ(page->isHidden(), page != c.shown) << c.page;
        EXPECT_EQ(c.shown->parentWidget(), &app);
        EXPECT_TRUE(app.rect().contains(c.shown->geometry())) << c.page;
    }
}

// A blank widget would not show which place it stands in for.
TEST_F(ContentStandinsTest, EachDrawsItsName) {
    ContentListView sectionSave(false, true);
    VoiceSelectView phraseVoice(0);
    AppConfigView app;
    EXPECT_FALSE(sectionSave.forPhrase());
    EXPECT_TRUE(sectionSave.forSave());
    EXPECT_EQ(phraseVoice.target(), 0);
    for (RecordingView* view : std::initializer_list<RecordingView*>{&sectionSave, &phraseVoice, &app}) {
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
