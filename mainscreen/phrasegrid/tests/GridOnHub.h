// The phrase cells and grid over the real hub on the offline engine (the
// store's hub fixture: the live model observed, the store wired as in the
// app), with the images of the build's bundle, an
// empty clipboard and undo history; the fixture's manual clock, which the
// render cycles move, is the main queue's clock too. Helpers make a recorded phrase, play it
// through the hub, and click a cell's upper or lower half. Main thread.
#pragma once

#include <QTest>
#include <cstdlib>
#include <string>

#include "StoreOnHub.h"
#include "app/controls/views/TouchEventDetectableView.h"
#include "app/shell/testing/WidgetTestApp.h"
#include "mainscreen/phrasegrid/PhraseButton.h"
#include "model/AppUtility.h"
#include "model/PhraseModel.h"
#include "model/TrackModel.h"
#include "model/UndoRedoManager.h"
#include "model/store/ClipboardManager.h"
#include "platform/foundation/Paths.h"
#include "sequencer/SongTrack.h"
#include "sequencer/testing/SourcePatternRenderer.h"

namespace nw::mainscreen::testing {

// Taken before the hub fixture points the resources at its own bundle.
struct BuildResources {
    std::string directory = foundation::resourceDirectory().string();
};

// The renderer the hub renders phrases through, made before the hub.
struct GridRenderer {
    std::shared_ptr<sequencer::testing::SourcePatternRenderer> renderer =
        std::make_shared<sequencer::testing::SourcePatternRenderer>();
};

struct GridOnHub : BuildResources, GridRenderer, model::store::testing::StoreOnHub {
    model::UndoRedoManager& undo = model::UndoRedoManager::sharedManager();

    GridOnHub() : model::store::testing::StoreOnHub(renderer) {
        app::testing::widgetTestApp();
        ::setenv("NOTEWEAVE_RESOURCES", directory.c_str(), 1);
        model::store::ClipboardManager::sharedManager().clear();
        undo.clear();
        mm.appModel().setMixdownSyncMode(false);
        mm.appModel().setCrPhrase(207);
        mm.appModel().setCrTrack(7);
    }
    ~GridOnHub() {
        app::EditMenu::hide();
        model::setDeviceClass(model::DeviceClass::Tablet);
    }

    // A recorded phrase (no style file) of `beats` in slot `phrase`, with
    // the hub's pattern phrase the main screen's observer would make.
    void makeRecordedPhrase(std::int64_t phrase, const std::string& name, double beats = 16) {
        model::PhraseModel& m = *mm.phraseModelAtIndex(static_cast<std::int32_t>(phrase));
        m.setPhraseName(name);
        m.setPhraseLength(beats);
        m.setIsValid(true);
        if (!hub->patternPhraseAtIndex(static_cast<int>(phrase)))
            hub->createPatternPhraseAtIndex(static_cast<int>(phrase), std::nullopt);
        dispatch::drainMainQueue();
    }
    // Slot `phrase` made its part's active phrase and played to tick 480.
    void play(std::int64_t phrase) {
        hub->enablePatternPhrasePlaybackAtIndexArray({static_cast<std::int32_t>(phrase)},
                                                     static_cast<int>(model::sectionOfPhraseIndex(phrase)), false);
        hub->setBpm(120);
        hub->start();
        playTo(480);
    }
    // The hub's renders handed back to the main queue.
    void settle() {
        renderer->waitForAsync();
        dispatch::drainMainQueue();
    }
    sequencer::TrackState trackState(std::int64_t phrase) const {
        const sequencer::PatternPhrase* p = hub->patternPhraseAtIndex(static_cast<int>(phrase));
        return p ? p->songTrack()->trackState() : sequencer::kTrackStateStopped;
    }
    // A click on the cell's upper or lower half; the main clock then moves
    // past the double-tap window, unless the hub plays (the sequencer's
    // time follows the render cycles alone).
    void tap(PhraseButton& cell, bool upper, bool moveClock = true) {
        QTest::mouseClick(&cell, Qt::LeftButton, {}, QPoint(cell.width() / 2, upper ? 5 : cell.height() - 5));
        if (moveClock) advance(1);
    }
    // Moves the clock on in 10 ms steps, draining the main queue after each.
    void advance(double seconds) {
        for (double done = 0; done < seconds; done += 0.01) {
            clock.advance(0.01);
            dispatch::drainMainQueue();
        }
    }
    void doubleTap(PhraseButton& cell) {
        const QPoint at(cell.width() / 2, 5);
        QTest::mouseClick(&cell, Qt::LeftButton, {}, at);
        QTest::mouseClick(&cell, Qt::LeftButton, {}, at);
        advance(1);
    }
};

}  // namespace nw::mainscreen::testing
