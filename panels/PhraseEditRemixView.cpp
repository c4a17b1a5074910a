/*
 * Shows and edits the two remix slots of the current phrase, and marks the measure being played.
 * The slot table kSlots pairs each slot with its model getters and setters, so the same loops
 * build, refresh and write both. Edits go from a control through its slot's setter to whichever
 * phrase is current at that moment, and are dropped if there is none. Playback state and framed
 * measure come from the caller instead of the phrase; the state is remembered so that update() can
 * apply it again.
 */
#include "panels/PhraseEditRemixView.h"

#include <QLabel>
#include <QPainter>
#include <array>

#include "app/controls/knobs/CustomButton.h"
#include "model/AppUtility.h"
#include "model/PhraseModel.h"

namespace nw::panels {

namespace {

constexpr std::size_t kMeasureSwitches = 16;
constexpr std::int64_t kLastRemixType = 15;
// Variations count from 0, so 95 is the 96th; -1 stands for no variation.
constexpr std::int64_t kLastRemixVariation = 95;

// One remix slot's fields of the phrase model (slot 0 the first remix,
// slot 1 the second).
struct Slot {
    // Plain function pointers, filled by lambdas that capture nothing. Each takes the phrase as an
    // argument, so the table is tied to no particular phrase.
    std::int64_t (*type)(const model::PhraseModel&);
    void (*setType)(model::PhraseModel&, std::int64_t);
    std::int64_t (*variation)(const model::PhraseModel&);
    void (*setVariation)(model::PhraseModel&, std::int64_t);
    // Returns a reference into the phrase, so a caller that wants to change the array must copy it
    // first.
    const plist::Array& (*positions)(const model::PhraseModel&);
    void (*setPositions)(model::PhraseModel&, plist::Array);
};

using P = model::PhraseModel;
// Has static storage, which the writers and button actions rely on: they capture a reference to an
// entry and use it long after the constructor has returned.
const Slot kSlots[2] = {
    {[](const P& p) { return p.remixType(); }, [](P& p, std::int64_t v) { p.setRemixType(v); },
     [](const P& p) { return p.remixVariation(); }, [](P& p, std::int64_t v) { p.setRemixVariation(v); },
     [](const P& p) -> const plist::Array& { return p.remixPosition(); },
     [](P& p, plist::Array a) { p.setRemixPosition(std::move(a)); }},
    {[](const P& p) { return p.remix2Type(); }, [](P& p, std::int64_t v) { p.setRemix2Type(v); },
     [](const P& p) { return p.remix2Variation(); }, [](P& p, std::int64_t v) { p.setRemix2Variation(v); },
     [](const P& p) -> const plist::Array& { return p.remix2Position(); },
     [](P& p, plist::Array a) { p.setRemix2Position(std::move(a)); }},
};

// An entry that is missing or not a boolean counts as off. With an array of 4 entries, measure 9
// is off without being read.
bool switchOn(const plist::Array& positions, std::size_t measure) {
    return measure < positions.size() && positions[measure].boolValue().value_or(false);
}

// The frame drawn round the playing measure's switch.
class MeasureFrame : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setPen(QPen(QColor(0xff, 0xc0, 0x40), 3));
        // The inset keeps the 3-wide pen inside the widget, where it would otherwise be clipped. A
        // 100 by 50 widget draws its rectangle from (1, 1) with a size of 97 by 47.
        p.drawRect(rect().adjusted(1, 1, -2, -2));
    }
};

}  // namespace

// The first index of each array is the slot, 0 or 1. These are plain pointers, so deleting the
// struct doesn't delete the widgets.
struct PhraseEditRemixView::Controls {
    std::array<PanelStepper*, 2> type{};
    std::array<PanelStepper*, 2> variation{};
    std::array<std::array<app::CustomButton*, kMeasureSwitches>, 2> measures{};
    QLabel* state = nullptr;
    MeasureFrame* frame = nullptr;
};

PhraseEditRemixView::PhraseEditRemixView(QWidget* parent)
    : PanelBase(QStringLiteral("PHRASE REMIX"), parent), c_(new Controls) {
    c_->state = addCaption(QString(), scaled(560, 46, 160, 30));
    for (std::size_t s = 0; s < 2; ++s) {
        // The first slot's row starts at 80 and the second's at 340, before scaling.
        const int y = 80 + static_cast<int>(s) * 260;
        addCaption(QStringLiteral("REMIX %1").arg(s + 1), scaled(10, y, 120, 30));
        const Slot& slot = kSlots[s];
        c_->type[s] = new PanelStepper(QStringLiteral("TYPE"), 0, kLastRemixType, scaled(140, y, 160, 74), this);
        c_->type[s]->setWriter([&slot](std::int64_t v) {
            if (P* p = model::currentPhraseModel()) slot.setType(*p, v);
        });
        c_->variation[s] =
            new PanelStepper(QStringLiteral("VARIATION"), -1, kLastRemixVariation, scaled(320, y, 160, 74), this);
        // Shown counting from 1: -1 reads "OFF", 0 reads "1" and 95 reads "96".
        c_->variation[s]->setTextRule(
            [](std::int64_t v) { return v < 0 ? QStringLiteral("OFF") : QString::number(v + 1); });
        c_->variation[s]->setWriter([&slot](std::int64_t v) {
            if (P* p = model::currentPhraseModel()) slot.setVariation(*p, v);
        });
        for (std::size_t m = 0; m < kMeasureSwitches; ++m) {
            c_->measures[s][m] = addButton(QString::number(m + 1),
                                           scaled(10 + static_cast<int>(m) * 44, y + 100, 40, 44), [&slot, m] {
                P* p = model::currentPhraseModel();
                if (p == nullptr) return;
                // The switches are edited in a copy and handed back whole, so the change goes
                // through the model's setter.
                plist::Array positions = slot.positions(*p);
                // A short or empty array is padded with off entries, so that index m exists. A
                // longer one keeps its extra entries.
                if (positions.size() < kMeasureSwitches) positions.resize(kMeasureSwitches, plist::Value(false));
                positions[m] = plist::Value(!switchOn(positions, m));
                slot.setPositions(*p, std::move(positions));
            });
        }
    }
    c_->frame = new MeasureFrame(this);
    // The frame lies over the measure buttons, so it must let clicks through to them.
    c_->frame->setAttribute(Qt::WA_TransparentForMouseEvents);
    c_->frame->hide();
}

PhraseEditRemixView::~PhraseEditRemixView() { delete c_; }

void PhraseEditRemixView::update() {
    updateRemixButtonsSelection();
    updateMeasureSwitch();
    updateType();
    // Passing the remembered state again refreshes the text, and also hides a frame left over if
    // the phrase isn't playing.
    updatePlaybackStateWithTrackState(playbackState_);
}

void PhraseEditRemixView::updatePlaybackStateWithTrackState(std::int32_t state) {
    // Track states: 0 stopped, 1 waiting to start, 2 playing, 3 waiting to stop.
    playbackState_ = state;
    // State 3 still counts as playing, because the phrase sounds until the stop takes effect.
    c_->state->setText(state == 2 || state == 3 ? QStringLiteral("▶ PLAYING")
                       : state == 1             ? QStringLiteral("WAITING")
                                                : QString());
    if (state != 2 && state != 3) updateCurrentFramePositionWithMeasureIndex(-1);
}

// A negative measure hides the frame. Others wrap round the 16 switches: measure 18 gives index 2,
// the switch labelled 3.
void PhraseEditRemixView::updateCurrentFramePositionWithMeasureIndex(std::int64_t measure) {
    framedMeasure_ = measure;
    if (measure < 0) {
        c_->frame->hide();
        return;
    }
    const app::CustomButton* b = c_->measures[0][static_cast<std::size_t>(measure) % kMeasureSwitches];
    const app::CustomButton* b2 = c_->measures[1][static_cast<std::size_t>(measure) % kMeasureSwitches];
    // One frame spans both slots: the union of the two buttons in the same column, widened by 2 on
    // each side so that the line falls outside them.
    c_->frame->setGeometry(b->geometry().united(b2->geometry()).adjusted(-2, -2, 2, 2));
    c_->frame->show();
    c_->frame->raise();
}

// Refreshes the variation steppers; the measure buttons are handled by updateMeasureSwitch().
void PhraseEditRemixView::updateRemixButtonsSelection() {
    const P* p = model::currentPhraseModel();
    if (p == nullptr) return;
    for (std::size_t s = 0; s < 2; ++s) c_->variation[s]->showValue(kSlots[s].variation(*p));
}

void PhraseEditRemixView::updateMeasureSwitch() {
    const P* p = model::currentPhraseModel();
    if (p == nullptr) return;
    for (std::size_t s = 0; s < 2; ++s)
        for (std::size_t m = 0; m < kMeasureSwitches; ++m)
            c_->measures[s][m]->setSelected(switchOn(kSlots[s].positions(*p), m));
}

void PhraseEditRemixView::updateType() {
    const P* p = model::currentPhraseModel();
    if (p == nullptr) return;
    for (std::size_t s = 0; s < 2; ++s) c_->type[s]->showValue(kSlots[s].type(*p));
}

// The slot must be 0 or 1, as the index isn't checked; the same holds for the two accessors below,
// with measures from 0 to 15.
PanelStepper& PhraseEditRemixView::typeStepper(std::int32_t slot) { return *c_->type[static_cast<std::size_t>(slot)]; }
PanelStepper& PhraseEditRemixView::variationStepper(std::int32_t slot) {
    return *c_->variation[static_cast<std::size_t>(slot)];
}
app::CustomButton& PhraseEditRemixView::measureSwitch(std::int32_t slot, std::int32_t measure) {
    return *c_->measures[static_cast<std::size_t>(slot)][static_cast<std::size_t>(measure)];
}
QString PhraseEditRemixView::stateText() const { return c_->state->text(); }
// isHidden() reports the frame's own hidden flag, so this can be true while the panel itself isn't
// on screen.
bool PhraseEditRemixView::frameShown() const { return !c_->frame->isHidden(); }

}  // namespace nw::panels
