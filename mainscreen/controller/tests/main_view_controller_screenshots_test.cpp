// The main screen drawn offscreen through the real controller on the real
// hub, for a tablet and a phone: the phrase view with phrases in four parts
// (one playing, one waiting to start, part 2 soloed, all through QTest taps
// on the real cells), the song, mixer and section-edit screens chosen on the
// view selector, and a section cell held mid-drag. Each is saved at the
// root's size as build/screenshots/screen-<screen>-<device>.png; the phrase
// shot's cell of section A, part 0 shows its part's playing colour.
#include <gtest/gtest.h>

#include <QImage>
#include <QTest>
#include <string>
#include <vector>

#include "ControllerOnHub.h"
#include "app/shell/AppWindow.h"
#include "app/shell/BundleImage.h"
#include "app/shell/testing/WidgetTestApp.h"
#include "mainscreen/PlaybackButtonStates.h"
#include "mainscreen/bars/BarWidgets.h"
#include "mainscreen/bars/ViewSelectionView.h"
#include "mainscreen/controller/ControllerDrags.h"
#include "mainscreen/partcolumn/TrackButton.h"
#include "mainscreen/partcolumn/TrackView.h"
#include "mainscreen/phrasegrid/PhraseButton.h"
#include "mainscreen/phrasegrid/PhraseView.h"
#include "mainscreen/sectionstrip/SectionButton.h"
#include "mainscreen/sectionstrip/SectionView.h"
#include "model/AppModel.h"
#include "model/AppUtility.h"
#include "model/CommonModel.h"
#include "model/PhraseModel.h"
#include "model/ViewStates.h"
#include "platform/dispatch/Dispatch.h"
#include "sequencer/SongTrack.h"

namespace nw::mainscreen {
namespace {

using model::DeviceClass;
using testing::ControllerOnHub;

class MainViewControllerScreenshots : public app::testing::WidgetTest {
protected:
    void SetUp() override { resetStates(DeviceClass::Tablet); }
    void TearDown() override {
        resetStates(DeviceClass::Tablet);
        model::setDraggedSectionIndex(-1);
        WidgetTest::TearDown();
    }
    static void resetStates(DeviceClass device) {
        auto& states = model::ViewStates::sharedInstance();
        states.initializeStates();
        states.setSelectedView(0);
        states.setSectionViewContentOffsetX(0);
        states.setTrackViewContentOffsetY(0);
        model::setDeviceClass(device);
    }
};

// Drives one device's scene through the controller's own widgets.
struct Scene {
    ControllerOnHub& f;
    std::string device;

    QWidget* root() const { return f.window->rootView(); }
    QWidget* background() const { return f.controller->viewAtIndex(kMainViewBackground, true); }
    PhraseView* grid() const { return f.widget<PhraseView>(kMainViewPhrase, true); }
    SectionView* strip() const { return f.widget<SectionView>(kMainViewSection, true); }

    // A recorded phrase with the hub's pattern phrase the main screen's
    // observer would make.
    void makeRecordedPhrase(std::int64_t phrase, const std::string& name) {
        model::PhraseModel& m = *f.mm.phraseModelAtIndex(static_cast<std::int32_t>(phrase));
        m.setPhraseName(name);
        m.setPhraseLength(16);
        m.setIsValid(true);
        if (!f.hub->patternPhraseAtIndex(static_cast<int>(phrase)))
            f.hub->createPatternPhraseAtIndex(static_cast<int>(phrase), std::nullopt);
        dispatch::drainMainQueue();
    }
    sequencer::TrackState trackState(std::int64_t phrase) const {
        const sequencer::PatternPhrase* p = f.hub->patternPhraseAtIndex(static_cast<int>(phrase));
        return p ? p->songTrack()->trackState() : sequencer::kTrackStateStopped;
    }
    // Render cycles, each followed by the main queue (the reports, the
    // screen timer), until `done` holds; false when it never does.
    template <class Done>
    bool cycleUntil(Done done, int budget = 2000) {
        for (int i = 0; i < budget; ++i) {
            if (done()) return true;
            f.cycles(1);
            dispatch::drainMainQueue();
        }
        return done();
    }
    // The clock moved on alone (the sequence follows the render cycles only).
    void advance(double seconds) {
        for (double t = 0; t < seconds; t += 0.01) {
            f.clock.advance(0.01);
            dispatch::drainMainQueue();
        }
    }
    void tapLowerHalf(std::int64_t phrase) {
        PhraseButton* cell = grid()->phraseButtonOfIndex(phrase);
        ASSERT_NE(cell, nullptr);
        QTest::mouseClick(cell, Qt::LeftButton, {}, QPoint(cell->width() / 2, cell->height() - 5));
        dispatch::drainMainQueue();
    }
    void chooseScreen(std::int64_t viewType) {
        auto* selector = f.widget<ViewSelectionView>(kMainViewViewSelection, true);
        ASSERT_NE(selector, nullptr);
        QWidget* button = selector->buttonOfView(viewType);
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(button->isEnabled()) << viewType;
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
        dispatch::drainMainQueue();
    }
    // The root drawn and saved; the saved file read back.
    QImage save(const std::string& screen) {
        const std::string path =
                app::testing::screenshotPath("screen-" + screen + "-" + device + ".png").string();
        EXPECT_TRUE(root()->grab().toImage().save(QString::fromStdString(path))) << path;
        return QImage(QString::fromStdString(path));
    }
};

int colourDistance(const QColor& a, const QColor& b) {
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
}

TEST_F(MainViewControllerScreenshots, EachScreenIsSavedAtTheRootSizeAndThePlayingCellShowsItsPartColour) {
    struct Device {
        DeviceClass device;
        const char* name;
        QSize root;
        const char* prefix;  // of the bundle's cell images
        QPoint inCell;       // a point of a cell clear of its labels
    } const devices[] = {
        {DeviceClass::Tablet, "tablet", {1024, 768}, "ipad", {50, 60}},
        {DeviceClass::Phone, "phone", {568, 320}, "iphone", {38, 45}},
    };
    for (const Device& d : devices) {
        SCOPED_TRACE(d.name);
        resetStates(d.device);
        ASSERT_EQ(app::AppWindow::rootSizeForDeviceClass(), d.root);
        ControllerOnHub f;
        Scene scene{f, d.name};
        // A new project keeps the app's current cells: the last device's
        // held section is not this one's.
        f.mm.appModel().setCrSection(0);
        f.mm.appModel().setCrTrack(0);
        f.mm.appModel().setCrPhrase(0);
        f.parts().drags.animation().setDuration(0);
        ASSERT_NE(scene.grid(), nullptr);
        ASSERT_NE(scene.strip(), nullptr);

        // Sections A and B hold a phrase on parts 0 to 3.
        const char* names[] = {"Drums", "Bass", "Keys", "Lead"};
        for (std::int64_t section : {0, 1})
            for (std::int64_t part = 0; part < 4; ++part)
                scene.makeRecordedPhrase(model::phraseIndexOfTrack(part, section),
                                         std::string(names[part]) + (section ? " B" : " A"));

        // Part 2 soloed on its cell's solo button.
        auto* parts = f.widget<TrackView>(kMainViewTrack, true);
        ASSERT_NE(parts, nullptr);
        QWidget* solo = parts->trackButtonOfIndex(2)->soloButton();
        QTest::mouseClick(solo, Qt::LeftButton, {}, solo->rect().center());
        ASSERT_EQ(f.mm.commonModel().soloTrack(), 2);
        scene.advance(1);

        // Drums A started with a lower-half tap and played; then Bass B,
        // tapped while the sequence runs, waits for the measure's end.
        const std::int64_t playing = model::phraseIndexOfTrack(0, 0);
        const std::int64_t waiting = model::phraseIndexOfTrack(1, 1);
        scene.tapLowerHalf(playing);
        ASSERT_TRUE(scene.cycleUntil([&] { return scene.trackState(playing) == sequencer::kTrackStatePlaying; }));
        ASSERT_TRUE(scene.cycleUntil(
                [&] { return scene.grid()->phraseButtonOfIndex(playing)->state() == kPhraseButtonPlaying; }));
        scene.tapLowerHalf(waiting);
        ASSERT_TRUE(scene.cycleUntil([&] {
            return scene.grid()->phraseButtonOfIndex(waiting)->state() == kPhraseButtonWaiting;
        }, 20));
        ASSERT_EQ(scene.trackState(waiting), sequencer::kTrackStateWaitingToStart);
        ASSERT_EQ(scene.grid()->phraseButtonOfIndex(playing)->state(), kPhraseButtonPlaying);

        std::vector<QImage> shots;
        const QImage phrase = scene.save("phrase");
        shots.push_back(phrase);

        // Cell (0, 0) in part 0's playing colour, clearly not an empty cell's.
        PhraseButton* cell = scene.grid()->phraseButtonOfIndex(playing);
        PhraseButton* empty = scene.grid()->phraseButtonOfIndex(model::phraseIndexOfTrack(0, 2));
        ASSERT_EQ(empty->state(), kPhraseButtonEmpty);
        const QImage on = app::BundleImage::unprefixed(std::string(d.prefix) + "_nw_phrase1_on.png");
        ASSERT_FALSE(on.isNull());
        const QPoint at = cell->mapTo(scene.root(), d.inCell);
        ASSERT_TRUE(phrase.rect().contains(at));
        const QColor shown = phrase.pixelColor(at);
        const QColor emptyShown = phrase.pixelColor(empty->mapTo(scene.root(), d.inCell));
        EXPECT_EQ(shown, on.pixelColor(d.inCell)) << shown.name().toStdString();
        EXPECT_GT(colourDistance(shown, emptyShown), 120)
                << shown.name().toStdString() << " against " << emptyShown.name().toStdString();

        // The song (6), the mixer (7) and section edit (5) on the selector.
        struct Screen {
            std::int64_t viewType;
            const char* name;
            std::int64_t place;
        } const screens[] = {{6, "song", kMainViewSong}, {7, "mixer", kMainViewMixer}, {5, "section-edit", kMainViewSectionSelect}};
        for (const Screen& s : screens) {
            SCOPED_TRACE(s.name);
            scene.chooseScreen(s.viewType);
            ASSERT_NE(f.controller->viewAtIndex(s.place, true), nullptr);
            shots.push_back(scene.save(s.name));
        }

        // Back on the phrase view, section C's cell held and moved over
        // position 4, not let go: its picture floats over the strip.
        scene.chooseScreen(0);
        SectionView* strip = scene.strip();
        ASSERT_NE(strip, nullptr);
        SectionButton* held = strip->sectionButtonOfIndex(2);
        QTest::mousePress(held, Qt::LeftButton, {}, held->rect().center());
        scene.advance(0.6);
        const double pitch = strip->contentSize().width() / 26.0;
        for (const double position : {3.5, 4.5}) {
            const QPoint over(static_cast<int>(position * pitch - strip->contentOffset().x()), strip->height() / 2);
            QTest::mouseMove(scene.background(), strip->mapTo(scene.background(), over));
        }
        f.parts().drags.animation().finishAll();
        ASSERT_NE(f.parts().drags.sectionImageView(), nullptr);
        EXPECT_EQ(f.parts().drags.movingSectionPosition(), 4);
        shots.push_back(scene.save("drag"));
        QTest::mouseRelease(scene.background(), Qt::LeftButton, {}, {0, 0});
        f.parts().drags.animation().finishAll();

        ASSERT_EQ(shots.size(), 5u);
        for (const QImage& shot : shots) {
            EXPECT_FALSE(shot.isNull());
            EXPECT_EQ(shot.size(), d.root);
        }
    }
}

}  // namespace
}  // namespace nw::mainscreen
