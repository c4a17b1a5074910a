// The section panels and their shared chord lane on the live model: the lane
// draws the current section's valid chords and its length, the chord panel
// makes the lane and the settings panel borrows it, the keyboard button asks
// for the chord keyboard, and the settings write the section.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>
#include <map>

#include "app/controls/knobs/CustomButton.h"
#include "model/AppModel.h"
#include "model/ModelManager.h"
#include "model/SectionModel.h"
#include "panels/SectionChordFlowView.h"
#include "panels/SectionEditChordView.h"
#include "panels/SectionEditOtherView.h"
#include "support/PanelTestSupport.h"

namespace nw::panels {
namespace {

using testing::NoticeRecorder;

model::SectionModel& section(std::int32_t s) { return *model::ModelManager::sharedManager().sectionModelAtIndex(s); }

// Section 4 current, 8 beats long, with Am at beat 0, F at beat 4 and G on
// beat 12 (past its end); every other slot invalid.
void prepareSectionFour() {
    model::ModelManager::sharedManager().appModel().setCrSection(4);
    // Root and type of the valid slots (type 8: minor).
    const std::map<int, std::pair<int, int>> valid{{0, {9, 8}}, {4, {5, 0}}, {12, {7, 0}}};
    plist::Array chords;
    for (int slot = 0; slot < model::kSectionChordSlots; ++slot) {
        plist::Dictionary c = model::defaultSectionChord(slot);
        const auto v = valid.find(slot);
        c.insert_or_assign("isValid", plist::Value(v != valid.end()));
        if (v != valid.end()) {
            c.insert_or_assign("root", plist::Value(v->second.first));
            c.insert_or_assign("type", plist::Value(v->second.second));
        }
        chords.emplace_back(std::move(c));
    }
    section(4).setSectionChords(chords);
    section(4).setSectionLength(8);
}

class SectionPanelsTest : public testing::PanelTest {};

TEST_F(SectionPanelsTest, TheLaneDrawsTheCurrentSectionsValidChordsAndItsLength) {
    prepareSectionFour();
    SectionEditChordView panel;
    panel.setGeometry(282, 62, 730, 695);
    panel.embedChordFlowView();
    panel.update();
    SectionChordFlowView* lane = panel.chordFlowView();
    ASSERT_NE(lane, nullptr);
    ASSERT_EQ(lane->chords().size(), 3u);
    EXPECT_EQ(lane->chords()[0].beat, 0);
    EXPECT_EQ(lane->chords()[1].beat, 4);
    EXPECT_EQ(lane->chords()[2].beat, 12);
    EXPECT_EQ(lane->chords()[1].label, "F");
    EXPECT_EQ(lane->highlightedBeats(), 8);
    EXPECT_EQ(lane->visibleBeats(), 8) << "two 4/4 measures";
    EXPECT_EQ(panel.chordText(), QStringLiteral("Am | F")) << "the chords within the section";

    // The length alone moves the highlighted area, not the chords.
    section(4).setSectionLength(16);
    lane->updateHighlightedArea();
    EXPECT_EQ(lane->highlightedBeats(), 16);
    EXPECT_EQ(lane->visibleBeats(), 16);
    EXPECT_EQ(lane->chords().size(), 3u);
}

TEST_F(SectionPanelsTest, TheLaneGoesToWhicheverPanelHoldsIt) {
    auto chordPanel = std::make_unique<SectionEditChordView>();
    auto otherPanel = std::make_unique<SectionEditOtherView>();
    EXPECT_EQ(otherPanel->chordFlowView(), nullptr) << "the settings panel makes no lane";
    SectionChordFlowView* lane = chordPanel->chordFlowView();
    ASSERT_NE(lane, nullptr);
    EXPECT_EQ(lane->parentWidget(), chordPanel.get());

    otherPanel->setChordFlowView(lane);
    EXPECT_EQ(lane->parentWidget(), chordPanel.get()) << "handing over does not move it";
    otherPanel->embedChordFlowView();
    EXPECT_EQ(lane->parentWidget(), otherPanel.get());
    EXPECT_EQ(chordPanel->chordFlowView(), lane) << "still the one lane";
    chordPanel->embedChordFlowView();
    EXPECT_EQ(lane->parentWidget(), chordPanel.get());

    // Freed with the panel holding it, the chord panel makes a new one.
    otherPanel->embedChordFlowView();
    otherPanel.reset();
    SectionChordFlowView* fresh = chordPanel->chordFlowView();
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->parentWidget(), chordPanel.get());
}

TEST_F(SectionPanelsTest, TheKeyboardButtonAsksForTheChordKeyboard) {
    SectionEditChordView panel;
    NoticeRecorder notices({"show_sectionChord_keyboard"});
    testing::click(panel.keyboardButton());
    ASSERT_EQ(notices.heard.size(), 1u);
    EXPECT_EQ(notices.heard[0].name, "show_sectionChord_keyboard");
}

TEST_F(SectionPanelsTest, TheSettingsShowAndWriteTheCurrentSection) {
    prepareSectionFour();
    section(4).setSectionName(std::string("Verse"));
    section(4).setCategory(2);
    SectionEditOtherView panel;
    panel.setGeometry(282, 62, 730, 695);
    panel.update();
    EXPECT_EQ(panel.nameField().text(), QStringLiteral("Verse"));
    EXPECT_EQ(panel.categoryStepper().shownValue(), 2);
    EXPECT_EQ(panel.lengthStepper().shownValue(), 2);
    EXPECT_EQ(panel.lengthStepper().shownText(), QStringLiteral("2 bars"));
    EXPECT_EQ(panel.chordLabelText(), QStringLiteral("Am"));

    testing::stepUp(panel.lengthStepper().stepper());
    time_.advance(1);
    EXPECT_EQ(section(4).sectionLength(), 12) << "three 4/4 measures";
    testing::stepDown(panel.categoryStepper().stepper());
    time_.advance(1);
    EXPECT_EQ(section(4).category(), 1);
    panel.nameField().setText(QStringLiteral("Chorus"));
    emit panel.nameField().editingFinished();
    ASSERT_TRUE(section(4).sectionName().has_value());
    EXPECT_EQ(*section(4).sectionName(), "Chorus");
    EXPECT_FALSE(section(3).sectionName().has_value() && *section(3).sectionName() == "Chorus");
}

}  // namespace
}  // namespace nw::panels
