// The MIDI settings page end to end: the wireless list over the app's port
// hub (on the virtual MIDI system, its network session over our RTP-MIDI
// stack) and the main screen's own port settings, against the stack running
// as nw-rtpmidi in a child process on loopback, announced by the fake
// discovery backend. Choosing the announced session on the list makes the
// hub invite it. The stack's deadlines read a manual clock that a pump
// thread moves in real time; the main queue is drained on this thread.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>
#include <QTest>
#include <atomic>
#include <chrono>
#include <thread>

#include "app/controls/knobs/CustomButton.h"
#include "app/shell/testing/WidgetTestApp.h"
#include "content/views/AppConfigSystemMidiView.h"
#include "content/views/MidiListTable.h"
#include "mainscreen/network/MidiPortSettings.h"
#include "mainscreen/network/NetworkPortHub.h"
#include "mainscreen/network/NetworkPortSettings.h"
#include "midi/NoteweaveMidiPort.h"
#include "midi/rtpmidi/TestInterfaces.h"
#include "model/ModelManager.h"
#include "platform/clock/Clock.h"
#include "platform/coremidi/NetworkSession.h"
#include "platform/coremidi/VirtualMidi.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/net/FakeDiscovery.h"
#include "platform/testing/ChildProcess.h"

namespace nw::content::views {
namespace {

using namespace std::chrono_literals;

model::AppModel& app() { return model::ModelManager::sharedManager().appModel(); }

// What the main screen does when the stored session name changes.
struct MainScreenPorts : model::ModelObserver {
    mainscreen::NoteweaveMidiPortHub hub{midi::NoteweaveMidiPort::instance()};
    mainscreen::AppModelNetworkPortSettings settings{app()};
    mainscreen::MidiPortSettings ports{hub, settings, mainscreen::MidiNetworkSessionBrowser::factory()};
    AppConfigSystemMidiView* page = nullptr;
    MainScreenPorts() { app().addObserver(this, "networkPortName"); }
    ~MainScreenPorts() override { app().removeObserver(this, "networkPortName"); }
    void observeValueForKeyPath(const std::string&, model::Model&, const model::ModelChange&,
                                const std::string*) override {
        if (page) page->updateWirelessPortNameLabel();
        ports.updateMidiNetworkPortConnection();
    }
};

class SettingsEndToEnd : public app::testing::WidgetTest {
protected:
    SettingsEndToEnd() {
        rtpmidi::installLoopbackPeersInterfaces();
        pump_ = std::thread([this] {
            while (!stop_) {
                std::this_thread::sleep_for(1ms);
                clock_.advance(0.001);
            }
        });
    }
    ~SettingsEndToEnd() override {
        stop_ = true;
        pump_.join();
        rtpmidi::stackSetInterfaceSource(nullptr);
        net::setDiscoveryBackend(nullptr);
    }
    // Drains the main queue until `done` or the limit (real time).
    template <class F>
    bool runUntil(F done, std::chrono::milliseconds limit) {
        const auto until = std::chrono::steady_clock::now() + limit;
        while (!done()) {
            if (std::chrono::steady_clock::now() > until) return false;
            dispatch::drainMainQueue();
            std::this_thread::sleep_for(2ms);
        }
        return true;
    }

    coremidi::VirtualMidi& midi_ = coremidi::VirtualMidi::install();
    std::shared_ptr<net::FakeDiscovery> discovery_ = net::FakeDiscovery::install();
    platform::ManualClock clock_{1000.0};
    platform::ScopedClock scoped_{clock_};
    std::atomic<bool> stop_{false};
    std::thread pump_;
};

TEST_F(SettingsEndToEnd, ChoosingAnAnnouncedSessionOnTheWirelessListConnectsTheHubToIt) {
    constexpr std::uint16_t kPeerPort = 6190;
    nw::testing::ChildProcess peer({NW_RTPMIDI_BIN, "--port", std::to_string(kPeerPort), "--loopback-peers"}, 60000ms);
    ASSERT_TRUE(peer.started());
    ASSERT_TRUE(peer.waitForLine("listening", 10000ms)) << peer.standardError();
    discovery_->announce({{2, 0, "Studio", midi::kMidiNetworkServiceType, midi::kMidiNetworkServiceDomain},
                          {net::makeSocketAddress("127.0.0.1", kPeerPort)},
                          kPeerPort,
                          0,
                          false});

    midi::NoteweaveMidiPort& hub = midi::NoteweaveMidiPort::instance();
    app().setNetworkPortName(std::nullopt);
    MainScreenPorts screen;
    QWidget window;
    window.resize(1024, 768);
    auto* page = new AppConfigSystemMidiView(QRect(22, 110, 980, 620), &window);
    screen.page = page;
    page->update();

    QTest::mouseClick(&page->listButton(kAppConfigMidiListWireless), Qt::LeftButton);
    ASSERT_TRUE(runUntil([&] { return !page->midiNetworkSearching(); }, 10000ms));
    ASSERT_EQ(page->tableView().rowCount(), 1);
    MidiListCell* row = page->tableView().cellForRow(0);
    ASSERT_EQ(row->textLabel().text(), "Studio");

    QTest::mouseClick(row, Qt::LeftButton, {}, row->rect().center());
    EXPECT_EQ(app().networkPortName(), std::optional<std::string>("Studio"));
    EXPECT_EQ(page->wirelessPortNameLabel().text(), "Studio");
    EXPECT_TRUE(peer.waitForLine("connected", 8000ms)) << peer.standardError();
    EXPECT_EQ(hub.connectedHostIp(), "127.0.0.1");
    EXPECT_EQ(hub.connectedHostPort(), kPeerPort);

    screen.page = nullptr;
    delete page;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    hub.disconnectAllNetworkPorts();
    coremidi::MIDINetworkSession::defaultSession().setEnabled(false);
    peer.closeInput();
    peer.wait(5000ms);
    dispatch::drainMainQueue();
}

}  // namespace
}  // namespace nw::content::views
