// The recording panel: its ribbon follows received modulation and pitch
// bend, a finger on it sends the addressed part's message and names the
// held controller, the close button asks for "dismiss_rec", the part panel
// edits the part being recorded, and the panel takes the screen's size.
#include <gtest/gtest.h>

#include <QTest>

#include "app/controls/knobs/CustomButton.h"
#include "app/shell/AppWindow.h"
#include "model/AppModel.h"
#include "model/AppUtility.h"
#include "model/CommonModel.h"
#include "model/ModelManager.h"
#include "model/PhraseModel.h"
#include "model/TrackModel.h"
#include "panels/PartEditView.h"
#include "panels/PhraseEditChordView.h"
#include "panels/RecView.h"
#include "panels/controls/RecRibbon.h"
#include "support/PanelTestSupport.h"

namespace nw::panels {
namespace {

using testing::HeardNotice;
using testing::NoticeRecorder;
using Bytes = std::vector<std::uint8_t>;

// Notes each call as a short word, in order; the tests compare the whole list, so a call too many
// fails as well as one missing.
struct Delegate : RecViewDelegate {
    std::vector<std::string> calls;
    void recViewChordBalloonWillDisappear(RecView&, app::BalloonView&) override { calls.push_back("balloon"); }
    void recViewControlChangeButtonDidTap(RecView&, app::CustomButton&) override { calls.push_back("cc"); }
};

class RecViewTest : public testing::PanelTest {
protected:
    void SetUp() override {
        PanelTest::SetUp();
        rec_ = std::make_unique<RecView>();
        rec_->setMidiOut([this](const std::uint8_t* b, std::uint16_t n) { sent_.emplace_back(b, b + n); });
    }
    void TearDown() override {
        // The panel holds a callback that writes to sent_, and sent_ is declared after rec_ and so
        // destroyed before it. Dropping the panel here ends the callback while the list still
        // exists, and before the model is reset.
        rec_.reset();
        PanelTest::TearDown();
    }
    // Gives a point in the ribbon's own coordinates, in the middle of the lane across. Position
    // 1.0 is the top, since y grows downwards: in a lane from y 100 with height 200, position 0.5
    // gives y 200.
    QPoint inLane(RecRibbon::Lane lane, double position) {
        const QRect r = rec_->ribbon().laneRect(lane);
        return QPoint(r.center().x(), static_cast<int>(r.top() + (1.0 - position) * r.height()));
    }
    std::unique_ptr<RecView> rec_;
    std::vector<Bytes> sent_;
};

TEST_F(RecViewTest, TheRibbonFollowsReceivedModulationAndPitchBend) {
    struct Case {
        std::uint8_t lsb, msb;
        std::int32_t bend;
    };
    // The expected bend is msb * 128 + lsb: 0x60 and 0x01 give 96 * 128 + 1 = 12289, and 0x40 with
    // 0x00 gives the centre, 8192.
    for (const Case& c : {Case{0x00, 0x40, 8192}, Case{0x7F, 0x7F, 16383}, Case{0x00, 0x00, 0}, Case{0x01, 0x60, 12289}}) {
        rec_->updatePitchBendWithLsbMsb(c.lsb, c.msb);
        EXPECT_EQ(rec_->pitchBendValue(), c.bend);
    }
    for (std::uint8_t v : {std::uint8_t{0}, std::uint8_t{1}, std::uint8_t{100}, std::uint8_t{127}}) {
        rec_->updateModulationWithValue(v);
        EXPECT_EQ(rec_->modulationValue(), v);
    }
    EXPECT_TRUE(sent_.empty()) << "a received value is not sent back out";
}

TEST_F(RecViewTest, AFingerOnTheRibbonSendsTheAddressedPartsMessageAndNamesTheControl) {
    // The recorded phrase 3 + 8 belongs to part 3, which sits on row 2: channel 2.
    plist::Array rows;
    // Parts 2 and 3 swap rows and the others keep theirs, so the rows stay distinct and a message
    // sent on the part number 3 shows as wrong.
    for (int p = 0; p < 8; ++p) rows.push_back(plist::Value(p == 3 ? 2 : p == 2 ? 3 : p));
    auto& models = model::ModelManager::sharedManager();
    models.commonModel().setTrackPositions(rows);
    models.appModel().setCrPhrase(11);
    // Must come after setCrPhrase, as the target is taken from the current phrase.
    model::updateCurrentEditTarget();
    RecRibbon& ribbon = rec_->ribbon();
    {
        NoticeRecorder notices;
        const QPoint top = inLane(RecRibbon::Lane::PitchBend, 1.0);
        QTest::mousePress(&ribbon, Qt::LeftButton, {}, top);
        // Pitch bend is no numbered controller, and its notices carry -2 in that place; modulation
        // goes by its controller number, 1.
        EXPECT_EQ(notices.heard, (std::vector<HeardNotice>{{"slider_knob_did_touch", 2, -2}}));
        ASSERT_FALSE(sent_.empty());
        // 0xE2 is a pitch-bend status with channel 2 in its low four bits; then come the low and
        // high seven bits, both 0x7F, making 16383.
        EXPECT_EQ(sent_.back(), (Bytes{0xE2, 0x7F, 0x7F}));
        QTest::mouseRelease(&ribbon, Qt::LeftButton, {}, top);
        EXPECT_EQ(rec_->pitchBendValue(), 8192) << "the bend springs back";
        EXPECT_EQ(sent_.back(), (Bytes{0xE2, 0x00, 0x40}));
        EXPECT_EQ(notices.heard.back(), (HeardNotice{"slider_knob_did_release", 2, -2}));
    }
    sent_.clear();
    {
        NoticeRecorder notices;
        const QPoint half = inLane(RecRibbon::Lane::Modulation, 0.5);
        QTest::mousePress(&ribbon, Qt::LeftButton, {}, half);
        QTest::mouseRelease(&ribbon, Qt::LeftButton, {}, half);
        EXPECT_EQ(rec_->modulationValue(), 64) << "the wheel stays where it was left";
        // 0xB2 is a control change on channel 2. One message in the list means the release sent
        // nothing, unlike the bend, which sends its centre.
        EXPECT_EQ(sent_, (std::vector<Bytes>{{0xB2, 0x01, 64}}));
        EXPECT_EQ(notices.heard, (std::vector<HeardNotice>{{"slider_knob_did_touch", 2, 1},
                                                           {"slider_knob_did_release", 2, 1}}));
    }
    // A reset while a finger is on the bend lets go of it: released, centred.
    NoticeRecorder notices;
    // Pressed off the centre, so that the return to 8192 can be put down to the reset.
    QTest::mousePress(&ribbon, Qt::LeftButton, {}, inLane(RecRibbon::Lane::PitchBend, 0.9));
    rec_->resetGestures();
    EXPECT_EQ(rec_->pitchBendValue(), 8192);
    EXPECT_EQ(notices.heard.back(), (HeardNotice{"slider_knob_did_release", 2, -2}));
    const std::size_t heard = notices.heard.size();
    QTest::mouseRelease(&ribbon, Qt::LeftButton, {}, inLane(RecRibbon::Lane::PitchBend, 0.9));
    EXPECT_EQ(notices.heard.size(), heard) << "released once only";
}

TEST_F(RecViewTest, TheCloseButtonPostsDismissRecAndTheControlButtonTellsTheDelegate) {
    NoticeRecorder notices({"dismiss_rec"});
    Delegate delegate;
    rec_->setDelegate(&delegate);
    testing::click(rec_->closeButton());
    ASSERT_EQ(notices.heard.size(), 1u);
    EXPECT_EQ(notices.heard[0].name, "dismiss_rec");
    EXPECT_TRUE(delegate.calls.empty());
    testing::click(rec_->controlChangeButton());
    EXPECT_EQ(delegate.calls, (std::vector<std::string>{"cc"}));
    EXPECT_EQ(notices.heard.size(), 1u);
}

TEST_F(RecViewTest, ItsPartPanelEditsThePartBeingRecorded) {
    auto& models = model::ModelManager::sharedManager();
    models.appModel().setCrPhrase(5);
    model::updateCurrentEditTarget();
    rec_->update();
    EXPECT_TRUE(rec_->partEditView().forRecording());
    EXPECT_EQ(rec_->partEditView().trackModel(), models.trackModelAtIndex(5));
    testing::pressSlider(rec_->partEditView().sliderAt(8).slider(), 1.0);
    EXPECT_EQ(models.trackModelAtIndex(5)->volume(), 127);
    // Quantize and the keyboard size are app settings.
    const bool large = models.appModel().largeKeyboard();
    rec_->updateKeyboard();
    EXPECT_EQ(rec_->keyboardButton().isSelected(), large);
    testing::click(rec_->keyboardButton());
    EXPECT_EQ(models.appModel().largeKeyboard(), !large);
    rec_->updateKeyboard();
    EXPECT_EQ(rec_->keyboardButton().isSelected(), !large);
    testing::stepUp(rec_->quantizeStepper().stepper());
    time_.advance(1);
    EXPECT_EQ(models.appModel().recQuantize(), 1);
}

TEST_F(RecViewTest, TheChordBalloonShowsTheChordViewAndTellsTheDelegateWhenItCloses) {
    app::AppWindow window;
    window.makeKey();
    model::ModelManager::sharedManager().appModel().setCrPhrase(2);
    // Set before the balloon is shown; the 3 in the stepper below then proves that showing it
    // updated the chord view, as the test itself calls no update.
    model::ModelManager::sharedManager().phraseModelAtIndex(2)->setChordType(3);
    Delegate delegate;
    rec_->setDelegate(&delegate);
    rec_->showChordBalloonWithChordButton(&rec_->controlChangeButton());
    app::BalloonView* balloon = rec_->chordBalloon();
    ASSERT_NE(balloon, nullptr);
    EXPECT_TRUE(balloon->isOnScreen());
    EXPECT_EQ(rec_->chordView().parentWidget(), balloon->balloon());
    EXPECT_FALSE(rec_->chordView().isHidden());
    EXPECT_EQ(rec_->chordView().typeStepper().shownValue(), 3) << "brought up to date";
    // With the balloon already up, the second call must keep the same object and must not report a
    // closing.
    rec_->showChordBalloonWithChordButton(nullptr);
    EXPECT_EQ(rec_->chordBalloon(), balloon) << "one balloon";
    EXPECT_TRUE(delegate.calls.empty());
    QTest::keyClick(balloon, Qt::Key_Escape);
    EXPECT_FALSE(balloon->isOnScreen());
    EXPECT_EQ(delegate.calls, (std::vector<std::string>{"balloon"}));
    // The window is a local and goes at the end of this body, before TearDown runs, so the panel
    // cannot wait for the fixture to drop it.
    rec_.reset();  // before the window it lies on
    // Put back by hand, so the next test starts with no balloon marked as showing.
    model::setBalloonShowing(false);
}

TEST_F(RecViewTest, ItTakesTheScreensSize) {
    struct Case {
        model::DeviceClass device;
        QSize size;
    };
    for (const Case& c : {Case{model::DeviceClass::Tablet, {1024, 768}}, Case{model::DeviceClass::Phone, {568, 320}},
                          Case{model::DeviceClass::ShortPhone, {480, 320}}}) {
        // Set before the panel is built: the size is taken in the constructor, so rec_, made for a
        // tablet in SetUp, would not do. PanelTest::TearDown puts the tablet class back.
        model::setDeviceClass(c.device);
        RecView rec;
        EXPECT_EQ(rec.geometry(), QRect(QPoint(0, 0), c.size));
    }
}

}  // namespace
}  // namespace nw::panels
