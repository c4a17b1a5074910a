// The main screen's stand-in strips on real widgets: every operation the
// controller calls is recorded; the grid keeps its cells' states and
// draws them where the cells are; the button bars tap
// through clicks and through update() with what ViewStates remembers.
#include <gtest/gtest.h>

#include <QImage>
#include <QTest>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app/controls/views/ViewTags.h"
#include "app/shell/testing/WidgetTestApp.h"
#include "mainscreen/standins/PhraseView.h"
#include "mainscreen/standins/SubMenuView.h"
#include "mainscreen/standins/ViewSelectionView.h"
#include "model/AppUtility.h"
#include "model/ViewStates.h"

namespace nw::mainscreen::standin {
namespace {

class StripStandinsTest : public app::testing::WidgetTest {
protected:
    void TearDown() override {
        model::setDeviceClass(model::DeviceClass::Tablet);
        model::ViewStates::sharedInstance().initializeStates();
        WidgetTest::TearDown();
    }
    QWidget root;
};

TEST_F(StripStandinsTest, EveryOperationIsRecordedInOrder) {
    auto* phrase = new PhraseView(&root);
    struct Case {
        std::function<void()> call;
        std::function<std::vector<std::string>()> calls;
        std::string recorded;
    } const cases[] = {
        {[&] { phrase->update(); }, [&] { return phrase->calls(); }, "update"},
        {[&] { phrase->setPhraseButtonState(17, 4); }, [&] { return phrase->calls(); }, "setPhraseButtonState:17:4"},
        {[&] { phrase->updatePhraseCellImages(3, -1); }, [&] { return phrase->calls(); }, "updatePhraseCellImages:3:-1"},
        {[&] { phrase->phraseValidityDidChange(207); }, [&] { return phrase->calls(); }, "phraseValidityDidChange:207"},
    };
    for (const Case& c : cases) {
        const std::size_t before = c.calls().size();
        c.call();
        const auto after = c.calls();
        ASSERT_EQ(after.size(), before + 1) << c.recorded;
        EXPECT_EQ(after.back(), c.recorded);
    }
    // The controller finds the scroll views by their tags.
    EXPECT_EQ(app::viewWithTag(&root, 1002), phrase);
}

TEST_F(StripStandinsTest, TheGridKeepsEachCellsStateAndColour) {
    PhraseView grid(&root);
    for (std::int64_t p = 0; p < 208; ++p) {
        ASSERT_EQ(grid.phraseButtonState(p), 0) << p;
        ASSERT_EQ(grid.phraseCellColour(p), PhraseView::kNeutralColour) << p;
    }
    grid.setPhraseButtonState(0, 1);
    grid.setPhraseButtonState(207, 4);
    grid.setPhraseButtonState(-1, 3);   // outside: nothing
    grid.setPhraseButtonState(208, 3);  // outside: nothing
    EXPECT_EQ(grid.phraseButtonState(0), 1);
    EXPECT_EQ(grid.phraseButtonState(207), 4);
    EXPECT_EQ(grid.phraseButtonState(1), 0);
    EXPECT_EQ(grid.phraseButtonState(206), 0);
    EXPECT_EQ(grid.phraseButtonState(208), -1);

    struct Colour {
        std::int64_t given, kept;
    } const colours[] = {{3, 3}, {-1, 3}, {0, 0}, {8, 8}, {9, -2}, {-5, -2}};
    for (const Colour& c : colours) {
        grid.updatePhraseCellImages(11, c.given);
        EXPECT_EQ(grid.phraseCellColour(11), c.kept) << "colour " << c.given;
    }
    EXPECT_EQ(grid.phraseCellColour(12), PhraseView::kNeutralColour);
}

// The centre pixel of a cell (columns are sections, rows parts) in a grab.
QRgb cellCentre(const QImage& image, std::int64_t section, std::int64_t part, int columns, int rows) {
    const double cw = image.width() / static_cast<double>(columns);
    const double ch = image.height() / static_cast<double>(rows);
    return image.pixel(static_cast<int>((section + 0.5) * cw), static_cast<int>((part + 0.5) * ch));
}

TEST_F(StripStandinsTest, TheGridDrawsEachPhraseInItsColumnAndRow) {
    PhraseView grid(&root);
    grid.setGeometry(0, 0, 730, 560);
    const QRgb empty = cellCentre(grid.grab().toImage(), 20, 6, 26, 8);
    // Phrase index = part + 8 x section: 8 x 20 + 6 = 166.
    grid.updatePhraseCellImages(166, 5);
    grid.setPhraseButtonState(166, 4);
    const QImage image = grid.grab().toImage();
    EXPECT_EQ(cellCentre(image, 20, 6, 26, 8), partColour(5).lighter(115).rgb());
    // Its neighbours in the column and the row stay empty.
    for (auto [section, part] : {std::pair{20, 5}, {20, 7}, {19, 6}, {21, 6}, {6, 20 % 8}})
        EXPECT_EQ(cellCentre(image, section, part, 26, 8), empty) << section << "," << part;
    // Every state draws the cell differently.
    std::pair<QRgb, QRgb> seen[5];
    for (std::int32_t state = 0; state <= 4; ++state) {
        grid.setPhraseButtonState(166, state);
        const QImage shot = grid.grab().toImage();
        // A point off the centre too, where the waiting dot and the frame differ.
        seen[state] = {cellCentre(shot, 20, 6, 26, 8), shot.pixel(20 * 730 / 26 + 3, 6 * 560 / 8 + 3)};
        for (std::int32_t earlier = 0; earlier < state; ++earlier) EXPECT_NE(seen[state], seen[earlier]) << state;
    }
}

TEST_F(StripStandinsTest, TheBarsTapByClickAndByUpdate) {
    auto& states = model::ViewStates::sharedInstance();
    ViewSelectionView selector(&root);
    selector.setGeometry(0, 85, 110, 684);
    std::vector<std::int32_t> views;
    selector.setTapHandler([&](std::int32_t v) { views.push_back(v); });
    QTest::mouseClick(&selector, Qt::LeftButton, {}, selector.buttonRect(6).center());
    QTest::mouseClick(&selector, Qt::LeftButton, {}, selector.buttonRect(6).center());  // already selected
    QTest::mouseClick(&selector, Qt::LeftButton, {}, selector.buttonRect(2).center());
    states.setSelectedView(2);
    selector.update();  // already selected: nothing
    selector.setShouldUpdateSelectedButton(true);
    selector.update();  // the flag lets it through, once
    EXPECT_FALSE(selector.shouldUpdateSelectedButton());
    states.setSelectedView(8);
    selector.update();
    EXPECT_EQ(views, (std::vector<std::int32_t>{6, 2, 2, 8}));
    EXPECT_EQ(selector.selectedItem(), 8);

    // Each bar answers only its own items, the remembered one on update.
    struct Bar {
        std::int32_t type;
        std::function<void(std::int64_t)> remember;
        std::int64_t remembered;
        std::int32_t clicked, foreign;
    } const bars[] = {
        {0, [&](std::int64_t i) { states.setPhraseEditSubMenu(i); }, 3, 4, 5},
        {1, [&](std::int64_t i) { states.setSectionEditSubMenu(i); }, 7, 5, 4},
        {2, [&](std::int64_t i) { states.setEffectSubMenu(i); }, 12, 9, 8},
    };
    for (const Bar& b : bars) {
        SubMenuView bar(b.type, &root);
        std::vector<std::int32_t> items;
        bar.setTapHandler([&](std::int32_t i) { items.push_back(i); });
        b.remember(b.remembered);
        bar.update();
        QTest::mouseClick(&bar, Qt::LeftButton, {}, bar.buttonRect(b.clicked).center());
        bar.tapItem(b.foreign);
        EXPECT_EQ(items, (std::vector<std::int32_t>{static_cast<std::int32_t>(b.remembered), b.clicked})) << b.type;
        EXPECT_TRUE(bar.buttonRect(b.foreign).isNull()) << b.type;
        EXPECT_EQ(bar.calls().front(), "setTapHandler");
        EXPECT_EQ(bar.calls()[1], "update");
    }
}

TEST_F(StripStandinsTest, TheSubMenuBarSizesItselfForTheDevice) {
    struct Case {
        model::DeviceClass device;
        QSize size;
    } const cases[] = {
        {model::DeviceClass::Tablet, {172, 560}},
        {model::DeviceClass::Phone, {95, 270}},
        {model::DeviceClass::ShortPhone, {79, 270}},
    };
    for (const Case& c : cases) {
        model::setDeviceClass(c.device);
        SubMenuView bar(1, &root);
        EXPECT_EQ(bar.size(), c.size);
    }
}

TEST_F(StripStandinsTest, GridScreenshot) {
    PhraseView grid(nullptr);
    grid.setGeometry(0, 0, 730, 560);
    // Each part's phrases in its own colour: some idle, one playing, one waiting, one active.
    for (std::int64_t section = 0; section < 26; ++section) {
        for (std::int64_t part = 0; part < 8; ++part) {
            const std::int64_t p = part + 8 * section;
            grid.updatePhraseCellImages(p, part);
            if ((section * 3 + part) % 4 != 0 && section < 12) grid.setPhraseButtonState(p, 1);
        }
    }
    grid.setPhraseButtonState(0 + 8 * 1, 4);
    grid.setPhraseButtonState(2 + 8 * 3, 3);
    grid.setPhraseButtonState(5 + 8 * 2, 2);
    const QImage image = grid.grab().toImage();
    ASSERT_TRUE(image.save(QString::fromStdString(app::testing::screenshotPath("standins-grid.png").string())));
    EXPECT_EQ(image.size(), QSize(730, 560));
}

}  // namespace
}  // namespace nw::mainscreen::standin
