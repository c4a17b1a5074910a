/*
 * Builds a scrolling grid of part names and knobs and ties each knob to its part's track model.
 * The controls are created once, in the constructor, and stay stored by part number; layoutRows()
 * moves them to the display rows given by the common model's track positions. Knobs write to the
 * track models through their rules, and updateKnob() reads back through the same rules. Pitch and
 * content height come from the main screen's grid geometry, which keeps the rows level with the
 * part column.
 */
#include "panels/MixerView.h"

#include <QLabel>
#include <QPainter>
#include <QResizeEvent>
#include <cmath>
#include <optional>

#include "mainscreen/grid/GridLayout.h"
#include "model/AppUtility.h"
#include "model/CommonModel.h"
#include "model/ModelManager.h"
#include "model/TrackModel.h"
#include "model/ViewStates.h"
#include "panels/controls/PanelArt.h"
#include "panels/logic/MixerRows.h"
#include "panels/logic/ValueTexts.h"

namespace nw::panels {

namespace {

// The width the rows take before the mixer is given a frame: its tablet
// place's, halved on phones.
constexpr int kDesignWidth = 712;

const QColor kRowShade{0x32, 0x37, 0x43};
const QColor kRowRule{0x1c, 0x1f, 0x26};

// Gives null for a part outside the mixer, so callers test the result instead of the index. The
// model is looked up each time and not stored, so a track model that has been replaced is not used
// by a knob's callback.
model::TrackModel* trackAt(std::int64_t part) {
    if (part < 0 || part >= static_cast<std::int64_t>(kMixerPartCount)) return nullptr;
    return model::ModelManager::sharedManager().trackModelAtIndex(static_cast<std::int32_t>(part));
}

QRect toQRect(const FitRect& r) { return QRect(r.x, r.y, r.width, r.height); }

// The rows' backdrop inside the scrolled content: every other display row
// shaded, a rule under each. Takes no touches.
class RowStripes : public QWidget {
public:
    explicit RowStripes(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_TransparentForMouseEvents); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const int pitch = MixerView::rowPitch();
        for (int row = 0; row < static_cast<int>(kMixerPartCount); ++row) {
            const QRect r(0, row * pitch, width(), pitch);
            // Shading goes by display row, not by part, so rows 1, 3, 5 and so on stay shaded
            // however the parts are ordered.
            if (row % 2 == 1) p.fillRect(r, kRowShade);
            // QRect::bottom() is the last pixel line inside the rectangle, so the rule belongs to
            // its own row: with a pitch of 60, row 0's rule lies at y = 59.
            p.fillRect(QRect(0, r.bottom(), width(), 1), kRowRule);
        }
    }
};

}  // namespace

// The pitch is cut to whole pixels here, and both the stripes and layoutRows() take it from here,
// so backdrop and knobs cannot drift apart over the rows.
int MixerView::rowPitch() {
    return static_cast<int>(mainscreen::grid::gridGeometry(model::deviceClass()).rowPitch);
}

int MixerView::contentHeight() {
    return static_cast<int>(mainscreen::grid::gridGeometry(model::deviceClass()).columnContent.height);
}

MixerView::MixerView(QWidget* parent) : app::ScrollView(parent) {
    // Tells Qt not to erase the background before painting, which holds only as long as
    // paintEvent() fills the whole of rect().
    setAttribute(Qt::WA_OpaquePaintEvent);
    stripes_ = new RowStripes(contentView());
    // Rounded to whole pixels and never below 6: a scale of 0.5 gives 7, while 0.3 would give 4
    // and is raised to 6.
    const int namePixels = std::max(6, static_cast<int>(std::lround(14 * PanelBase::layoutScale())));
    for (std::size_t part = 0; part < kMixerPartCount; ++part) {
        auto* name = new PanelText(QString(), contentView(), namePixels);
        QPalette pal = name->palette();
        pal.setColor(QPalette::WindowText, kPanelValue);
        name->setPalette(pal);
        name->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        names_[part] = name;
        for (std::size_t k = 0; k < kMixerKnobCount; ++k) {
            const auto which = static_cast<MixerKnob>(k);
            const MixerKnobRule& rule = mixerKnobRule(which);
            // The rectangle is left empty because layoutRows() places the knob at the end of the
            // constructor.
            auto* knob = new PanelKnob(QString::fromLatin1(rule.caption), ValueScale{0, 127}, QRect(), contentView());
            const auto p = static_cast<std::int64_t>(part);
            // Part and knob are captured by value and the track is looked up when the knob turns.
            // Without a track the value is dropped.
            knob->setWriter([p, which](std::int64_t v) {
                if (model::TrackModel* t = trackAt(p)) mixerKnobRule(which).write(*t, v);
            });
            // The channel is asked for at the moment of the touch, so a changed assignment is
            // followed. A negative channel means there is nothing to report.
            knob->setTouchSource([p, which]() -> std::optional<TouchedControl> {
                const std::int64_t channel =
                    model::ModelManager::sharedManager().commonModel().channelOfTrackAtIndex(p);
                if (channel < 0) return std::nullopt;
                return TouchedControl{channel, mixerKnobRule(which).controlNumber};
            });
            if (which == MixerKnob::Pan)
                knob->setTextRule([](std::int64_t v) { return QString::fromStdString(panText(v)); });
            // Turning a knob never scrolls the rows under it.
            knob->knob().setPreventableRecognizer(panGestureRecognizer());
            knobs_[part][k] = knob;
        }
    }
    // Gives the content its size and the rows their places before the scroll offset is set.
    layoutRows();
    // Opens where the part column was left.
    setContentOffset(QPointF(0, model::ViewStates::sharedInstance().trackViewContentOffsetY()));
}

int MixerView::layoutWidth() const {
    // Qt sets this attribute once the widget has been given a size. Before that, width() is only
    // Qt's default, so the scaled design width stands in: 356 at a scale of 0.5.
    if (testAttribute(Qt::WA_Resized)) return width();
    return static_cast<int>(std::lround(kDesignWidth * PanelBase::layoutScale()));
}

// Runs on construction, on a change of width and at each update(), so a new track order shows at
// the next of these.
void MixerView::layoutRows() {
    const int width = layoutWidth();
    const int pitch = rowPitch();
    setContentSize(QSizeF(width, contentHeight()));
    stripes_->setGeometry(0, 0, width, contentHeight());
    // Names and knobs are siblings of the stripes, so the backdrop has to go to the bottom of the
    // stack or it could cover them.
    stripes_->lower();
    // Each part at its display row; until the model gives a whole map, at its
    // own index.
    std::vector<std::int64_t> rows;
    if (auto map = mainscreen::grid::positionMap(model::ModelManager::sharedManager().commonModel().trackPositions(),
                                                 kMixerPartCount))
        rows = *map;
    for (std::size_t part = 0; part < kMixerPartCount; ++part) {
        // Only the place on screen follows the map. If rows[0] is 3, part 0 stands in the fourth
        // row, but its controls stay in names_[0] and knobs_[0].
        const std::int64_t row = rows.empty() ? static_cast<std::int64_t>(part) : rows[part];
        const MixerRowFrames frames = mixerRowFrames(width, pitch, row);
        names_[part]->setGeometry(toQRect(frames.name));
        for (std::size_t k = 0; k < kMixerKnobCount; ++k) knobs_[part][k]->setGeometry(toQRect(frames.knobs[k]));
    }
}

void MixerView::resizeEvent(QResizeEvent* event) {
    app::ScrollView::resizeEvent(event);
    // Row heights come from the device class, not from the frame, so a change of height alone
    // needs no new layout.
    if (event->size().width() != event->oldSize().width()) layoutRows();
}

void MixerView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), kPanelFace);
}

void MixerView::update() {
    // The track order or device class may have changed since the last layout, so places are
    // refreshed before the values.
    layoutRows();
    for (std::size_t part = 0; part < kMixerPartCount; ++part) {
        const model::TrackModel* t = trackAt(static_cast<std::int64_t>(part));
        // A part with no track or no name shows its number counted from one, so part 0 reads "PART
        // 1".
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
    for (auto& row : knobs_)
        for (PanelKnob* k : row) k->applyOperationSetting();
}

// Does no range check, so part has to lie from 0 to kMixerPartCount - 1.
PanelKnob& MixerView::knobAt(std::int64_t part, MixerKnob which) {
    return *knobs_[static_cast<std::size_t>(part)][static_cast<std::size_t>(which)];
}

QLabel& MixerView::nameAt(std::int64_t part) { return *names_[static_cast<std::size_t>(part)]; }

void MixerView::updateKnob(std::int64_t part, MixerKnob which) {
    const model::TrackModel* t = trackAt(part);
    // This is also the range check for the public update methods: part -1 has no track, so it
    // returns before knobAt() indexes the array.
    if (t == nullptr) return;
    knobAt(part, which).showValue(mixerKnobRule(which).read(*t));
}

}  // namespace nw::panels
