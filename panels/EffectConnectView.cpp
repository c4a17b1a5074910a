/*
 * Builds the routing page from a table of three columns and keeps its controls in step with the
 * effect model. A moved control goes through its writer into the model, while the update methods
 * read the model and show the value. Knobs are stored by RoutingKnob and steppers by block number,
 * not by their place on the page, so an update finds its control directly. Each knob's rule
 * supplies its caption, read, write and pan flag, so both directions go through the same rule.
 */
#include "panels/EffectConnectView.h"

#include "model/EffectModel.h"
#include "model/ModelManager.h"
#include "panels/logic/ValueTexts.h"

namespace nw::panels {

namespace {

// Asks the manager on each call instead of keeping a reference, so a writer that runs much later
// still reaches the model the manager has then.
model::EffectModel& effects() { return model::ModelManager::sharedManager().effectModel(); }

// The page's three columns, left to right, and what stands in each.
struct Column {
    std::int64_t block;
    const char* title;
    std::vector<RoutingKnob> knobs;
};

// Built once on first use and kept until the program ends, so references into it stay valid. Each
// knob below kRoutingKnobCount needs a place here: one left out would stay null in knobs_, and
// update() would dereference it.
const std::array<Column, 3>& columns() {
    static const std::array<Column, 3> table{{
        {model::kEffectBlockVariation, "VARIATION",
         {RoutingKnob::ReturnVariation, RoutingKnob::VariationPan, RoutingKnob::VariationToChorus,
          RoutingKnob::VariationToReverb}},
        {model::kEffectBlockChorus, "CHORUS",
         {RoutingKnob::ReturnChorus, RoutingKnob::ChorusPan, RoutingKnob::ChorusToReverb}},
        {model::kEffectBlockReverb, "REVERB", {RoutingKnob::ReturnReverb, RoutingKnob::ReverbPan}},
    }};
    return table;
}

}  // namespace

EffectConnectView::EffectConnectView(QWidget* parent) : PanelBase(QStringLiteral("EFFECT ROUTING"), parent) {
    for (std::size_t c = 0; c < columns().size(); ++c) {
        const Column& column = columns()[c];
        // Columns start 240 apart, at x = 10, 250 and 490 before scaling.
        const int x = 10 + static_cast<int>(c) * 240;
        addCaption(QString::fromLatin1(column.title), scaled(x, 48, 230, 26));
        // The stepper counts positions in the block's type list, so its last value is one less
        // than the count: five types run from 0 to 4.
        auto* type = new PanelStepper(QStringLiteral("TYPE"), 0, effectTypeCount(column.block) - 1,
                                      scaled(x + 15, 80, 200, 74), this);
        const std::int64_t block = column.block;
        // The block is captured by value because the rule outlives this loop. A position without a
        // name shows as empty text.
        type->setTextRule([block](std::int64_t t) {
            return QString::fromStdString(model::EffectModel::typeNameStringFromEffectBlock(block, t).value_or(""));
        });
        type->setWriter([block](std::int64_t t) { setEffectTypeIndex(effects(), block, t); });
        // Goes by block number: the leftmost column, variation, lands in slot 2 and the rightmost,
        // reverb, in slot 0.
        types_[static_cast<std::size_t>(block)] = type;
        for (std::size_t k = 0; k < column.knobs.size(); ++k) {
            const RoutingKnob which = column.knobs[k];
            const RoutingKnobRule& rule = routingKnobRule(which);
            auto* knob = new PanelKnob(QString::fromLatin1(rule.caption), ValueScale{0, 127},
                                       scaled(x + 55, 170 + static_cast<int>(k) * 120, 120, 110), this);
            knob->setWriter([which](std::int64_t v) { routingKnobRule(which).write(effects(), v); });
            if (rule.pan) knob->setTextRule([](std::int64_t v) { return QString::fromStdString(panText(v)); });
            knobs_[static_cast<std::size_t>(which)] = knob;
        }
    }
}

void EffectConnectView::update() {
    for (std::size_t k = 0; k < kRoutingKnobCount; ++k) updateKnob(static_cast<RoutingKnob>(k));
    for (std::int64_t block = 0; block < 3; ++block) updateTypeOfBlock(block);
}

void EffectConnectView::updateReturnVariation() { updateKnob(RoutingKnob::ReturnVariation); }
void EffectConnectView::updateReturnChorus() { updateKnob(RoutingKnob::ReturnChorus); }
void EffectConnectView::updateReturnReverb() { updateKnob(RoutingKnob::ReturnReverb); }
void EffectConnectView::updateVariationPan() { updateKnob(RoutingKnob::VariationPan); }
void EffectConnectView::updateChorusPan() { updateKnob(RoutingKnob::ChorusPan); }
void EffectConnectView::updateReverbPan() { updateKnob(RoutingKnob::ReverbPan); }
void EffectConnectView::updateVariationToChorus() { updateKnob(RoutingKnob::VariationToChorus); }
void EffectConnectView::updateVariationToReverb() { updateKnob(RoutingKnob::VariationToReverb); }
void EffectConnectView::updateChorusToReverb() { updateKnob(RoutingKnob::ChorusToReverb); }
void EffectConnectView::updateVariationType() { updateTypeOfBlock(model::kEffectBlockVariation); }
void EffectConnectView::updateChorusType() { updateTypeOfBlock(model::kEffectBlockChorus); }
void EffectConnectView::updateReverbType() { updateTypeOfBlock(model::kEffectBlockReverb); }

void EffectConnectView::updateAllKnobSettings() {
    for (PanelKnob* k : knobs_) k->applyOperationSetting();
}

void EffectConnectView::updateKnob(RoutingKnob which) {
    knobAt(which).showValue(routingKnobRule(which).read(effects()));
}

// The stepper shows a position in the type list, so the model's type is turned into an index
// first, the reverse of what setEffectTypeIndex() does in the writer.
void EffectConnectView::updateTypeOfBlock(std::int64_t block) {
    typeStepperAt(block).showValue(effectTypeIndex(effects(), block));
}

}  // namespace nw::panels
