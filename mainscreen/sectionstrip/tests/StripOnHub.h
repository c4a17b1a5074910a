// The section strip's checks on the real hub over the offline engine (the
// store's fixture: live model, store wired as in the app) inside the app's
// window, with the hub's manual clock as the main queue's clock: a test
// steps it and the due timers (the hold, the auto-scroll) run. Main thread.
#pragma once

#include <QCoreApplication>
#include <QTest>
#include <cstdlib>
#include <memory>
#include <string>

#include "StoreOnHub.h"
#include "app/controls/views/TouchEventDetectableView.h"
#include "app/shell/AppWindow.h"
#include "app/shell/testing/WidgetTestApp.h"
#include "model/AppUtility.h"
#include "model/ModelManager.h"
#include "model/UndoRedoManager.h"
#include "model/ViewStates.h"
#include "model/store/ClipboardManager.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/Paths.h"
#include "sequencer/testing/SourcePatternRenderer.h"

namespace nw::mainscreen::testing {

class StripOnHubTest : public app::testing::WidgetTest {
protected:
    void SetUp() override {
        const std::string resources = foundation::resourceDirectory().string();
        hub = std::make_unique<model::store::testing::StoreOnHub>(renderer);
        // The cells' images and texts from the build's bundle, not the hub's.
        ::setenv("NOTEWEAVE_RESOURCES", resources.c_str(), 1);
        model::UndoRedoManager::sharedManager().clear();
        model::store::ClipboardManager::sharedManager().clear();
    }
    void TearDown() override {
        app::EditMenu::hide();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        model::setPlayingSectionIndex(0);
        model::setReservedSectionIndex(-1);
        for (std::int64_t part = 0; part < 8; ++part) model::setPlayingPhraseOfTrack(-1, part);
        model::setDraggedSectionIndex(-1);
        model::ViewStates::sharedInstance().initializeStates();
        model::UndoRedoManager::sharedManager().clear();
        model::store::ClipboardManager::sharedManager().clear();
        hub.reset();
        model::setDeviceClass(model::DeviceClass::Tablet);
        WidgetTest::TearDown();
    }
    // Moves the main queue's clock on in 10 ms steps, running what falls due.
    void advance(double seconds) {
        for (double t = 0; t < seconds - 1e-9; t += 0.01) {
            hub->clock.advance(0.01);
            dispatch::drainMainQueue();
        }
    }
    // The renderer finishes its batches, and the main queue hears of them.
    void settle() {
        renderer->waitForAsync();
        dispatch::drainMainQueue();
    }
    // Phrase indexes made valid and built in the hub.
    void makePhrases(std::initializer_list<std::int32_t> indexes) {
        for (std::int32_t slot : indexes) {
            mm().phraseModelAtIndex(slot)->setIsValid(true);
            ASSERT_TRUE(hub->hub->createPatternPhraseAtIndex(slot, std::nullopt));
        }
    }
    // The pattern sequence plays these indexes in `section`.
    void playSection(std::initializer_list<std::int32_t> indexes, int section) {
        hub->hub->enablePatternPhrasePlaybackAtIndexArray(indexes, section, false);
        hub->hub->setBpm(120);
        hub->hub->start();
        hub->playTo(480);
    }
    model::ModelManager& mm() { return model::ModelManager::sharedManager(); }
    model::AppModel& appModel() { return mm().appModel(); }

    std::shared_ptr<sequencer::testing::SourcePatternRenderer> renderer =
        std::make_shared<sequencer::testing::SourcePatternRenderer>();
    std::unique_ptr<model::store::testing::StoreOnHub> hub;
};

}  // namespace nw::mainscreen::testing
