/*
 * Shows one effect block at a time, reusing one type stepper and sixteen sliders for variation,
 * chorus and reverb. update() takes the block from the shared view state, and updateType() then
 * fits names, ranges and values to that block's current type. The callbacks read block_ when they
 * run, so changing the page redirects them without new wiring. Moved controls write to the effect
 * model, and the update methods bring its values back to the screen.
 */
#include "panels/EffectVarChoRevView.h"

#include "model/EffectModel.h"
#include "model/ModelManager.h"
#include "model/ViewStates.h"
#include "panels/logic/EffectRouting.h"

namespace nw::panels {

namespace {

model::EffectModel& effects() { return model::ModelManager::sharedManager().effectModel(); }

// The effect sub-menu's pages: 10 variation, 11 chorus, 12 reverb.
std::int64_t blockOfSubMenu(std::int64_t subMenu) {
    // Every number other than 11 and 12 gives variation, so an unexpected page number still ends
    // in a valid block.
    switch (subMenu) {
        case 11: return model::kEffectBlockChorus;
        case 12: return model::kEffectBlockReverb;
        default: return model::kEffectBlockVariation;
    }
}

const char* blockTitle(std::int64_t block) {
    return block == model::kEffectBlockReverb ? "REVERB" : block == model::kEffectBlockChorus ? "CHORUS" : "VARIATION";
}

}  // namespace

EffectVarChoRevView::EffectVarChoRevView(QWidget* parent) : PanelBase(QStringLiteral("EFFECT"), parent) {
    // The range 0 to 0 only fills the place until updateType() sets the one that fits the block.
    type_ = new PanelStepper(QStringLiteral("TYPE"), 0, 0, scaled(10, 48, 260, 74), this);
    type_->setTextRule([this](std::int64_t t) {
        return QString::fromStdString(model::EffectModel::typeNameStringFromEffectBlock(block_, t).value_or(""));
    });
    type_->setWriter([this](std::int64_t t) { setEffectTypeIndex(effects(), block_, t); });
    for (std::int32_t i = 0; i < 16; ++i) {
        // Two rows of eight: parameter 10 falls in row 1, column 2, at x = 186 and y = 410 before
        // scaling.
        const int row = i / 8, column = i % 8;
        auto* slider = new PanelSlider(QString(), ValueScale{0, 127}, true,
                                       scaled(10 + column * 88, 130 + row * 280, 84, 270), this);
        slider->setWriter([this, i](std::int64_t v) { effects().setValue(v, i, block_); });
        slider->setTextRule([this, i](std::int64_t v) {
            // The text depends on the current type as well as the block, so the type is looked up
            // each time. Where the model has no text, the plain number is shown.
            const std::int64_t type = effectTypeIndex(effects(), block_);
            if (auto text = model::EffectModel::paramValueStringFromEffectBlock(block_, type, i, v))
                return QString::fromStdString(*text);
            return QString::number(v);
        });
        params_[static_cast<std::size_t>(i)] = slider;
    }
    updateAllSliderSettings();
}

void EffectVarChoRevView::update() {
    // Comes first because the subtitle and updateType() both depend on block_.
    block_ = blockOfSubMenu(model::ViewStates::sharedInstance().effectSubMenu());
    setSubtitle(QString::fromLatin1(blockTitle(block_)));
    updateType();
}

void EffectVarChoRevView::updateType() {
    const std::int64_t type = effectTypeIndex(effects(), block_);
    // The range goes in before the value, so the new index is set against this block's types and
    // not those of the block shown before.
    type_->setRange(0, effectTypeCount(block_) - 1);
    type_->showValue(type);
    // The type decides each parameter's name, range and texts.
    for (std::int32_t i = 0; i < 16; ++i) {
        PanelSlider& s = *params_[static_cast<std::size_t>(i)];
        const auto name = model::EffectModel::paramNameStringFromEffectBlock(block_, type, i);
        // A parameter without a name is not used by this type, so its slider is hidden; it still
        // gets a scale and a value.
        s.setVisible(name.has_value());
        s.setCaption(QString::fromStdString(name.value_or("")));
        const std::int64_t lo = model::EffectModel::minimumValueFromEffectBlock(block_, type, i);
        const std::int64_t hi = model::EffectModel::maximumValueFromEffectBlock(block_, type, i);
        // Two limits of -1 count as no range, and a reversed pair cannot be used; both fall back
        // to 0 to 127. Limits of 1 and 40 are taken as they are, and so are -1 and 10, since only
        // the pair of -1 is special.
        s.setScale((lo == -1 && hi == -1) || hi < lo ? ValueScale{0, 127} : ValueScale{lo, hi});
        updateParameterAtIndex(i);
    }
}

void EffectVarChoRevView::updateParameterAtIndex(std::int32_t parameter) {
    // An index outside 0 to 15 is ignored, so callers need not filter it.
    if (parameter < 0 || parameter >= 16) return;
    params_[static_cast<std::size_t>(parameter)]->showValue(effects().valueOfParameterAtIndex(parameter, block_));
}

void EffectVarChoRevView::updateAllSliderSettings() {
    for (PanelSlider* s : params_) s->applyOperationSetting();
}

}  // namespace nw::panels
