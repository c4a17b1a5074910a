/*
 * Plays taps and one held drag on the phrase, section and part cells of a screen widget, and reads
 * the cells' states back. A tap gives a tag and a cell class; the matching child widget is looked
 * up anew on each call and gets Qt mouse events. The main queue is drained after each press, move
 * or click, so work queued there runs before the next step.
 */
#include "tools/nw-mainscreen-shot/CellTaps.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>

#include "app/controls/gestures/LongPressGestureRecognizer.h"
#include "app/controls/views/ViewTags.h"
#include "mainscreen/cells/CellTags.h"
#include "mainscreen/partcolumn/TrackButton.h"
#include "mainscreen/phrasegrid/PhraseButton.h"
#include "mainscreen/sectionstrip/SectionButton.h"
#include "model/AppModel.h"
#include "model/ModelManager.h"
#include "platform/clock/Clock.h"
#include "platform/dispatch/Dispatch.h"
#include "tools/nw-mainscreen-shot/ShotOptions.h"

namespace nw::tools::shot {

namespace {

// The cell of its class with the tag (other controls use the same numbers).
template <class Cell>
QWidget* cellWithTag(QWidget& screen, int tag) {
    for (Cell* cell : screen.findChildren<Cell*>())
        if (app::viewTag(cell) == tag) return cell;
    return nullptr;
}

// Other kinds of tap have no cell here and give null, which the callers treat like a cell that is
// not on the screen.
QWidget* cellOf(QWidget& screen, const Tap& tap) {
    const int tag = tapCellTag(tap);
    switch (tap.kind) {
        case TapKind::Phrase: return cellWithTag<mainscreen::PhraseButton>(screen, tag);
        case TapKind::Section: return cellWithTag<mainscreen::SectionButton>(screen, tag);
        case TapKind::Part: return cellWithTag<mainscreen::TrackButton>(screen, tag);
        default: return nullptr;
    }
}

}  // namespace

std::string tapCell(QWidget& screen, const Tap& tap) {
    QWidget* cell = cellOf(screen, tap);
    // isVisibleTo asks whether the cell would show if the screen did, so the screen itself need
    // not be shown yet.
    if (!cell || !cell->isVisibleTo(&screen)) return "the cell " + tapName(tap) + " is not on the screen";
    // The middle of the chosen half: in a cell 80 high, y is 20 or 60.
    const QPoint at(cell->width() / 2, tap.lower ? cell->height() * 3 / 4 : cell->height() / 4);
    QTest::mouseClick(cell, Qt::LeftButton, Qt::NoModifier, at);
    dispatch::drainMainQueue();
    return {};
}

std::string cellStateLine(QWidget& screen, const Tap& tap) {
    QWidget* cell = cellOf(screen, tap);
    // -1 stands for no cell: null fails each cast below and gives an empty line. A hidden cell is
    // not ruled out and still reports its state.
    int state = -1;
    if (auto* phrase = dynamic_cast<mainscreen::PhraseButton*>(cell)) state = phrase->state();
    else if (auto* section = dynamic_cast<mainscreen::SectionButton*>(cell)) state = section->state();
    else if (auto* part = dynamic_cast<mainscreen::TrackButton*>(cell)) state = part->isSelected() ? 1 : 0;
    if (state < 0) return {};
    return "cell " + std::to_string(tapCellTag(tap)) + " state " + std::to_string(state);
}

std::string holdSectionMidDrag(QWidget& screen, platform::ManualClock& clock) {
    const auto current = model::ModelManager::sharedManager().appModel().crSection();
    QWidget* cell = cellWithTag<mainscreen::SectionButton>(screen, static_cast<int>(mainscreen::cells::sectionButtonTag(current)));
    if (!cell || !cell->isVisibleTo(&screen)) return "the current section's cell is not on the screen";
    const QPoint start(cell->width() / 2, cell->height() / 2);
    QTest::mousePress(cell, Qt::LeftButton, Qt::NoModifier, start);
    dispatch::drainMainQueue();
    // The hold passes on the manual clock, with no real waiting; the extra 0.1 puts it clearly
    // beyond the minimum.
    clock.advance(app::LongPressGestureRecognizer::kMinimumPressDuration + 0.1);
    dispatch::drainMainQueue();
    // In steps, as a finger moves, so each step is a move of the hold.
    const int distance = cell->width() * 5 / 2;
    // For a cell 40 wide, distance is 100 and the steps reach 10, 20 and so on to 100 from the
    // start. The events go straight to the pressed cell even when the point lies outside it, and
    // no release follows, so the drag is still held on return.
    for (int step = 1; step <= 10; ++step) {
        const QPoint to = start + QPoint(distance * step / 10, cell->height() / 3);
        // A move changes no button, hence NoButton; LeftButton among the held buttons is what
        // marks it as a drag.
        QMouseEvent move(QEvent::MouseMove, QPointF(to), cell->mapToGlobal(QPointF(to)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(cell, &move);
        dispatch::drainMainQueue();
    }
    return {};
}

}  // namespace nw::tools::shot
