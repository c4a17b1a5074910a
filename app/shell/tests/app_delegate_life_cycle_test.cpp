// The life cycle over recording fakes on the manual clock: the quiet resign,
// the delayed silencing on activation, the keep-alive conditions, the
// background saves and guards, the foreground cloud cases and URL hand-off.
#include <gtest/gtest.h>

#include "app/shell/AppDelegate.h"
#include "app/shell/testing/WidgetTestApp.h"
#include "chordassist/analysis/AudioChordAnalyzer.h"
#include "midi/MidiPort.h"
#include "model/AppModel.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/testing/TestHome.h"
#include "sequencer/audio/AudioMixdownRecorder.h"
#include "support/OfflineEngine.h"
#include "support/FakeServices.h"
#include "support/WaitForScreen.h"

namespace nw::app {
namespace {

using Calls = std::vector<std::string>;

// Sends life-cycle events to an AppDelegate built on recording fakes and judges it by the ordered
// log those fakes keep. Most tests call startUp(), which ends with an empty log, then set flags on
// the fakes, send an event and compare the log. Queued and delayed work runs only when the test
// drains or advances the manual clock, so the log can be read just before and just after a delay.
// The last test swaps in a notification centre of its own and a real mixdown recorder.
class LifeCycle : public testing::WidgetTest {
protected:
    nw::testing::TestHome home;
    test::FakeServices fakes{home.root() / "defaults.plist"};
    testing::ManualMainClock time;
    // Declared last, so it is destroyed first, while the clock, the fakes and the home folder it
    // was built on still exist.
    std::unique_ptr<AppDelegate> delegate;

    // didFinishLaunching only queues the first step; the single drain carries the start-up to its
    // end. ASSERT_TRUE needs a void function and, on failure, leaves this helper alone.
    void startUp() {
        delegate = std::make_unique<AppDelegate>(fakes.record());
        delegate->didFinishLaunching();
        time.drain();
        ASSERT_TRUE(delegate->initializationFinished());
        fakes.log.clear();
    }
    // The calls that reach MIDI and audio, without the idle-timer switch.
    Calls engineCalls() const {
        Calls out;
        // rfind from position 0 can match only at the start, so each test is for a prefix:
        // "seq.stopMidiTimer" is kept, "idle.setIdleTimerDisabled:NO" is dropped, and the order
        // stays that of the log.
        for (const auto& c : fakes.log)
            if (c.rfind("port.", 0) == 0 || c.rfind("seq.", 0) == 0 || c.rfind("engine.", 0) == 0) out.push_back(c);
        return out;
    }
};

// Compared whole, so the order counts: input is shut off first, then the timer stops, and the
// audio session goes last.
const Calls kQuietResign = {"port.setIgnoreInput:YES", "seq.stopMidiTimer", "engine.deactiveAudioSession"};
// The opposite order on the way back: the session must be active before the timer starts, and the
// ports are set up last.
const Calls kRestart = {"engine.activeAudioSession", "seq.startMidiTimer", "port.resetupMidiPorts"};

TEST_F(LifeCycle, QuietResignAndTheDelayedSilencingOnActivation) {
    startUp();
    delegate->applicationWillResignActive();
    EXPECT_EQ(fakes.log.front(), "idle.setIdleTimerDisabled:NO");
    EXPECT_EQ(engineCalls(), kQuietResign);
    fakes.log.clear();
    delegate->applicationDidBecomeActive();
    // After a real quiet resign the session is reset ahead of the usual restart. The keep-alive
    // test below expects the restart without this call.
    Calls now = {"engine.resetAudioSession"};
    now.insert(now.end(), kRestart.begin(), kRestart.end());
    EXPECT_EQ(engineCalls(), now);
    EXPECT_EQ(test::screen(*delegate).calls().back(), "reconnectToNetworkPort");
    // The two steps bracket the delay: at 0.04 s nothing has been added, at 0.06 s both calls are
    // there. Active sensing is disconnected before input is let in again.
    time.advance(0.04);
    EXPECT_EQ(engineCalls(), now);  // input still ignored
    time.advance(0.02);
    now.push_back("seq.disconnectActiveSensing");
    now.push_back("port.setIgnoreInput:NO");
    EXPECT_EQ(engineCalls(), now);
}

TEST_F(LifeCycle, EachKeepAliveConditionSkipsTheQuietingButNotTheRestart) {
    struct Case {
        const char* name;
        // A plain function pointer, so the lambdas capture nothing and get the fakes and the
        // delegate as arguments.
        void (*set)(test::FakeServices&, AppDelegate&);
    } const cases[] = {
            {"background play", [](test::FakeServices& f, AppDelegate&) { f.backgroundPlay = true; }},
            {"inter-app instrument", [](test::FakeServices& f, AppDelegate&) { f.manufacturerOfTrack3 = 0x4e777665; }},
            {"routing host", [](test::FakeServices&, AppDelegate& d) { d.routingController()->setConnectedForTesting(true); }},
            {"analysis", [](test::FakeServices& f, AppDelegate&) { f.analyzing = true; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // New fakes drop the flags the previous case set, so the conditions do not pile up and
        // each is tried alone.
        fakes = test::FakeServices(home.root() / "defaults.plist");
        startUp();
        // Set only after startUp(), because the routing case needs the controller of the delegate
        // made there.
        c.set(fakes, *delegate);
        EXPECT_TRUE(delegate->keepsAlive());
        delegate->applicationWillResignActive();
        delegate->applicationDidEnterBackground();
        delegate->applicationWillEnterForeground();
        delegate->applicationDidBecomeActive();
        time.advance(0.1);
        // The whole trip out and back leaves just the restart: no quieting, no session reset and,
        // even after 0.1 s, no delayed silencing.
        EXPECT_EQ(engineCalls(), kRestart);
    }
}

TEST_F(LifeCycle, AnalysisFinishingWhileInactivePerformsTheSkippedResign) {
    startUp();
    fakes.analyzing = true;
    delegate->applicationWillResignActive();
    EXPECT_TRUE(engineCalls().empty());
    fakes.analyzing = false;
    // No drain follows, so the quieting that was skipped at the resign has to happen inside post()
    // itself.
    foundation::NotificationCenter::defaultCenter().post(chordassist::kAllAnalysisFinishedNotification);
    EXPECT_EQ(engineCalls(), kQuietResign);
    // While active the notice changes nothing.
    delegate->applicationDidBecomeActive();
    // Lets the activation's delayed calls run, so that they are cleared from the log with the
    // rest.
    time.advance(0.1);
    fakes.log.clear();
    foundation::NotificationCenter::defaultCenter().post(chordassist::kAllAnalysisFinishedNotification);
    EXPECT_TRUE(engineCalls().empty());
}

TEST_F(LifeCycle, BeforeStepNineActivationOnlyKeepsTheScreenOn) {
    // startUp() would drain the queue and finish the start-up, so the delegate is launched by hand
    // here.
    delegate = std::make_unique<AppDelegate>(fakes.record());
    delegate->didFinishLaunching();  // step 1 still queued
    fakes.log.clear();
    delegate->applicationDidBecomeActive();
    delegate->applicationWillResignActive();
    // The full log, not engineCalls(): the two idle-timer switches are all that either event may
    // record.
    EXPECT_EQ(fakes.log, (Calls{"idle.setIdleTimerDisabled:YES", "idle.setIdleTimerDisabled:NO"}));
    time.advance(0.1);  // the start-up runs; nothing of the activation was queued
    // at() gives a call's position in the log and -1 when it is absent. The 0.1 s just passed is
    // longer than the delay of the silencing, so a queued one would show here.
    EXPECT_EQ(fakes.at("seq.disconnectActiveSensing"), -1);
    EXPECT_EQ(fakes.at("port.setIgnoreInput:NO"), -1);
}

TEST_F(LifeCycle, BackgroundSavesAndGuards) {
    const Calls databases = {"content.saveUserPhraseManager", "content.saveUserSectionDatabase",
                             "content.saveRatingDatabase"};
    // While the main screen still launches: the databases only.
    delegate = std::make_unique<AppDelegate>(fakes.record());
    delegate->didFinishLaunching();
    fakes.log.clear();
    fakes.cloudUsable = true;
    delegate->applicationDidEnterBackground();
    Calls launching = {"cloud.stopMonitoring", "cloud.enterBackground", "model.setICloudAccessible:YES"};
    launching.insert(launching.end(), databases.begin(), databases.end());
    EXPECT_EQ(fakes.log, launching);
    // Afterwards: settings and project too, and both guards YES.
    time.drain();
    fakes.log.clear();
    // Start-up has left both guards YES. One is set to NO and the other removed, so a YES read
    // below must have been written by this background event.
    fakes.defaults->setBool("app_settings_load_result", false);
    fakes.defaults->removeObjectForKey("project_load_result");
    delegate->applicationDidEnterBackground();
    // The launching sequence comes again unchanged, and the two project saves follow the
    // databases.
    Calls after = launching;
    after.push_back("store.saveAppModelProject");
    after.push_back("store.overwriteActiveProject");
    EXPECT_EQ(fakes.log, after);
    EXPECT_TRUE(fakes.defaults->boolForKey("app_settings_load_result", false));
    EXPECT_TRUE(fakes.defaults->boolForKey("project_load_result", false));
}

TEST_F(LifeCycle, ForegroundFollowsCloudAvailability) {
    startUp();
    const Calls mirror = {"cloud.enterForeground", "cloud.setIsOneShot:YES", "cloud.startMonitoring"};
    // The screens hear the notice once the delegate's own work is done.
    Calls doneWhenHeard;
    // The observer copies the log at the moment of the notice. If that copy equals the finished
    // log, no recorded call came after the notice.
    auto& center = foundation::NotificationCenter::defaultCenter();
    const int token = center.addObserver(midi::kApplicationWillEnterForegroundNotification,
                                         [&](const foundation::Notification&) { doneWhenHeard = fakes.log; });
    // Usable now, not before.
    fakes.cloudUsable = true;
    fakes.iCloudAccessibleValue = false;
    delegate->applicationWillEnterForeground();
    // Removed before the next events, which would overwrite the copy. The lambda also refers to
    // locals that the default centre outlives.
    center.removeObserver(token);
    // The old user content goes and the overlay appears before the mirror is restarted.
    Calls became = {"content.removeAllUserPhraseInfo", "content.removeAllUserSectionInfo", "indicator.show:0"};
    became.insert(became.end(), mirror.begin(), mirror.end());
    EXPECT_EQ(fakes.log, became);
    EXPECT_EQ(doneWhenHeard, became);
    EXPECT_EQ(test::screen(*delegate).calls().back(), "setCanUploadContent:YES");
    // Usable both times: the mirror restarts only.
    fakes.log.clear();
    fakes.iCloudAccessibleValue = true;
    delegate->applicationWillEnterForeground();
    EXPECT_EQ(fakes.log, mirror);
    // Usable before, not now: local content again, the overlay hidden 0.5 s later.
    fakes.log.clear();
    fakes.cloudUsable = false;
    delegate->applicationWillEnterForeground();
    EXPECT_EQ(fakes.log, (Calls{"content.removeAllUserPhraseInfo", "content.removeAllUserSectionInfo",
                                "indicator.show:0"}));
    // The local content arrives later, so the test waits for it before moving the clock; the
    // timing checks below mean nothing without it.
    ASSERT_TRUE(test::waitForScreenCall(*delegate, "addLocalUserContentInfo"));
    // 0.45 s falls short of the 0.5 s delay and the overlay is still up; 0.55 s in all is past it.
    time.advance(0.45);
    EXPECT_EQ(fakes.log.back(), "indicator.show:0");
    time.advance(0.1);
    EXPECT_EQ(fakes.log.back(), "indicator.hide");
    // Neither time: nothing.
    fakes.log.clear();
    // cloudUsable is still false from the case above, so this gives the last of the four pairs.
    fakes.iCloudAccessibleValue = false;
    delegate->applicationWillEnterForeground();
    EXPECT_TRUE(fakes.log.empty());
}

TEST_F(LifeCycle, OpenUrl) {
    startUp();
    for (bool answer : {true, false}) {
        fakes.uploaderAnswer = answer;
        EXPECT_EQ(delegate->openURL("db-x"), answer);
    }
    fakes.log.clear();
    // uploaderAnswer is still false from the loop's last round, so the YES here is not the
    // uploader's answer.
    EXPECT_TRUE(delegate->openURL("noteweave://soundcloud"));
    EXPECT_TRUE(fakes.log.empty());
}

TEST_F(LifeCycle, DesktopWindowEventsInThePlatformsOrder) {
    startUp();
    fakes.cloudUsable = false;
    std::vector<std::string> notices;
    auto& center = foundation::NotificationCenter::defaultCenter();
    std::vector<int> tokens;
    // The resign notice is observed as well, so the comparison below also shows that the first
    // show sends none.
    for (const char* name : {midi::kApplicationWillEnterForegroundNotification, midi::kApplicationDidBecomeActiveNotification,
                             midi::kApplicationWillResignActiveNotification})
        tokens.push_back(center.addObserver(name, [&notices, name](const foundation::Notification&) { notices.push_back(name); }));
    delegate->windowShown();  // the first show: foreground, then active
    EXPECT_EQ(delegate->applicationState(), AppDelegate::ApplicationState::Active);
    EXPECT_EQ(notices, (std::vector<std::string>{midi::kApplicationWillEnterForegroundNotification,
                                                 midi::kApplicationDidBecomeActiveNotification}));
    // The lambdas refer to the local list, so they must leave the default centre before the test
    // ends.
    for (int token : tokens) center.removeObserver(token);
    time.advance(0.1);
    fakes.log.clear();
    delegate->windowHidden();
    EXPECT_EQ(delegate->applicationState(), AppDelegate::ApplicationState::Background);
    // Hiding the window resigns first and enters the background second, so the audio session is
    // down before the project is saved.
    EXPECT_LT(fakes.at("engine.deactiveAudioSession"), fakes.at("store.overwriteActiveProject"));
    fakes.log.clear();
    fakes.cloudUsable = true;  // the account came back while hidden
    delegate->windowShown();
    // Checked for presence first: an absent call is at -1 and would pass the comparison that
    // follows.
    EXPECT_NE(fakes.at("cloud.enterForeground"), -1);
    EXPECT_LT(fakes.at("cloud.enterForeground"), fakes.at("engine.activeAudioSession"));
    fakes.log.clear();
    fakes.cloudUsable = false;
    delegate->quitting();
    EXPECT_NE(fakes.at("store.overwriteActiveProject"), -1);
    EXPECT_EQ(delegate->triggerTimer(), nullptr);
}

// The resign notice reaches the real mixdown recorder through the delegate's
// notification centre: a running mixdown stops with reason 1.
struct StopLog final : sequencer::AudioMixdownRecorderDelegate {
    // One entry for each stop in order of arrival, so a second stop would show up as well.
    std::vector<std::int32_t> stops;
    void audioMixdownRecorderDidStartRecording(sequencer::AudioMixdownRecorder&) override {}
    void audioMixdownRecorder(sequencer::AudioMixdownRecorder&, std::int32_t reason, const std::string&) override {
        stops.push_back(reason);
    }
    void audioMixdownRecorderDidCancelRecording(sequencer::AudioMixdownRecorder&) override {}
};

TEST_F(LifeCycle, ResignStopsARunningMixdownOnTheRealRecorder) {
    sequencer::test::OfflineEngine rig;
    rig.play(rig.dependencies());
    // A centre of the test's own, shared by recorder and delegate, so the resign notice can reach
    // the recorder by this path only.
    foundation::NotificationCenter center;
    model::AppModel app;
    // Outside the inner block, because the recorder keeps a pointer to it and must go first.
    StopLog log;
    {
        sequencer::AudioMixdownRecorder recorder({rig.engine.get(), nullptr, nullptr, &center, &app});
        recorder.setDelegate(&log);
        recorder.setAudioDirectoryPath(rig.home.root());
        AppServices services = fakes.record();
        // Only the centre is replaced; the other services are still those of the fakes.
        services.notificationCenter = &center;
        delegate = std::make_unique<AppDelegate>(services);
        delegate->didFinishLaunching();
        time.drain();
        ASSERT_TRUE(recorder.startRecording());
        delegate->applicationWillResignActive();
        time.drain();
        EXPECT_FALSE(recorder.isRecording());
        EXPECT_EQ(log.stops, std::vector<std::int32_t>{sequencer::kMixdownStopResignActive});
        // The fixture's delegate would outlive the local centre it was given, so it is released
        // here while the centre still exists.
        delegate.reset();
    }
    // Released after the block, once the recorder that holds a plain pointer to the engine is
    // gone.
    rig.engine.reset();
}

}  // namespace
}  // namespace nw::app
