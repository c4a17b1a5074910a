/*
 * Copies the current section's chords and length out of the model and paints them as a horizontal
 * beat lane. update() reloads both, while updateHighlightedArea() rereads just the length and
 * keeps the chords already loaded. Painting works from these cached values, so a model change
 * shows after one of the two has run. The locator position comes from the shared sequence manager,
 * wrapped into the section's length.
 */
#include "panels/SectionChordFlowView.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

#include "model/AppUtility.h"
#include "model/ModelManager.h"
#include "model/SectionModel.h"
#include "panels/controls/PanelArt.h"
#include "sequencer/SongSeq.h"
#include "sequencer/hub/SequenceManager.h"

namespace nw::panels {

namespace {

double beatsPerMeasure() { return model::beatsFromMeasures(1); }

}  // namespace

SectionChordFlowView::SectionChordFlowView(QWidget* parent) : timeline::DataDrawingView(parent) {}

void SectionChordFlowView::update() {
    const model::SectionModel* section = model::currentSectionModel();
    // With no current section the lane empties, and the length read next becomes 0.
    chords_ = section ? laneChords(section->sectionChords()) : std::vector<LaneChord>{};
    updateHighlightedArea();
}

void SectionChordFlowView::updateHighlightedArea() {
    const model::SectionModel* section = model::currentSectionModel();
    highlightedBeats_ = section ? section->sectionLength() : 0;
    visibleBeats_ = laneVisibleBeats(highlightedBeats_, beatsPerMeasure());
    // Qualified on purpose: a plain update() would call this class's override, which calls back
    // here without end.
    QWidget::update();
}

double SectionChordFlowView::sequencerPosition() const {
    const double beat = sequencer::SequenceManager::sharedManager().currentTimeStamp(false);
    // Wraps the running beat into the section: beat 18 in a 16-beat section gives 2. Negative
    // times count as 0, and a zero length is caught first because fmod by 0 is not a number.
    return highlightedBeats_ > 0 ? std::fmod(std::max(beat, 0.0), highlightedBeats_) : 0;
}

bool SectionChordFlowView::sequencerPlaying() const {
    return sequencer::SequenceManager::sharedManager().pattSeq()->isPlaying();
}

void SectionChordFlowView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), kLaneFace);
    const double w = width();
    p.fillRect(QRectF(0, 0, laneX(highlightedBeats_, visibleBeats_, w), height()), kLaneHighlight);
    // Measure lines.
    const double bpm = beatsPerMeasure();
    p.setPen(QColor(0x50, 0x58, 0x68));
    // The bpm test keeps a zero measure length from looping forever, as beat would never advance.
    for (double beat = 0; bpm > 0 && beat <= visibleBeats_; beat += bpm) {
        const double x = laneX(beat, visibleBeats_, w);
        p.drawLine(QPointF(x, 0), QPointF(x, height()));
    }
    QFont f = font();
    f.setPixelSize(std::max(8, height() / 3));
    f.setBold(true);
    p.setFont(f);
    for (const LaneChord& chord : chords_) {
        const double x = laneX(chord.beat, visibleBeats_, w);
        if (x >= w) continue;
        // A chord on the end beat already counts as outside: with 16 highlighted beats, one at
        // beat 16 takes the caption colour.
        p.setPen(chord.beat < highlightedBeats_ ? kLaneChord : kPanelCaption);
        p.drawLine(QPointF(x, height() * 0.7), QPointF(x, height()));
        p.drawText(QRectF(x + 3, 0, w - x - 3, height() * 0.7), Qt::AlignLeft | Qt::AlignVCenter,
                   QString::fromStdString(chord.label).replace('\n', ' '));
    }
    p.setPen(QPen(QColor(0xff, 0x60, 0x40), 2));
    // Drawn last so that the locator stays on top of chords and measure lines.
    const double lx = laneX(locatorBeat(), visibleBeats_, w);
    p.drawLine(QPointF(lx, 0), QPointF(lx, height()));
}

}  // namespace nw::panels
