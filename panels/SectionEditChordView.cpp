/*
 * Shows the current section's chords twice, as one line of text and on the chord lane, and posts a
 * notification when the keyboard button is used. The constructor makes the lane at once, so it can
 * be handed to another panel before this one is first updated. update() refreshes the subtitle and
 * text in any case, but the lane just while it is a child of this panel.
 */
#include "panels/SectionEditChordView.h"

#include <QLabel>

#include "app/controls/knobs/CustomButton.h"
#include "model/AppModel.h"
#include "model/ModelManager.h"
#include "model/SectionModel.h"
#include "model/AppUtility.h"
#include "platform/foundation/NotificationCenter.h"

namespace nw::panels {

namespace {

QRect laneFrame() { return PanelBase::scaled(10, 60, 710, 140); }

}  // namespace

SectionEditChordView::SectionEditChordView(QWidget* parent) : PanelBase(QStringLiteral("SECTION CHORD"), parent) {
    chord_ = addCaption(QString(), scaled(10, 220, 710, 40));
    chord_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    keyboard_ = addButton(QStringLiteral("CHORD KEYBOARD"), scaled(10, 280, 200, 44), [this] {
        foundation::NotificationCenter::defaultCenter().post("show_sectionChord_keyboard", this);
    });
    chordFlowView();
}

void SectionEditChordView::update() {
    const std::int64_t section = model::ModelManager::sharedManager().appModel().crSection();
    // Section numbers count from 0: 0 gives A and 2 gives C.
    setSubtitle(QStringLiteral("SECTION %1").arg(QChar(static_cast<char16_t>(u'A' + section))));
    updateChord();
    if (lane_ && lane_->parentWidget() == this) lane_->update();
}

void SectionEditChordView::updateChord() {
    const model::SectionModel* section = model::currentSectionModel();
    QStringList labels;
    if (section)
        for (const LaneChord& c : laneChords(section->sectionChords(), section->sectionLength()))
            labels << QString::fromStdString(c.label).replace('\n', ' ');
    // Two slots labelled C and Am read "C | Am"; with no section the text is empty.
    chordText_ = labels.join(QStringLiteral(" | "));
    chord_->setText(chordText_);
}

// Returns the lane even while another panel holds it, without moving it back.
SectionChordFlowView* SectionEditChordView::chordFlowView() {
    // The lane goes with the panel that holds it; when that one was freed,
    // a new lane is made here.
    if (!lane_) {
        lane_ = new SectionChordFlowView(this);
        lane_->setGeometry(laneFrame());
    }
    return lane_;
}

void SectionEditChordView::embedChordFlowView() {
    SectionChordFlowView* lane = chordFlowView();
    // Reparenting hides a widget and moves it to the new parent's origin, so the geometry and
    // show() must come after it.
    lane->setParent(this);
    lane->setGeometry(laneFrame());
    lane->show();
}

}  // namespace nw::panels
