// The general settings page on real widgets through QTest: each control
// writes its one AppModel property and never redraws itself; the update
// operations draw the model (a recTempo or midiSync the menu and the choice
// pairs do not know select nothing new); background play's "Note"; toggles
// that flip the model rather than their look; and the Dropbox button and
// label against the Dropbox fake on loopback through the real uploader.
#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/controls/dialog/ModalDialogView.h"
#include "app/controls/knobs/CustomButton.h"
#include "app/controls/views/ViewTags.h"
#include "app/shell/AppWindow.h"
#include "app/shell/Localization.h"
#include "app/shell/testing/WidgetTestApp.h"
#include "content/DropboxUploader.h"
#include "content/views/AppConfigSystemGeneralView.h"
#include "model/AppUtility.h"
#include "model/ModelManager.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/net/DropboxApi.h"
#include "platform/net/HttpClient.h"
#include "platform/net/OAuth2CodeFlow.h"
#include "platform/testing/TestHome.h"
#include "sequencer/hub/SequenceManager.h"
#include "tests/fakes/DropboxFake.h"

namespace nw::content::views {
namespace {

using Page = AppConfigSystemGeneralView;
// This shares its name with the namespace app. Before "::" C++ looks only for namespaces and
// types, so app::AppWindow and app() can stand side by side.
model::AppModel& app() { return model::ModelManager::sharedManager().appModel(); }

// Every write of the page's properties, in order, as the model reports them.
struct GeneralWrites : model::ModelObserver {
    // Only these nine properties are watched; a control that wrote some other property would not
    // show up in `keys`.
    static constexpr const char* kKeys[] = {"localMidi",     "isBackgroundPlay", "iCloudEnabled",
                                            "recTempo",      "recIsOneLoop",     "operationKnob",
                                            "operationFader", "clockOut",        "midiSync"};
    std::vector<std::string> keys;
    // Registration lasts as long as the object. Tests create it right before an action, so the
    // writes that prepared the model are not in the list.
    GeneralWrites() {
        for (const char* key : kKeys) app().addObserver(this, key);
    }
    ~GeneralWrites() override {
        for (const char* key : kKeys) app().removeObserver(this, key);
    }
    void observeValueForKeyPath(const std::string& key, model::Model&, const model::ModelChange&,
                                const std::string*) override {
        // Only the key is kept, once for each report. Comparing with a list of one therefore shows
        // both that the right property was written and that it was written a single time.
        keys.push_back(key);
    }
};

class GeneralSettingsPage : public app::testing::WidgetTest {
protected:
    // The model is shared by the process, so every property gets a known start value. They are
    // picked so that the first tap on each control changes something: localMidi starts on and the
    // other toggles off, and each choice pair starts on the value its first tapped button leaves.
    GeneralSettingsPage() {
        window.makeKey();
        app().setLocalMidi(true);
        app().setIsBackgroundPlay(false);
        app().setICloudEnabled(false);
        app().setRecTempo(5);
        app().setRecIsOneLoop(false);
        app().setOperationKnob(0);
        app().setOperationFader(0);
        app().setClockOut(false);
        app().setMidiSync(0);
    }
    // This runs before the members are destroyed, so the window is still there while its dialogs
    // are taken down.
    ~GeneralSettingsPage() override {
        closeDialogs();
        model::setDeviceClass(model::DeviceClass::Tablet);
    }
    std::unique_ptr<Page> makePage() {
        // The page is a child of the window's root but is owned by the returned pointer. It has to
        // be let go before the fixture's window, as a local variable of the test is.
        auto page = std::make_unique<Page>(QRect(8, 106, 970, 556), window.rootView());
        page->update();
        dispatch::drainMainQueue();
        return page;
    }
    static app::CustomButton& button(const Page& page, int tag) {
        // A function returning a reference cannot use ASSERT. An unknown tag is recorded as a
        // failure, and an unconnected button is handed out so that the test goes on without
        // following a null pointer.
        auto* b = dynamic_cast<app::CustomButton*>(page.control(tag));
        EXPECT_NE(b, nullptr) << tag;
        static app::CustomButton none;
        return b ? *b : none;
    }
    std::vector<app::ModalDialogView*> shownDialogs() const {
        std::vector<app::ModalDialogView*> out;
        // The dialogs lie over the root (ModalDialogView has no meta-object of its own).
        for (QWidget* w : window.rootView()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (auto* d = dynamic_cast<app::ModalDialogView*>(w); d && d->isShown()) out.push_back(d);
        return out;
    }
    void closeDialogs() {
        // Deletions put off with deleteLater are carried out right here, so a dialog hidden by one
        // test step is gone before the next one looks.
        for (auto* d : shownDialogs()) d->hide();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    static void tap(QWidget& w) { QTest::mouseClick(&w, Qt::LeftButton, {}, w.rect().center()); }
    // Only presses; the caller has to send the release itself, which lets it look at the model in
    // between.
    static void touchDown(QWidget& w) { QTest::mousePress(&w, Qt::LeftButton, {}, w.rect().center()); }

    app::AppWindow window;
};

TEST_F(GeneralSettingsPage, EachControlWritesItsOnePropertyAndLeavesItsLookToTheUpdates) {
    auto page = makePage();
    struct Case {
        int tag;
        bool onTouchDown;  // the choice pairs answer on touch-down, the rest on touch-up
        const char* key;
        std::int64_t (*read)();
        std::int64_t want;
    };
    // The order of the rows matters. A pair's other choice comes first and the starting one
    // second, for example recIsOneLoop from 0 to 1 and then back to 0, so each tap finds a value
    // that it has to change.
    const Case cases[] = {
        {Page::kSoundTag, false, "localMidi", [] { return std::int64_t(app().localMidi()); }, 0},
        {Page::kCloudTag, false, "iCloudEnabled", [] { return std::int64_t(app().iCloudEnabled()); }, 1},
        {Page::kClockOutTag, false, "clockOut", [] { return std::int64_t(app().clockOut()); }, 1},
        {Page::kRecTypeOneLoopTag, true, "recIsOneLoop", [] { return std::int64_t(app().recIsOneLoop()); }, 1},
        {Page::kRecTypeNormalTag, true, "recIsOneLoop", [] { return std::int64_t(app().recIsOneLoop()); }, 0},
        {Page::kKnobLinearTag, true, "operationKnob", [] { return app().operationKnob(); }, 1},
        {Page::kKnobRotaryTag, true, "operationKnob", [] { return app().operationKnob(); }, 0},
        {Page::kFaderCatchTag, true, "operationFader", [] { return app().operationFader(); }, 1},
        {Page::kFaderJumpTag, true, "operationFader", [] { return app().operationFader(); }, 0},
        {Page::kMidiSyncInternalTag, true, "midiSync", [] { return app().midiSync(); }, 1},
        {Page::kMidiSyncAutoTag, true, "midiSync", [] { return app().midiSync(); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        app::CustomButton& b = button(*page, c.tag);
        EXPECT_EQ(app::viewTag(&b), c.tag);
        const bool lookBefore = b.isSelected();
        GeneralWrites seen;
        // Press and release are sent apart to catch the moment of the write: a choice pair has
        // written after the press, a toggle only after the release. The check after both shows
        // that the release of a choice adds no second write.
        if (c.onTouchDown) {
            touchDown(b);
            EXPECT_EQ(seen.keys, std::vector<std::string>{c.key}) << "on touch-down";
            QTest::mouseRelease(&b, Qt::LeftButton, {}, b.rect().center());
        } else {
            touchDown(b);
            EXPECT_TRUE(seen.keys.empty()) << "a toggle answers on touch-up";
            QTest::mouseRelease(&b, Qt::LeftButton, {}, b.rect().center());
        }
        EXPECT_EQ(seen.keys, std::vector<std::string>{c.key});
        EXPECT_EQ(c.read(), c.want);
        EXPECT_EQ(b.isSelected(), lookBefore) << "redrawn by the update operations only";
        // Now the page is drawn from the model, so the next case starts with a look that matches
        // it.
        page->update();
    }

    // The recording tempo menu: six items "50%" to "100%"; a choice writes recTempo only.
    app::NoteweavePulldownMenu& menu = page->recTempoMenu();
    EXPECT_EQ(app::viewTag(&menu), Page::kRecTempoTag);
    ASSERT_NE(menu.delegate(), nullptr);
    ASSERT_EQ(menu.delegate()->numberOfItemsOnPulldownMenu(menu), 6);
    const char* const items[] = {"50%", "60%", "70%", "80%", "90%", "100%"};
    for (std::int64_t i = 0; i < 6; ++i) {
        const app::PulldownItem item = menu.delegate()->itemAtIndex(menu, i);
        ASSERT_TRUE(std::holds_alternative<QString>(item)) << i;
        EXPECT_EQ(std::get<QString>(item), items[i]);
    }
    // Index 6 is one past the last item and gives an empty item, not a text.
    EXPECT_TRUE(std::holds_alternative<std::monostate>(menu.delegate()->itemAtIndex(menu, 6)));
    GeneralWrites seen;
    // The choice is handed straight to the delegate, without opening the menu. The model then
    // holds 2 while the menu still shows item 5, the start value, until the update moves it to
    // item 2, "70%".
    menu.delegate()->didSelectItemAtIndex(menu, 2);
    EXPECT_EQ(seen.keys, std::vector<std::string>{"recTempo"});
    EXPECT_EQ(app().recTempo(), 2);
    EXPECT_EQ(menu.selectedItemIndex(), 5) << "the menu waits for the update";
    page->updateRecordingSettings();
    EXPECT_EQ(menu.selectedItemIndex(), 2);
    EXPECT_EQ(menu.valueLabel()->text(), "70%");
}

TEST_F(GeneralSettingsPage, TheUpdatesDrawTheModelAndKeepWhatTheyDoNotKnow) {
    auto page = makePage();
    // Choice pairs: (model value) -> (first selected, second selected).
    struct Pair {
        // Each row sets the model and then calls the one update operation named in it, since
        // setting alone draws nothing. midiSync 2 matches neither button, so both go off, while
        // operationKnob 2 still lights the second one.
        const char* what;
        void (*set)(std::int64_t);
        void (Page::*draw)();
        int first, second;
        std::int64_t value;
        bool firstOn, secondOn;
    };
    const Pair pairs[] = {
        {"midiSync", [](std::int64_t v) { app().setMidiSync(v); }, &Page::updateMidiSyncSettings,
         Page::kMidiSyncAutoTag, Page::kMidiSyncInternalTag, 0, true, false},
        {"midiSync", [](std::int64_t v) { app().setMidiSync(v); }, &Page::updateMidiSyncSettings,
         Page::kMidiSyncAutoTag, Page::kMidiSyncInternalTag, 1, false, true},
        {"midiSync", [](std::int64_t v) { app().setMidiSync(v); }, &Page::updateMidiSyncSettings,
         Page::kMidiSyncAutoTag, Page::kMidiSyncInternalTag, 2, false, false},
        {"operationKnob", [](std::int64_t v) { app().setOperationKnob(v); }, &Page::updateOperationSettings,
         Page::kKnobRotaryTag, Page::kKnobLinearTag, 2, false, true},
        {"operationFader", [](std::int64_t v) { app().setOperationFader(v); }, &Page::updateOperationSettings,
         Page::kFaderJumpTag, Page::kFaderCatchTag, 1, false, true},
        {"recIsOneLoop", [](std::int64_t v) { app().setRecIsOneLoop(v != 0); }, &Page::updateRecordingSettings,
         Page::kRecTypeNormalTag, Page::kRecTypeOneLoopTag, 1, false, true},
    };
    for (const Pair& p : pairs) {
        SCOPED_TRACE(std::string(p.what) + " " + std::to_string(p.value));
        p.set(p.value);
        (page.get()->*p.draw)();
        EXPECT_EQ(button(*page, p.first).isSelected(), p.firstOn);
        EXPECT_EQ(button(*page, p.second).isSelected(), p.secondOn);
    }

    // Toggles.
    struct Toggle {
        int tag;
        void (*set)(bool);
        void (Page::*draw)();
    } const toggles[] = {
        {Page::kSoundTag, [](bool v) { app().setLocalMidi(v); }, &Page::updateSoundButton},
        {Page::kBackgroundPlayTag, [](bool v) { app().setIsBackgroundPlay(v); }, &Page::updateBackgroundPlayButton},
        {Page::kCloudTag, [](bool v) { app().setICloudEnabled(v); }, &Page::updateCloudButton},
        {Page::kClockOutTag, [](bool v) { app().setClockOut(v); }, &Page::updateMidiSyncSettings},
    };
    for (const Toggle& t : toggles) {
        // On, off, on makes the look change in both directions, whatever the button showed at the
        // start.
        for (bool on : {true, false, true}) {
            t.set(on);
            (page.get()->*t.draw)();
            EXPECT_EQ(button(*page, t.tag).isSelected(), on) << t.tag;
        }
    }

    // A recTempo outside 0 to 5 leaves the menu on the item it showed; the
    // sequencer then records at the full tempo.
    app().setRecTempo(1);
    page->updateRecordingSettings();
    // Item 1 is drawn first, so that staying there can be told from falling back to the first or
    // the last item.
    ASSERT_EQ(page->recTempoMenu().selectedItemIndex(), 1);
    for (std::int64_t outside : {7, -1, 6}) {
        app().setRecTempo(outside);
        page->updateRecordingSettings();
        EXPECT_EQ(page->recTempoMenu().selectedItemIndex(), 1) << outside;
        EXPECT_EQ(page->recTempoMenu().valueLabel()->text(), "60%") << outside;
    }
    // The factor matches the menu for a known index, 1 being "60%" and 0.6. For the unknown 7 it
    // is 1.0, although the menu goes on showing "60%".
    EXPECT_FLOAT_EQ(sequencer::SequenceManager::recTempoFactor(7), 1.0f);
    EXPECT_FLOAT_EQ(sequencer::SequenceManager::recTempoFactor(1), 0.6f);
}

TEST_F(GeneralSettingsPage, BackgroundPlayOnShowsTheNoteOnceAndOffShowsNothing) {
    app::testing::ManualMainClock time;
    auto page = makePage();
    app::CustomButton& b = button(*page, Page::kBackgroundPlayTag);

    tap(b);
    // The note is put up through the main queue, so it can be looked for only after the drain.
    time.drain();
    EXPECT_TRUE(app().isBackgroundPlay());
    auto shown = shownDialogs();
    ASSERT_EQ(shown.size(), 1u);
    auto* title = qobject_cast<QLabel*>(app::viewWithTag(shown[0], app::ModalDialogView::kTitleTag));
    auto* message = qobject_cast<QLabel*>(app::viewWithTag(shown[0], app::ModalDialogView::kMessageTag));
    ASSERT_TRUE(title && message);
    EXPECT_EQ(title->text(), "Note");
    ASSERT_TRUE(app::hasLocalizedString("BackgroundPlayWarning"));
    EXPECT_EQ(message->text(), QString::fromStdString(app::localizedString("BackgroundPlayWarning")));
    EXPECT_EQ(shown[0]->type(), app::ModalDialogType::ModalDialogTypeMessage);
    ASSERT_NE(shown[0]->okButton(), nullptr);
    EXPECT_EQ(shown[0]->okButton()->text(), "OK");
    tap(*shown[0]->okButton());
    time.drain();
    EXPECT_TRUE(shownDialogs().empty());
    EXPECT_TRUE(app().isBackgroundPlay()) << "closing the note changes nothing";

    // Up to here the button still looks off, as the tap changed only the model. After this update
    // look and model agree, and the next tap turns background play off.
    page->updateBackgroundPlayButton();
    tap(b);
    time.drain();
    EXPECT_FALSE(app().isBackgroundPlay());
    EXPECT_TRUE(shownDialogs().empty());
}

TEST_F(GeneralSettingsPage, TwoQuickTapsOnAToggleLeaveTheModelWhereItStarted) {
    app::testing::ManualMainClock time;
    auto page = makePage();
    struct Toggle {
        int tag;
        bool (*read)();
    } const toggles[] = {
        {Page::kSoundTag, [] { return app().localMidi(); }},
        {Page::kBackgroundPlayTag, [] { return app().isBackgroundPlay(); }},
        {Page::kCloudTag, [] { return app().iCloudEnabled(); }},
        {Page::kClockOutTag, [] { return app().clockOut(); }},
    };
    for (const Toggle& t : toggles) {
        SCOPED_TRACE(t.tag);
        // No update runs between the two taps, so the second one finds the old look. A toggle that
        // negated its look would write the same value twice; one that negates the model returns to
        // the start, for example localMidi from true to false to true.
        const bool before = t.read();
        app::CustomButton& b = button(*page, t.tag);
        tap(b);
        EXPECT_NE(t.read(), before) << "one tap flips";
        tap(b);
        EXPECT_EQ(t.read(), before);
        // Turning background play on asks for its note, so any dialog that is up is taken down
        // before the next toggle is tapped.
        closeDialogs();
    }
}

// The uploader against the fake service, with the page's button and label.
class GeneralSettingsDropbox : public GeneralSettingsPage {
protected:
    GeneralSettingsDropbox() {
        // The settings live in a file in the test's own home, so the user's real ones are neither
        // read nor changed.
        defaults = std::make_unique<foundation::UserDefaults>(home.root() / "defaults.plist");
        // All four hosts of the service lead to the one fake on loopback, so sign-in, token
        // exchange and account requests all arrive there.
        for (const char* key : {kCloudStorageAuthorizeHostKey, kCloudStorageTokenHostKey, kCloudStorageApiHostKey,
                                kCloudStorageContentHostKey})
            defaults->setString(key, fake.baseUrl());
        defaults->setBool(net::kAllowLoopbackHttpKey, true);
        defaults->setBool(kCloudStorageTokenInFileKey, true);
        // The uploader is one for the whole process. What an earlier test left is dropped first;
        // then the settings and the URL handler go in, so they are in place when the set-up with
        // the app key runs.
        up().resetForTesting();
        up().setUserDefaultsForTesting(defaults.get());
        // The address is recorded instead of being opened in a browser, and true reports it as
        // opened.
        up().setOpenURLHandler([this](const std::string& url) {
            opened.push_back(url);
            return true;
        });
        up().setUpWithAppKey("pagekey3", "page-secret");
    }
    // The uploader lets go of the settings before the `defaults` member is destroyed, and the
    // drain runs callbacks still waiting while the fake and the settings exist.
    ~GeneralSettingsDropbox() override {
        up().resetForTesting();
        up().setUserDefaultsForTesting(nullptr);
        dispatch::drainMainQueue();
    }
    static DropboxUploader& up() { return DropboxUploader::sharedUploader(); }
    // The redirect a browser would hand the app after the sign-in page.
    std::string redirectFor(const std::string& authoriseUrl) const {
        // The state is taken from the address the app itself opened and is sent back unchanged,
        // because an OAuth 2 client uses it to match the redirect to its own request. It is
        // percent-encoded again to stand in a query.
        const auto query = authoriseUrl.substr(authoriseUrl.find('?') + 1);
        const auto state = net::queryValue(net::parseQuery(query), "state").value_or("");
        return up().redirectURL() + "?code=PAGE-CODE&state=" + net::percentEncode(state);
    }

    // The home is declared first and so destroyed last, after the settings object whose file lies
    // in it.
    testing::TestHome home;
    std::unique_ptr<foundation::UserDefaults> defaults;
    fakes::DropboxFake fake;
    std::vector<std::string> opened;
};

TEST_F(GeneralSettingsDropbox, SignedInTheLabelShowsTheAccountsNameAndATapSignsOutAndEmptiesIt) {
    auto page = makePage();
    app::CustomButton& b = page->dropboxButton();
    QLabel& label = page->dropboxUserNameLabel();
    EXPECT_EQ(app::viewTag(&b), Page::kDropboxTag);
    EXPECT_EQ(app::viewTag(&label), Page::kDropboxUserNameTag);
    EXPECT_FALSE(b.isSelected());
    EXPECT_EQ(label.text(), "");

    // Signed out, a tap opens the service's sign-in from the key window's root.
    tap(b);
    // The URL handler is called during the tap itself, so the address is there without draining
    // the queue.
    ASSERT_EQ(opened.size(), 1u);
    // The sign-in is now pending: its block is kept until the redirect comes back, and the button
    // must not show signed in before that.
    EXPECT_TRUE(up().hasLogInBlock());
    EXPECT_FALSE(b.isSelected());

    // Back from the service: the button shows signed in before the name arrives.
    for (int i = 0; i < 3; ++i) fake.answerCurrentAccount("Ada Q. Lovelace");
    // Both kinds of answer are prepared before the redirect is handled, since handling it starts
    // the requests. Three answers with the name leave room for more than one request, as the
    // update further down may ask again.
    fake.answerTokenExchange();
    ASSERT_TRUE(up().handleOpenURL(redirectFor(opened[0])));
    EXPECT_TRUE(b.isSelected());
    EXPECT_EQ(label.text(), "");
    ASSERT_TRUE(dispatch::runMainQueueUntil([&] { return label.text() == "Ada Q. Lovelace"; }, 10))
        << "label: " << label.text().toStdString();
    EXPECT_TRUE(up().isLoggedIn());
    page->updateDropboxButtonAndLabel();
    ASSERT_TRUE(dispatch::runMainQueueUntil([&] { return !fake.requestsTo(net::dropbox::kCurrentAccountPath).empty(); }, 10));
    // Each request for the name has to carry a token the fake accepts, not just reach the right
    // path.
    for (const auto& request : fake.requestsTo(net::dropbox::kCurrentAccountPath)) EXPECT_TRUE(fake.authorised(request));

    // Signed in, a tap signs out and empties the label.
    tap(b);
    // Signing out takes effect within the tap for the uploader and the button, while the label is
    // given time on the main queue to become empty.
    EXPECT_FALSE(up().isLoggedIn());
    EXPECT_FALSE(b.isSelected());
    ASSERT_TRUE(dispatch::runMainQueueUntil([&] { return label.text().isEmpty(); }, 10));
    EXPECT_EQ(opened.size(), 1u) << "signing out opens nothing";
}

}  // namespace
}  // namespace nw::content::views
