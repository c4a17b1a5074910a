// The MIDI settings page on real widgets, over the app's port hub on the
// virtual MIDI system and the browser on the fake discovery backend, on the
// manual main clock. A small observer plays the main screen: it redraws the
// page after each change of the three properties the page shows, and notes
// what the hub's active session was when networkPortName changed.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>
#include <QTest>
#include <string>
#include <vector>

#include "app/controls/knobs/CustomButton.h"
#include "app/shell/AppWindow.h"
#include "app/controls/views/ViewTags.h"
#include "app/shell/testing/WidgetTestApp.h"
#include "content/views/AppConfigSystemMidiView.h"
#include "content/views/MidiHardwareRows.h"
#include "content/views/MidiListTable.h"
#include "midi/NoteweaveMidiPort.h"
#include "model/AppUtility.h"
#include "model/ModelManager.h"
#include "model/store/MidiPortMaps.h"
#include "platform/coremidi/VirtualMidi.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/net/FakeDiscovery.h"

namespace nw::content::views {
namespace {

// All tests here share one AppModel and one hub, so state outlives a test unless the fixture
// resets it. A test plugs devices or announces sessions, builds the page, taps real buttons and
// rows, and then reads the table, the model and the hub. The page writes the model, the model
// notifies MainScreenStandIn, and that calls back into the page to redraw. Timed and queued work
// runs only when the test advances or drains the manual clock, so each such call is part of the
// expected order.
model::AppModel& app() { return model::ModelManager::sharedManager().appModel(); }

// What the main screen does for the page, and what it saw.
struct MainScreenStandIn : model::ModelObserver {
    // Null until makePage() sets it. While it is null, changes are still recorded but nothing is
    // redrawn, so the fixture can reset the model before a page exists.
    AppConfigSystemMidiView* page = nullptr;
    // Set to false to keep the table showing rows that the model has already dropped.
    bool redrawsPortList = true;
    std::vector<std::string> reports;                      // key paths, in order
    std::vector<std::optional<std::string>> activeAtName;  // the hub's active session at each name change
    std::vector<model::ModelChange> portMapChanges;
    MainScreenStandIn() {
        // Only these three keys are registered, so the last branch of observeValueForKeyPath() can
        // only mean externalDevice. The destructor walks the same list, since the model outlives
        // this object and would otherwise keep a pointer to it.
        for (const char* key : {"midiPortMaps", "networkPortName", "externalDevice"}) app().addObserver(this, key);
    }
    ~MainScreenStandIn() override {
        for (const char* key : {"midiPortMaps", "networkPortName", "externalDevice"}) app().removeObserver(this, key);
    }
    void observeValueForKeyPath(const std::string& key, model::Model&, const model::ModelChange& change,
                                const std::string*) override {
        // Recorded before the page is called, so key paths stay in the order of the notifications
        // even if a redraw causes another change.
        reports.push_back(key);
        if (key == "networkPortName") {
            // The hub is read at the moment of the notification. If the page stored the name first
            // and connected afterwards, this would catch the earlier session or none, and the
            // order check in the wireless test would fail.
            const auto active = midi::NoteweaveMidiPort::instance().activeNetworkPort();
            activeAtName.push_back(active ? std::optional(active->name) : std::nullopt);
            if (page) page->updateWirelessPortNameLabel();
        } else if (key == "midiPortMaps") {
            portMapChanges.push_back(change);
            if (page && redrawsPortList) page->updateMidiPortList();
        } else if (page) {
            page->updateHardwareNameLabel();
        }
    }
    // Counts since the last clear; makePage() clears the list, so tests count only what happens
    // after the page is up.
    int count(const std::string& key) const { return static_cast<int>(std::count(reports.begin(), reports.end(), key)); }
};

// Before anything makes the hub: it is made on the virtual system.
struct VirtualSystemFirst {
    // These are members of a base class because bases are constructed before the fixture's own
    // members. The virtual system is therefore installed before the hub member calls instance(),
    // which may be what creates the hub.
    coremidi::VirtualMidi& midi = coremidi::VirtualMidi::install();
    std::shared_ptr<net::FakeDiscovery> discovery = net::FakeDiscovery::install();
};

class MidiSettingsPage : public app::testing::WidgetTest, protected VirtualSystemFirst {
protected:
    // The body runs after all members are built, so screen is already observing and may note these
    // resets. The page is still null at this point, and makePage() clears reports and activeAtName
    // later.
    MidiSettingsPage() {
        app().setMidiPortMaps({});
        app().setNetworkPortName(std::nullopt);
        app().setExternalDevice(0);
        hub.setActiveNetworkPort(std::nullopt);
    }
    ~MidiSettingsPage() override {
        // The page goes before window, its parent, and Qt then takes it off the parent's child
        // list, so it is not deleted twice. A test that deletes the page itself must set this
        // pointer to null.
        delete page;
        // Deferred deletions and queued blocks are run out here, while the fixture's members still
        // exist, so none of them is left for the next test.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        dispatch::drainMainQueue();
        // The backend and the device class are global settings; both are put back so that the next
        // test starts without this discovery object and on the tablet.
        net::setDiscoveryBackend(nullptr);
        model::setDeviceClass(model::DeviceClass::Tablet);
    }
    // Set the device class first, because both the window size and the page rectangle follow from
    // it. An earlier page is not deleted here, so a test that calls this twice deletes the old one
    // itself.
    void makePage() {
        window.resize(app::AppWindow::rootSizeForDeviceClass());
        page = new AppConfigSystemMidiView(model::isPhone() ? QRect(10, 50, 548, 250) : QRect(22, 110, 980, 620),
                                           &window);
        screen.page = page;
        page->update();
        // Work queued by the first update is finished before the records are cleared, so later
        // counts start from zero. portMapChanges is not cleared here; tests that look at it clear
        // it themselves.
        time.drain();
        screen.reports.clear();
        screen.activeAtName.clear();
    }
    // A source is what the page shows as an input and a destination is what it shows as an output,
    // so plug("Module", false, true) gives a row with only the output switch.
    void plug(const std::string& name, bool input, bool output) {
        coremidi::EntitySpec entity{name, {}, {}};
        if (input) entity.sources.push_back({"in", name, false, -1});
        if (output) entity.destinations.push_back({"out", name, false, -1});
        devices.push_back(midi.plugDevice(coremidi::DeviceSpec{name, std::string("Acme"), 0, {entity}}));
        // Lets the work queued by the plugging run, so the ports are known before the test goes
        // on.
        time.drain();
    }
    void announce(const std::string& name, const char* ip, std::uint16_t port) {
        // The port is given twice, once inside the socket address and once as the service's own
        // field, and both come from the same argument so they cannot disagree. Nothing is drained
        // here; a browser finds the session when a search runs.
        discovery->announce({{2, 0, name, midi::kMidiNetworkServiceType, midi::kMidiNetworkServiceDomain},
                             {net::makeSocketAddress(ip, port)},
                             port,
                             0,
                             false});
    }
    void tap(QWidget& w) { QTest::mouseClick(&w, Qt::LeftButton, {}, w.rect().center()); }
    void chooseList(AppConfigMidiListType type) { tap(page->listButton(type)); }
    // Reads the cells and not the model, so it reports what the user would see, including rows
    // that are out of date.
    std::vector<std::string> rowTexts() const {
        std::vector<std::string> out;
        for (std::int64_t r = 0; r < page->tableView().rowCount(); ++r)
            out.push_back(page->tableView().cellForRow(r)->textLabel().text().toStdString());
        return out;
    }
    const plist::Dictionary& entryNamed(const std::string& name) const {
        for (const plist::Value& v : app().midiPortMaps())
            if (v.asDictionary() && v.asDictionary()->at("name").asString() &&
                *v.asDictionary()->at("name").asString() == name)
                return *v.asDictionary();
        static const plist::Dictionary none;
        // ADD_FAILURE marks the test as failed but does not leave the function, so an empty
        // dictionary is returned for the caller to read.
        ADD_FAILURE() << "no entry " << name;
        return none;
    }

    // Declaration order matters. The clock is built first and destroyed last of these members, and
    // screen is built before window, so the observer is still there while the window is torn down.
    app::testing::ManualMainClock time;
    midi::NoteweaveMidiPort& hub = midi::NoteweaveMidiPort::instance();
    MainScreenStandIn screen;
    QWidget window;
    AppConfigSystemMidiView* page = nullptr;
    std::vector<coremidi::MIDIDeviceRef> devices;
};

TEST_F(MidiSettingsPage, ThePortListShowsTheConnectedPortsAndItsSwitchesReplaceOneEntry) {
    // Nothing plugged: the port list is shown first, and empty.
    makePage();
    EXPECT_EQ(page->type(), kAppConfigMidiListPort);
    EXPECT_TRUE(page->listButton(kAppConfigMidiListPort).isSelected());
    EXPECT_FALSE(page->listButton(kAppConfigMidiListWireless).isSelected());
    EXPECT_EQ(page->tableView().rowCount(), 0);
    EXPECT_TRUE(page->midiPortList().empty());

    // A keyboard with both ends, an output-only sound module, and a stored
    // entry of a port not plugged in now (not listed).
    app().setMidiPortMaps({plist::Value(plist::Dictionary{{"name", std::string("Gone")}, {"input", -1LL},
                                                          {"output", -1LL}, {"connected", false},
                                                          {"inputActive", true}, {"OutputActive", true}})});
    // The model now holds Gone, Keys and Module in that order, while the table lists only the two
    // connected ones. Table rows and model indexes therefore differ by one from here on.
    plug("Keys", true, true);
    plug("Module", false, true);
    page->update();
    ASSERT_EQ(rowTexts(), (std::vector<std::string>{"Keys", "Module"}));
    struct Row {
        std::int64_t row;
        bool inputShown, outputShown;
    };
    for (const Row r : {Row{0, true, true}, Row{1, false, true}}) {
        MidiListCell* cell = page->tableView().cellForRow(r.row);
        EXPECT_EQ(cell->identifier(), MidiListCell::kButtonsIdentifier);
        // isHidden() tells whether the button itself was hidden. isVisible() would be of no use,
        // because the fixture never shows the window and it would be false for both buttons.
        EXPECT_EQ(!cell->inputButton()->isHidden(), r.inputShown) << r.row;
        EXPECT_EQ(!cell->outputButton()->isHidden(), r.outputShown) << r.row;
        EXPECT_FALSE(cell->inputButton()->isSelected()) << "a port met for the first time is off";
        EXPECT_EQ(app::viewTag(cell->inputButton()), 4705);
        EXPECT_EQ(app::viewTag(cell->outputButton()), 4706);
    }
    const char* const spoken[3][2] = {{"Midi Port I O", "MIDI ポート I O"}, {"Wireless", "ワイヤレス"},
                                      {"Hardware", "ハードウェア"}};
    for (int type = 0; type < 3; ++type) {
        app::CustomButton& button = page->listButton(static_cast<AppConfigMidiListType>(type));
        // The list types run from 0 to 2 and the tags follow them: the wireless button, type 1,
        // has tag 4701.
        EXPECT_EQ(app::viewTag(&button), 4700 + type);
        EXPECT_EQ(button.accessibleName().toStdString(), spoken[type][model::isJapaneseLanguage() ? 1 : 0]);
    }
    EXPECT_EQ(page->tableView().cellForRow(0)->inputButton()->accessibleName().toStdString(),
              model::isJapaneseLanguage() ? "インプット" : "Input");
    EXPECT_EQ(app::viewTag(&page->wirelessPortNameLabel()), 4703);
    EXPECT_EQ(app::viewTag(&page->hardwareNameLabel()), 4704);
    // Port rows cannot be selected.
    tap(*page->tableView().cellForRow(0));
    EXPECT_FALSE(page->tableView().selectedRow());

    // The module's output switch: one entry replaced in place, reported as such.
    const std::size_t moduleAt = 2;
    // Plugging the two ports has already changed the list, so the record is emptied to leave only
    // the change made by the tap.
    screen.portMapChanges.clear();
    tap(*page->tableView().cellForRow(1)->outputButton());
    ASSERT_EQ(screen.portMapChanges.size(), 1u);
    EXPECT_EQ(screen.portMapChanges[0].kind, model::ChangeKind::Replacement);
    // Module is row 1 of the table but index 2 of the model, after Gone and Keys. A page that used
    // the row number as the index would replace Keys and fail here.
    EXPECT_EQ(screen.portMapChanges[0].index, std::optional<std::size_t>(moduleAt));
    // The fallback of value_or() is chosen to fail the check: false where true is expected and
    // true where false is expected. A value that is no boolean therefore cannot pass.
    EXPECT_TRUE(entryNamed("Module").at("OutputActive").boolValue().value_or(false));
    EXPECT_FALSE(entryNamed("Module").at("inputActive").boolValue().value_or(true));
    EXPECT_FALSE(entryNamed("Keys").at("OutputActive").boolValue().value_or(true));
    // Qt carries out deleteLater() from an event loop, which this test does not run. Sending the
    // events by hand removes widgets waiting for deletion before the cells are looked up again.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(page->tableView().cellForRow(1)->outputButton()->isSelected()) << "redrawn from the model";
    // And off again from the redrawn look.
    tap(*page->tableView().cellForRow(1)->outputButton());
    EXPECT_FALSE(entryNamed("Module").at("OutputActive").boolValue().value_or(true));

    // The keyboard goes away between the reload and the tap: the list is
    // rebuilt, the page not yet redrawn; the tap on its row changes nothing.
    screen.redrawsPortList = false;
    midi.unplugDevice(devices[0]);
    time.drain();
    // Rebuilds the stored list without the unplugged keyboard. The observer is told, but with
    // redrawsPortList off it leaves the table alone.
    model::store::updateMidiPortMaps();
    const plist::Array before = app().midiPortMaps();
    screen.portMapChanges.clear();
    // Guards the setup: unless the old row is still on screen, the tap below would not test an
    // out-of-date row.
    ASSERT_EQ(rowTexts().front(), "Keys");
    tap(*page->tableView().cellForRow(0)->inputButton());
    EXPECT_TRUE(screen.portMapChanges.empty());
    EXPECT_EQ(app().midiPortMaps(), before);
}

TEST_F(MidiSettingsPage, TheWirelessListSearchesThenListsTheSessionsAndARowConnectsInOrder) {
    // Studio is announced before Bass, but the list is expected as Bass, Studio, so the rows are
    // not in the order of arrival. Studio is therefore row 1 in the checks below.
    announce("Studio", "10.0.0.9", 5004);
    announce("Bass", "10.0.0.7", 5006);
    makePage();
    // Set after the page is built, so that the empty session found below is the work of choosing
    // the wireless list and not of the page's first update.
    hub.setActiveNetworkPort(midi::MidiNetworkPortInfo{"Old", std::string("10.0.0.1"), 5004});
    EXPECT_EQ(page->wirelessPortNameLabel().text(), "----");
    EXPECT_FALSE(page->wirelessPortList()) << "none before the first search";

    chooseList(kAppConfigMidiListWireless);
    EXPECT_FALSE(hub.activeNetworkPort()) << "the hub's active session is cleared";
    // The name label of the list being shown is black and the other one is white; choosing another
    // list swaps them.
    EXPECT_EQ(page->wirelessPortNameLabel().palette().color(QPalette::WindowText), QColor(Qt::black));
    EXPECT_EQ(page->hardwareNameLabel().palette().color(QPalette::WindowText), QColor(Qt::white));
    // One searching row for the whole search time.
    for (double t : {0.0, 1.5, 1.4}) {
        // The steps add up to 0, 1.5 and 2.9 seconds, and each time the search is still running.
        // The 0.2 seconds added later make 3.1, so the end of the search must lie between 2.9 and
        // 3.1 seconds.
        time.advance(t);
        ASSERT_EQ(rowTexts(), (std::vector<std::string>{"Searching..."}));
        MidiListCell* row = page->tableView().cellForRow(0);
        EXPECT_EQ(row->identifier(), MidiListCell::kSearchingIdentifier);
        // An assertion and not an expectation, because the next lines dereference the pointer.
        ASSERT_NE(row->indicator(), nullptr);
        EXPECT_TRUE(row->indicator()->isAnimating());
        EXPECT_EQ(app::viewTag(row->indicator()), 4707);
    }
    // A tap on the searching row chooses nothing.
    tap(*page->tableView().cellForRow(0));
    EXPECT_EQ(screen.count("networkPortName"), 0);

    time.advance(0.2);
    EXPECT_FALSE(page->midiNetworkSearching());
    EXPECT_EQ(rowTexts(), (std::vector<std::string>{"Bass", "Studio"}));
    EXPECT_EQ(page->tableView().cellForRow(0)->identifier(), MidiListCell::kTextIdentifier);
    // A stored row is selected by work on the main queue after the reload. Draining first makes
    // the empty selection below a real result and not just an early look.
    time.drain();
    EXPECT_FALSE(page->tableView().selectedRow()) << "no stored name: nothing selected";
    EXPECT_EQ(screen.count("networkPortName"), 0);

    // Choosing "Studio": first the hub's active session, then the name.
    tap(*page->tableView().cellForRow(1));
    // Exactly one name change is expected, and the assertion also protects the index on the next
    // line.
    ASSERT_EQ(screen.activeAtName.size(), 1u);
    EXPECT_EQ(screen.activeAtName[0], std::optional<std::string>("Studio"));
    EXPECT_EQ(app().networkPortName(), std::optional<std::string>("Studio"));
    ASSERT_TRUE(hub.activeNetworkPort());
    EXPECT_EQ(hub.activeNetworkPort()->ip, std::optional<std::string>("10.0.0.9"));
    EXPECT_EQ(hub.activeNetworkPort()->port, 5004);
    EXPECT_EQ(page->wirelessPortNameLabel().text(), "Studio");
    EXPECT_EQ(page->tableView().selectedRow(), std::optional<std::int64_t>(1));

    // Another list: the label turns white again.
    chooseList(kAppConfigMidiListPort);
    EXPECT_EQ(page->wirelessPortNameLabel().palette().color(QPalette::WindowText), QColor(Qt::white));
}

TEST_F(MidiSettingsPage, TheStoredSessionComesUpSelectedWithoutAReconnectionAndChoosingAgainRestarts) {
    announce("Studio", "10.0.0.9", 5004);
    announce("Bass", "10.0.0.7", 5006);
    app().setNetworkPortName(std::string("Studio"));
    makePage();
    screen.reports.clear();
    EXPECT_EQ(page->wirelessPortNameLabel().text(), "Studio");

    chooseList(kAppConfigMidiListWireless);
    ASSERT_NE(page->midiNetworkBrowser(), nullptr);
    time.advance(2.0);
    // Chosen again while searching: a new search of the full time.
    chooseList(kAppConfigMidiListWireless);
    ASSERT_NE(page->midiNetworkBrowser(), nullptr);
    // Four seconds after the first choice but only two after the second. A first search left
    // running would have ended by now and replaced the searching row.
    time.advance(2.0);  // past the first search's end
    EXPECT_TRUE(page->midiNetworkSearching());
    EXPECT_EQ(rowTexts(), (std::vector<std::string>{"Searching..."}));
    time.advance(1.1);
    EXPECT_EQ(rowTexts(), (std::vector<std::string>{"Bass", "Studio"}));
    EXPECT_EQ(page->midiNetworkBrowser(), nullptr) << "dropped once it reported";
    EXPECT_EQ(page->tableView().selectedRow(), std::optional<std::int64_t>(1));
    // The hub has the stored session again although networkPortName was not written, so observers
    // of the name hear nothing.
    ASSERT_TRUE(hub.activeNetworkPort());
    EXPECT_EQ(hub.activeNetworkPort()->name, "Studio");
    EXPECT_EQ(screen.count("networkPortName"), 0) << "the stored name is not written";

    // A late report of a browser that is not the current search changes nothing.
    chooseList(kAppConfigMidiListWireless);
    // This browser was never started by the page. The page has to tell it from the current one by
    // the object passed in, since the report itself looks like any other.
    midi::MidiNetworkBrowser stale;
    page->midiNetworkBrowserFinishedBrowse(stale, {midi::MidiNetworkPortInfo{"Late", std::nullopt, 0}});
    EXPECT_TRUE(page->midiNetworkSearching());
    EXPECT_EQ(rowTexts(), (std::vector<std::string>{"Searching..."}));
    // Still Bass and Studio: the previous result is kept during a new search, and "Late" has not
    // replaced it.
    EXPECT_EQ(page->wirelessPortList()->size(), 2u);
    // The searching row stands for no session, though the last list is kept.
    tap(*page->tableView().cellForRow(0));
    EXPECT_EQ(screen.count("networkPortName"), 0);
}

TEST_F(MidiSettingsPage, TheHardwareListSelectsTheStoredInstrumentAfterTheReload) {
    // The rows and names as the settings list them, written out independently.
    const std::pair<std::int64_t, const char*> rows[8] = {
        {0, "----"},        {2, "VANTRA KF"},  {4, "Q94 KS / Q74 KS"}, {7, "QDLF6 / QDLF8"},
        {6, "TR37 / TR73"}, {1, "VANTRA KS"},  {3, "VANTRA-RACK KS"},  {5, "QDL6 / QDL8"},
    };
    // Rows and stored values are in different orders, so both directions are checked. Row 4 gives
    // value 6, and value 6 must lead back to row 4.
    for (std::int64_t r = 0; r < 8; ++r) {
        EXPECT_EQ(AppConfigSystemMidiView::hardwareParameterFromDisplay(r), rows[r].first) << r;
        EXPECT_EQ(AppConfigSystemMidiView::hardwareDisplayFromParameter(rows[r].first), r) << r;
        EXPECT_EQ(hardwareNameFromParameter(rows[r].first), rows[r].second) << r;
    }
    // Rows outside 0 to 7 give 0, the value of the "----" row.
    for (std::int64_t row : {8, 9, -1}) EXPECT_EQ(AppConfigSystemMidiView::hardwareParameterFromDisplay(row), 0) << row;

    makePage();
    struct Case {
        std::int64_t stored;
        std::int64_t row;
        const char* label;
    };
    // 9 and -2 belong to no row and fall back to row 0. The other cases have a row of their own,
    // such as 6 on row 4.
    for (const Case c : {Case{6, 4, "TR37 / TR73"}, Case{9, 0, "----"}, Case{-2, 0, "----"}, Case{7, 3, "QDLF6 / QDLF8"},
                         Case{0, 0, "----"}}) {
        SCOPED_TRACE(c.stored);
        app().setExternalDevice(c.stored);
        EXPECT_EQ(page->hardwareNameLabel().text().toStdString(), c.label);
        chooseList(kAppConfigMidiListHardware);
        ASSERT_EQ(page->tableView().rowCount(), 8);
        EXPECT_FALSE(page->tableView().selectedRow()) << "selected only after the reload, on the main queue";
        time.drain();
        EXPECT_EQ(page->tableView().selectedRow(), std::optional<std::int64_t>(c.row));
        EXPECT_EQ(page->tableView().cellForRow(c.row)->textLabel().text().toStdString(), c.label);
        EXPECT_EQ(page->hardwareNameLabel().palette().color(QPalette::WindowText), QColor(Qt::black));
        // Leaves the hardware list, so that the next round reloads it and the selection from this
        // round cannot pass for the new one.
        chooseList(kAppConfigMidiListPort);
    }
    EXPECT_EQ(rowTexts().size(), 0u);

    // A tapped row stores its value and the label follows.
    chooseList(kAppConfigMidiListHardware);
    time.drain();
    tap(*page->tableView().cellForRow(2));
    // Row 2 stands for value 4, so storing the bare row number would fail here.
    EXPECT_EQ(app().externalDevice(), 4);
    EXPECT_EQ(page->hardwareNameLabel().text(), "Q94 KS / Q74 KS");
    EXPECT_EQ(page->tableView().selectedRow(), std::optional<std::int64_t>(2));
}

TEST_F(MidiSettingsPage, ARowSelectionDueAfterThePageIsGoneDoesNothing) {
    app().setExternalDevice(6);
    makePage();
    chooseList(kAppConfigMidiListHardware);
    // The hardware list has queued its row selection but the queue has not been drained, so the
    // page dies with that work still pending. Both pointers are then cleared, so neither the
    // fixture nor the observer touches the deleted page.
    delete page;
    page = nullptr;
    screen.page = nullptr;
    // The queued selection comes due here and must notice that its page is gone.
    EXPECT_NO_FATAL_FAILURE(time.drain());
}

// The page on a root of the device's size: the port list with two ports,
// the wireless list while searching and with its sessions, the hardware list.
TEST_F(MidiSettingsPage, Screenshots) {
    announce("Studio", "10.0.0.9", 5004);
    announce("Bass", "10.0.0.7", 5006);
    plug("Keys", true, true);
    plug("Module", false, true);
    app().setNetworkPortName(std::string("Studio"));
    app().setExternalDevice(6);
    for (const auto& [device, suffix] : {std::pair{model::DeviceClass::Tablet, "tablet"},
                                         std::pair{model::DeviceClass::Phone, "phone"}}) {
        SCOPED_TRACE(suffix);
        model::setDeviceClass(device);
        // Null on the first round, where delete does nothing. On the second round the tablet page
        // goes before the phone page is built in the same window.
        delete page;
        screen.page = nullptr;
        makePage();
        QPalette palette = window.palette();
        palette.setColor(QPalette::Window, QColor(0x15, 0x17, 0x1b));
        window.setPalette(palette);
        window.setAutoFillBackground(true);
        // The initializer makes a copy of suffix, because C++17 does not let a lambda capture a
        // structured binding directly.
        const auto shoot = [&, suffix = suffix](const char* what) {
            const QImage shot = window.grab().toImage();
            EXPECT_EQ(shot.size(), app::AppWindow::rootSizeForDeviceClass());
            const std::string name = std::string("settings-midi-") + what + "-" + suffix + ".png";
            // A failed ASSERT returns from this lambda only, so the remaining pictures are still
            // taken.
            ASSERT_TRUE(shot.save(QString::fromStdString(app::testing::screenshotPath(name).string())));
        };
        ASSERT_EQ(rowTexts().size(), 2u);
        shoot("ports");
        chooseList(kAppConfigMidiListWireless);
        shoot("searching");
        // Past the end of the search, which lasts less than 3.1 seconds, so the sessions are
        // listed.
        time.advance(3.1);
        ASSERT_EQ(rowTexts(), (std::vector<std::string>{"Bass", "Studio"}));
        shoot("sessions");
        chooseList(kAppConfigMidiListHardware);
        // The selection of the stored row waits on the main queue; without the drain the picture
        // would show no selected row.
        time.drain();
        shoot("hardware");
    }
}

}  // namespace
}  // namespace nw::content::views
