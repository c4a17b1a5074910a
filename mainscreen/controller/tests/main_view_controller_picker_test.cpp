// The instrument-app picker opened from the part voice panel's
// instrument-app button through the controller, with the engine tests' LV2
// folder as the machine's units: one picker over the key window's root,
// reused, listing what the host finds, marking the current part's unit, and
// a tap writing a unit into the current part.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "ControllerOnHub.h"
#include "content/views/VoiceSelectView.h"
#include "model/AppUtility.h"
#include "platform/dispatch/Dispatch.h"
#include "model/ModelManager.h"
#include "model/TrackModel.h"
#include "sequencer/audio/ExternalInstrumentManager.h"
#include "sequencer/audio/RemoteAU.h"

namespace nw::mainscreen {
namespace {

using testing::ControllerOnHub;

// A part's new unit is hosted on the instrument manager's queue, which
// lets the old unit's releases sound out on the clock (and the main thread
// may wait for that queue): while the test runs, a thread of its own moves
// the test's manual clock on, 5 ms every millisecond.
class ClockTicker {
public:
    explicit ClockTicker(platform::ManualClock& clock)
        : thread_([this, &clock] {
              while (!stop_) {
                  clock.advance(0.005);
                  std::this_thread::sleep_for(std::chrono::milliseconds(1));
              }
          }) {}
    ~ClockTicker() {
        stop_ = true;
        thread_.join();
    }

private:
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

class MainViewControllerPicker : public app::testing::WidgetTest {
protected:
    static void SetUpTestSuite() {
        setenv("LV2_PATH", NW_TEST_LV2_PATH, 1);
        WidgetTest::SetUpTestSuite();
    }
};

TEST_F(MainViewControllerPicker, TheVoicePanelsButtonOpensThePickerOnTheCurrentPart) {
    ControllerOnHub f;
    ClockTicker ticker(f.clock);
    const auto listed = sequencer::arrayOfRemoteInstruement();
    ASSERT_GE(listed.size(), 2u) << "the test LV2 folder should offer at least two units";
    model::ModelManager& models = model::ModelManager::sharedManager();
    models.appModel().setCrTrack(3);
    model::TrackModel& part = *models.trackModelAtIndex(3);
    const auto& hosted = listed[1]->_desc;
    part.setInterAppAudioType(hosted.componentType);
    part.setInterAppAudioSubType(hosted.componentSubType);
    part.setInterAppAudioManufacturer(hosted.componentManufacturer);

    f.controller->createViewAtIndex(kMainViewPartVoice);
    auto* voices = f.widget<content::views::standin::VoiceSelectView>(kMainViewPartVoice);
    ASSERT_NE(voices, nullptr);
    EXPECT_EQ(f.parts().ports.instrumentAppView(), nullptr) << "no picker before the first tap";
    const auto tapButton = [&] {
        QTest::mouseClick(voices, Qt::LeftButton, {}, voices->instrumentAppButtonRect().center());
        QCoreApplication::processEvents();
    };
    tapButton();
    picker::InstrumentAppView* view = f.parts().ports.instrumentAppView();
    ASSERT_NE(view, nullptr);
    EXPECT_FALSE(view->isHidden());
    EXPECT_EQ(view->parentWidget(), f.window->rootView());
    ASSERT_EQ(view->numberOfItems(), static_cast<int>(listed.size()));
    for (std::size_t n = 0; n < listed.size(); ++n) EXPECT_EQ(view->instrumentNodes()[n]->_comp, listed[n]->_comp);
    EXPECT_EQ(view->selectedItem(), 1);

    // A tap on unit 0 writes it into the current part.
    QTest::mouseClick(view, Qt::LeftButton, {}, view->cellRect(0).center());
    EXPECT_EQ(part.interAppAudioType(), listed[0]->_desc.componentType);
    EXPECT_EQ(part.interAppAudioSubType(), listed[0]->_desc.componentSubType);
    EXPECT_EQ(part.interAppAudioManufacturer(), listed[0]->_desc.componentManufacturer);

    // Closed and opened again: the same picker, marking the part's new unit.
    view->doneButtonDidTap();
    EXPECT_TRUE(view->isHidden());
    tapButton();
    EXPECT_EQ(f.parts().ports.instrumentAppView(), view);
    EXPECT_FALSE(view->isHidden());
    EXPECT_EQ(view->selectedItem(), 0);
    // The hosted unit goes before the engine does.
    std::atomic<bool> purged{false};
    sequencer::ExternalInstrumentManager::sharedInstance()->purgeAllExternalInstrumentsWithCompletion(
            [&](bool) { purged = true; });
    for (int wait = 0; wait < 5000 && !purged; ++wait) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_TRUE(purged);
}

}  // namespace
}  // namespace nw::mainscreen
