// Screen switching through the real controller and its real bars: QTest
// clicks on the view selector's and the sub-menu bars' buttons, and the
// places shown afterwards, one run for each screen and sub-screen the
// switch decides differently; every switch forgetting the touched controls
// and ending the drags; and the scroll views following one another by tag.
#include <gtest/gtest.h>

#include <QTest>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "ControllerOnHub.h"
#include "app/controls/gestures/ScrollView.h"
#include "app/controls/knobs/CustomButton.h"
#include "app/controls/views/ViewTags.h"
#include "mainscreen/bars/BarWidgets.h"
#include "mainscreen/bars/SubMenuView.h"
#include "mainscreen/bars/ViewSelectionView.h"
#include "mainscreen/controller/ControllerScreens.h"
#include "mainscreen/reports/SequencerReports.h"
#include "model/AppUtility.h"
#include "model/PhraseModel.h"
#include "model/TrackModel.h"
#include "model/ViewStates.h"
#include "panels/MixerView.h"
#include "panels/logic/TouchNotices.h"
#include "timeline/SongView.h"

namespace nw::mainscreen {
namespace {

using model::DeviceClass;
using testing::ControllerOnHub;

// Buttons are clicked on the real bars, the controller's screen switching shows and hides places
// in answer, and the tests read the outcome through viewAtIndex, which with true as its second
// argument gives null for a place that is not shown. The remembered sub-screens, the selected view
// and the device class are process-wide, so they are reset both before and after each test, and
// the table test resets them again for every row. The scroll tests leave the clicks aside: they
// move one view's offset, or call the delegate, and read the offsets of the others.
class MainViewControllerScreens : public app::testing::WidgetTest {
protected:
    void SetUp() override { resetStates(); }
    void TearDown() override {
        resetStates();
        model::setDeviceClass(DeviceClass::Tablet);
        WidgetTest::TearDown();
    }
    // Static and separate from SetUp so that it can also run between the rows of a table. It ends
    // with the device class at Tablet, so a caller that wants a phone must set that afterwards.
    static void resetStates() {
        auto& states = model::ViewStates::sharedInstance();
        states.initializeStates();
        states.setSelectedView(0);
        model::setDeviceClass(DeviceClass::Tablet);
    }
};

void click(QWidget* button) {
    // A fatal assertion leaves only this helper, not the test that called it, so a failed click is
    // reported and the caller carries on.
    ASSERT_NE(button, nullptr);
    // Qt gives no clicks to a disabled widget. Without this check a disabled button would show up
    // only later, as a puzzling wrong set of places.
    ASSERT_TRUE(button->isEnabled());
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
}

// What a row does through the controller's own widgets.
struct Clicker {
    // Held by reference, so a Clicker must not outlive its ControllerOnHub.
    ControllerOnHub& f;
    void screen(std::int64_t type) {
        auto* selector = f.widget<ViewSelectionView>(kMainViewViewSelection, true);
        ASSERT_NE(selector, nullptr);
        click(selector->buttonOfView(type));
    }
    void subScreen(std::int64_t place, std::int64_t item) {
        // The bar is looked up as a shown one, so the screen that owns it must be selected before
        // a sub-screen can be clicked.
        auto* bar = f.widget<SubMenuView>(place, true);
        ASSERT_NE(bar, nullptr);
        click(bar->buttonOfItem(item));
    }
};

// The places a switch decides about and which of them are shown.
std::set<std::int64_t> shownDecidedPlaces(MainViewController& c) {
    std::set<std::int64_t> shown;
    // Places 4, 5 and 10 are left out, so the rows say nothing about them. The content places 13
    // to 29 are added by the second loop.
    for (std::int64_t p : {1, 2, 3, 6, 7, 8, 9, 11, 12})
        if (c.viewAtIndex(p, true)) shown.insert(p);
    for (std::int64_t p = 13; p <= 29; ++p)
        if (c.viewAtIndex(p, true)) shown.insert(p);
    return shown;
}

TEST_F(MainViewControllerScreens, EachScreenAndSubScreenShowsItsPlaces) {
    struct Row {
        const char* what;
        DeviceClass device;
        std::function<void(ControllerOnHub&)> setUp;  // before the clicks (model, ViewStates)
        std::function<void(Clicker&)> clicks;
        // The exact set is compared, so a place left over from the previous screen fails the row
        // just as a missing one does.
        std::set<std::int64_t> shown;
        // May be null. The two functions above it may not: they are called without a test, and
        // calling an empty std::function throws, which is why rows without preparation pass a
        // lambda that does nothing.
        std::function<void(ControllerOnHub&)> alsoCheck;
    };
    // Opens the way to the phrase screens: a valid current phrase enables the phrase edit button,
    // having no phrase file leaves chord available, and voice link off enables the part voice
    // button.
    const auto recordedPhrase = [](ControllerOnHub& f) {
        f.mm.appModel().setCrPhrase(0);
        f.mm.phraseModelAtIndex(0)->setIsValid(true);
        f.mm.phraseModelAtIndex(0)->setPhraseFile(std::nullopt);
        f.mm.trackModelAtIndex(0)->setVoiceLink(false);
    };
    const auto nothing = [](ControllerOnHub&) {};
    const auto states = [] { return &model::ViewStates::sharedInstance(); };
    // The reset already leaves screen 0 selected, so the first row goes to screen 6 and back to
    // make a real switch to 0.
    const Row rows[] = {
        {"phrase view", DeviceClass::Tablet, nothing, [](Clicker& k) { k.screen(6); k.screen(0); },
         {1, 2, 6, 11, 13}, nullptr},
        {"phrase select", DeviceClass::Tablet, nothing, [](Clicker& k) { k.screen(1); }, {1, 6, 14}, nullptr},
        {"phrase edit on remix", DeviceClass::Tablet, recordedPhrase, [](Clicker& k) { k.screen(2); }, {1, 7, 15},
         nullptr},
        {"part voice", DeviceClass::Tablet, recordedPhrase, [](Clicker& k) { k.screen(3); }, {1, 2, 6, 12, 20},
         nullptr},
        {"part edit", DeviceClass::Tablet, nothing, [](Clicker& k) { k.screen(4); }, {1, 2, 6, 12, 21}, nullptr},
        {"section edit with select remembered", DeviceClass::Tablet, nothing, [](Clicker& k) { k.screen(5); },
         {1, 2, 8, 11, 22}, nullptr},
        {"song", DeviceClass::Tablet, nothing, [](Clicker& k) { k.screen(6); }, {1, 2, 6, 11, 26}, nullptr},
        {"mixer", DeviceClass::Tablet, nothing, [](Clicker& k) { k.screen(7); }, {1, 2, 6, 11, 27}, nullptr},
        {"effect on connect", DeviceClass::Tablet, nothing, [](Clicker& k) { k.screen(8); }, {1, 9, 28}, nullptr},
        {"effect variation, chorus, reverb", DeviceClass::Tablet, nothing,
         [](Clicker& k) {
             // The set is compared once, after the last click. The row therefore shows that place
             // 29 is up after moving through items 10, 11 and 12, all without leaving the effect
             // screen.
             k.screen(8);
             k.subScreen(kMainViewEffectSubMenu, 10);
             k.subScreen(kMainViewEffectSubMenu, 11);
             k.subScreen(kMainViewEffectSubMenu, 12);
         },
         {1, 9, 29}, nullptr},
        {"phrase edit chord", DeviceClass::Tablet, recordedPhrase,
         [](Clicker& k) {
             // In the phrase bar, item n shows place 15 + n: item 0 is remix at 15, and item 1
             // here gives 16.
             k.screen(2);
             k.subScreen(kMainViewPhraseSubMenu, 1);
         },
         {1, 7, 16}, nullptr},
        {"phrase edit other", DeviceClass::Tablet, recordedPhrase,
         [](Clicker& k) {
             k.screen(2);
             k.subScreen(kMainViewPhraseSubMenu, 3);
         },
         {1, 7, 18}, nullptr},
        {"phrase edit save", DeviceClass::Tablet, recordedPhrase,
         [](Clicker& k) {
             k.screen(2);
             k.subScreen(kMainViewPhraseSubMenu, 4);
         },
         {1, 7, 19}, nullptr},
        {"phrase edit voice with voice link on", DeviceClass::Tablet,
         [&](ControllerOnHub& f) {
             // The helper switches voice link off, so it has to run before the link is switched on
             // here. With the link on, item 2 can be clicked and brings places 2 and 12 along with
             // 17.
             recordedPhrase(f);
             f.mm.trackModelAtIndex(0)->setVoiceLink(true);
         },
         [](Clicker& k) {
             k.screen(2);
             k.subScreen(kMainViewPhraseSubMenu, 2);
         },
         {1, 2, 7, 12, 17}, nullptr},
        {"a style phrase remembered on chord opens on remix with chord covered", DeviceClass::Tablet,
         [&](ControllerOnHub& f) {
             // The helper clears the phrase file, so the file must be set after it. Item 1 is then
             // stored as the remembered sub-screen, which the click on screen 2 would normally
             // reopen.
             recordedPhrase(f);
             f.mm.phraseModelAtIndex(0)->setPhraseFile(model::OptString("style.sty"));
             states()->setPhraseEditSubMenu(1);
         },
         [](Clicker& k) { k.screen(2); }, {1, 7, 15},
         [](ControllerOnHub& f) {
             // Chord is refused in three ways: remix is selected instead, the chord button is
             // disabled, and the cover over item 1 is visible.
             auto* bar = f.widget<SubMenuView>(kMainViewPhraseSubMenu, true);
             EXPECT_EQ(bar->selectedItem(), 0);
             EXPECT_FALSE(bar->buttonOfItem(1)->isEnabled());
             QWidget* cover = app::viewWithTag(bar, 1551);
             ASSERT_NE(cover, nullptr);
             EXPECT_FALSE(cover->isHidden());
             // The fallback is also written back to the stored state, so chord is no longer the
             // remembered sub-screen.
             EXPECT_EQ(model::ViewStates::sharedInstance().phraseEditSubMenu(), 0);
         }},
        {"voice link off never selects voice", DeviceClass::Tablet,
         [&](ControllerOnHub& f) {
             recordedPhrase(f);
             // Voice is remembered from before, but the helper has switched voice link off, so the
             // screen must open on item 0 with the voice button neither enabled nor selected.
             states()->setPhraseEditSubMenu(2);
         },
         [](Clicker& k) { k.screen(2); }, {1, 7, 15},
         [](ControllerOnHub& f) {
             auto* bar = f.widget<SubMenuView>(kMainViewPhraseSubMenu, true);
             EXPECT_EQ(bar->selectedItem(), 0);
             EXPECT_FALSE(bar->buttonOfItem(2)->isEnabled());
             EXPECT_FALSE(bar->buttonOfItem(2)->isSelected());
         }},
        {"section chord on a tablet: place 2, never 3", DeviceClass::Tablet,
         [&](ControllerOnHub&) { states()->setSectionChordKeyboardButton(true); },
         [](Clicker& k) {
             // The keyboard button state is on here too, yet a tablet shows place 2 and ignores
             // it; only the phone rows below depend on it.
             k.screen(5);
             k.subScreen(kMainViewSectionSubMenu, 6);
         },
         {1, 2, 8, 23}, nullptr},
        {"section chord on a phone with the keyboard button on: place 3", DeviceClass::Phone,
         [&](ControllerOnHub&) { states()->setSectionChordKeyboardButton(true); },
         [](Clicker& k) {
             // On a phone with the button on, place 3 stands where the tablet has place 2.
             k.screen(5);
             k.subScreen(kMainViewSectionSubMenu, 6);
         },
         {1, 3, 8, 23}, nullptr},
        {"section chord on a phone with the keyboard button off: no place 3", DeviceClass::Phone, nothing,
         [](Clicker& k) {
             // The reset has put the button state back, so on a phone neither place 2 nor place 3
             // is shown.
             k.screen(5);
             k.subScreen(kMainViewSectionSubMenu, 6);
         },
         {1, 8, 23}, nullptr},
        {"section other", DeviceClass::Tablet, nothing,
         [](Clicker& k) {
             // Leaving select for this sub-screen also takes away places 2 and 11, which are shown
             // only beside select.
             k.screen(5);
             k.subScreen(kMainViewSectionSubMenu, 7);
         },
         {1, 8, 24}, nullptr},
        {"section save, and back to select", DeviceClass::Tablet, nothing,
         [](Clicker& k) {
             // Save is just passed through. The point is that going back to item 5 restores places
             // 2 and 11 together with 22.
             k.screen(5);
             k.subScreen(kMainViewSectionSubMenu, 8);
             k.subScreen(kMainViewSectionSubMenu, 5);
         },
         {1, 2, 8, 11, 22}, nullptr},
        {"a switch back returns to the sub-screen last chosen", DeviceClass::Tablet, nothing,
         [](Clicker& k) {
             // Item 11 is chosen, screen 6 comes between, and the return must open on 29 and not
             // on the 28 that a fresh effect screen shows.
             k.screen(8);
             k.subScreen(kMainViewEffectSubMenu, 11);
             k.screen(6);
             k.screen(8);
         },
         {1, 9, 29}, [](ControllerOnHub& f) {
             EXPECT_EQ(f.widget<SubMenuView>(kMainViewEffectSubMenu, true)->selectedItem(), 11);
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // The order matters: the reset sets Tablet, so the row's device class follows it, and both
        // come before the controller is built so that it is created under the right class.
        resetStates();
        model::setDeviceClass(row.device);
        ControllerOnHub f;
        row.setUp(f);
        // The selector's enablement follows the model as the observers would tell it.
        f.widget<ViewSelectionView>(kMainViewViewSelection, true)->updateButtonEnablement();
        Clicker k{f};
        row.clicks(k);
        EXPECT_EQ(shownDecidedPlaces(*f.controller), row.shown);
        if (row.alsoCheck) row.alsoCheck(f);
        // Leaves phrase 0 and part 0 empty for the next row. This is reached even after a failed
        // click, because fatal assertions in the Clicker and in the checks return only from their
        // own functions.
        f.mm.phraseModelAtIndex(0)->clear();
        f.mm.trackModelAtIndex(0)->clear();
    }
}

TEST_F(MainViewControllerScreens, EverySwitchForgetsTheTouchedControlsAndEndsTheDrags) {
    ControllerOnHub f;
    int resets = 0;
    // Replaces the hook that ends the drags with a counter, so the test sees how often a switch
    // asks for it.
    f.parts().screens.resetDrags = [&] { ++resets; };
    SequencerReports& reports = *f.parts().reports;
    model::TrackModel& part = *f.mm.trackModelAtIndex(2);
    const auto channel = static_cast<std::uint8_t>(f.mm.commonModel().channelOfTrackAtIndex(2));
    const int sender = 0;
    Clicker k{f};
    // The test starts on screen 0, and each number differs from the one before it, so every pass
    // is a real switch.
    for (const std::int64_t screen : {7, 0, 6}) {
        SCOPED_TRACE(screen);
        // Set again in each pass, since the pass before left the volume at 21.
        part.setVolume(100);
        panels::postControlTouched(&sender, channel, 7);
        reports.sequenceManagerReceiveControlChange(*f.hub, channel, 7, 20);
        ASSERT_EQ(part.volume(), 100);  // held: not written back
        const int before = resets;
        k.screen(screen);
        EXPECT_EQ(resets, before + 1);
        // The control has not been released yet, so only the screen switch can have let this
        // report through.
        reports.sequenceManagerReceiveControlChange(*f.hub, channel, 7, 21);
        EXPECT_EQ(part.volume(), 21);  // forgotten with the switch
        panels::postControlReleased(&sender, channel, 7);
    }
    // A sub-screen switch is no screen switch.
    k.screen(8);
    // Touched after the click on screen 8, because that click is itself a switch and would have
    // forgotten the hold.
    panels::postControlTouched(&sender, channel, 7);
    const int before = resets;
    k.subScreen(kMainViewEffectSubMenu, 10);
    EXPECT_EQ(resets, before);
    part.setVolume(100);
    // The hold has survived the sub-screen click, so 22 is not written and the volume stays at
    // 100.
    reports.sequenceManagerReceiveControlChange(*f.hub, channel, 7, 22);
    EXPECT_EQ(part.volume(), 100);
    panels::postControlReleased(&sender, channel, 7);
}

TEST_F(MainViewControllerScreens, AScreenOutsideTheNineOnlyHidesTheContentPlaces) {
    ControllerOnHub f;
    MainViewController& c = *f.controller;
    // The mixer is shown first so that there is a content place to hide; otherwise the loop below
    // could pass without anything having happened.
    f.parts().screens.viewDidSelect(7);
    ASSERT_NE(c.viewAtIndex(kMainViewMixer, true), nullptr);
    // The screens run from 0 to 8, so 9 is the first number outside them. It is given to the
    // switch directly, without a button.
    f.parts().screens.viewDidSelect(9);
    for (std::int64_t p = 13; p <= 29; ++p) EXPECT_EQ(c.viewAtIndex(p, true), nullptr) << p;
    // The bars and strips stay as the mixer left them.
    EXPECT_NE(c.viewAtIndex(kMainViewTrack, true), nullptr);
    EXPECT_NE(c.viewAtIndex(kMainViewSection, true), nullptr);
    // The number is still stored as the selected view, although no content place belongs to it.
    EXPECT_EQ(model::ViewStates::sharedInstance().selectedView(), 9);
}

TEST_F(MainViewControllerScreens, TheBarsCoversFollowTheCurrentPhraseAndTheVoiceLinkThroughTheObservers) {
    ControllerOnHub f;
    // Phrases 0, 8 and 16 are all used as the current phrase with part 0. Phrase 0 starts empty
    // and phrase 8 valid with a phrase file, so changing the current phrase alone is enough to
    // move the covers.
    f.mm.appModel().setCrTrack(0);
    f.mm.appModel().setCrPhrase(0);
    f.mm.phraseModelAtIndex(0)->clear();
    f.mm.phraseModelAtIndex(8)->setIsValid(true);
    f.mm.phraseModelAtIndex(8)->setPhraseFile(model::OptString("style.sty"));
    f.mm.trackModelAtIndex(0)->setVoiceLink(false);
    Clicker k{f};
    k.screen(6);
    auto* selector = f.widget<ViewSelectionView>(kMainViewViewSelection, true);
    ASSERT_NE(selector, nullptr);
    // A missing cover counts as not covered, just like a hidden one; only a result of true proves
    // that the cover exists.
    const auto covered = [](QWidget* bar, int tag) {
        QWidget* cover = app::viewWithTag(bar, tag);
        return cover && !cover->isHidden();
    };
    // The steps build on one another and nothing is reset between them. In the third, voice link
    // is still on from the second, so both covers show; the fourth then lifts only the part voice
    // cover.
    struct Step {
        const char* what;
        std::function<void()> change;
        bool phraseEditCovered, partVoiceCovered;
    } const steps[] = {
        {"a valid phrase becomes current", [&] { f.mm.appModel().setCrPhrase(8); }, false, false},
        {"voice link on", [&] { f.mm.trackModelAtIndex(0)->setVoiceLink(true); }, false, true},
        {"an empty phrase becomes current", [&] { f.mm.appModel().setCrPhrase(0); }, true, true},
        {"voice link off", [&] { f.mm.trackModelAtIndex(0)->setVoiceLink(false); }, true, false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        // Nothing here calls updateButtonEnablement, so the covers can change only because the
        // selector hears of the model's change.
        step.change();
        EXPECT_EQ(covered(selector, 1452), step.phraseEditCovered);
        EXPECT_EQ(covered(selector, 1453), step.partVoiceCovered);
    }
    // The phrase-edit bar's chord follows the current phrase, and the
    // enablement never switches the shown sub-screen or screen.
    f.mm.appModel().setCrPhrase(8);
    // Phrase 8 had to become current first: with the empty phrase 0 the phrase edit button is
    // covered and the click would fail.
    k.screen(2);
    auto* bar = f.widget<SubMenuView>(kMainViewPhraseSubMenu, true);
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(covered(bar, 1551));
    // The phrase is made valid before it becomes current, so the bar never has an empty current
    // phrase while the phrase edit screen is open.
    f.mm.phraseModelAtIndex(16)->setIsValid(true);
    f.mm.appModel().setCrPhrase(16);  // recorded data: chord can be shown
    EXPECT_FALSE(covered(bar, 1551));
    // Uncovering chord must not select it: the bar stays on item 0, the remix place stays shown
    // and the selected view stays 2.
    EXPECT_EQ(bar->selectedItem(), 0);
    EXPECT_NE(f.controller->viewAtIndex(kMainViewPhraseEditRemix, true), nullptr);
    EXPECT_EQ(model::ViewStates::sharedInstance().selectedView(), 2);
    for (int phrase : {0, 8, 16}) f.mm.phraseModelAtIndex(phrase)->clear();
}

// A plain scroll view with the tag of place `place`'s scroll view, for the
// places whose own widget does not scroll (yet); it counts its own reports
// of its scrolling.
QWidget* scrollStandIn(std::int64_t place, QWidget* container) {
    // The scroll linking finds its views by tag, so a plain scroll view can take the place of the
    // real widget. Any place other than the three named ones gets the mixer's tag.
    const int tag = place == kMainViewTrack     ? kTrackViewScrollTag
                    : place == kMainViewSection ? kSectionViewScrollTag
                    : place == kMainViewPhrase  ? kPhraseViewScrollTag
                                                : kMixerViewScrollTag;
    // The container is the parent and, as usual in Qt, owns the view.
    auto* view = new app::ScrollView(container);
    // Far larger than the offsets the test sets, so that there is room to scroll both ways.
    view->setContentSize(QSizeF(2548, 2000));
    app::setViewTag(view, tag);
    // Its own report, which the linking keeps.
    view->setContentOffsetChanged(
            [](app::ScrollView& v) { v.setProperty("ownReports", v.property("ownReports").toInt() + 1); });
    return view;
}

TEST_F(MainViewControllerScreens, TheStripsTheGridAndTheMixerScrollTogetherByTag) {
    ControllerOnHub f;
    MainViewController& c = *f.controller;
    const std::int64_t linked[] = {kMainViewTrack, kMainViewSection, kMainViewPhrase, kMainViewMixer};
    // The strips, the grid and the mixer all scroll themselves.
    for (std::int64_t place : linked) {
        c.setViewAtIndex(place, true);
        ASSERT_NE(dynamic_cast<app::ScrollView*>(c.viewAtIndex(place, false)), nullptr) << place;
    }
    c.setViewAtIndex(kMainViewSong, true);

    auto* strip = dynamic_cast<app::ScrollView*>(c.viewAtIndex(kMainViewTrack, false));
    auto* sections = dynamic_cast<app::ScrollView*>(c.viewAtIndex(kMainViewSection, false));
    auto* grid = dynamic_cast<app::ScrollView*>(c.viewAtIndex(kMainViewPhrase, false));
    auto* mixer = dynamic_cast<panels::MixerView*>(c.viewAtIndex(kMainViewMixer, false));
    ASSERT_NE(mixer, nullptr);
    // The linking goes by this tag and not by the widget's class.
    EXPECT_EQ(app::viewTag(mixer), kMixerViewScrollTag);
    auto* song = f.widget<timeline::SongView>(kMainViewSong);
    ASSERT_TRUE(strip && sections && grid && mixer && song);
    int trackPreviews = 0, sectionPreviews = 0;
    // The two hooks are replaced by counters that also check which view is passed, so a report
    // sent for the wrong strip fails at once.
    f.parts().screens.updateTrackPositions = [&](app::ScrollView& v) {
        EXPECT_EQ(&v, strip);
        ++trackPreviews;
    };
    f.parts().screens.updateSectionPositions = [&](app::ScrollView& v) {
        EXPECT_EQ(&v, sections);
        ++sectionPreviews;
    };
    auto& states = model::ViewStates::sharedInstance();

    // The section strip passes on only its x: the grid takes 98 and keeps its y of 0.
    sections->setContentOffset({98, 0});
    EXPECT_EQ(grid->contentOffset(), QPointF(98, 0));
    EXPECT_EQ(states.sectionViewContentOffsetX(), 98);
    EXPECT_EQ(sectionPreviews, 1);

    // The part strip to y 140: the grid (keeping its x) and the mixer follow,
    // the song view's rows too.
    strip->setContentOffset({0, 140});
    EXPECT_EQ(grid->contentOffset(), QPointF(98, 140));
    EXPECT_EQ(mixer->contentOffset(), QPointF(0, 140));
    EXPECT_EQ(song->contentOffset().y(), 140);
    EXPECT_EQ(states.trackViewContentOffsetY(), 140);
    // The grid's own move must not come back as a second report from the strip, so the count stays
    // at one.
    EXPECT_EQ(trackPreviews, 1);

    // The grid: the strips follow, the mixer does not.
    grid->setContentOffset({196, 60});
    // The grid's offset is split: y 60 goes to the part strip, whose x stays 0, and x 196 goes to
    // the section strip, whose y stays 0.
    EXPECT_EQ(strip->contentOffset(), QPointF(0, 60));
    EXPECT_EQ(sections->contentOffset(), QPointF(196, 0));
    // The strip does move here, but because the grid moved it, the mixer stays at 140, unlike in
    // the step before, where the strip was moved by itself.
    EXPECT_EQ(mixer->contentOffset(), QPointF(0, 140));
    EXPECT_EQ(states.trackViewContentOffsetY(), 60);  // through the strip's own report

    // The mixer moves the strip, and the strip the grid.
    mixer->setContentOffset({0, 30});
    EXPECT_EQ(strip->contentOffset(), QPointF(0, 30));
    // Only y is handed on along the chain, so the grid keeps the x of 196 from its own scroll.
    EXPECT_EQ(grid->contentOffset(), QPointF(196, 30));
}

TEST_F(MainViewControllerScreens, OnPhonesTheStripAndTheGridFollowTheSongViewsRows) {
    for (const DeviceClass device : {DeviceClass::Tablet, DeviceClass::Phone}) {
        SCOPED_TRACE(static_cast<int>(device));
        model::setDeviceClass(device);
        ControllerOnHub f;
        MainViewController& c = *f.controller;
        // A null result leaves the place to the factory's own widget; just the part strip and the
        // grid are replaced.
        f.parts().factory.setWidgetOverrideForTests([](std::int64_t place, QWidget* container) -> QWidget* {
            return place == kMainViewTrack || place == kMainViewPhrase ? scrollStandIn(place, container) : nullptr;
        });
        c.createViewAtIndex(kMainViewTrack);
        c.createViewAtIndex(kMainViewPhrase);
        // Lifted before the song view is created, so the override lasts only for the two places
        // made above.
        f.parts().factory.setWidgetOverrideForTests(nullptr);
        c.setViewAtIndex(kMainViewSong, true);
        auto* strip = dynamic_cast<app::ScrollView*>(c.viewAtIndex(kMainViewTrack, false));
        auto* grid = dynamic_cast<app::ScrollView*>(c.viewAtIndex(kMainViewPhrase, false));
        ASSERT_TRUE(strip && grid);
        // Gives the grid an x of its own, so that the check can tell whether following the song
        // view's rows overwrites it. This also counts as the grid's first report.
        grid->setContentOffset({50, 0});
        // The delegate is called directly with x 300 and y 45. Only y concerns the rows, so 300
        // must turn up nowhere.
        f.parts().delegates.songViewScrollViewDidScroll(*f.widget<timeline::SongView>(kMainViewSong), QPoint(300, 45));
        const bool phone = device == DeviceClass::Phone;
        EXPECT_EQ(strip->contentOffset(), QPointF(0, phone ? 45 : 0));
        EXPECT_EQ(grid->contentOffset(), QPointF(50, phone ? 45 : 0));
        // The linking keeps each view's own report of its scrolling.
        EXPECT_EQ(strip->property("ownReports").toInt(), phone ? 1 : 0);
        // An unset property reads as 0, so the counters need no starting value. The grid has one
        // report from its move to x 50 and, on a phone, a second from following to y 45; the strip
        // has only the latter.
        EXPECT_EQ(grid->property("ownReports").toInt(), phone ? 2 : 1);
        model::setDeviceClass(DeviceClass::Tablet);
    }
}

}  // namespace
}  // namespace nw::mainscreen
