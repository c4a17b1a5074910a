#include "panels/MixerView.h"

#include <QLabel>

#include "model/CommonModel.h"
#include "model/ModelManager.h"
#include "model/TrackModel.h"
#include "panels/logic/ValueTexts.h"

namespace nw::panels {

namespace {

constexpr int kStripWidth = 88;
constexpr int kKnobHeight = 100;

model::TrackModel* trackAt(std::int64_t part) {
    if (part < 0 || part >= static_cast<std::int64_t>(kMixerPartCount)) return nullptr;
    return model::ModelManager::sharedManager().trackModelAtIndex(static_cast<std::int32_t>(part));
}

std::array<std::int64_t, kMixerPartCount> rowsOfParts() {
    std::array<std::int64_t, kMixerPartCount> rows{};
    const model::CommonModel& common = model::ModelManager::sharedManager().commonModel();
    for (std::size_t part = 0; part < rows.size(); ++part)
        rows[part] = common.channelOfTrackAtIndex(static_cast<std::int64_t>(part));
    return rows;
}

}  // namespace

MixerView::MixerView(QWidget* parent) : PanelBase(QStringLiteral("MIXER"), parent) {
    for (std::size_t part = 0; part < kMixerPartCount; ++part) {
        names_[part] = addCaption(QString(), QRect());
        for (std::size_t k = 0; k < kMixerKnobCount; ++k) {
            const auto which = static_cast<MixerKnob>(k);
            const MixerKnobRule& rule = mixerKnobRule(which);
            auto* knob = new PanelKnob(QString::fromLatin1(rule.caption), ValueScale{0, 127},
                                       scaled(0, 0, kStripWidth - 8, kKnobHeight - 4), this);
            const auto p = static_cast<std::int64_t>(part);
            knob->setWriter([p, which](std::int64_t v) {
                if (model::TrackModel* t = trackAt(p)) mixerKnobRule(which).write(*t, v);
            });
            knob->setTouchSource([p, which]() -> std::optional<TouchedControl> {
                const std::int64_t channel =
                    model::ModelManager::sharedManager().commonModel().channelOfTrackAtIndex(p);
                if (channel < 0) return std::nullopt;
                return TouchedControl{channel, mixerKnobRule(which).controlNumber};
            });
            if (which == MixerKnob::Pan)
                knob->setTextRule([](std::int64_t v) { return QString::fromStdString(panText(v)); });
            knobs_[part][k] = knob;
        }
    }
    layoutStrips();
}

void MixerView::layoutStrips() {
    const auto rows = rowsOfParts();
    for (std::size_t strip = 0; strip < kMixerPartCount; ++strip) {
        const std::int64_t part = partOfStrip(rows, static_cast<std::int64_t>(strip));
        if (part < 0) continue;
        const int x = 4 + static_cast<int>(strip) * kStripWidth;
        names_[static_cast<std::size_t>(part)]->setGeometry(scaled(x, 44, kStripWidth - 8, 26));
        for (std::size_t k = 0; k < kMixerKnobCount; ++k)
            knobs_[static_cast<std::size_t>(part)][k]->move(scaled(x, 72 + static_cast<int>(k) * kKnobHeight, 1, 1).topLeft());
    }
}

void MixerView::update() {
    layoutStrips();
    for (std::size_t part = 0; part < kMixerPartCount; ++part) {
        const model::TrackModel* t = trackAt(static_cast<std::int64_t>(part));
        names_[part]->setText(t && t->trackName() ? QString::fromStdString(*t->trackName())
                                                  : QStringLiteral("PART %1").arg(part + 1));
        for (std::size_t k = 0; k < kMixerKnobCount; ++k) updateKnob(static_cast<std::int64_t>(part), static_cast<MixerKnob>(k));
    }
}

void MixerView::updateVolumeAtIndex(std::int64_t part) { updateKnob(part, MixerKnob::Volume); }
void MixerView::updatePanAtIndex(std::int64_t part) { updateKnob(part, MixerKnob::Pan); }
void MixerView::updateVariationSendAtIndex(std::int64_t part) { updateKnob(part, MixerKnob::VariationSend); }
void MixerView::updateChorusSendAtIndex(std::int64_t part) { updateKnob(part, MixerKnob::ChorusSend); }
void MixerView::updateReverbSendAtIndex(std::int64_t part) { updateKnob(part, MixerKnob::ReverbSend); }

void MixerView::updateAllKnobSettings() {
    for (auto& strip : knobs_)
        for (PanelKnob* k : strip) k->applyOperationSetting();
}

PanelKnob& MixerView::knobAt(std::int64_t part, MixerKnob which) {
    return *knobs_[static_cast<std::size_t>(part)][static_cast<std::size_t>(which)];
}

void MixerView::updateKnob(std::int64_t part, MixerKnob which) {
    const model::TrackModel* t = trackAt(part);
    if (t == nullptr) return;
    knobAt(part, which).showValue(mixerKnobRule(which).read(*t));
}

}  // namespace nw::panels
