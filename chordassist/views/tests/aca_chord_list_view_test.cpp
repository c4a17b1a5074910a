// The chord list through its real widgets (the list behind its scroll view),
// rendered to QImage: the name-image cache bound while scrolling through 500
// chords, the engine's own chord types drawn without a name, the zoom that
// keeps the centre sample, the sticky name of a long chord, the bands
// without a record, and screenshots on a hand-made record.
#include <gtest/gtest.h>

#include <QPainter>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <memory>
#include <set>

#include "app/shell/testing/WidgetTestApp.h"
#include "chordassist/views/ACAChordListScrollView.h"
#include "chordassist/views/ACAChordListView.h"
#include "chordassist/views/tests/HandMadeRecord.h"
#include "model/AppUtility.h"

namespace nw::chordassist {
namespace {

// The list and its scroll view lie on top of each other as children of one widget, which deletes
// both. The scroll view is made second, so it is stacked above the list and gets the touches.
struct ListPair {
    QWidget back;
    ACAChordListView* list;
    ACAChordListScrollView* scroll;
    explicit ListPair(QSize size) {
        back.resize(size);
        list = new ACAChordListView(&back);
        scroll = new ACAChordListScrollView(&back);
        list->setGeometry(QRect(QPoint(0, 0), size));
        scroll->setGeometry(QRect(QPoint(0, 0), size));
        // The list reads its offset and content width from the scroll view, so they are linked
        // before a song is loaded.
        list->setScrollView(scroll);
        back.show();
    }
    void load(const plist::Dictionary& record, std::int64_t samples) {
        list->updateWithAnalyzedDataNumberOfSamplesScrollingToTop(&record, samples, true);
    }
    // Loads a hand-made song of `beats` beats, kept in `made` and `record`.
    void loadSong(std::int64_t beats) {
        // The song length follows from the number of beats, so the beats are set before the record
        // is made and loaded.
        made.beats = beats;
        record = made.make();
        load(record, made.numberOfSamples());
    }
    testing::HandMadeRecord made;
    plist::Dictionary record;
    // The sample under the middle of the view. At scale 1 and width 980 a sample is 0.00196 points
    // wide, so offset 6000 gives 6490 / 0.00196, about 3311224. The content width must not be 0.
    double centreSample() const {
        return (scroll->contentOffset().x() + scroll->width() / 2) / scroll->contentSize().width() *
               double(list->numberOfSamples());
    }
};

class ACAChordListViewTest : public app::testing::WidgetTest {
protected:
    // The screenshot test leaves the device class on phone. Setting it back here keeps later tests
    // on the tablet layout.
    void TearDown() override {
        model::setDeviceClass(model::DeviceClass::Tablet);
        WidgetTest::TearDown();
    }
};

// Scrolls in steps of 90 points, about two chords at a time, so the cache fills slowly and has to
// drop entries several times. The bound is checked after each draw, and what survived is checked
// whenever the cache has shrunk.
TEST_F(ACAChordListViewTest, ScrollingThrough500ChordsKeepsTheCacheBoundedAroundTheWindow) {
    ListPair pair(QSize(980, 318));
    testing::HandMadeRecord made;
    made.beats = 640;
    made.beatsPerChord = 1;
    const plist::Dictionary record = made.make();
    pair.load(record, made.numberOfSamples());
    std::size_t previous = 0;
    int prunes = 0;
    std::int64_t lastFirst = 0;
    for (double x = 0; lastFirst < 520; x += 90) {
        pair.scroll->setContentOffset(QPointF(x, 0));
        // An offset held back at the end of the song would repeat the same window for ever. With
        // 640 beats the offset can reach about 26700, and chord 520 starts near 22500, so there is
        // room.
        ASSERT_EQ(pair.scroll->contentOffset().x(), x) << "ran out of song";
        pair.list->draw();
        const auto& names = pair.list->lastDrawnNames();
        ASSERT_FALSE(names.empty());
        const std::int64_t i = names.front().index, j = names.back().index;
        lastFirst = i;
        const auto& cache = pair.list->chordTextures();
        ASSERT_LE(cache.size(), 129u) << "at chord " << i;
        // A smaller cache than after the last draw means that entries were dropped during this
        // one.
        if (cache.size() < previous) {
            ++prunes;
            // The middle of the visible chords: for 100..122 it is 100 + 23 / 2 = 111, so the
            // indexes kept must lie in 47..175.
            const std::int64_t c = i + (j - i + 1) / 2;
            for (const auto& r : cache.records()) {
                ASSERT_GE(r.index, std::max<std::int64_t>(0, c - 64)) << "window " << i << ".." << j;
                ASSERT_LE(r.index, c + 64) << "window " << i << ".." << j;
            }
        }
        previous = cache.size();
        // Every visible chord is drawn from the cache.
        for (const auto& n : names) ASSERT_NE(cache.textureDataAtIndex(n.index), nullptr) << n.index;
    }
    // Without this the range checks above could pass by not being reached.
    EXPECT_GE(prunes, 3);
}

TEST(ChordTextureCache, DropsEverythingOutsideTheMiddleOfTheVisibleChordsAt129) {
    // The kept range is the middle chord plus or minus 64, cut to the indexes 0..128 that exist.
    // Visible 100 + 10 has its middle at 105 and keeps 41 and up; 10 + 10 has it at 15 and keeps
    // up to 79; 60 + 9 has it at 64 and keeps all 129; 0 + 1 keeps 0..64.
    struct Case {
        std::int64_t first, length;  // the visible chords when the 129th is added
        std::int64_t keptLow, keptHigh;
    };
    // 0..127 cached, then chord 128 added.
    const Case cases[] = {{100, 10, 41, 128}, {10, 10, 0, 79}, {60, 9, 0, 128}, {0, 1, 0, 64}};
    for (const Case& c : cases) {
        ChordTextureCache cache;
        // The visible range given here is chord 0 alone. A drop that came too early would keep
        // just 0..64, which the size check after the loop would show.
        for (std::int64_t k = 0; k < 128; ++k) cache.addTextureDataWithVisibleChordArea({QImage(), k, 1, {}, {}}, 0, 1);
        ASSERT_EQ(cache.size(), 128u) << "dropped below the bound";
        cache.addTextureDataWithVisibleChordArea({QImage(), 128, 1, {}, {}}, c.first, c.length);
        std::vector<std::int64_t> kept;
        // The comparison below is between whole lists, so the survivors must also keep the order
        // in which they were added.
        for (const auto& r : cache.records()) kept.push_back(r.index);
        std::vector<std::int64_t> want;
        for (std::int64_t k = c.keptLow; k <= c.keptHigh; ++k) want.push_back(k);
        EXPECT_EQ(kept, want) << "visible " << c.first << "+" << c.length;
    }
}

TEST_F(ACAChordListViewTest, TheEngineOwnChordTypesDrawNoName) {
    ListPair pair(QSize(980, 318));
    testing::HandMadeRecord made;
    made.beats = 40;
    made.beatsPerChord = 1;
    plist::Dictionary record = made.make();
    plist::Array chords;
    std::set<std::int64_t> named;
    for (std::int64_t b = 0; b < made.beats; ++b) {
        // Even beats get type 10, which has a name. Odd beats count up from 35: beat 1 gives 35
        // and beat 39 gives 54.
        const std::int64_t type = b % 2 ? 35 + (b / 2) % 24 : 10;  // odd beats: types 35..58
        // Every third beat has a bass root, odd ones such as beat 3 among them, so a bass alone
        // must not bring out a name either.
        chords.push_back(store::makeAnalyzedChord(b, b % 12, type, b % 3 ? -1 : 4));
        if (type < 35) named.insert(b);
    }
    // Takes the place of the chords from make(); the beats and bars stay, so the new chords still
    // point at valid beats.
    record[store::kChordKey] = chords;
    pair.load(record, made.numberOfSamples());
    // At scale 0.5 the 893025 samples take about 875 points, less than the 980 of the view.
    pair.list->updateViewWithScale(0.5);  // the whole song in view
    pair.list->updateViewWithRecreatingTextures(true);
    std::set<std::int64_t> drawn;
    for (const auto& n : pair.list->lastDrawnNames()) drawn.insert(n.index);
    EXPECT_EQ(drawn, named);
    // An unnamed chord must not take up a place in the cache either.
    for (const auto& r : pair.list->chordTextures().records()) EXPECT_EQ(r.index % 2, 0) << r.index;
}

// Zooms from scale 1 at several offsets and checks which rule decides the new offset: the kept
// centre, or one of the two ends of the content.
TEST_F(ACAChordListViewTest, ZoomKeepsTheCentreSampleExceptAtTheEnds) {
    ListPair pair(QSize(980, 318));
    testing::HandMadeRecord made;
    made.beats = 400;
    const plist::Dictionary record = made.make();
    pair.load(record, made.numberOfSamples());
    struct Case {
        double offset, factor;
        const char* where;
    };
    // Offset 0 at 1.3 gives 1.3 * 490 - 490 = 147, so the centre holds. Offset 100 at 0.6 gives
    // -136 and is cut to 0. From the end, 0.7 would give about 11283, but the narrower content
    // allows just 11136; 1.5 gives about 24738, which still fits.
    const Case cases[] = {{6000, 1.4, "centre"}, {6000, 0.8, "centre"}, {0, 1.3, "centre"},
                          {100, 0.6, "start"},   {1e9, 0.7, "end"},     {1e9, 1.5, "centre"}};
    for (const Case& c : cases) {
        // The content width is set by hand next, so that each case starts from a width that
        // matches scale 1.
        pair.list->setCurrentScale(1);
        pair.scroll->setContentSize(QSizeF(pair.list->sampleWidth() * double(made.numberOfSamples()), 318));
        // The offset 1e9 is held back to the last possible one, about 16329.
        pair.scroll->setContentOffset(QPointF(c.offset, 0));
        const double before = pair.centreSample();
        pair.list->updateViewWithScale(c.factor);
        // The starting scale is 1, so the new scale equals the factor.
        EXPECT_DOUBLE_EQ(pair.list->currentScale(), c.factor);
        EXPECT_NEAR(pair.scroll->contentSize().width(), pair.list->sampleWidth() * double(made.numberOfSamples()),
                    1e-6);
        const std::string where = c.where;
        const double maxOffset = pair.scroll->contentSize().width() - pair.scroll->width();
        if (where == "centre") {
            EXPECT_NEAR(pair.centreSample(), before, 1.0) << c.offset << " x" << c.factor;
        }
        if (where == "start") {
            EXPECT_EQ(pair.scroll->contentOffset().x(), 0);
        }
        if (where == "end") {
            EXPECT_NEAR(pair.scroll->contentOffset().x(), maxOffset, 1e-6);
        }
    }
    // Factors multiply the current scale and the result is then limited: 1.5 * 10 becomes 2, and 2
    // * 0.01 becomes 0.5.
    pair.list->updateViewWithScale(10);
    EXPECT_EQ(pair.list->currentScale(), 2);
    pair.list->updateViewWithScale(0.01);
    EXPECT_EQ(pair.list->currentScale(), 0.5);
}

TEST_F(ACAChordListViewTest, ALongChordKeepsItsNameAtTheLeftEdgeThenPushesItOut) {
    ListPair pair(QSize(980, 318));
    testing::HandMadeRecord made;
    made.beats = 200;
    plist::Dictionary record = made.make();
    // Chord 1 runs from beat 4 to beat 150: far wider than the window.
    record[store::kChordKey] = plist::Array{store::makeAnalyzedChord(0, 0, 0, -1), store::makeAnalyzedChord(4, 7, 19, -1),
                                            store::makeAnalyzedChord(150, 5, 0, -1)};
    pair.load(record, made.numberOfSamples());
    const double sw = pair.list->sampleWidth();
    // The rectangle of a chord's name in the last draw, in view coordinates, or nothing when the
    // name was not drawn. It has to be asked again after each draw.
    auto nameOf = [&](std::int64_t k) -> std::optional<QRectF> {
        for (const auto& n : pair.list->lastDrawnNames())
            if (n.index == k) return n.rect;
        return std::nullopt;
    };
    // Starting inside the window: drawn 4 points after its bar.
    pair.scroll->setContentOffset(QPointF(0, 0));
    pair.list->draw();
    ASSERT_TRUE(nameOf(1));
    // Beat 4 is sample 99225, about 194.5 points in, so the name starts near 198.5.
    EXPECT_NEAR(nameOf(1)->x(), sw * double(made.beatSample(4)) + 4, 1e-6);
    // Scrolled into it: stuck at the left edge.
    for (double offset : {sw * double(made.beatSample(40)), sw * double(made.beatSample(120))}) {
        pair.scroll->setContentOffset(QPointF(offset, 0));
        pair.list->draw();
        ASSERT_TRUE(nameOf(1));
        EXPECT_EQ(nameOf(1)->x(), 4);
    }
    // Its end nears the left edge: the name leaves with it.
    const double endX = sw * double(made.beatSample(150));
    // Puts the end of the chord 20 points from the left edge. The name has to stay 4 points clear
    // of that end, so its right side lies near 16 and its left side is pushed out of the window.
    pair.scroll->setContentOffset(QPointF(endX - 20, 0));
    pair.list->draw();
    ASSERT_TRUE(nameOf(1));
    EXPECT_NEAR(nameOf(1)->right(), 20 - 4, 1.0);
    EXPECT_LT(nameOf(1)->x(), 4);
}

TEST_F(ACAChordListViewTest, TheLocatorShowsInsideTheWindowAndTheListFollowsIt) {
    app::testing::ManualMainClock time;
    ListPair pair(QSize(980, 318));
    testing::HandMadeRecord made;
    made.beats = 400;
    const plist::Dictionary record = made.make();
    pair.load(record, made.numberOfSamples());
    // A round width keeps the numbers easy to follow: position 0.15 is content x 1470, which is
    // 490 in the view at offset 980.
    pair.scroll->setContentSize(QSizeF(9800, 318));
    pair.scroll->setContentOffset(QPointF(980, 0));
    pair.list->setLocatorPosition(0.15);
    EXPECT_TRUE(pair.list->locator()->isVisibleTo(&pair.back));
    // The locator is 4 points wide and centred on 490, so it starts at 488.
    EXPECT_EQ(pair.list->locator()->geometry(), QRect(488, 0, 4, 318));
    // Position 0.25 is 2450, or 1470 in the view, past its right edge at 980.
    pair.list->setLocatorPosition(0.25);
    EXPECT_FALSE(pair.list->locator()->isVisibleTo(&pair.back));

    // The clock moves on by advance before the locator is set. wantOffset is the offset once a
    // started animation has ended.
    struct Step {
        double position;
        bool animated;
        double advance;
        double wantOffset;
    };
    // The positions are 490, 588, 1470, 3920, 5880 and 9751 points. From offset 490, 588 is 98
    // points in, below the limit of 686, while 1470 is 980 points in and asks for a scroll. An
    // offset of 9751 would leave the content, so the last step ends at 9800 - 980 = 8820.
    const Step steps[] = {
        {0.05, true, 0, 490},       // behind the offset (980): back to its x
        {0.06, true, 0, 490},       // inside 70 % of the width: stays
        {0.15, true, 0, 490},       // past 70 %, but 0.35 s after the last animated follow
        {0.15, true, 0.2, 1470},    // 0.55 s after it: eases to its x
        {0.4, false, 0, 1470},      // the wait holds for an unanimated follow too
        {0.4, false, 0.3, 3920},    // which then jumps without starting a new wait
        {0.6, true, 0, 5880},
        {0.995, true, 0.6, 8820},   // no further than the content's end
    };
    for (const Step& s : steps) {
        time.advance(s.advance);
        pair.list->setLocatorPosition(s.position);
        pair.list->scrollToLocatorAnimated(s.animated);
        if (pair.scroll->isAnimatingScroll()) {
            // Running an animation out takes 0.35 s of clock, and that time counts towards the
            // wait seen by the next step.
            time.advance(0.15);
            const double midway = pair.scroll->contentOffset().x();
            EXPECT_NE(midway, s.wantOffset) << "not animated";
            time.advance(0.2);
            EXPECT_FALSE(pair.scroll->isAnimatingScroll());
        }
        EXPECT_DOUBLE_EQ(pair.scroll->contentOffset().x(), s.wantOffset) << s.position;
    }
    // Not while the fingers pinch.
    time.advance(1);
    auto* screen = app::testing::testTouchScreen();
    QTest::touchEvent(pair.scroll, screen).press(0, QPoint(300, 150)).press(1, QPoint(600, 150));
    ASSERT_TRUE(pair.scroll->isGestured());
    // The view is not tracking a scroll here, so the gesture alone must stop the follow.
    ASSERT_FALSE(pair.scroll->isTracking());
    // Position 0.1 lies at 980, far behind the offset 8820, so without the pinch the list would go
    // there.
    pair.list->setLocatorPosition(0.1);
    pair.list->scrollToLocatorAnimated(true);
    EXPECT_FALSE(pair.scroll->isAnimatingScroll());
    time.advance(0.4);
    EXPECT_DOUBLE_EQ(pair.scroll->contentOffset().x(), 8820);
    QTest::touchEvent(pair.scroll, screen).release(0, QPoint(300, 150)).release(1, QPoint(600, 150));
}

TEST_F(ACAChordListViewTest, WithoutARecordOnlyTheGreyBandsAreDrawn) {
    ListPair pair(QSize(980, 318));
    pair.list->updateWithAnalyzedDataNumberOfSamplesScrollingToTop(nullptr, 0, false);
    pair.list->draw();
    const QImage& image = pair.list->backing();
    // Checks that the pixel is a pure grey and opaque, and returns its level from 0 to 1.
    auto greyAt = [&](int y) {
        const QRgb p = image.pixel(500, y);
        EXPECT_EQ(qRed(p), qGreen(p));
        EXPECT_EQ(qRed(p), qBlue(p));
        EXPECT_EQ(qAlpha(p), 255);
        return qRed(p) / 255.0;
    };
    // The tolerance covers rounding to whole colour steps: 0.3 is 76.5 of 255, so the stored level
    // is off by about 0.002.
    EXPECT_NEAR(greyAt(10), 0.2, 0.003);   // header
    EXPECT_NEAR(greyAt(100), 0.4, 0.003);  // chord band
    EXPECT_NEAR(greyAt(250), 0.3, 0.003);  // waveform band
    EXPECT_TRUE(pair.list->lastDrawnNames().empty());
}

TEST_F(ACAChordListViewTest, ClearingTheListDropsTheOldSongsWidthAndLocator) {
    app::testing::ManualMainClock time;
    ListPair pair(QSize(980, 318));
    pair.loadSong(400);
    pair.scroll->setContentOffset(QPointF(2000, 0));
    // Puts the locator in the middle of the window, so that it is visible before the list is
    // cleared.
    pair.list->setLocatorPosition((2000 + 490) / pair.scroll->contentSize().width());
    ASSERT_TRUE(pair.list->locator()->isVisibleTo(&pair.back));

    // A null record with 0 samples clears the list. The redraw after it must not bring back the
    // old width.
    pair.list->updateWithAnalyzedDataNumberOfSamplesScrollingToTop(nullptr, 0, false);
    pair.list->updateViewWithRecreatingTextures(false);
    EXPECT_EQ(pair.list->numberOfSamples(), 0);
    EXPECT_EQ(pair.scroll->contentSize().width(), 0);
    EXPECT_EQ(pair.scroll->contentOffset().x(), 0);
    EXPECT_FALSE(pair.list->locator()->isVisibleTo(&pair.back));
    // Nothing left to pan over.
    QTest::mousePress(pair.scroll, Qt::LeftButton, {}, QPoint(600, 200));
    // A drag of 300 points to the left would scroll a loaded song forward; with no content the
    // offset has to stay at 0.
    QTest::mouseMove(pair.scroll, QPoint(300, 200));
    QTest::mouseRelease(pair.scroll, Qt::LeftButton, {}, QPoint(300, 200));
    EXPECT_EQ(pair.scroll->contentOffset().x(), 0);
    // A new position must not show the locator again while there is no song to place it in.
    pair.list->setLocatorPosition(0.5);
    EXPECT_FALSE(pair.list->locator()->isVisibleTo(&pair.back));
}

// Redraws the list on every scroll, as the screen does.
class RedrawOnScroll : public ACAChordListScrollViewDelegate {
public:
    // The list is not owned and must outlive this delegate or be told to let go of it.
    explicit RedrawOnScroll(ACAChordListView* list) : list_(list) {}
    void didUpdateWithScale(ACAChordListScrollView&, double factor) override { list_->updateViewWithScale(factor); }
    void didChangeLocatorPositionUpdatingPlaybackTime(ACAChordListScrollView&, double, bool) override {}
    void didChangeChordSetWithPositionWidth(ACAChordListScrollView&, double, double) override {}
    // A change of offset in the middle of a zoom comes back into the list through this call, which
    // is how a zoom step could draw more than once.
    void scrollViewDidScroll(ACAChordListScrollView&) override { list_->updateViewWithRecreatingTextures(false); }

private:
    ACAChordListView* list_;
};

TEST_F(ACAChordListViewTest, EachZoomStepDrawsTheListOnceAtItsFinalOffset) {
    ListPair pair(QSize(980, 318));
    RedrawOnScroll redraw(pair.list);
    pair.loadSong(400);
    struct Case {
        double scale, offset, factor;
        const char* what;
    };
    // Near the end, content of about 17309 points shrinks to 12116 at 0.7. Offset 15000 is first
    // cut to 11136 by the narrower content and then set to 10353 to keep the centre, so the offset
    // moves twice in one step. The last two cases leave the offset alone and must still draw once.
    const Case cases[] = {{1, 6000, 1.4, "zoom in: the offset moves"},
                          {1, 6000, 0.8, "zoom out: the offset moves"},
                          {1, 1e9, 0.7, "zoom out at the end"},
                          {1, 15000, 0.7, "zoom out near the end: the narrower width moves the offset first"},
                          {2, 6000, 1.5, "past the largest zoom: nothing moves"},
                          {1.2, 6000, 1.0, "the pinch's end"}};
    // Without a delegate the list has to draw by itself; with one, the redraw on scroll must not
    // add a second draw.
    for (bool withDelegate : {false, true}) {
        pair.scroll->setDelegate(withDelegate ? &redraw : nullptr);
        for (const Case& c : cases) {
            pair.list->setCurrentScale(c.scale);
            pair.scroll->setContentSize(QSizeF(pair.list->sampleWidth() * double(pair.made.numberOfSamples()), 318));
            pair.scroll->setContentOffset(QPointF(c.offset, 0));
            // Taken after the set-up, as setting the size and offset may already have caused draws
            // through the delegate.
            const int before = pair.list->numberOfDraws();
            pair.list->updateViewWithScale(c.factor);
            EXPECT_EQ(pair.list->numberOfDraws() - before, 1) << c.what << (withDelegate ? " (redrawn on scroll)" : "");
            // What was drawn is what a fresh draw at the final offset shows.
            std::vector<std::int64_t> drawn, fresh;
            for (const auto& n : pair.list->lastDrawnNames()) drawn.push_back(n.index);
            // Draws again at the settled offset. A step that drew before its last move would have
            // listed the names of another window.
            pair.list->draw();
            for (const auto& n : pair.list->lastDrawnNames()) fresh.push_back(n.index);
            EXPECT_EQ(drawn, fresh) << c.what;
        }
    }
    // The delegate is destroyed before the widgets, so the scroll view lets go of it first.
    pair.scroll->setDelegate(nullptr);
}

// Compares the texture with the same text painted straight into an image of the text's own size.
// Inside that area the pixels must match, and the padding around it must be empty.
TEST_F(ACAChordListViewTest, ANameTextureIsItsTextAtTheTopLeftOfAZeroedPowerOfTwoImage) {
    QFont font;
    font.setBold(true);
    font.setPixelSize(16);
    for (const char* text : {"C", "A\nm7\non G", "F#\nM7(#11)"}) {
        const QString qtext = QString::fromUtf8(text);
        const QSizeF textSize = ACAChordListView::sizeOfTextWithFont(qtext, font);
        QSizeF textureSize;
        const QImage texture = ACAChordListView::textureOfTextWithColorFontTextSizeTextureSize(
            qtext, Qt::black, font, textSize, &textureSize);
        ASSERT_EQ(texture.size(), ACAChordListView::textureSizeWithTextSize(textSize).toSize()) << text;
        ASSERT_EQ(texture.size(), textureSize.toSize()) << text;
        // The text as drawn into an image of its own size.
        QImage alone(textSize.toSize(), QImage::Format_RGBA8888_Premultiplied);
        // A new QImage holds undefined pixels, so it is cleared before anything is painted on it.
        alone.fill(Qt::transparent);
        {
            // The painter lives in its own block so that it has finished with the image before the
            // pixels are read.
            QPainter p(&alone);
            p.setFont(font);
            p.setPen(Qt::black);
            p.drawText(QRectF(QPointF(0, 0), textSize), Qt::AlignCenter | Qt::TextWordWrap, qtext);
        }
        int inked = 0;
        for (int y = 0; y < texture.height(); ++y) {
            for (int x = 0; x < texture.width(); ++x) {
                const QRgb got = texture.pixel(x, y);
                if (alone.rect().contains(x, y)) {
                    ASSERT_EQ(got, alone.pixel(x, y)) << text << " at " << x << "," << y;
                    if (qAlpha(got) != 0) ++inked;
                } else {
                    // The value 0 is fully transparent black, so no leftover memory or stray ink
                    // may show in the padding.
                    ASSERT_EQ(got, 0u) << text << " at " << x << "," << y;
                }
            }
        }
        // Two blank images would match as well, so some ink is required.
        EXPECT_GT(inked, 20) << text;
    }
    QSizeF unused;
    // An empty text has nothing to draw and gives a null image.
    EXPECT_TRUE(ACAChordListView::textureOfTextWithColorFontTextSizeTextureSize("", Qt::black, font, QSizeF(), &unused)
                    .isNull());
}

// Works out where the bar numbers should be and then scans the header for white pixels. White
// outside the expected boxes fails, and so does a fully visible box with too little white.
TEST_F(ACAChordListViewTest, MeasureNumbersSitInTheHeaderJustAfterTheirBarLines) {
    ListPair pair(QSize(980, 318));
    pair.loadSong(400);
    pair.scroll->setContentOffset(QPointF(3000, 0));
    pair.list->draw();
    const QImage& image = pair.list->backing();
    const double sw = pair.list->sampleWidth();
    const double left = 3000 / sw;
    QFont font;
    font.setBold(true);
    font.setPixelSize(18);
    // The rectangles the numbers of the visible bars (and the one whose
    // number reaches in from the left) may ink.
    std::vector<QRectF> boxes;
    for (std::int64_t m = 0; m < pair.made.beats / 4; ++m) {
        // Numbers start 6 points after their bar line. Bar index 17 comes out at about -33.6 and
        // 18 at about 139.3.
        const double x = 6 + sw * (double(pair.made.beatSample(4 * m)) - left);
        // Index 17 is kept because its number can still reach into the window. Index 16, near
        // -206, and 23, near 1004, are skipped, which leaves the six boxes for 17..22.
        if (x < -60 || x > 980) continue;
        // The number shown is the bar index plus one, as the list counts bars from 1.
        boxes.push_back(QRectF(QPointF(x, 4), ACAChordListView::sizeOfTextWithFont(QString::number(m + 1), font)));
    }
    ASSERT_GE(boxes.size(), 4u);
    // The limit of 200 lies well above the grey of the header and leaves out the softer pixels at
    // the edges of the digits.
    auto white = [](QRgb p) { return qRed(p) > 200 && qGreen(p) > 200 && qBlue(p) > 200 && qAlpha(p) > 200; };
    std::vector<int> inked(boxes.size(), 0);
    // The scan covers the 30 rows of the header, so white in the bands below does not count.
    for (int y = 0; y < 30; ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (!white(image.pixel(x, y))) continue;
            bool inside = false;
            for (std::size_t i = 0; i < boxes.size(); ++i) {
                // The test uses the centre of the pixel and allows one point around the box for
                // smoothed edges.
                if (boxes[i].adjusted(-1, -1, 1, 1).contains(QPointF(x + 0.5, y + 0.5))) {
                    inside = true;
                    ++inked[i];
                }
            }
            ASSERT_TRUE(inside) << "white at " << x << "," << y << " outside every number";
        }
    }
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        if (boxes[i].left() < 0 || boxes[i].right() > 980) continue;  // cut by an edge
        EXPECT_GT(inked[i], 5) << "number at " << boxes[i].x();
    }
}

TEST_F(ACAChordListViewTest, Screenshots) {
    for (auto [device, size, name] : {std::tuple{model::DeviceClass::Tablet, QSize(980, 318), "aca-chordlist-tablet.png"},
                                      std::tuple{model::DeviceClass::Phone, QSize(548, 150), "aca-chordlist-phone.png"}}) {
        // Set before the widgets are built and before the amplitude scale is read, as that scale
        // depends on the device class.
        model::setDeviceClass(device);
        ListPair pair(size);
        testing::HandMadeRecord made;
        made.beats = 240;
        plist::Dictionary record = made.make();
        testing::setChordSet(record, 2, true, 3, 2);
        const double scale = waveformAmplitudeScale();
        // One byte stands for 200 samples, so the made-up waveform is as long as the song.
        std::vector<std::uint8_t> bytes(std::size_t(made.numberOfSamples() / 200));
        // Shapes a row of fading bursts, each 110 bytes or 22000 samples long, close to one beat.
        // The factor stays at or below 0.5, so the largest value is 72 * 0.5 = 36 and fits into a
        // byte.
        for (std::size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = static_cast<std::uint8_t>(
                scale * (0.1 + 0.4 * std::abs(std::sin(double(i) / 110.0)) * std::exp(-double(i % 110) / 60.0)));
        pair.list->setWaveformData(WaveformData{std::make_shared<const std::vector<std::uint8_t>>(bytes)});
        pair.load(record, made.numberOfSamples());
        // The selected set decides which frame is shown, so it is chosen before the frame is
        // updated from the record.
        pair.scroll->setSelectedChordSetIndex(2);
        pair.scroll->setContentOffset(QPointF(size.width() * 0.05, 0));
        pair.scroll->updateChordSetFrameWithAnalyzedDataNumberOfSamples(record, made.numberOfSamples());
        pair.list->setLocatorPosition(0.06);
        // Draws once more with fresh name textures, after the waveform, the offset and the locator
        // are all in place.
        pair.list->updateViewWithRecreatingTextures(true);
        // Grabbing the parent widget takes in both children, so the picture shows the list with
        // the chord-set frame over it.
        const QImage shot = pair.back.grab().toImage();
        ASSERT_TRUE(shot.save(QString::fromStdString(app::testing::screenshotPath(name).string())));
    }
}

}  // namespace
}  // namespace nw::chordassist
