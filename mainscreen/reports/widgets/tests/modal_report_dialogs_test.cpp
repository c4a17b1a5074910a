// The reports' errors through QTest on the real modal dialog: the localised
// text under the error title, the OK button alone, and a second error
// dropped while the first is up, on the real hub over the offline engine.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>
#include <QTest>
#include <cstdlib>
#include <string>

#include "app/controls/views/ViewTags.h"
#include "app/shell/AppWindow.h"
#include "app/shell/Localization.h"
#include "app/shell/testing/WidgetTestApp.h"
#include "platform/foundation/Paths.h"
#include "ReportsOnHub.h"
#include "mainscreen/reports/widgets/ModalReportDialogs.h"

namespace nw::mainscreen {
namespace {

class ModalReportDialogsTest : public app::testing::WidgetTest {
protected:
    void TearDown() override {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        WidgetTest::TearDown();
    }
    app::testing::ManualMainClock time_;
};

QString labelText(QWidget* dialog, int tag) {
    auto* label = qobject_cast<QLabel*>(app::viewWithTag(dialog, tag));
    return label ? label->text() : QString("(no label)");
}

TEST_F(ModalReportDialogsTest, AnErrorShowsItsTextAndASecondOneWhileItIsUpShowsNothing) {
    app::AppWindow window;
    ModalReportDialogs dialogs;
    const std::string resources = foundation::resourceDirectory().string();
    testing::ReportsOnHub f;
    // The dialog's texts and images from the build's bundle, not the hub's.
    ::setenv("NOTEWEAVE_RESOURCES", resources.c_str(), 1);
    SequencerReports reports(*f.hub, f.mm, f.messages, f.screen, dialogs, f.needsRedrawingSongView);
    sequencer::SequenceManager& hub = *f.hub;
    struct Case {
        std::int32_t error;
        const char* key;
    };
    for (const Case c : {Case{2, "MidiEventCreationErrorLimitation"}, Case{5, "SequencerError"}}) {
        SCOPED_TRACE(c.key);
        reports.sequenceManagerDidFailWithErrorPhraseIndex(hub, c.error, sequencer::kSeqModePattern, 0);
        QPointer<app::ModalDialogView> shown = dialogs.lastDialog();
        ASSERT_TRUE(shown);
        EXPECT_TRUE(dialogs.isDialogShowing());
        EXPECT_EQ(labelText(shown, app::ModalDialogView::kMessageTag), QString::fromStdString(app::localizedString(c.key)));
        EXPECT_NE(labelText(shown, app::ModalDialogView::kMessageTag), QString(c.key));
        EXPECT_EQ(labelText(shown, app::ModalDialogView::kTitleTag), "Error");
        EXPECT_EQ(shown->cancelButton(), nullptr);
        reports.sequenceManagerDidFailWithError(hub, 1, sequencer::kSeqModeSong);
        EXPECT_EQ(dialogs.lastDialog(), shown.data()) << "a second error while one is up shows nothing";
        QTest::mouseClick(shown->okButton(), Qt::LeftButton);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(dialogs.isDialogShowing());
        EXPECT_TRUE(shown.isNull());
    }
}

}  // namespace
}  // namespace nw::mainscreen
