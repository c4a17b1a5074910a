// The launch and the nine start-up steps over recording fakes: the order of
// the calls, the crash guards in the user defaults, the demo fallback, the
// routing sender port from the bundle information and the trigger timer.
#include <gtest/gtest.h>

#include <QLabel>

#include "app/shell/AppDelegate.h"
#include "model/AppUtility.h"
#include "app/shell/testing/WidgetTestApp.h"
#include "platform/testing/TestHome.h"
#include "support/FakeServices.h"

namespace nw::app {
namespace {

// Launches the delegate on recording fakes and checks the start-up through the fakes' log, the
// calls the screen received and the two guards in the user defaults. launch() returns with the
// steps still queued, so a test can look at the launch state or attach a probe before time.drain()
// runs them. Guards, log and engine port belong to the fixture and carry over from one launch to
// the next, so looping tests set them again each round. This component list makes the delegate
// create a sender port; the default empty list does not.
constexpr const char* kInstrumentComponents =
        R"([{"type": "auri", "subtype": "nwvs", "manufacturer": "Nwve", "name": "Noteweave"}])";

class StartUp : public testing::WidgetTest {
protected:
    nw::testing::TestHome home;
    test::FakeServices fakes{home.root() / "defaults.plist"};
    testing::ManualMainClock time;

    // Uses EXPECT rather than ASSERT, which cannot be used in a function that returns a value. The
    // delegate goes to the test as a local, so it dies before the fixture's clock and fakes.
    std::unique_ptr<AppDelegate> launch(const std::string& components = "[]") {
        auto delegate = std::make_unique<AppDelegate>(fakes.record(components));
        EXPECT_TRUE(delegate->didFinishLaunching());
        return delegate;
    }
    // A missing key reads as NO, so a YES proves that the guard was written.
    bool guard(const char* key) const { return fakes.defaults->boolForKey(key, false); }
};

TEST_F(StartUp, FirstStartRunsEveryStepInOnePassInTheirOrder) {
    auto delegate = launch();
    // Step 1 waits for the launch handler to return.
    EXPECT_EQ(fakes.at("model.registerAllObservers"), -1);
    EXPECT_TRUE(delegate->viewController()->launching());
    ASSERT_NE(delegate->splashView(), nullptr);
    std::vector<std::string> screenWhenTheTickStarts;
    // A probe inside the start-up: it copies the screen's calls when the MIDI timer starts, which
    // shows that the screen was told of the engines before the first tick could come. It must be
    // set between launch and drain.
    fakes.whenMidiTimerStarts = [&] { screenWhenTheTickStarts = test::screen(*delegate).calls(); };
    time.drain();
    EXPECT_EQ(screenWhenTheTickStarts, std::vector<std::string>{"enginesDidStart"});
    const std::vector<std::string> order = {
            "model.registerAllObservers", "content.AppPurchaseManager", "analysis.removeUnnecessaryData",
            "library.updateDefaultDataForced:YES", "cloud.enterForeground", "engine.create", "seq.create",
            "seq.setExternalInstrumentHostBlocks", "seq.startMidiTimer", "store.loadAppModelProject",
            "model.loadActiveProject_Step1", "model.loadActiveProject_Step2", "model.loadActiveProject_Step3",
            "model.loadActiveProject_Step4"};
    // Only neighbours are compared, so other calls may lie between them. An absent call would be
    // at -1 and pass as early, hence the check for presence first.
    for (std::size_t i = 1; i < order.size(); ++i) {
        SCOPED_TRACE(order[i]);
        ASSERT_NE(fakes.at(order[i]), -1);
        EXPECT_LT(fakes.at(order[i - 1]), fakes.at(order[i]));
    }
    // Nothing but the launch's own set-up comes before the observers.
    for (const char* launchCall : {"content.setUpUploader", "bluetooth.createCentralManager"})
        EXPECT_LT(fakes.at(launchCall), fakes.at("model.registerAllObservers"));
    const auto screen = test::screen(*delegate).calls();
    ASSERT_EQ(screen.size(), 2u);
    EXPECT_EQ(screen[0], "enginesDidStart");
    EXPECT_EQ(screen[1], "showDefaultViewForLaunching:YES");
    EXPECT_FALSE(delegate->viewController()->launching());
    EXPECT_TRUE(delegate->initializationFinished());
    EXPECT_EQ(delegate->splashView(), nullptr);
    EXPECT_TRUE(guard("app_settings_load_result"));
    EXPECT_TRUE(guard("project_load_result"));
    // No guard was stored before this first start, and a missing one must not be taken for a
    // failed load, which would clear the model.
    EXPECT_EQ(fakes.at("model.clear"), -1);
    // The empty bundle default: no sender port and no timer.
    EXPECT_EQ(delegate->triggerTimer(), nullptr);
    EXPECT_EQ(fakes.enginePort, nullptr);
    EXPECT_TRUE(delegate->routingController()->audioSenderPorts().empty());
    // The two triggers are registered even when there is no port.
    EXPECT_EQ(delegate->routingController()->triggers().size(), 2u);
}

TEST_F(StartUp, SplashShowsTheBundlePictureOfTheDeviceOverTheWholeRoot) {
    // The device class is global to the process. A destructor puts it back even when an ASSERT
    // leaves the test early.
    struct RestoreTablet {
        ~RestoreTablet() { model::setDeviceClass(model::DeviceClass::Tablet); }
    } restore;
    for (const auto device : {model::DeviceClass::Tablet, model::DeviceClass::Phone, model::DeviceClass::ShortPhone}) {
        SCOPED_TRACE(static_cast<int>(device));
        model::setDeviceClass(device);
        // Read after the device class is set, since the size follows from it.
        const QSize root = AppWindow::rootSizeForDeviceClass();
        auto delegate = launch();
        auto* splash = dynamic_cast<QLabel*>(delegate->splashView());
        ASSERT_NE(splash, nullptr);
        EXPECT_EQ(splash->geometry(), QRect(QPoint(0, 0), root));
        // The drawn picture, not the plain black behind a missing one.
        const QImage shown = splash->pixmap().toImage();
        // The size is settled first, so that the middle pixel read next surely lies inside the
        // picture.
        ASSERT_EQ(shown.size(), root);
        EXPECT_EQ(shown.pixelColor(root.width() / 2, root.height() / 2), QColor(0x18, 0x18, 0x1c));
        // Runs the queued steps while this round's delegate is still alive, so none are left over
        // for the next launch.
        time.drain();
    }
}

TEST_F(StartUp, GuardsFoundNoAndRefusedWorkingCopy) {
    // The first three flags are input, the other five say which calls must appear. With "project
    // crash" step 1 is not even tried, so its result plays no part: the working copy is moved
    // aside and a new project made. With "no working copy" step 1 runs and fails, and the demo is
    // loaded in place of steps 2 to 4.
    struct Case {
        const char* name;
        bool settingsGuard, projectGuard, step1;
        bool clears, loadsSettings, movesAside, demo, steps6to8;
    } const cases[] = {
            {"settings crash", false, true, true, true, false, false, false, true},
            {"project crash", true, false, true, false, true, true, false, false},
            {"no working copy", true, true, false, false, true, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // at() searches the whole log, so calls left from the previous case would count for this
        // one.
        fakes.log.clear();
        fakes.defaults->setBool("app_settings_load_result", c.settingsGuard);
        fakes.defaults->setBool("project_load_result", c.projectGuard);
        fakes.step1Result = c.step1;
        auto delegate = launch();
        time.drain();
        // The crash-guarded path reaches step 9 on a later pass of the main queue.
        EXPECT_EQ(delegate->initializationFinished(), !c.movesAside);
        // One step of 10 ms gives the crash-guarded path the further pass it needs; for the other
        // cases it changes nothing checked below.
        time.advance(0.01);
        EXPECT_EQ(fakes.at("model.clear") != -1, c.clears);
        EXPECT_EQ(fakes.at("store.loadAppModelProject") != -1, c.loadsSettings);
        EXPECT_EQ(fakes.at("store.moveEditingAside") != -1, c.movesAside);
        EXPECT_EQ(fakes.at("store.createNewProject") != -1, c.movesAside);
        EXPECT_EQ(fakes.at("model.loadActiveProject_Step1") != -1, !c.movesAside);
        EXPECT_EQ(fakes.at("store.loadProjectFileWithInfo:Noteweave Demo@1") != -1, c.demo);
        EXPECT_EQ(fakes.at("model.loadActiveProject_Step2") != -1, c.steps6to8);
        EXPECT_EQ(fakes.at("model.loadActiveProject_Step4") != -1, c.steps6to8);
        EXPECT_TRUE(delegate->initializationFinished());
        // Each path ends with both guards YES again, so one failed load does not send the next
        // start down the same path.
        EXPECT_TRUE(guard("app_settings_load_result"));
        EXPECT_TRUE(guard("project_load_result"));
        EXPECT_EQ(test::screen(*delegate).calls().back(), "showDefaultViewForLaunching:YES");
    }
}

TEST_F(StartUp, GuardIsNoAndStoredWhileEachLoadRuns) {
    auto delegate = std::make_unique<AppDelegate>(fakes.record());
    std::vector<std::string> seen;
    // Set before the launch, so that both loads are seen. It is called while the guard still
    // stands at its value for a running load.
    delegate->setLoadObserver([&](const std::string& load) {
        // What a crash here would leave on disk.
        foundation::UserDefaults stored(fakes.defaults->filePath());
        // The fallback is YES, so a guard that was never stored gives " YES" and fails the
        // comparison.
        seen.push_back(load + (stored.boolForKey(load == "settings-load" ? "app_settings_load_result"
                                                                           : "project_load_result",
                                                 true)
                                       ? " YES"
                                       : " NO"));
    });
    delegate->didFinishLaunching();
    time.drain();
    EXPECT_EQ(seen, (std::vector<std::string>{"settings-load NO", "project-load NO"}));
}

TEST_F(StartUp, FourCharCodes) {
    struct Case {
        const char* text;
        std::uint32_t code;
    } const cases[] = {{"auri", 0x61757269u}, {"aurg", 0x61757267u}, {"aur", 0}, {"auris", 0}, {"", 0}};
    for (const Case& c : cases) EXPECT_EQ(AppDelegate::fourCharCodeFromString(c.text), c.code) << c.text;
}

TEST_F(StartUp, SenderPortFromTheBundleInformation) {
    // The type decides: "auri" and "aurg" give a port, even with one-letter codes beside them, and
    // "aumu" does not. A string in place of an object, an empty list or text that is not JSON
    // gives none, and the start-up still runs.
    struct Case {
        const char* components;
        bool port;
    } const cases[] = {
            {kInstrumentComponents, true},
            {R"([{"type": "aurg", "subtype": "x", "manufacturer": "y", "name": "G"}])", true},
            {R"([{"type": "aumu", "name": "N"}])", false},
            {R"(["auri"])", false},
            {"[]", false},
            {"not json", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.components);
        // The fakes outlast the round, so a port from an earlier case would otherwise still be
        // there when none is expected.
        fakes.enginePort.reset();
        auto delegate = launch(c.components);
        // The launch makes the port and the delegate holds it until the start-up hands it to the
        // engine; the checks before and after the drain follow that change of hands.
        EXPECT_EQ(delegate->senderPort() != nullptr, c.port);
        time.drain();
        EXPECT_EQ(fakes.enginePort != nullptr, c.port);
        EXPECT_EQ(delegate->triggerTimer() != nullptr, c.port);
        EXPECT_EQ(delegate->routingController()->audioSenderPorts().size(), c.port ? 1u : 0u);
        if (c.port) {
            EXPECT_EQ(fakes.enginePort->title(), "Noteweave Output");
            EXPECT_EQ(fakes.enginePort->componentDescription().componentFlags, 0u);
            EXPECT_EQ(delegate->senderPort(), nullptr);  // the delegate let go of it
        }
    }
    auto delegate = launch(kInstrumentComponents);
    time.drain();
    // The name comes from the component list, while the title checked above is the same for both
    // kinds of port.
    EXPECT_EQ(fakes.enginePort->name(), "Noteweave");
    EXPECT_EQ(fakes.enginePort->componentDescription().componentType, 0x61757269u);
    // Packed from the list's own codes: "nwvs" gives 0x6e777673 and "Nwve" gives 0x4e777665.
    EXPECT_EQ(fakes.enginePort->componentDescription().componentSubType, 0x6e777673u);
    EXPECT_EQ(fakes.enginePort->componentDescription().componentManufacturer, 0x4e777665u);
}

TEST_F(StartUp, TriggerTimerAndActions) {
    auto delegate = launch(kInstrumentComponents);
    time.drain();
    auto& trigger = *delegate->playTrigger();
    // The timer makes states 0 and 1 follow the player: 0 while playing becomes 1, and 1 while
    // stopped becomes 0. State 2 is left as it is either way.
    struct Tick {
        std::int32_t state;
        bool playing;
        std::int32_t after;
    } const ticks[] = {{0, true, 1}, {1, false, 0}, {2, true, 2}, {2, false, 2}, {0, false, 0}, {1, true, 1}};
    for (const Tick& t : ticks) {
        trigger.setState(t.state);
        fakes.playing = t.playing;
        // Long enough for the repeating timer to fire at least once.
        time.advance(0.5);
        EXPECT_EQ(trigger.state(), t.after) << t.state << " " << t.playing;
    }
    struct Press {
        std::int32_t state;
        const char* call;
        std::int32_t after;
    } const presses[] = {{0, "seq.start", 1}, {1, "seq.stop", 0}, {2, nullptr, 2}};
    for (const Press& p : presses) {
        fakes.log.clear();
        trigger.setState(p.state);
        // The clock does not move here, so the new state comes from the press itself and not from
        // the timer.
        trigger.perform();
        EXPECT_EQ(trigger.state(), p.after);
        // A null call stands for an empty log: a press in state 2 reaches nothing.
        EXPECT_EQ(fakes.log, p.call ? std::vector<std::string>{p.call} : std::vector<std::string>{});
    }
    fakes.log.clear();
    delegate->topTrigger()->perform();
    EXPECT_EQ(fakes.log, std::vector<std::string>{"seq.top"});
}

}  // namespace
}  // namespace nw::app
