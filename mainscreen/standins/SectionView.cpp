/*
 * Keeps a playing state and a measure number for each section and paints the strip as one row of
 * lettered cells. Setters record first, then ignore a section outside the strip; otherwise they
 * store the value and request a repaint through QWidget::update, since the class's own update only
 * records.
 */
#include "mainscreen/standins/SectionView.h"

#include <QPainter>

#include "app/controls/views/ViewTags.h"

namespace nw::mainscreen::standin {

namespace {
bool isSection(std::int64_t section) { return section >= 0 && section < kStandinSectionCount; }

QColor sectionStateColour(std::int32_t state) {
    switch (state) {
        case 1: return QColor(60, 130, 200);   // last played, stopped
        case 2: return QColor(200, 170, 40);   // waiting
        case 3: return QColor(60, 200, 90);    // playing
        // Also takes any unknown state, because setSectionButtonState stores the number unchecked.
        default: return QColor(70, 74, 84);    // idle
    }
}
}  // namespace

SectionView::SectionView(QWidget* parent) : RecordingView("SectionView", "", parent) {
    app::setViewTag(this, kSectionViewTag);
    // Measure 0 is a label that gets drawn, so "none" has to be a negative number and the
    // zero-filled array must be overwritten.
    measures_.fill(-1);
}

void SectionView::update() { record("update"); }
void SectionView::stopTouchAndHold() { record("stopTouchAndHold"); }

void SectionView::setSectionButtonState(std::int64_t section, std::int32_t state) {
    record("setSectionButtonState:" + std::to_string(section) + ":" + std::to_string(state));
    if (!isSection(section)) return;
    states_[section] = state;
    QWidget::update();
}

std::int32_t SectionView::sectionButtonState(std::int64_t section) const {
    return isSection(section) ? states_[section] : -1;
}

void SectionView::setSectionMeasureLabel(std::int64_t section, std::int64_t measure) {
    record("setSectionMeasureLabel:" + std::to_string(section) + ":" + std::to_string(measure));
    if (!isSection(section)) return;
    measures_[section] = measure;
    QWidget::update();
}

std::int64_t SectionView::sectionMeasureLabel(std::int64_t section) const {
    return isSection(section) ? measures_[section] : -1;
}

void SectionView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QColor(30, 32, 38));
    // Kept as a fraction so the cells fill the width: at 800 pixels the pitch is about 30.8, where
    // a whole 30 would leave 20 pixels bare on the right.
    const double pitch = width() / static_cast<double>(kStandinSectionCount);
    for (std::int64_t s = 0; s < kStandinSectionCount; ++s) {
        const QRectF cell(s * pitch + 1, 1, pitch - 2, height() - 2);
        p.fillRect(cell, sectionStateColour(states_[s]));
        p.setPen(QColor(240, 240, 240));
        // Sections 0 to 25 become the letters A to Z.
        QString text(QChar('A' + static_cast<int>(s)));
        if (measures_[s] >= 0) text += QString("\n%1").arg(measures_[s]);
        p.drawText(cell, Qt::AlignCenter, text);
    }
    paintName(p, rect());
}

}  // namespace nw::mainscreen::standin
