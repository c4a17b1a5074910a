// The keyboard touched through QTest on shown offscreen widgets, its key
// messages caught by a sender that records what leaves its queue: the note
// bytes and options of each layout, slides with and without glissando, two
// fingers on one key, overlaps and misses, scrolling with keys held, the
// labels, content sizes, the small recording keyboard, the saved offset.
#include <gtest/gtest.h>

#include <QImageReader>
#include <QPointingDevice>
#include <QTest>
#include <memory>
#include <utility>
#include <vector>

#include "app/controls/keyboard/KeyboardView.h"
#include "app/shell/testing/WidgetTestApp.h"
#include "model/AppModel.h"
#include "model/AppUtility.h"
#include "model/CommonModel.h"
#include "model/ModelManager.h"
#include "model/ViewStates.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/testing/TestHome.h"
#include "sequencer/audio/MidiSender.h"

namespace nw::app {
namespace {

using Bytes = std::vector<std::uint8_t>;

struct Sent {
    Bytes bytes;
    std::int32_t options;
    bool operator==(const Sent&) const = default;
};

void PrintTo(const Sent& s, std::ostream* os) {
    for (auto b : s.bytes) *os << std::hex << int(b) << ' ';
    *os << "options " << std::dec << s.options;
}

// Records each message as the sender's queue releases it; the test releases
// the queue itself instead of the motion updates.
class CapturingSender final : public sequencer::MidiSender {
public:
    CapturingSender() { stopMonitoringMotion(); }
    void sendMidiMessage(const std::uint8_t* bytes, std::uint16_t length, std::int32_t options) override {
        sent_.push_back({Bytes(bytes, bytes + length), options});
    }
    std::vector<Sent> take() {
        dequeueAllMidiMessages();
        return std::exchange(sent_, {});
    }

private:
    std::vector<Sent> sent_;
};

class KeyboardViewTest : public testing::WidgetTest {
protected:
    void SetUp() override {
        auto& mm = model::ModelManager::sharedManager();
        // Part 3 plays channel 12.
        mm.commonModel().setTrackPositions(plist::Array{0, 1, 2, 12, 4, 5, 6, 7});
        mm.appModel().setCrTrack(3);
        mm.appModel().setVelocityRangeMax(110);
        root_ = std::make_unique<QWidget>();
        root_->resize(1024, 300);
        root_->show();
        device_ = testing::testTouchScreen();
    }
    void TearDown() override {
        dispatch::drainMainQueue();
        root_.reset();
        model::setDeviceClass(model::DeviceClass::Tablet);
        testing::WidgetTest::TearDown();
    }
    KeyboardView* make(KeyboardViewType type, QRect frame = QRect(0, 20, 1024, 240)) {
        auto* kb = new KeyboardView(frame, type, root_.get(), &sender_);
        kb->show();
        return kb;
    }
    // A point on `key` in the root: low on a white key (below the black
    // keys), on the black key's middle otherwise.
    QPoint on(KeyboardView& kb, std::int64_t key, double dx = 0) {
        const QRect g = kb.key(key)->geometry();
        const bool white = KeyboardView::isWhiteKeyAtIndex(key);
        const QPointF p(g.center().x() + dx, white ? g.bottom() - 10 : g.center().y());
        return kb.contentView()->mapTo(root_.get(), p.toPoint());
    }
    // Scrolls so that `key` sits in the view.
    void showKey(KeyboardView& kb, std::int64_t key) {
        kb.setContentOffset(QPointF(kb.key(key)->x() - 300, 0));
        sender_.take();
    }
    QTest::QTouchEventWidgetSequence touch() { return QTest::touchEvent(root_.get(), device_); }

    nw::testing::TestHome home_;
    CapturingSender sender_;
    std::unique_ptr<QWidget> root_;
    QPointingDevice* device_ = nullptr;
};

TEST_F(KeyboardViewTest, SimpleKeyQueuesOnThePartsChannelOnceAndHoldsItsKeyThroughASlide) {
    KeyboardView* kb = make(KeyboardViewTypeSimple);
    showKey(*kb, 60);
    touch().press(0, on(*kb, 60));
    EXPECT_EQ(sender_.take(), (std::vector<Sent>{{{0x9c, 0x3C, 0x64}, 1}}));
    auto* key60 = static_cast<KeyImageView*>(kb->key(60));
    EXPECT_TRUE(key60->isHighlighted());
    // A second finger on the sounding key plays nothing.
    touch().stationary(0).press(1, on(*kb, 60, 8));
    EXPECT_TRUE(sender_.take().empty());
    // Sliding over 62 and 64 keeps 60 sounding (the keyboard held still:
    // a pan that scrolls it releases every key, checked below).
    kb->setScrollEnabled(false);
    touch().move(0, on(*kb, 62)).stationary(1);
    touch().move(0, on(*kb, 64)).stationary(1);
    EXPECT_EQ(sender_.take(), std::vector<Sent>{});
    // The first lift silences the key; the other finger finds it silent.
    touch().release(1, on(*kb, 60, 8)).stationary(0);
    EXPECT_EQ(sender_.take(), (std::vector<Sent>{{{0x8c, 0x3C, 0x64}, 1}}));
    EXPECT_FALSE(key60->isHighlighted());
    touch().release(0, on(*kb, 64));
    EXPECT_TRUE(sender_.take().empty());
}

TEST_F(KeyboardViewTest, RecordingSlideGlidesAtTheRangeTopAfterAMotionVelocityStart) {
    KeyboardView* kb = make(KeyboardViewTypeRecording);
    showKey(*kb, 60);
    touch().press(0, on(*kb, 60));
    for (std::int64_t k : {61, 62, 63, 64}) touch().move(0, on(*kb, k));
    touch().release(0, on(*kb, 64));
    const std::vector<Sent> got = sender_.take();
    // The first note-on leaves with the sender's motion velocity (0 before any update).
    std::vector<Sent> want{{{0x9c, 60, 0}, 0}};
    for (std::uint8_t k = 61; k <= 64; ++k) {
        want.push_back({{0x8c, static_cast<std::uint8_t>(k - 1), 110}, 1});
        want.push_back({{0x9c, k, 110}, 1});
    }
    // The lift is no glissando: options 0, which leaves a note-off's velocity alone.
    want.push_back({{0x8c, 64, 100}, 0});
    EXPECT_EQ(got, want);
}

TEST_F(KeyboardViewTest, ChordKeysPlayChannelEightFromMiddleCWhateverThePart) {
    KeyboardView* kb = make(KeyboardViewTypeChord, QRect(0, 20, 700, 200));
    struct Listener : KeyboardViewDelegate {
        std::vector<std::pair<char, std::int64_t>> calls;
        void keyboardViewKeyDidTouchAtIndex(KeyboardView&, std::int64_t i) override { calls.push_back({'t', i}); }
        void keyboardViewKeyDidReleaseAtindex(KeyboardView&, std::int64_t i) override { calls.push_back({'r', i}); }
    } listener;
    kb->setKeyboardDelegate(&listener);
    for (std::int64_t part : {0, 5}) {
        model::ModelManager::sharedManager().appModel().setCrTrack(part);
        for (std::int64_t i = 0; i < 12; ++i) {
            QWidget* key = kb->key(i);
            const QPoint p(key->width() / 2, key->height() - 10);
            QTest::mousePress(key, Qt::LeftButton, {}, p);
            QTest::mouseRelease(key, Qt::LeftButton, {}, p);
            const auto n = static_cast<std::uint8_t>(60 + i);
            EXPECT_EQ(sender_.take(), (std::vector<Sent>{{{0x98, n, 100}, 1}, {{0x88, n, 100}, 1}})) << i;
        }
    }
    ASSERT_EQ(listener.calls.size(), 48u);
    EXPECT_EQ(listener.calls[22], (std::pair<char, std::int64_t>{'t', 11}));
    EXPECT_EQ(listener.calls[23], (std::pair<char, std::int64_t>{'r', 11}));

    // Selection and the on-chord marker, with their range checks.
    kb->setKeyAtIndex(4, true);
    kb->setKeyAtIndex(12, true);
    EXPECT_TRUE(kb->isKeySelectedAtIndex(4));
    EXPECT_FALSE(kb->isKeySelectedAtIndex(12));
    kb->setHighlightedKeyIndex(7);
    EXPECT_TRUE(kb->isKeyHighlightedAtIndex(7));
    kb->setHighlightedKeyIndex(12);
    EXPECT_TRUE(kb->isKeyHighlightedAtIndex(7));
    kb->setHighlightedKeyIndex(-1);
    EXPECT_FALSE(kb->isKeyHighlightedAtIndex(7));
}

TEST_F(KeyboardViewTest, BlackKeyWinsTheOverlapAndAMissPlaysNothing) {
    KeyboardView* kb = make(KeyboardViewTypeSimple, QRect(0, 20, 1024, 260));
    showKey(*kb, 60);
    // Where C sharp lies over C and D.
    const QRect black = kb->key(61)->geometry();
    for (const QPoint p : {QPoint(black.left() + 2, black.top() + 5), QPoint(black.right() - 2, black.top() + 5)}) {
        EXPECT_EQ(kb->keyIndexAtPoint(p), 61);
        const QPoint at = kb->contentView()->mapTo(root_.get(), p);
        touch().press(0, at);
        touch().release(0, at);
        EXPECT_EQ(sender_.take(), (std::vector<Sent>{{{0x9c, 61, 100}, 1}, {{0x8c, 61, 100}, 1}}));
    }
    // Below the keys (the view is taller than the key art).
    const QPoint below = kb->contentView()->mapTo(root_.get(), QPoint(kb->key(60)->geometry().center().x(), 250));
    EXPECT_EQ(kb->keyIndexAtPoint(kb->contentView()->mapFrom(root_.get(), below)), -1);
    touch().press(0, below);
    touch().release(0, below);
    EXPECT_TRUE(sender_.take().empty());
}

TEST_F(KeyboardViewTest, ScrollingWithKeysHeldSilencesThem) {
    KeyboardView* kb = make(KeyboardViewTypeSimple);
    showKey(*kb, 60);
    touch().press(0, on(*kb, 60));
    touch().stationary(0).press(1, on(*kb, 64));
    ASSERT_EQ(sender_.take().size(), 2u);
    kb->setContentOffset(kb->contentOffset() + QPointF(40, 0));
    EXPECT_EQ(sender_.take(), (std::vector<Sent>{{{0x8c, 60, 100}, 1}, {{0x8c, 64, 100}, 1}}));
    EXPECT_FALSE(static_cast<KeyImageView*>(kb->key(60))->isHighlighted());
    EXPECT_FALSE(kb->isKeySounding(64));
}

TEST_F(KeyboardViewTest, LabelsSizesSmallKeysAndTheSavedOffsetPerDevice) {
    for (const bool phone : {false, true}) {
        model::setDeviceClass(phone ? model::DeviceClass::Phone : model::DeviceClass::Tablet);
        KeyboardView* simple = make(KeyboardViewTypeSimple);
        struct Label { std::int64_t key; const char* text; };
        for (const Label l : {Label{0, "C-2"}, Label{60, "C3"}, Label{120, "C8"}, Label{127, "G8"}}) {
            ASSERT_NE(simple->labelOnKey(l.key), nullptr) << l.key;
            EXPECT_EQ(simple->labelOnKey(l.key)->text(), l.text);
        }
        EXPECT_EQ(simple->labelOnKey(61), nullptr);
        EXPECT_EQ(simple->contentSize().width(), phone ? 3450 : 6825);
        KeyboardView* roll = make(KeyboardViewTypePianoRoll, QRect(0, 0, 110, 300));
        EXPECT_EQ(roll->contentSize().height(), phone ? 2176 : 4352);
        EXPECT_EQ(roll->keyIndexAtPoint(QPointF(20, roll->contentSize().height() - 1)), 0);
        KeyboardView* rec = make(KeyboardViewTypeRecording);
        EXPECT_EQ(rec->contentSize().width(), phone ? 3975 : 7125);
        rec->setContentOffset(QPointF(3000, 0));
        rec->setRecKeyboardSmall(true);
        if (phone) {
            EXPECT_EQ(rec->contentSize().width(), 3975);
            EXPECT_EQ(rec->contentOffset().x(), 3000);
        } else {
            EXPECT_EQ(rec->contentSize().width(), 5475);
            // The centre stays where it was, as a share of the content.
            EXPECT_NEAR((rec->contentOffset().x() + 512) / 5475, (3000.0 + 512) / 7125, 1e-9);
            EXPECT_EQ(rec->key(12)->x(), 511);  // one small octave
            EXPECT_EQ(rec->key(0)->width(), 73);
        }
        simple->setContentOffset(QPointF(1234, 0));
        delete simple;
        EXPECT_EQ(model::ViewStates::sharedInstance().simpleKeyboardOffsetX(), 1234);
        delete roll;
        delete rec;
    }
}

// Each layout with a held key (the chord keyboard with chord tones selected
// and the on-chord marker), as <build>/screenshots/keyboard-<layout>-<device>.png.
TEST_F(KeyboardViewTest, Screenshots) {
    for (const bool phone : {false, true}) {
        model::setDeviceClass(phone ? model::DeviceClass::Phone : model::DeviceClass::Tablet);
        const int s = phone ? 2 : 1;
        struct Layout {
            KeyboardViewType type;
            const char* name;
            QRect frame;
            std::int64_t held;
        };
        const Layout layouts[] = {
            {KeyboardViewTypeSimple, "simple", QRect(0, 0, 1024 / s, 220 / s), 64},
            {KeyboardViewTypeChord, "chord", QRect(0, 0, 700 / s, 220 / s), -1},
            {KeyboardViewTypePianoRoll, "pianoroll", QRect(0, 0, 110 / s, 600 / s), 62},
            {KeyboardViewTypeRecording, "recording", QRect(0, 0, 1024 / s, 250 / s), 61},
        };
        for (const Layout& l : layouts) {
            root_->resize(l.frame.size());
            KeyboardView* kb = make(l.type, l.frame);
            if (l.type == KeyboardViewTypeChord) {
                for (std::int64_t k : {0, 4, 7}) kb->setKeyAtIndex(k, true);
                kb->setHighlightedKeyIndex(7);
            } else if (l.type == KeyboardViewTypePianoRoll) {
                kb->setContentOffset(QPointF(0, kb->key(l.held)->y() - 300.0 / s));
            } else {
                showKey(*kb, 60);
            }
            if (l.held >= 0) touch().press(0, on(*kb, l.held));
            const std::string name =
                std::string("keyboard-") + l.name + "-" + (phone ? "phone" : "tablet") + ".png";
            const auto path = testing::screenshotPath(name);
            ASSERT_TRUE(kb->grab().save(QString::fromStdString(path.string()))) << path;
            EXPECT_EQ(QImageReader(QString::fromStdString(path.string())).size(), l.frame.size());
            if (l.held >= 0) touch().release(0, on(*kb, l.held));
            delete kb;
        }
    }
}

}  // namespace
}  // namespace nw::app
