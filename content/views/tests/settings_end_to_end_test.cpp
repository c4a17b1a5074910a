// The settings screens end to end through the real engines: the sequencer
// hub, the audio engine on the offline driver with a capturing tone
// generator, and the app's MIDI port on the virtual MIDI system, wired into
// the store as the app wires them. A voice tapped on the hardware screen
// reaches the instrument's MIDI destination, and only there. (The fixture is
// the suite's, in support/SettingsEndToEndFixture.h.)
#include <gtest/gtest.h>

#include <QTest>
#include <memory>
#include <vector>

#include "app/shell/AppWindow.h"
#include "app/shell/testing/WidgetTestApp.h"
#include "content/ContentsManager.h"
#include "content/views/HardwareTable.h"
#include "content/views/HardwareView.h"
#include "content/views/tests/support/SettingsEndToEndFixture.h"
#include "midi/NoteweaveMidiPort.h"
#include "model/CommonModel.h"
#include "model/ModelManager.h"
#include "model/store/FileManager.h"
#include "model/store/HubStoreSequencer.h"
#include "platform/audio/AudioDriver.h"
#include "platform/coremidi/VirtualMidi.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/Paths.h"
#include "platform/testing/Process.h"
#include "platform/testing/TestHome.h"
#include "sequencer/audio/MultiChannelAUPlayer.h"
#include "sequencer/hub/SequenceManager.h"
#include "support/TestCore.h"

namespace nw::content::views {
namespace {

using e2e::Bytes;
using e2e::SettingsEndToEnd;

TEST_F(SettingsEndToEnd, AHardwareVoiceTapReachesTheInstrumentsDestinationAndNotTheToneGenerator) {
    auto& mm = model::ModelManager::sharedManager();
    // The current part (4) plays on channel 2.
    plist::Array positions = model::CommonModel::identityPositions(8);
    std::swap(positions[2], positions[4]);
    mm.commonModel().setTrackPositions(positions);
    mm.appModel().setCrTrack(4);
    mm.appModel().setExternalDevice(1);

    window_ = std::make_unique<app::AppWindow>();
    window_->makeKey();
    view_ = std::make_unique<HardwareView>(std::make_unique<HardwareVoiceBrowser>(&contents_));
    view_->show();
    for (int i = 0; i < 6; ++i) dispatch::drainMainQueue();
    view_->tabDidTouch(kHardwareBankTabTag);
    for (int i = 0; i < 6; ++i) dispatch::drainMainQueue();
    HardwareTable* banks = view_->table(kHardwareBankTableTag);
    QTest::mouseClick(banks->contentView()->findChild<QWidget*>(), Qt::LeftButton, {}, banks->rowRect(1).center());
    for (int i = 0; i < 6; ++i) dispatch::drainMainQueue();
    const auto& voice = view_->browser().voiceInfo().at(5);
    ASSERT_EQ(std::make_tuple(voice.msb, voice.lsb, voice.program), std::make_tuple(63, 2, 5)) << voice.name;

    HardwareTable* voices = view_->table(kHardwareBankVoiceTableTag);
    QTest::mouseClick(voices->contentView()->findChild<QWidget*>(), Qt::LeftButton, {}, voices->rowRect(5).center());
    dispatch::drainMainQueue();
    cycles(8);

    Bytes received;
    for (const Bytes& packet : midi_.sent(midi_.destination(synth_))) received.insert(received.end(), packet.begin(), packet.end());
    EXPECT_EQ(received, (Bytes{0xB2, 0x00, 0x3F, 0xB2, 0x20, 0x02, 0xC2, 0x05}));
    // The same bytes as mido reads them.
    NW_REQUIRE_PYTHON("mido");
    std::string hex;
    for (std::uint8_t b : received) hex += std::to_string(b) + " ";
    const auto read = nw::testing::runPython(R"(
import sys, mido
parser = mido.Parser()
parser.feed([int(b) for b in sys.argv[1].split()])
for m in parser:
    print(m)
)",
                                             {hex});
    ASSERT_EQ(read.exitCode, 0) << read.err;
    EXPECT_EQ(read.out,
              "control_change channel=2 control=0 value=63 time=0\n"
              "control_change channel=2 control=32 value=2 time=0\n"
              "program_change channel=2 program=5 time=0\n");
    EXPECT_TRUE(cores_.last->midiLog().empty()) << cores_.last->midiLog().size() << " messages";
}

}  // namespace
}  // namespace nw::content::views
