/*
 * Edits the sound and mixer settings of one track model through a table of sliders, two switches
 * and a pitch-bend stepper. setTrackModel() picks the model, and a call to update() then has to
 * bring its values to the screen. The callbacks read track_ when they run, so one set of controls
 * serves whichever track is set, and without a track they write nothing. The recording variant has
 * the same controls and adds a lamp for the recording state.
 */
#include "panels/PartEditView.h"

#include <QLabel>

#include "app/controls/knobs/CustomButton.h"
#include "model/CommonModel.h"
#include "model/ModelManager.h"
#include "model/TrackModel.h"
#include "panels/logic/ValueTexts.h"
#include "sequencer/SongTrackRec.h"

namespace nw::panels {

namespace {

// An index into partSliders(), so it has to follow if that table's order changes; it picks the
// slider that shows pan text in place of a number.
constexpr std::int32_t kPanSlider = 9;
constexpr std::int64_t kPitchBendRangeLimit = 24;

// The part of a part model, by its place among the live models; -1 for none.
std::int64_t partIndexOf(const model::TrackModel* track) {
    if (track == nullptr) return -1;
    auto& models = model::ModelManager::sharedManager();
    // Compares addresses, so a model that is no longer among the manager's eight gives -1; the
    // page then has no part number and its sliders report no touch.
    for (std::int32_t part = 0; part < 8; ++part)
        if (models.trackModelAtIndex(part) == track) return part;
    return -1;
}

}  // namespace

PartEditView::PartEditView(bool forRecording, QWidget* parent)
    : PanelBase(forRecording ? QStringLiteral("REC PART") : QStringLiteral("PART EDIT"), parent),
      forRecording_(forRecording) {
    // Two rows: the sound (sliders 0-7) above, the mixer (8-14) below with
    // the switches and the pitch-bend range beside it.
    const auto& table = partSliders();
    for (std::size_t i = 0; i < table.size(); ++i) {
        // Slider 9 falls in row 1, column 1, at x = 78 and y = 310 before scaling.
        const int row = i < 8 ? 0 : 1;
        const int column = static_cast<int>(i < 8 ? i : i - 8);
        auto* slider = new PanelSlider(QString::fromLatin1(table[i].caption), ValueScale{0, 127}, true,
                                       scaled(10 + column * 68, 48 + row * 262, 64, 250), this);
        const auto index = static_cast<std::int32_t>(i);
        // The index is captured by value, but track_ is read through this when the slider moves,
        // so a later setTrackModel() needs no new wiring.
        slider->setWriter([this, index](std::int64_t v) {
            if (track_) partSliders()[static_cast<std::size_t>(index)].write(*track_, v);
        });
        slider->setTouchSource([this, index] { return touchOf(index); });
        if (index == kPanSlider) slider->setTextRule([](std::int64_t v) { return QString::fromStdString(panText(v)); });
        sliders_[i] = slider;
    }
    portamento_ = addButton(QStringLiteral("PORTAMENTO"), scaled(560, 60, 150, 44), [this] {
        // The click only flips the model's switch; the button's selected look is set in
        // updatePortamentoButton().
        if (track_) track_->setPortamentSwitch(!track_->portamentSwitch());
    });
    monoPoly_ = addButton(QStringLiteral("POLY"), scaled(560, 120, 150, 44), [this] {
        if (track_) track_->setMonoPoly(!track_->monoPoly());
    });
    pitchBendRange_ = new PanelStepper(QStringLiteral("PB RANGE"), -kPitchBendRangeLimit, kPitchBendRangeLimit,
                                       scaled(560, 190, 150, 70), this);
    pitchBendRange_->setTextRule([](std::int64_t v) { return QString::fromStdString(signedText(v)); });
    pitchBendRange_->setWriter([this](std::int64_t v) {
        if (track_) track_->setPitchBendRange(v);
    });
    // Only the recording page gets a lamp, which is why updateWithRecState() tests recLamp_ for
    // null.
    if (forRecording_) {
        recLamp_ = addCaption(QString(), scaled(560, 280, 150, 30));
    }
    updateAllSliderSettings();
}

// Keeps a bare pointer and takes no ownership, so the model has to stay alive until another one,
// or null, is set.
void PartEditView::setTrackModel(model::TrackModel* track) { track_ = track; }

void PartEditView::update() {
    const std::int64_t part = partIndexOf(track_);
    setSubtitle(part < 0 ? QString() : QStringLiteral("PART %1").arg(part + 1));
    // With no track set, this and the three calls after it change nothing, so the controls keep
    // the values they last showed; only the subtitle is emptied.
    for (std::int32_t i = 0; i < static_cast<std::int32_t>(kPartSliderCount); ++i) updateSlider(i);
    updatePortamentoButton();
    updateMonoPolyButton();
    updatePitchBendRange();
}

void PartEditView::updateSlider(std::int32_t slider) {
    if (slider < 0 || slider >= static_cast<std::int32_t>(kPartSliderCount) || track_ == nullptr) return;
    sliders_[static_cast<std::size_t>(slider)]->showValue(partSliders()[static_cast<std::size_t>(slider)].read(*track_));
}

void PartEditView::updatePortamentoButton() {
    if (track_) portamento_->setSelected(track_->portamentSwitch());
}

void PartEditView::updateMonoPolyButton() {
    if (track_ == nullptr) return;
    // A true monoPoly() means poly. The button is lit for mono, so its text and its light change
    // together.
    monoPoly_->setText(track_->monoPoly() ? QStringLiteral("POLY") : QStringLiteral("MONO"));
    monoPoly_->setSelected(!track_->monoPoly());
}

void PartEditView::updatePitchBendRange() {
    if (track_) pitchBendRange_->showValue(track_->pitchBendRange());
}

void PartEditView::updateAllSliderSettings() {
    for (PanelSlider* s : sliders_) s->applyOperationSetting();
}

void PartEditView::updateWithRecState(std::int32_t state) {
    // The state is stored on both kinds of page, before the test for the lamp.
    recState_ = state;
    if (recLamp_ == nullptr) return;
    // Any state other than recording and standby empties the lamp's text.
    recLamp_->setText(state == sequencer::kRecStateRecording ? QStringLiteral("● REC")
                      : state == sequencer::kRecStateStandby ? QStringLiteral("STANDBY")
                                                             : QString());
}

// A touch is reported only if the slider has a control number, the track is among the live models
// and its part has a channel of 0 or more. The slider index is not checked; the constructor passes
// only indices of the table.
std::optional<TouchedControl> PartEditView::touchOf(std::int32_t slider) const {
    const auto number = partSliders()[static_cast<std::size_t>(slider)].controlNumber;
    const std::int64_t part = partIndexOf(track_);
    if (!number || part < 0) return std::nullopt;
    const std::int64_t channel = model::ModelManager::sharedManager().commonModel().channelOfTrackAtIndex(part);
    if (channel < 0) return std::nullopt;
    return TouchedControl{channel, *number};
}

}  // namespace nw::panels
