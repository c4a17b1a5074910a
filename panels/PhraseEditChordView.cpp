/*
 * Builds the phrase chord controls and keeps them in step with the current phrase. No phrase
 * pointer is stored: each writer and each refresh asks model::currentPhraseModel() at the moment
 * it runs, so the controls act on whichever phrase is current then. When there is none, a change
 * is dropped and the controls keep what they last showed. The refresh methods don't depend on one
 * another, so a caller may run just the one whose value changed.
 */
#include "panels/PhraseEditChordView.h"

#include <QLabel>

#include "app/controls/chordinfo/ChordLabel.h"
#include "app/controls/knobs/CustomButton.h"
#include "model/AppUtility.h"
#include "model/PhraseModel.h"
#include "panels/logic/ValueTexts.h"

namespace nw::panels {

namespace {

// Key 0 gives "C" and 11 gives "B". A key outside 0-11 gives an empty string instead of indexing
// past the table.
QString pitchClassText(std::int64_t key) {
    static const char* const names[12] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
    return key >= 0 && key < 12 ? QString::fromLatin1(names[key]) : QString();
}

QString noteText(std::int64_t note) { return QString::fromStdString(noteNameText(note)); }

}  // namespace

PhraseEditChordView::PhraseEditChordView(QWidget* parent) : PanelBase(QStringLiteral("PHRASE CHORD"), parent) {
    addCaption(QStringLiteral("SOURCE CHORD"), scaled(10, 50, 190, 24));
    chord_ = addCaption(QString(), scaled(10, 76, 190, 50));
    // Follow types count from 0, so the last step is the count minus one.
    type_ = new PanelStepper(QStringLiteral("FOLLOW TYPE"), 0, kChordFollowTypeCount - 1, scaled(215, 50, 190, 76), this);
    type_->setTextRule([](std::int64_t t) { return QString::fromStdString(chordFollowTypeText(t)); });
    type_->setWriter([](std::int64_t t) {
        if (model::PhraseModel* p = model::currentPhraseModel()) p->setChordType(t);
    });
    // Toggles the value held by the model, not the button's own look; the selection is set from
    // the model in updateRetriggerButton().
    retrigger_ = addButton(QStringLiteral("RETRIGGER"), scaled(420, 66, 190, 44), [] {
        if (model::PhraseModel* p = model::currentPhraseModel()) p->setChordRetrigger(!p->chordRetrigger());
    });
    // The high key is a pitch class without an octave, hence 0-11, while the two limits below are
    // full note numbers, 0-127.
    highKey_ = new PanelStepper(QStringLiteral("HIGH KEY"), 0, 11, scaled(10, 150, 190, 76), this);
    highKey_->setTextRule(pitchClassText);
    highKey_->setWriter([](std::int64_t v) {
        if (model::PhraseModel* p = model::currentPhraseModel()) p->setChordHighKey(v);
    });
    highLimit_ = new PanelStepper(QStringLiteral("HIGH LIMIT"), 0, 127, scaled(215, 150, 190, 76), this);
    highLimit_->setTextRule(noteText);
    highLimit_->setWriter([](std::int64_t v) {
        if (model::PhraseModel* p = model::currentPhraseModel()) p->setChordHighLimit(v);
    });
    lowLimit_ = new PanelStepper(QStringLiteral("LOW LIMIT"), 0, 127, scaled(420, 150, 190, 76), this);
    lowLimit_->setTextRule(noteText);
    lowLimit_->setWriter([](std::int64_t v) {
        if (model::PhraseModel* p = model::currentPhraseModel()) p->setChordLowLimit(v);
    });
}

void PhraseEditChordView::update() {
    updateChord();
    updateTypeView();
    updateRetriggerButton();
    updateHighKeyView();
    updateHighLimitView();
    updateLowLimitView();
}

// Without a phrase both the label and chordText_ stay as they were.
void PhraseEditChordView::updateChord() {
    const model::PhraseModel* p = model::currentPhraseModel();
    if (p == nullptr) return;
    // Thru is checked first because it replaces the chord name altogether; root and type are read
    // only when it is off.
    if (p->sourceChordIsThru()) {
        chordText_ = QStringLiteral("THRU");
    } else {
        // chordLabelText() takes the chord as a dictionary, so root and type are packed under
        // those two keys.
        const plist::Dictionary chord{{"root", plist::Value(static_cast<long long>(p->sourceChordRoot()))},
                                      {"type", plist::Value(static_cast<long long>(p->sourceChordType()))}};
        chordText_ = QString::fromStdString(app::chordinfo::chordLabelText(chord));
    }
    chord_->setText(chordText_);
}

void PhraseEditChordView::updateTypeView() {
    if (const model::PhraseModel* p = model::currentPhraseModel()) type_->showValue(p->chordType());
}

void PhraseEditChordView::updateRetriggerButton() {
    if (const model::PhraseModel* p = model::currentPhraseModel()) retrigger_->setSelected(p->chordRetrigger());
}

void PhraseEditChordView::updateHighKeyView() {
    if (const model::PhraseModel* p = model::currentPhraseModel()) highKey_->showValue(p->chordHighKey());
}

void PhraseEditChordView::updateHighLimitView() {
    if (const model::PhraseModel* p = model::currentPhraseModel()) highLimit_->showValue(p->chordHighLimit());
}

void PhraseEditChordView::updateLowLimitView() {
    if (const model::PhraseModel* p = model::currentPhraseModel()) lowLimit_->showValue(p->chordLowLimit());
}

}  // namespace nw::panels
