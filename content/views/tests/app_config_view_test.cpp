// The app settings container on real widgets and the real pages: the first
// opening, which page each tab action and update refreshes (seen on the
// pages themselves: a model change a page shows only once it is refreshed),
// the tabs kept across re-creation through ViewStates, the layout of each
// device class, and screenshots of the general page and the File tab inside
// the container on the app's window.
#include <QLabel>
#include <set>

#include "FilePageFixture.h"
#include "app/controls/knobs/CustomButton.h"
#include "app/controls/steppers/ParameterIncDecView.h"
#include "content/views/AppConfigSystemGeneralView.h"
#include "content/views/AppConfigSystemMetronomeView.h"
#include "content/views/AppConfigSystemMidiView.h"
#include "content/views/AppConfigSystemOtherView.h"
#include "content/views/AppConfigView.h"
#include "platform/coremidi/VirtualMidi.h"
#include "platform/net/FakeDiscovery.h"

namespace nw::content::views::testing {
namespace {

enum PageName { kFile, kGeneral, kMidi, kMetronome, kOther };
using Pages = std::set<PageName>;

// Before anything makes the MIDI hub (the MIDI page does): the virtual system.
struct VirtualMidiFirst {
    coremidi::VirtualMidi& midi = coremidi::VirtualMidi::install();
    std::shared_ptr<net::FakeDiscovery> discovery = net::FakeDiscovery::install();
};

class AppConfigContainer : public VirtualMidiFirst, public FilePageTest {
protected:
    void SetUp() override {
        FilePageTest::SetUp();
        model::ViewStates& states = model::ViewStates::sharedInstance();
        // The run's first opening: ViewStates as it starts.
        const model::ViewStates fresh;
        states.setAppConfigSelectedMainTab(fresh.appConfigSelectedMainTab());
        states.setAppConfigSelectedSystemTab(fresh.appConfigSelectedSystemTab());
        mm.appModel().setNetworkPortName(std::nullopt);
        mm.appModel().setLocalMidi(true);
        // The documents folder is the process's: empty it of earlier tests' projects.
        std::filesystem::remove_all(docs);
        std::filesystem::create_directories(docs);
    }
    void TearDown() override {
        container.reset();
        net::setDiscoveryBackend(nullptr);
        FilePageTest::TearDown();
    }
    void open() {
        const QRect frame = model::isPhone() ? (model::isShortPhoneScreen() ? QRect(8, 22, 464, 268)
                                                                            : QRect(7, 22, 550, 268))
                                             : QRect(20, 44, 986, 676);
        container = std::make_unique<AppConfigView>(frame, window->rootView());
        container->show();
        time.drain();
    }
    void reopen() {
        container.reset();
        open();
    }
    app::CustomButton& tab(int tag) const {
        app::CustomButton* b = container->tabButton(tag);
        EXPECT_NE(b, nullptr) << tag;
        static app::CustomButton none;
        return b ? *b : none;
    }
    // The main tabs answer on touch-up, the sub-tabs on touch-down.
    void tapMainTab(int tag) {
        QTest::mousePress(&tab(tag), Qt::LeftButton);
        QTest::mouseRelease(&tab(tag), Qt::LeftButton);
        time.drain();
    }
    void touchSubTab(int tag) {
        QTest::mousePress(&tab(tag), Qt::LeftButton);
        time.drain();
        QTest::mouseRelease(&tab(tag), Qt::LeftButton);
        time.drain();
    }

    // Changes the model (and the Documents folder) so that each page, once
    // refreshed, shows something it does not show now.
    void stage() {
        ++staged_;
        auto* sound = dynamic_cast<app::CustomButton*>(
                container->systemGeneralView().control(AppConfigSystemGeneralView::kSoundTag));
        ASSERT_TRUE(sound);
        mm.appModel().setLocalMidi(!sound->isSelected());
        const std::int64_t volume = container->systemMetronomeView().volumeStepper().currentValue();
        mm.appModel().setMetroVolume((volume + 1) % 128);
        mm.appModel().setNetworkPortName("Session " + std::to_string(staged_));
        saveProject("Fresh " + std::to_string(staged_), docs);
    }
    // As stage(), for pages made after it: values a page's fresh controls do
    // not show (its sound button is not selected, its stepper not at 37 + n,
    // its label without a session name).
    void stageForNewPages() {
        ++staged_;
        mm.appModel().setLocalMidi(true);
        mm.appModel().setMetroVolume(37 + staged_);
        mm.appModel().setNetworkPortName("Session " + std::to_string(staged_));
        saveProject("Fresh " + std::to_string(staged_), docs);
    }
    // The pages that show the staged change.
    Pages refreshed() const {
        Pages out;
        auto* sound = dynamic_cast<app::CustomButton*>(
                container->systemGeneralView().control(AppConfigSystemGeneralView::kSoundTag));
        if (sound && sound->isSelected() == mm.appModel().localMidi()) out.insert(kGeneral);
        if (container->systemMetronomeView().volumeStepper().currentValue() == mm.appModel().metroVolume())
            out.insert(kMetronome);
        if (container->systemMidiView().wirelessPortNameLabel().text().toStdString() ==
            mm.appModel().networkPortName().value_or(""))
            out.insert(kMidi);
        const std::string fresh = "Fresh " + std::to_string(staged_);
        for (const auto& row : shownRows(container->fileView()))
            if (row == fresh) out.insert(kFile);
        return out;
    }
    // The page on view: the shown one of the file page and the system pages.
    Pages shownPages() const {
        Pages out;
        if (!container->fileBaseView().isHidden() && !container->fileView().isHidden()) out.insert(kFile);
        if (!container->systemView().isHidden()) {
            const std::pair<PageName, const QWidget*> pages[] = {
                    {kGeneral, &container->systemGeneralView()},
                    {kMidi, &container->systemMidiView()},
                    {kMetronome, &container->systemMetronomeView()},
                    {kOther, &container->systemOtherView()}};
            for (const auto& [name, page] : pages)
                if (!page->isHidden()) out.insert(name);
        }
        return out;
    }
    std::set<int> selectedTabs() const {
        std::set<int> out;
        for (int tag : {AppConfigView::kFileTabTag, AppConfigView::kSystemTabTag, AppConfigView::kGeneralTabTag,
                        AppConfigView::kMidiTabTag, AppConfigView::kMetronomeTabTag, AppConfigView::kOtherTabTag})
            if (container->tabButton(tag) && container->tabButton(tag)->isSelected()) out.insert(tag);
        return out;
    }

    std::unique_ptr<AppConfigView> container;
    int staged_ = 0;
};

TEST_F(AppConfigContainer, TheFirstOpeningShowsTheGeneralPageOfTheSystemTabUpdated) {
    mm.appModel().setLocalMidi(true);  // a fresh button is not selected: only an update selects it
    mm.appModel().setMetroVolume(37);  // nor does a fresh stepper show 37
    open();
    EXPECT_EQ(shownPages(), Pages{kGeneral});
    EXPECT_EQ(selectedTabs(), (std::set<int>{AppConfigView::kSystemTabTag, AppConfigView::kGeneralTabTag}));
    EXPECT_TRUE(container->fileBaseView().isHidden());
    EXPECT_TRUE(container->fileView().isHidden());
    auto* sound = dynamic_cast<app::CustomButton*>(
            container->systemGeneralView().control(AppConfigSystemGeneralView::kSoundTag));
    ASSERT_TRUE(sound);
    EXPECT_TRUE(sound->isSelected()) << "the general page was updated";
    EXPECT_NE(container->systemMetronomeView().volumeStepper().currentValue(), 37) << "no other page was";
    // The pages live in the system base view, one shown at a time.
    for (QWidget* page : std::initializer_list<QWidget*>{&container->systemGeneralView(), &container->systemMidiView(),
                                                         &container->systemMetronomeView(),
                                                         &container->systemOtherView()})
        EXPECT_EQ(page->parentWidget(), &container->systemView());
    EXPECT_EQ(container->fileView().parentWidget(), &container->fileBaseView());
}

TEST_F(AppConfigContainer, EachActionRefreshesOnlyThePageItShows) {
    open();
    struct Step {
        const char* what;
        std::function<void()> act;
        Pages shown;
        Pages refreshed;
    };
    const Step steps[] = {
        {"File tab", [&] { tapMainTab(AppConfigView::kFileTabTag); }, {kFile}, {kFile}},
        {"update on File", [&] { container->update(); }, {kFile}, {kFile}},
        {"File tab again", [&] { tapMainTab(AppConfigView::kFileTabTag); }, {kFile}, {kFile}},
        {"System tab", [&] { tapMainTab(AppConfigView::kSystemTabTag); }, {kGeneral}, {}},
        {"update on general", [&] { container->update(); }, {kGeneral}, {kGeneral}},
        {"metronome sub-tab", [&] { touchSubTab(AppConfigView::kMetronomeTabTag); }, {kMetronome}, {kMetronome}},
        {"update on metronome", [&] { container->update(); }, {kMetronome}, {kMetronome}},
        {"MIDI sub-tab", [&] { touchSubTab(AppConfigView::kMidiTabTag); }, {kMidi}, {kMidi}},
        {"other sub-tab", [&] { touchSubTab(AppConfigView::kOtherTabTag); }, {kOther}, {}},
        {"update on other", [&] { container->update(); }, {kOther}, {}},
        {"general sub-tab", [&] { touchSubTab(AppConfigView::kGeneralTabTag); }, {kGeneral}, {kGeneral}},
        {"File tab from general", [&] { tapMainTab(AppConfigView::kFileTabTag); }, {kFile}, {kFile}},
        {"a sub-tab action under File",
         [&] { container->systemTabDidTap(tab(AppConfigView::kMetronomeTabTag)); }, {kFile}, {kMetronome}},
        {"update on File after it", [&] { container->update(); }, {kFile}, {kFile}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        stage();
        s.act();
        EXPECT_EQ(shownPages(), s.shown);
        EXPECT_EQ(refreshed(), s.refreshed);
    }

    // A main tab answers on touch-up only; a sub-tab at once on touch-down.
    tapMainTab(AppConfigView::kSystemTabTag);
    QTest::mousePress(&tab(AppConfigView::kFileTabTag), Qt::LeftButton);
    EXPECT_EQ(shownPages(), Pages{kMetronome});
    QTest::mouseRelease(&tab(AppConfigView::kFileTabTag), Qt::LeftButton);
    EXPECT_EQ(shownPages(), Pages{kFile});
    tapMainTab(AppConfigView::kSystemTabTag);
    QTest::mousePress(&tab(AppConfigView::kOtherTabTag), Qt::LeftButton);
    EXPECT_EQ(shownPages(), Pages{kOther});
    QTest::mouseRelease(&tab(AppConfigView::kOtherTabTag), Qt::LeftButton);
}

TEST_F(AppConfigContainer, ReCreatedItReopensTheTabsItClosedOn) {
    struct Case {
        const char* what;
        std::vector<int> mainTaps;  // after the sub-tab
        int subTab;
        Pages reopened;
        std::set<int> selected;
        Pages underSystem;  // what the System tab then shows
    };
    const Case cases[] = {
        {"metronome", {}, AppConfigView::kMetronomeTabTag, {kMetronome},
         {AppConfigView::kSystemTabTag, AppConfigView::kMetronomeTabTag}, {kMetronome}},
        {"other", {}, AppConfigView::kOtherTabTag, {kOther},
         {AppConfigView::kSystemTabTag, AppConfigView::kOtherTabTag}, {kOther}},
        {"File over MIDI", {AppConfigView::kFileTabTag}, AppConfigView::kMidiTabTag, {kFile},
         {AppConfigView::kFileTabTag, AppConfigView::kMidiTabTag}, {kMidi}},
        {"general", {AppConfigView::kFileTabTag, AppConfigView::kSystemTabTag}, AppConfigView::kGeneralTabTag,
         {kGeneral}, {AppConfigView::kSystemTabTag, AppConfigView::kGeneralTabTag}, {kGeneral}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        open();
        touchSubTab(c.subTab);
        for (int main : c.mainTaps) tapMainTab(main);
        stageForNewPages();
        reopen();
        EXPECT_EQ(shownPages(), c.reopened);
        EXPECT_EQ(selectedTabs(), c.selected);
        // The restored sub-tab's page is updated at once, under File too (the
        // file page fills its list when it is made, so it tells nothing here).
        // The other page's update draws nothing, so it tells nothing either.
        Pages systemPages = refreshed(), want = c.underSystem;
        systemPages.erase(kFile);
        want.erase(kOther);
        EXPECT_EQ(systemPages, want);
        // Twice in a row: what the first re-creation recorded holds.
        reopen();
        EXPECT_EQ(shownPages(), c.reopened);
        tapMainTab(AppConfigView::kSystemTabTag);
        EXPECT_EQ(shownPages(), c.underSystem);
        container.reset();
    }
}

TEST_F(AppConfigContainer, EachDeviceClassLaysOutTheTabsBasesAndPages) {
    struct Layout {
        model::DeviceClass device;
        QPoint systemTab, base;
        int subTabX[4];
        int subTabY;
        QRect page;
    };
    const Layout layouts[] = {
        {model::DeviceClass::Tablet, {329, 0}, {0, 50}, {0, 250, 492, 734}, -2, {8, 56, 970, 556}},
        // The phone's -0.5 lands on the pixel above.
        {model::DeviceClass::Phone, {184, 0}, {0, 30}, {0, 139, 275, 411}, -1, {4, 29, 542, 202}},
        {model::DeviceClass::ShortPhone, {155, 0}, {0, 30}, {0, 117, 231, 345}, 0, {4, 29, 454, 202}},
    };
    for (const Layout& l : layouts) {
        SCOPED_TRACE(static_cast<int>(l.device));
        model::setDeviceClass(l.device);
        open();
        EXPECT_EQ(tab(AppConfigView::kFileTabTag).pos(), QPoint(0, 0));
        EXPECT_EQ(tab(AppConfigView::kSystemTabTag).pos(), l.systemTab);
        EXPECT_EQ(container->fileBaseView().pos(), l.base);
        EXPECT_EQ(container->systemView().pos(), l.base);
        const int subTabs[] = {AppConfigView::kGeneralTabTag, AppConfigView::kMidiTabTag,
                               AppConfigView::kMetronomeTabTag, AppConfigView::kOtherTabTag};
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(tab(subTabs[i]).parentWidget(), &container->systemView());
            EXPECT_EQ(tab(subTabs[i]).pos(), QPoint(l.subTabX[i], l.subTabY)) << i;
            EXPECT_FALSE(tab(subTabs[i]).size().isEmpty());
        }
        // The main tabs meet; the sub-tabs run edge to edge across the base.
        EXPECT_EQ(tab(AppConfigView::kFileTabTag).width(), l.systemTab.x());
        EXPECT_EQ(tab(AppConfigView::kOtherTabTag).geometry().right() + 1, container->width());
        for (QWidget* page : std::initializer_list<QWidget*>{
                     &container->systemGeneralView(), &container->systemMidiView(), &container->systemMetronomeView(),
                     &container->systemOtherView()})
            EXPECT_EQ(page->geometry(), l.page);
        EXPECT_EQ(container->fileView().pos(), QPoint(0, 0));
        container.reset();
    }
}

TEST_F(AppConfigContainer, SpokenNamesFollowTheTable) {
    open();
    const std::pair<int, const char*> names[] = {
        {AppConfigView::kFileTabTag, "File Tab"},           {AppConfigView::kSystemTabTag, "System Tab"},
        {AppConfigView::kGeneralTabTag, "General Tab"},     {AppConfigView::kMidiTabTag, "Midi Port Tab"},
        {AppConfigView::kMetronomeTabTag, "Metronome Tab"}, {AppConfigView::kOtherTabTag, "Other Tab"}};
    ASSERT_FALSE(model::isJapaneseLanguage());
    for (const auto& [tag, name] : names) EXPECT_EQ(tab(tag).accessibleName(), name) << tag;
    EXPECT_EQ(container->tabButton(4602), nullptr);
}

// The container in the balloon's frame on the app's window, each shot of
// the root's size: the general page, and the File tab with its project rows.
TEST_F(AppConfigContainer, Screenshots) {
    for (const auto& [device, suffix] : {std::pair{model::DeviceClass::Tablet, "tablet"},
                                         std::pair{model::DeviceClass::Phone, "phone"}}) {
        SCOPED_TRACE(suffix);
        model::setDeviceClass(device);
        container.reset();
        window = std::make_unique<app::AppWindow>();
        window->makeKey();
        QPalette dark = window->rootView()->palette();
        dark.setColor(QPalette::Window, QColor(0x15, 0x17, 0x1b));
        window->rootView()->setPalette(dark);
        window->rootView()->setAutoFillBackground(true);
        for (const char* name : {"Ballad", "Groove 3", "Song 10"}) saveProject(name, docs);
        model::ViewStates::sharedInstance().setAppConfigSelectedMainTab(1);
        model::ViewStates::sharedInstance().setAppConfigSelectedSystemTab(0);
        mm.appModel().setRecTempo(3);
        mm.appModel().setMidiSync(1);
        mm.appModel().setClockOut(true);
        open();
        const auto shoot = [&, suffix = suffix](const char* what) {
            time.drain();
            const QImage shot = window->rootView()->grab().toImage();
            EXPECT_EQ(shot.size(), app::AppWindow::rootSizeForDeviceClass());
            const auto path = app::testing::screenshotPath(std::string("settings-") + what + "-" + suffix + ".png");
            ASSERT_TRUE(shot.save(QString::fromStdString(path.string()))) << path;
        };
        ASSERT_EQ(shownPages(), Pages{kGeneral});
        shoot("general");
        tapMainTab(AppConfigView::kFileTabTag);
        ASSERT_EQ(shownPages(), Pages{kFile});
        ASSERT_EQ(shownRows(container->fileView()), (std::vector<std::string>{"Ballad", "Groove 3", "Song 10"}));
        shoot("file-tab");
        container.reset();
        for (const char* name : {"Ballad", "Groove 3", "Song 10"}) std::filesystem::remove(docs / (std::string(name) + ".nwv1"));
    }
}

}  // namespace
}  // namespace nw::content::views::testing
