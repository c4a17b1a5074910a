// The project settings panel on real widgets, offscreen, over the live model:
// what each update shows, what each control writes, the tap button through
// the real calculator on the hand-driven clock (clamped, ignored under MIDI
// clock, a new sequence at every update), the time-signature menu with its
// confirmation, stop and refit, the phone's scroll view, and screenshots.
#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>
#include <QTest>
#include <cmath>
#include <string>
#include <vector>

#include "app/controls/dialog/ModalDialogView.h"
#include "app/controls/gestures/ScrollView.h"
#include "app/controls/knobs/CustomButton.h"
#include "app/controls/menus/PulldownMenu.h"
#include "app/controls/steppers/ParameterIncDecView.h"
#include "app/controls/views/ViewTags.h"
#include "app/shell/AppWindow.h"
#include "app/shell/Localization.h"
#include "app/shell/testing/WidgetTestApp.h"
#include "content/views/ProjectConfigView.h"
#include "model/AppModel.h"
#include "model/AppUtility.h"
#include "model/CommonModel.h"
#include "model/ModelManager.h"
#include "model/PhraseModel.h"
#include "model/SectionModel.h"

namespace nw::content::views {
namespace {

using View = ProjectConfigView;

// The panel is tested against the one shared ModelManager, so each test begins and ends with a
// cleared model. The usual path is to set a model value, call the matching update method and read
// the control, or to work the control and read the model. The tests call the updates by hand, so a
// control can lag behind the model between the two, and some checks rely on that. Views take their
// layout from the global device class, which must be set before they are built.
model::ModelManager& models() { return model::ModelManager::sharedManager(); }
model::CommonModel& common() { return models().commonModel(); }

// Clears all the slots the tests touch, sections 0 to 25 and phrases 0 to 207, besides the common
// and app models. The time-signature test depends on what clear() leaves behind: signature 17 and
// a song length of 1000 beats.
void resetModel() {
    for (std::int32_t s = 0; s < 26; ++s) models().sectionModelAtIndex(s)->clear();
    for (std::int32_t p = 0; p < 208; ++p) models().phraseModelAtIndex(p)->clear();
    common().clear();
    models().appModel().clear();
}

// The stepper gives its displayed text as its accessible description, so the tests can read
// brackets and units that currentValue() does not carry.
QString shownText(const app::ParameterIncDecView& stepper) { return stepper.accessibleDescription(); }

class ProjectConfigViewTest : public app::testing::WidgetTest {
protected:
    void SetUp() override {
        // Comes before any view is built, because the panel picks its layout for the device when
        // constructed.
        model::setDeviceClass(model::DeviceClass::Tablet);
        resetModel();
    }
    void TearDown() override {
        // The model is shared by the whole process, so it is cleaned here, before the base class
        // takes its own setup down.
        resetModel();
        model::setDeviceClass(model::DeviceClass::Tablet);
        WidgetTest::TearDown();
    }
    // Taps the tap button `count` times, `ms` apart.
    void tapEvery(View& view, int ms, int count) {
        for (int i = 0; i < count; ++i) {
            // No wait before the first tap, so count taps span count - 1 gaps: 4 taps at 100 ms
            // take 300 ms.
            if (i > 0) time_.advance(ms / 1000.0, ms / 1000.0);
            QTest::mouseClick(&view.tapButton(), Qt::LeftButton);
        }
    }
    app::testing::ManualMainClock time_;
};

TEST_F(ProjectConfigViewTest, TuneShowsCentsAndHertz) {
    View view;
    struct Case {
        std::int64_t tune;
        const char* cents;
        const char* hertz;
        std::int64_t held;
    } const cases[] = {
        {1024, "0.0cent", "(440.0Hz)", 1024},
        {2047, "102.3cent", "(466.8Hz)", 2047},
        {0, "-102.4cent", "(414.7Hz)", 0},
        {3000, "102.3cent", "(466.8Hz)", 2047},  // the stepper keeps its range
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tune);
        common().setMasterTune(c.tune);
        // The middle of the range, 1024, is 440 Hz, and one step is a tenth of a cent. 2047 gives
        // (2047 - 1024) / 10 = 102.3 cents, and 440 * 2^(102.3 / 1200) is 466.8 Hz.
        view.updateTune();
        EXPECT_EQ(shownText(view.stepper(View::kTuneTag)), c.cents);
        // For 3000 the frequency follows the clamped 2047, so both texts describe the same tuning.
        EXPECT_EQ(view.tuneFrequencyLabel().text(), c.hertz);
        EXPECT_EQ(view.stepper(View::kTuneTag).currentValue(), c.held);
    }
    EXPECT_EQ(app::viewWithTag(&view, View::kTuneFrequencyTag), &view.tuneFrequencyLabel());
    // Right under the tune stepper, as wide as it.
    const QRect tune = view.stepper(View::kTuneTag).geometry(), label = view.tuneFrequencyLabel().geometry();
    // QRect::bottom() is the last row inside the rectangle, so bottom() + 1 means that the label
    // touches the stepper with no gap and no overlap.
    EXPECT_EQ(label.top(), tune.bottom() + 1);
    EXPECT_EQ(label.left(), tune.left());
    EXPECT_EQ(label.width(), tune.width());
}

TEST_F(ProjectConfigViewTest, SongLengthCountsMeasuresOfTheProjectSignature) {
    View view;
    struct Case {
        std::int64_t sig;
        double length;
        std::int64_t minimum, maximum, defaultValue, shown;
        double written;  // beats the stepper writes for 100 measures
    } const cases[] = {
        {17, 1000, 4, 512, 250, 250, 400},
        {16, 1000, 6, 682, 334, 334, 300},
        {16, 2046, 6, 682, 334, 682, 300},
        {17, 1001, 4, 512, 250, 251, 400},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        common().setCommonTimeSig(c.sig);
        common().setSongLength(c.length);
        // The model keeps the length in beats and the stepper shows measures, so a new signature
        // changes the stepper's range, default and value together. Signature 17 has 4 beats to a
        // measure and 16 has 3.
        view.updateTimeSignature();
        auto& stepper = view.stepper(View::kSongLengthTag);
        // The limits fit a range of 16 to 2048 beats in whole measures. With 3 beats, 16 / 3 is
        // rounded up to 6 and 2048 / 3 is rounded down to 682, so neither end leaves the range.
        EXPECT_EQ(stepper.minimumValue(), c.minimum);
        EXPECT_EQ(stepper.maximumValue(), c.maximum);
        EXPECT_EQ(stepper.defaultValue(), c.defaultValue);
        // A part measure counts as a whole one: 1001 beats in 4/4 are 250.25 measures and show as
        // 251, and 1000 beats in 3/4 show as 334.
        EXPECT_EQ(stepper.currentValue(), c.shown);
        EXPECT_EQ(shownText(stepper), QString::number(c.shown));
        // The way back multiplies by the beats of the current signature, so 100 measures are
        // stored as 400 beats in 4/4 and 300 in 3/4.
        stepper.updateCurrentValueWithValue(100);
        EXPECT_DOUBLE_EQ(common().songLength(), c.written);
    }
}

TEST_F(ProjectConfigViewTest, TheTimeSignatureMenuAsksStopsAndRefits) {
    app::AppWindow window;
    struct Case {
        const char* name;
        std::int32_t phraseSlot;  // -1: an empty project
        std::int64_t item;
        bool asks;
        bool yes;
        std::int64_t sig;
        double length, section;
        int stops;
    } const cases[] = {
        {"empty project", -1, 0, false, false, 16, 1002, 12, 0},
        {"one phrase, YES", 100, 0, true, true, 16, 1002, 12, 1},
        {"one phrase, NO", 207, 0, true, false, 17, 1000, 16, 0},
        {"the same signature", 3, 1, false, false, 17, 1000, 16, 0},
        {"no such item", -1, 2, false, false, 17, 1000, 16, 0},
    };
    // Item 0 is 3/4, stored as 16, and item 1 is 4/4, stored as 17. One valid phrase in any of the
    // slots tried, including the last one, 207, is enough to bring up the question. Choosing the
    // current signature or an item that does not exist changes nothing and asks nothing.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // An earlier case may have changed the signature and the lengths, so each case starts
        // again from 17 and 1000.
        resetModel();
        // 16 beats are four measures of 4/4. After the change 12 are expected, which are four
        // measures of 3/4.
        for (std::int32_t s = 0; s < 26; ++s) models().sectionModelAtIndex(s)->setSectionLength(16);
        if (c.phraseSlot >= 0) models().phraseModelAtIndex(c.phraseSlot)->setIsValid(true);
        // The view is a child of the window's root and is declared after the window, so it is
        // destroyed first, at the end of each round.
        View view(window.rootView());
        std::vector<std::int64_t> sigAtStop;
        // Notes the signature in force at the moment of the stop. If the change came first, this
        // would hold 16 and not 17.
        view.setSequencerStop([&] { sigAtStop.push_back(common().commonTimeSig()); });
        view.update();
        auto& menu = view.timeSignatureMenu();
        ASSERT_NE(menu.delegate(), nullptr);
        // Calls the delegate directly, as the menu would after a choice, so the test needs no
        // pull-down on screen.
        menu.delegate()->didSelectItemAtIndex(menu, c.item);
        app::ModalDialogView* dialog = view.timeSignatureConfirmation();
        EXPECT_EQ(dialog != nullptr, c.asks);
        EXPECT_EQ(app::ModalDialogView::isDialogShowing(), c.asks);
        // Null when no question was asked. In that case the change, if there is one, has already
        // been made.
        if (dialog) {
            EXPECT_EQ(common().commonTimeSig(), 17);  // nothing before the answer
            EXPECT_TRUE(sigAtStop.empty());
            auto* title = qobject_cast<QLabel*>(app::viewWithTag(dialog, app::ModalDialogView::kTitleTag));
            auto* message = qobject_cast<QLabel*>(app::viewWithTag(dialog, app::ModalDialogView::kMessageTag));
            ASSERT_NE(title, nullptr);
            ASSERT_NE(message, nullptr);
            EXPECT_EQ(title->text(), "Warning");
            EXPECT_EQ(message->text(),
                      QString::fromStdString(app::localizedString("TimeSignatureChangeConfirmation")));
            EXPECT_EQ(dialog->okButton()->text(), "YES");
            EXPECT_EQ(dialog->cancelButton()->text(), "NO");
            if (c.yes) {
                dialog->okButtonDidTap();
            } else {
                dialog->cancelButtonDidTap();
            }
            // Gives the dialog time to close before the test asks whether one is still showing.
            time_.advance(1.0);
        }
        EXPECT_FALSE(app::ModalDialogView::isDialogShowing());
        EXPECT_EQ(common().commonTimeSig(), c.sig);
        // The song is refitted to whole measures of the new signature: 1000 beats are no multiple
        // of 3, so the length goes up to 1002, which is 334 measures.
        EXPECT_DOUBLE_EQ(common().songLength(), c.length);
        for (std::int32_t s = 0; s < 26; ++s)
            EXPECT_DOUBLE_EQ(models().sectionModelAtIndex(s)->sectionLength(), c.section) << "section " << s;
        // The sequencer stops before the change, on YES only.
        EXPECT_EQ(sigAtStop, std::vector<std::int64_t>(static_cast<std::size_t>(c.stops), 17));
    }
    // Makes sure the message compared above has an entry of its own in the string table.
    EXPECT_TRUE(app::hasLocalizedString("TimeSignatureChangeConfirmation"));
}

TEST_F(ProjectConfigViewTest, MenusShowTheirItemsAndAnUnknownSignature) {
    View view;
    auto& quantize = view.songQuantizeMenu();
    auto& sig = view.timeSignatureMenu();
    auto* d = quantize.delegate();
    ASSERT_NE(d, nullptr);
    // OFF and ten note lengths, so valid indexes run from 0 to 10. The signature menu has only its
    // two texts.
    EXPECT_EQ(d->numberOfItemsOnPulldownMenu(quantize), 11);
    EXPECT_EQ(d->numberOfItemsOnPulldownMenu(sig), 2);
    EXPECT_EQ(std::get<QString>(d->itemAtIndex(quantize, 0)), "OFF");
    for (std::int64_t i = 1; i <= 10; ++i) {
        // An assertion, because std::get on the next line throws if the item holds something else.
        ASSERT_TRUE(std::holds_alternative<QImage>(d->itemAtIndex(quantize, i))) << i;
        EXPECT_FALSE(std::get<QImage>(d->itemAtIndex(quantize, i)).isNull()) << i;
        EXPECT_FALSE(d->valueImageAtIndex(quantize, i).isNull()) << i;
        EXPECT_EQ(d->voiceOverTextAtIndex(quantize, i), QString::fromStdString(*model::noteLengthSpokenName(i)));
    }
    EXPECT_TRUE(d->valueImageAtIndex(quantize, 0).isNull());
    // Index 11 is one past the last item and gives the empty alternative, neither a text nor a
    // picture.
    EXPECT_TRUE(std::holds_alternative<std::monostate>(d->itemAtIndex(quantize, 11)));
    EXPECT_EQ(std::get<QString>(d->itemAtIndex(sig, 0)), "3/4");
    EXPECT_EQ(std::get<QString>(d->itemAtIndex(sig, 1)), "4/4");
    // The signature texts come without a separate spoken text, unlike the pictures of the other
    // menu.
    EXPECT_FALSE(d->voiceOverTextAtIndex(sig, 0).has_value());

    // The snap grid: a choice writes the model; only 0 to 10 are shown.
    d->didSelectItemAtIndex(quantize, 7);
    EXPECT_EQ(common().songQuantize(), 7);
    view.updateSongQuantize();
    EXPECT_EQ(quantize.selectedItemIndex(), 7);
    common().setSongQuantize(11);
    view.updateSongQuantize();
    // The model now holds 11, which has no item, so the menu keeps the 7 it showed before.
    EXPECT_EQ(quantize.selectedItemIndex(), 7);

    common().setCommonTimeSig(16);
    view.updateTimeSignature();
    EXPECT_EQ(sig.valueLabel()->text(), "3/4");
    // 6/8: not on the menu, yet the length counts its measures (3 beats each).
    common().setCommonTimeSig(19);
    common().setSongLength(1000);
    std::int32_t nume = 0, deno = 0;
    // The numerator and denominator are read from the model's own table, so the expected length
    // below is worked out from them and not written in by hand.
    model::ModelManager::timeSignatureAtIndex(19, &nume, &deno);
    view.updateTimeSignature();
    EXPECT_EQ(sig.valueLabel()->text(), "(Unknown)");
    // For 6/8 a measure is 4.0 * 6 / 8 = 3 beats, and 1000 / 3 rounded up is 334. Starting with
    // 4.0 keeps the division in floating point; in integers 6 / 8 would be 0.
    EXPECT_EQ(view.stepper(View::kSongLengthTag).currentValue(),
              static_cast<std::int64_t>(std::ceil(1000.0 / (4.0 * nume / deno))));
}

TEST_F(ProjectConfigViewTest, TapsStoreTheClampedTempoUnlessMidiClockComesIn) {
    View view;
    struct Case {
        const char* name;
        bool clock;
        int ms, taps;
        std::int64_t stored;
    } const cases[] = {
        {"100 ms taps: 300, stored as 240", false, 100, 4, 240},
        {"2999 ms taps: 20, stored as 40", false, 2999, 5, 40},
        {"500 ms taps", false, 500, 4, 120},
        {"under MIDI clock", true, 100, 5, 90},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        resetModel();
        // 90 is none of the tempos the other taps lead to, so under MIDI clock an unchanged 90
        // shows that the taps were ignored.
        common().setTempo(90);
        models().appModel().setIsReceivingF8(c.clock);
        // The same view serves all cases. This call starts a new tap sequence and also takes in
        // the clock state, which the next line checks on the stepper.
        view.update();
        EXPECT_EQ(view.stepper(View::kTempoTag).enabled(), !c.clock);
        time_.advance(5.0, 0.5);
        tapEvery(view, c.ms, c.taps);
        // The limits are those of the tempo stepper, 40 to 240. Taps 500 ms apart give 60000 / 500
        // = 120, which needs no clamping.
        EXPECT_EQ(common().tempo(), c.stored);
    }
}

TEST_F(ProjectConfigViewTest, UpdateStartsANewTapSequence) {
    View view;
    common().setTempo(60);
    view.update();
    // Two taps do not yet store a tempo. A third one in the same sequence would, and that is what
    // the update on the next line prevents.
    tapEvery(view, 250, 2);
    view.update();  // the next tap seeds again: no tempo from it
    time_.advance(0.25, 0.25);
    QTest::mouseClick(&view.tapButton(), Qt::LeftButton);
    // Still 60, and the count is 1: the tap after the update opened a sequence of its own and did
    // not complete the old one.
    EXPECT_EQ(common().tempo(), 60);
    EXPECT_EQ(view.tapTempoManager().tapCount(), 1);
    for (int i = 0; i < 2; ++i) {
        time_.advance(0.25, 0.25);
        QTest::mouseClick(&view.tapButton(), Qt::LeftButton);
    }
    // 240000 / (250 + 500 + 1000).
    EXPECT_EQ(common().tempo(), 137);
}

TEST_F(ProjectConfigViewTest, TempoUnderMidiClockShowsTheReceivedTempoInBrackets) {
    View view;
    auto& tempo = view.stepper(View::kTempoTag);
    common().setTempo(120);
    view.update();
    EXPECT_EQ(shownText(tempo), "120");
    EXPECT_TRUE(tempo.enabled());

    models().appModel().setIsReceivingF8(true);
    view.updateTempo();
    // The stepper is locked as soon as the clock comes in, although its text is not rewritten
    // until the value changes.
    EXPECT_FALSE(tempo.enabled());
    EXPECT_EQ(shownText(tempo), "120");  // unchanged: the text stays as it was
    common().setTempo(130);
    view.updateTempo();
    EXPECT_EQ(shownText(tempo), "(130)");
    // The brackets belong to the text only; the value is still a plain number.
    EXPECT_EQ(tempo.currentValue(), 130);
    view.updateTempo();
    EXPECT_EQ(shownText(tempo), "(130)");

    models().appModel().setIsReceivingF8(false);
    view.updateTempo();
    EXPECT_TRUE(tempo.enabled());
    // Going back to the internal tempo drops the brackets at once, although the value is still
    // 130. Coming under MIDI clock, by contrast, left the old text in place.
    EXPECT_EQ(shownText(tempo), "130");
    // The stepper writes its value; the range is 40 to 240.
    tempo.updateCurrentValueWithValue(300);
    // 300 is cut to the maximum before it is written, so the model receives 240.
    EXPECT_EQ(common().tempo(), 240);
    EXPECT_EQ(tempo.minimumValue(), 40);
    EXPECT_EQ(tempo.defaultValue(), 120);
}

TEST_F(ProjectConfigViewTest, ControlsWriteTheModelAndUpdatesShowIt) {
    View view;
    view.update();
    struct Stepper {
        View::Tag tag;
        std::int64_t minimum, maximum, defaultValue, written;
        // A pointer to the model's getter, so one loop can check that each stepper reads from and
        // writes to its own property.
        const std::int64_t& (model::CommonModel::*read)() const;
    } const steppers[] = {
        {View::kMasterVolumeTag, 0, 127, 127, 64, &model::CommonModel::masterVolume},
        {View::kNoteShiftTag, -24, 24, 0, -7, &model::CommonModel::noteShift},
        {View::kTuneTag, 0, 2047, 1024, 1100, &model::CommonModel::masterTune},
    };
    for (const auto& s : steppers) {
        SCOPED_TRACE(s.tag);
        auto& stepper = view.stepper(s.tag);
        EXPECT_EQ(app::viewWithTag(&view, s.tag), &stepper);
        EXPECT_EQ(stepper.minimumValue(), s.minimum);
        EXPECT_EQ(stepper.maximumValue(), s.maximum);
        EXPECT_EQ(stepper.defaultValue(), s.defaultValue);
        // view.update() ran before the loop, so each stepper must already agree with the model
        // before it is used to write.
        EXPECT_EQ(stepper.currentValue(), (common().*s.read)());
        stepper.updateCurrentValueWithValue(s.written);
        EXPECT_EQ((common().*s.read)(), s.written);
    }
    common().setMasterVolume(3);
    common().setNoteShift(-2);
    // Setting the model does not bring the steppers up to date here; the test calls the update for
    // each property it has changed.
    view.updateMasterVolume();
    view.updateNoteShift();
    EXPECT_EQ(shownText(view.stepper(View::kMasterVolumeTag)), "3");
    EXPECT_EQ(shownText(view.stepper(View::kNoteShiftTag)), "-2");

    // Chain play flips the model's value, whatever the button shows.
    QTest::mouseClick(&view.chainPlayButton(), Qt::LeftButton);
    EXPECT_TRUE(common().chainPlay());
    // The click changed the model but not the look of the button, which follows only at the
    // update. The second click still turns chain play off, because it flips the model's value and
    // not the button's state.
    EXPECT_FALSE(view.chainPlayButton().isSelected());
    QTest::mouseClick(&view.chainPlayButton(), Qt::LeftButton);
    EXPECT_FALSE(common().chainPlay());
    common().setChainPlay(true);
    view.updateSectionChainPlayButton();
    EXPECT_TRUE(view.chainPlayButton().isSelected());

    // The default view is chosen on touch-down.
    QTest::mousePress(&view.defaultSongButton(), Qt::LeftButton);
    // Read between press and release, so a button that acted on release would fail here.
    EXPECT_EQ(common().defaultScreen(), 1);
    QTest::mouseRelease(&view.defaultSongButton(), Qt::LeftButton);
    view.updateDefaultScreen();
    EXPECT_TRUE(view.defaultSongButton().isSelected());
    EXPECT_FALSE(view.defaultPhraseButton().isSelected());
    QTest::mousePress(&view.defaultPhraseButton(), Qt::LeftButton);
    EXPECT_EQ(common().defaultScreen(), 0);
    QTest::mouseRelease(&view.defaultPhraseButton(), Qt::LeftButton);
    // The buttons themselves write 0 for the phrase view and 1 for the song view. With 2, which
    // neither of them writes, the song button is the one shown as selected.
    common().setDefaultScreen(2);
    view.updateDefaultScreen();
    EXPECT_TRUE(view.defaultSongButton().isSelected());
}

TEST_F(ProjectConfigViewTest, LayoutPerDevice) {
    struct Case {
        model::DeviceClass device;
        QRect title, tempo, timeSignature;
        bool scrolls;
    } const cases[] = {
        {model::DeviceClass::Tablet, {0, 4, 420, 42}, {181, 83, 212, 40}, {591, 515, 212, 40}, false},
        {model::DeviceClass::Phone, {1, 2, 230, 25}, {97, 33, 111, 25}, {344, 264, 111, 25}, true},
        {model::DeviceClass::ShortPhone, {1, 2, 230, 25}, {74, 33, 111, 25}, {278, 264, 111, 25}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.device));
        // Must come before the view is built on the next line; the expected rectangles belong to
        // the device set here.
        model::setDeviceClass(c.device);
        View view;
        EXPECT_EQ(view.titleLabel().geometry(), c.title);
        EXPECT_EQ(view.stepper(View::kTempoTag).geometry(), c.tempo);
        EXPECT_EQ(view.timeSignatureMenu().geometry(), c.timeSignature);
        EXPECT_FALSE(view.timeSignatureMenu().pullingDown());
        EXPECT_FALSE(view.songQuantizeMenu().pullingDown());
        // The tablet has no scroll view, so the pointer is null there and the checks below are
        // skipped.
        ASSERT_EQ(view.scrollView() != nullptr, c.scrolls);
        if (view.scrollView()) {
            // 230 high, as wide as the picture, whose whole height it scrolls.
            QWidget* picture = view.stepper(View::kTempoTag).parentWidget();
            EXPECT_EQ(view.scrollView()->height(), 230);
            EXPECT_EQ(view.scrollView()->width(), picture->width());
            EXPECT_EQ(view.scrollView()->contentSize(), QSizeF(picture->size()));
            // The picture is taller than the 230 that can be seen, so there is something to
            // scroll. The loop below then makes sure that scrolling can reach all of each control.
            EXPECT_GT(picture->height(), 230);
            // Every control lies on the picture.
            for (QWidget* w : picture->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
                EXPECT_TRUE(picture->rect().contains(w->geometry())) << app::viewTag(w);
        }
    }
}

TEST_F(ProjectConfigViewTest, Screenshots) {
    struct Device {
        model::DeviceClass device;
        const char* name;
    } const devices[] = {{model::DeviceClass::Tablet, "tablet"}, {model::DeviceClass::Phone, "phone"}};
    for (const auto& d : devices) {
        SCOPED_TRACE(d.name);
        model::setDeviceClass(d.device);
        // Clears what the previous device's round left behind; the values below are then set so
        // that the controls show something other than an empty project.
        resetModel();
        common().setMasterTune(1100);
        common().setSongQuantize(3);
        common().setDefaultScreen(1);
        common().setChainPlay(true);
        // Declared inside the loop, so each device gets a new window of its own size. The view
        // comes later and, as a child of the root, is destroyed before it.
        app::AppWindow window;
        QWidget* root = window.rootView();
        root->setAutoFillBackground(true);
        QPalette pal = root->palette();
        pal.setColor(QPalette::Window, QColor(0x2a, 0x2d, 0x33));
        root->setPalette(pal);
        View view(root);
        // The balloon's place for the panel.
        view.setGeometry(d.device == model::DeviceClass::Tablet ? QRect(20, 44, 986, 676) : QRect(7, 22, 550, 268));
        view.update();
        view.show();
        const QImage shot = root->grab().toImage();
        // QImage sizes are in pixels, so this also holds the picture to one pixel for each unit of
        // layout.
        EXPECT_EQ(shot.size(), app::AppWindow::rootSizeForDeviceClass());
        EXPECT_TRUE(shot.save(QString::fromStdString(
            app::testing::screenshotPath(std::string("settings-project-") + d.name + ".png").string())));
    }
}

}  // namespace
}  // namespace nw::content::views
