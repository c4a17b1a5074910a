// The effect routing page and the effect block page on the live effect
// model: each routing knob writes and shows its own value, the type
// steppers write a block's type, and the block page shows the block the
// effect sub-menu chose, its named parameters with their ranges, and writes
// one parameter of that block only.
#include <gtest/gtest.h>

#include "app/controls/knobs/CustomKnob.h"
#include "app/controls/knobs/CustomSlider.h"
#include "model/EffectModel.h"
#include "model/ModelManager.h"
#include "model/ViewStates.h"
#include "panels/EffectConnectView.h"
#include "panels/EffectVarChoRevView.h"
#include "support/PanelTestSupport.h"

namespace nw::panels {
namespace {

// Drives the two effect pages with simulated touches against the one shared effect model and
// checks both directions: a touch must change exactly one model value, and a model change must
// appear on the page after the matching update call. The routing test runs from a table that ties
// each knob to its getter, setter and page update. Model and view state are singletons that
// outlive a page, so expectations come from snapshots or from values the test has just set.
model::EffectModel& effects() { return model::ModelManager::sharedManager().effectModel(); }

struct RoutingCase {
    RoutingKnob knob;
    const std::int64_t& (model::EffectModel::*value)() const;
    void (model::EffectModel::*set)(std::int64_t);
    void (EffectConnectView::*update)();
};

using E = model::EffectModel;
using V = EffectConnectView;
// Row order is also the index order of routingValues(), so element i of its result belongs to
// kRouting[i]. The four columns of a row must name the same value, or a pass would turn one knob
// and check another.
const RoutingCase kRouting[] = {
    {RoutingKnob::ReturnVariation, &E::efxReturnVar, &E::setEfxReturnVar, &V::updateReturnVariation},
    {RoutingKnob::ReturnChorus, &E::efxReturnCho, &E::setEfxReturnCho, &V::updateReturnChorus},
    {RoutingKnob::ReturnReverb, &E::efxReturnRev, &E::setEfxReturnRev, &V::updateReturnReverb},
    {RoutingKnob::VariationPan, &E::efxVarPan, &E::setEfxVarPan, &V::updateVariationPan},
    {RoutingKnob::ChorusPan, &E::efxChoPan, &E::setEfxChoPan, &V::updateChorusPan},
    {RoutingKnob::ReverbPan, &E::efxRevPan, &E::setEfxRevPan, &V::updateReverbPan},
    {RoutingKnob::VariationToChorus, &E::efxVarToCho, &E::setEfxVarToCho, &V::updateVariationToChorus},
    {RoutingKnob::VariationToReverb, &E::efxVarToRev, &E::setEfxVarToRev, &V::updateVariationToReverb},
    {RoutingKnob::ChorusToReverb, &E::efxChoToRev, &E::setEfxChoToRev, &V::updateChorusToReverb},
};

std::vector<std::int64_t> routingValues() {
    std::vector<std::int64_t> out;
    for (const RoutingCase& c : kRouting) out.push_back((effects().*c.value)());
    return out;
}

class EffectPagesTest : public testing::PanelTest {
protected:
    void TearDown() override {
        // The block page test leaves 12 in the shared ViewStates. Resetting it here rather than at
        // the end of that test also covers the early return of a failed ASSERT.
        model::ViewStates::sharedInstance().setEffectSubMenu(9);
        PanelTest::TearDown();
    }
};

TEST_F(EffectPagesTest, EachRoutingKnobWritesAndShowsItsOwnValue) {
    EffectConnectView page;
    page.setGeometry(282, 62, 730, 695);
    for (const RoutingCase& c : kRouting) (effects().*c.set)(0);
    page.update();
    for (std::size_t i = 0; i < std::size(kRouting); ++i) {
        const RoutingCase& c = kRouting[i];
        SCOPED_TRACE(i);
        std::vector<std::int64_t> expected = routingValues();
        // Each pass ends by setting its own value back to 0, so the other entries are 0 here: for
        // i = 2 the list is 0, 0, 64 and six more zeros. A knob wired to a neighbour's value fails
        // on two entries.
        expected[i] = 64;
        testing::dragKnobUp(page.knobAt(c.knob).knob(), 100);
        EXPECT_EQ(routingValues(), expected);
        time_.advance(1);
        (effects().*c.set)(21);
        // The setter alone must leave the page as it was. 21 differs from the 64 just dragged in,
        // so the check after the update cannot pass on a leftover value.
        EXPECT_NE(page.knobAt(c.knob).shownValue(), 21);
        (page.*c.update)();
        EXPECT_EQ(page.knobAt(c.knob).shownValue(), 21);
        (effects().*c.set)(0);
        (page.*c.update)();
    }
}

TEST_F(EffectPagesTest, TheTypeSteppersWriteAndShowEachBlocksType) {
    EffectConnectView page;
    page.setGeometry(282, 62, 730, 695);
    page.update();
    struct Case {
        std::int64_t block;
        void (EffectConnectView::*update)();
    };
    for (const Case& c : {Case{model::kEffectBlockReverb, &V::updateReverbType},
                          Case{model::kEffectBlockChorus, &V::updateChorusType},
                          Case{model::kEffectBlockVariation, &V::updateVariationType}}) {
        SCOPED_TRACE(c.block);
        // Reverb, chorus, variation is the order of the block numbers 0, 1, 2, so the block
        // constant of a case indexes these arrays directly. Reordering the entries would compare
        // the wrong blocks.
        const std::int64_t before[3] = {effects().efxRevTypeIndex(), effects().efxChoTypeIndex(),
                                        effects().efxVarTypeIndex()};
        testing::stepUp(page.typeStepperAt(c.block).stepper());
        time_.advance(1);
        const std::int64_t after[3] = {effects().efxRevTypeIndex(), effects().efxChoTypeIndex(),
                                       effects().efxVarTypeIndex()};
        // Stepping the chorus (block 1) from types r, c, v must give r, c + 1, v. The starting
        // type therefore needs a successor in its block.
        for (std::int64_t b = 0; b < 3; ++b)
            EXPECT_EQ(after[b], before[b] + (b == c.block ? 1 : 0)) << "block " << b;
        (page.*c.update)();
        EXPECT_EQ(page.typeStepperAt(c.block).shownText(),
                  QString::fromStdString(*E::typeNameStringFromEffectBlock(c.block, after[c.block])));
    }
}

TEST_F(EffectPagesTest, TheBlockPageShowsTheChosenBlockAndWritesOneOfItsParameters) {
    effects().setEfxVarTypeIndex(9);  // the tempo delay, with parameters of its own
    effects().setEfxChoTypeIndex(1);
    struct Case {
        std::int64_t subMenu;
        std::int64_t block;
    };
    // Sub-menus 10, 11 and 12 run against the block numbers 2, 1 and 0, so the block is 12 minus
    // the sub-menu.
    for (const Case& c : {Case{10, model::kEffectBlockVariation}, Case{11, model::kEffectBlockChorus},
                          Case{12, model::kEffectBlockReverb}}) {
        SCOPED_TRACE(c.subMenu);
        // Chosen before the page is built, and a new page is built for each case, so nothing shown
        // can remain from the previous block.
        model::ViewStates::sharedInstance().setEffectSubMenu(c.subMenu);
        EffectVarChoRevView page;
        page.setGeometry(282, 62, 730, 695);
        page.update();
        EXPECT_EQ(page.shownBlock(), c.block);
        // Variation and chorus have the types set at the top of the test; the reverb keeps
        // whatever type the model holds, so it is read back.
        const std::int64_t type = c.block == 2 ? 9 : c.block == 1 ? 1 : effects().efxRevTypeIndex();
        EXPECT_EQ(page.typeStepper().shownValue(), type);
        std::int32_t named = -1;
        for (std::int32_t i = 0; i < 16; ++i) {
            const auto name = E::paramNameStringFromEffectBlock(c.block, type, i);
            // isHidden() reads the slider's own hidden flag. isVisible() would be false for every
            // slider, because the page itself is never shown.
            EXPECT_EQ(!page.parameterSlider(i).isHidden(), name.has_value()) << "parameter " << i;
            if (name && named < 0) named = i;
        }
        // The index is used for lookups and slider access below, so a type without any named
        // parameter has to end the test here instead of passing on -1.
        ASSERT_GE(named, 0);
        const std::int64_t lo = E::minimumValueFromEffectBlock(c.block, type, named);
        const std::int64_t hi = E::maximumValueFromEffectBlock(c.block, type, named);
        EXPECT_EQ(page.parameterSlider(named).scale().minimum, lo);
        EXPECT_EQ(page.parameterSlider(named).scale().maximum, hi);
        // Snapshot of all 48 values, 16 for each of the 3 blocks, taken before the touch so that a
        // write to the wrong block or the wrong index shows up.
        std::vector<std::int64_t> before[3];
        for (std::int64_t b = 0; b < 3; ++b)
            for (std::int64_t i = 0; i < 16; ++i) before[b].push_back(effects().valueOfParameterAtIndex(i, b));
        testing::pressSlider(page.parameterSlider(named).slider(), 1.0);
        for (std::int64_t b = 0; b < 3; ++b)
            for (std::int64_t i = 0; i < 16; ++i)
                EXPECT_EQ(effects().valueOfParameterAtIndex(i, b), b == c.block && i == named ? hi : before[b][i])
                    << "block " << b << " parameter " << i;
        // Shown after its update, with the type's value text.
        effects().setValue(lo, named, c.block);
        // The press left the parameter at hi, so showing lo proves that the update read the model
        // again, provided the range has more than one value.
        page.updateParameterAtIndex(named);
        EXPECT_EQ(page.parameterSlider(named).shownValue(), lo);
        time_.advance(1);
    }
}

}  // namespace
}  // namespace nw::panels
