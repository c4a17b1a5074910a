// Export to the arranger keyboard end to end: the landed hub on a loaded
// project makes the song's file, the file page's export sends it through the
// song file sender to the simulated instrument on the virtual MIDI backend,
// every System Exclusive message leaving through the audio engine's own
// file-transfer queue on its offline driver, and the outcome's dialog shows
// over the busy overlay, which goes half a second later. Real clock.
#include <gtest/gtest.h>

#include <QTest>
#include <filesystem>

#include "app/controls/views/FullScreenIndicatorView.h"
#include "app/shell/Localization.h"
#include "app/shell/testing/WidgetTestApp.h"
#include "content/views/FileExport.h"
#include "instrument/oxa/testing/EngineDrain.h"
#include "instrument/sender/tests/support/SenderSimFixture.h"
#include "platform/dispatch/Dispatch.h"
#include "support/ExportDialogs.h"
#include "support/LoadedHub.h"

namespace nw::content::views {
namespace {

namespace fs = std::filesystem;
using app::FullScreenIndicatorView;
using app::ModalDialogType;
using app::ModalDialogView;
using instrument::OXAFileSender;

class ExportEndToEnd : public instrument::sendertest::SenderSimTest {
protected:
    static void SetUpTestSuite() { app::testing::widgetTestApp(); }
    void TearDown() override {
        // The sender's closing mode off is not awaited by its completion.
        dispatch::runMainQueueUntil([] { return false; }, 1.5);
        test::closeDialogs(window);
        FullScreenIndicatorView::sharedView().hide();
        app::testing::expectLookedUpImagesExist();
    }
    // Export, song, to the instrument, target 2, named "Test"; answers the
    // message dialog that ends it (null when none came within a minute).
    ModalDialogView* transmitTest() {
        test::storeExportChoices(true, true, 2);
        exporter.exportButtonDidTap();
        ModalDialogView* d = test::shownDialog(window);
        EXPECT_NE(d, nullptr);
        if (!d) return nullptr;
        QTest::mouseClick(d->okButton(), Qt::LeftButton);
        dispatch::drainMainQueue();
        ModalDialogView* n = test::shownDialog(window);
        EXPECT_TRUE(n && n->type() == ModalDialogType::ModalDialogTypeFileName);
        if (!n) return nullptr;
        EXPECT_EQ(test::titleOf(n), "Transmission");
        EXPECT_TRUE(n->inputtingNameForCantor());
        n->nameField()->setText("Test");
        QTest::mouseClick(n->okButton(), Qt::LeftButton);
        dispatch::runMainQueueUntil(
            [&] {
                ModalDialogView* m = test::shownDialog(window);
                return m && m->type() == ModalDialogType::ModalDialogTypeMessage;
            },
            60);
        return test::shownDialog(window);
    }
    void expectOutcome(ModalDialogView* m, const char* key) {
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->type(), ModalDialogType::ModalDialogTypeMessage);
        EXPECT_EQ(test::titleOf(m), "Transmit");
        EXPECT_EQ(m->okButton()->text(), "OK");
        ASSERT_TRUE(app::hasLocalizedString(key)) << key;
        EXPECT_EQ(test::messageOf(m).toStdString(), app::localizedString(key));
        // The overlay, up through the send, goes half a second after the outcome.
        EXPECT_TRUE(FullScreenIndicatorView::sharedView().shown());
        EXPECT_TRUE(dispatch::runMainQueueUntil([] { return !FullScreenIndicatorView::sharedView().shown(); }, 2));
    }

    test::LoadedHub loaded;
    app::AppWindow window;
    QWidget page{window.rootView()};
    FileExport exporter{&page};
};

TEST_F(ExportEndToEnd, TheSongSentToTheInstrumentLandsInItsSongFolder) {
    NW_START_SIM({"--media", "2", "--media-types", "66,3"});
    fs::create_directories(drive(0) / "SONG");
    ASSERT_TRUE(discover());
    const auto expected = loaded.hub().songSmfDataWithDevice(2);
    ASSERT_TRUE(expected);
    const std::uint64_t queuedBefore = instrument::oxa::testing::testEngine().fileTransferAccepted();
    const std::size_t sentBefore = sentToDevice().size();

    expectOutcome(transmitTest(), "CantorSendingCompletion");
    ASSERT_TRUE(fs::exists(drive(0) / "SONG" / "Test.mid"));
    EXPECT_EQ(nw::testing::readFile(drive(0) / "SONG" / "Test.mid"), *expected);
    // Every message the instrument got went through the engine's queue.
    ASSERT_TRUE(instrument::oxa::testing::engineSettled());
    const std::size_t sent = sentToDevice().size() - sentBefore;
    EXPECT_GT(sent, 3u);
    EXPECT_EQ(instrument::oxa::testing::testEngine().fileTransferAccepted() - queuedBefore, sent);
    EXPECT_TRUE(bads().empty()) << bads().front();
}

TEST_F(ExportEndToEnd, WithNoInstrumentTheExportShowsTheFailedCommunication) {
    expectOutcome(transmitTest(), "CantorSendingFailedCommunication");
}

TEST_F(ExportEndToEnd, AStepThatFailsShowsTheFailedTransmission) {
    NW_START_SIM({"--media", "2", "--media-types", "66,3"});
    ASSERT_TRUE(discover());
    // The song file cannot be written: a folder stands in its place.
    fs::remove_all(OXAFileSender::sourceFilePath());
    fs::create_directories(OXAFileSender::sourceFilePath());
    expectOutcome(transmitTest(), "CantorSendingFailedTransmission");
    fs::remove_all(OXAFileSender::sourceFilePath());
}

}  // namespace
}  // namespace nw::content::views
