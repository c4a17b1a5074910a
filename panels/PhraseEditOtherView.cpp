/*
 * Builds the phrase settings controls and moves values between them and the current phrase. Each
 * writer and refresh looks the phrase up when it runs, so nothing here goes stale when another
 * phrase becomes current. Without a phrase the steppers keep their last values, while the name
 * field is emptied.
 */
#include "panels/PhraseEditOtherView.h"

#include <QLineEdit>
#include <cmath>

#include "model/AppUtility.h"
#include "model/PhraseModel.h"
#include "panels/logic/ValueTexts.h"

namespace nw::panels {

namespace {

// Counted in measures, the unit of the length stepper, not in the beats the model stores.
constexpr std::int64_t kMaxPhraseMeasures = 32;
// Used with both signs, so transpose runs from -24 to 24.
constexpr std::int64_t kTransposeLimit = 24;
constexpr std::int64_t kLastCategory = 15;
constexpr std::int64_t kLastPlayMode = 2;

}  // namespace

PhraseEditOtherView::PhraseEditOtherView(QWidget* parent) : PanelBase(QStringLiteral("PHRASE"), parent) {
    addCaption(QStringLiteral("NAME"), scaled(10, 60, 120, 44));
    name_ = new QLineEdit(this);
    name_->setGeometry(scaled(140, 60, 400, 44));
    // editingFinished comes on Return or loss of focus, so the name is written once per edit and
    // not at each keystroke. QLineEdit::setText() doesn't emit it, so updatePhraseName() can't
    // write the name back to the model.
    connect(name_, &QLineEdit::editingFinished, this, [this] {
        if (model::PhraseModel* p = model::currentPhraseModel()) p->setPhraseName(name_->text().toStdString());
    });
    length_ = new PanelStepper(QStringLiteral("LENGTH"), 1, kMaxPhraseMeasures, scaled(10, 130, 160, 74), this);
    // The stepper counts whole measures but the phrase length is held in beats; this writer is
    // handed beats, and updateLength() converts the other way.
    countMeasures(*length_, [](double beats) {
        if (model::PhraseModel* p = model::currentPhraseModel()) p->setPhraseLength(beats);
    });
    category_ = new PanelStepper(QStringLiteral("CATEGORY"), 0, kLastCategory, scaled(190, 130, 160, 74), this);
    category_->setWriter([](std::int64_t v) {
        if (model::PhraseModel* p = model::currentPhraseModel()) p->setCategory(v);
    });
    transpose_ = new PanelStepper(QStringLiteral("TRANSPOSE"), -kTransposeLimit, kTransposeLimit,
                                  scaled(370, 130, 160, 74), this);
    transpose_->setTextRule([](std::int64_t v) { return QString::fromStdString(signedText(v)); });
    transpose_->setWriter([](std::int64_t v) {
        if (model::PhraseModel* p = model::currentPhraseModel()) p->setTranspose(v);
    });
    playMode_ = new PanelStepper(QStringLiteral("PLAY MODE"), 0, kLastPlayMode, scaled(550, 130, 160, 74), this);
    playMode_->setWriter([](std::int64_t v) {
        if (model::PhraseModel* p = model::currentPhraseModel()) p->setPlayMode(v);
    });
}

void PhraseEditOtherView::update() {
    updatePhraseName();
    updateLength();
    updateCategory();
    updateTranspose();
    updatePhrasePlayMode();
}

// The name is optional: a missing phrase and a phrase without a name both give an empty field, and
// the phrase is tested before its name is dereferenced.
void PhraseEditOtherView::updatePhraseName() {
    const model::PhraseModel* p = model::currentPhraseModel();
    name_->setText(p && p->phraseName() ? QString::fromStdString(*p->phraseName()) : QString());
}

void PhraseEditOtherView::updateLength() {
    const model::PhraseModel* p = model::currentPhraseModel();
    if (p == nullptr) return;
    // The model's beats must become measures first, since the stepper's range of 1-32 is in
    // measures.
    length_->showValue(measuresOfBeats(p->phraseLength()));
}

void PhraseEditOtherView::updateCategory() {
    if (const model::PhraseModel* p = model::currentPhraseModel()) category_->showValue(p->category());
}

void PhraseEditOtherView::updateTranspose() {
    if (const model::PhraseModel* p = model::currentPhraseModel()) transpose_->showValue(p->transpose());
}

void PhraseEditOtherView::updatePhrasePlayMode() {
    if (const model::PhraseModel* p = model::currentPhraseModel()) playMode_->showValue(p->playMode());
}

}  // namespace nw::panels
