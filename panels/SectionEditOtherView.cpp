/*
 * Edits the current section's name, category and length, and shows its opening chord. The edit
 * handlers look the section up when they fire, so a write goes to whichever section is current at
 * that moment. The update methods carry the model's values back to the controls. The lane arrives
 * through setChordFlowView(), and embedChordFlowView() then moves it into this panel.
 */
#include "panels/SectionEditOtherView.h"

#include <QLabel>
#include <QLineEdit>
#include <cmath>

#include "model/AppModel.h"
#include "model/AppUtility.h"
#include "model/ModelManager.h"
#include "model/SectionModel.h"
#include "panels/logic/ValueTexts.h"

namespace nw::panels {

namespace {

QRect laneFrame() { return PanelBase::scaled(10, 330, 710, 140); }
// Upper limit of the length stepper, counted in measures and not in beats.
constexpr std::int64_t kMaxSectionMeasures = 32;
constexpr std::int64_t kLastCategory = 6;

}  // namespace

SectionEditOtherView::SectionEditOtherView(QWidget* parent) : PanelBase(QStringLiteral("SECTION"), parent) {
    addCaption(QStringLiteral("NAME"), scaled(10, 60, 120, 44));
    name_ = new QLineEdit(this);
    name_->setGeometry(scaled(140, 60, 400, 44));
    // Setting the text from code does not emit editingFinished, so updateSectionNameField() causes
    // no write back to the model.
    connect(name_, &QLineEdit::editingFinished, this, [this] {
        if (model::SectionModel* s = model::currentSectionModel()) s->setSectionName(name_->text().toStdString());
    });
    category_ = new PanelStepper(QStringLiteral("CATEGORY"), 0, kLastCategory, scaled(10, 130, 160, 74), this);
    category_->setWriter([](std::int64_t v) {
        if (model::SectionModel* s = model::currentSectionModel()) s->setCategory(v);
    });
    length_ = new PanelStepper(QStringLiteral("LENGTH"), 1, kMaxSectionMeasures, scaled(190, 130, 160, 74), this);
    // The stepper counts measures while the model stores beats. With 4 beats to a measure, a step
    // to 3 writes 12.
    countMeasures(*length_, [](double beats) {
        if (model::SectionModel* s = model::currentSectionModel()) s->setSectionLength(beats);
    });
    addCaption(QStringLiteral("CHORD"), scaled(370, 130, 120, 20));
    chordLabel_ = addCaption(QString(), scaled(370, 150, 200, 54));
}

void SectionEditOtherView::update() {
    const std::int64_t section = model::ModelManager::sharedManager().appModel().crSection();
    setSubtitle(QStringLiteral("SECTION %1").arg(QChar(static_cast<char16_t>(u'A' + section))));
    updateSectionNameField();
    updateCategory();
    updateSectionLength();
    updateChordLabel();
    if (lane_ && lane_->parentWidget() == this) lane_->update();
}

void SectionEditOtherView::updateSectionNameField() {
    const model::SectionModel* s = model::currentSectionModel();
    name_->setText(s && s->sectionName() ? QString::fromStdString(*s->sectionName()) : QString());
}

void SectionEditOtherView::updateCategory() {
    // With no current section the stepper keeps the value it last showed; updateSectionLength()
    // does the same.
    if (const model::SectionModel* s = model::currentSectionModel()) category_->showValue(s->category());
}

void SectionEditOtherView::updateSectionLength() {
    const model::SectionModel* s = model::currentSectionModel();
    if (s == nullptr) return;
    length_->showValue(measuresOfBeats(s->sectionLength()));
}

void SectionEditOtherView::updateChordLabel() {
    const model::SectionModel* s = model::currentSectionModel();
    const auto chords = s ? laneChords(s->sectionChords(), s->sectionLength()) : std::vector<LaneChord>{};
    // The label names the chord sounding at the section's start. If the first entry lies at beat
    // 2, nothing starts at beat 0 and the label stays blank.
    chordLabel_->setText(chords.empty() || chords.front().beat > 0 ? QString()
                                                                   : QString::fromStdString(chords.front().label));
}

QString SectionEditOtherView::chordLabelText() const { return chordLabel_->text(); }

SectionChordFlowView* SectionEditOtherView::chordFlowView() { return lane_; }

// Stores the pointer without reparenting. Until embedChordFlowView() runs, the lane stays in its
// old parent and update() here passes it by.
void SectionEditOtherView::setChordFlowView(SectionChordFlowView* lane) { lane_ = lane; }

void SectionEditOtherView::embedChordFlowView() {
    // The lane may never have been set, or may have been deleted with the panel that held it; the
    // QPointer is null in both cases.
    if (!lane_) return;
    lane_->setParent(this);
    lane_->setGeometry(laneFrame());
    lane_->show();
}

}  // namespace nw::panels
