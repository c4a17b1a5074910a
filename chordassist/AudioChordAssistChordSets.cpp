// The chord-assist screen's chord sets: the block selection, range edits
// from the chord list and the measure-length stepper, a block dragged onto a
// cell of the section strip (written through ChordSetTransfer), and the
// current chord of the pattern sequence. Main thread only.
#include <QPainter>
#include <QGraphicsOpacityEffect>
#include <QPropertyAnimation>
#include <QTimer>
#include <algorithm>
#include <cmath>

#include "chordassist/AudioChordAssistView.h"
#include "chordassist/AudioChordAssistViewImpl.h"
#include "chordassist/sets/ChordSetTransfer.h"
#include "chordassist/store/AnalyzedData.h"
#include "mainscreen/sectionstrip/SectionButton.h"
#include "model/AppUtility.h"

namespace nw::chordassist {

namespace st = store;

// Holds the selection among the 26 chord set blocks and carries edits of the selected set to the
// views that show it. Edits write position and length straight into the set's dictionary in the
// target analyzed data, then refresh the stepper, the block, the frames over the waveform and
// chord list, and the playback stop time. Holding a block makes a floating picture that follows
// the finger, and letting go over the section strip hands the selected set to ChordSetTransfer.
// The selected index lives in Impl and must be right before the refresh calls, which read it.
MeasureLengthLimits measureLengthLimits() {
    // Rounding up counts a part measure as a whole one: if 128 beats came to 42.67 measures, the
    // upper limit would be 43.
    return {static_cast<std::int64_t>(std::ceil(model::measuresFromBeats(1))),
            static_cast<std::int64_t>(std::ceil(model::measuresFromBeats(128)))};
}

void AudioChordAssistView::chordSetBlockDidSelect(ACAChordSetBlockView* block) {
    updateSelectedChordSetBlockUpdatingPlayingBlock(block, true);
}

void AudioChordAssistView::updateSelectedChordSetBlockUpdatingPlayingBlock(ACAChordSetBlockView* block,
                                                                           bool updatingPlayingBlock) {
    Impl& d = *d_;
    bool startPlaying = false;
    if (updatingPlayingBlock) {
        // The old block's state is read before the loop below resets it, so that a block that was
        // playing passes playback on to the new one.
        if (ACAChordSetBlockView* old = chordSetBlock(d.selectedChordSetBlockIndex))
            startPlaying = old->state() == kChordSetBlockStatePlaying;
    }
    // A null block matches none of the 26, so the index stays -1 and the call clears the
    // selection.
    d.selectedChordSetBlockIndex = -1;
    for (std::int64_t i = 0; i < 26; ++i) {
        ACAChordSetBlockView* b = d.chordSetBlocks[static_cast<std::size_t>(i)];
        if (b == block) {
            d.selectedChordSetBlockIndex = i;
            // Index and state are both set before playback starts:
            // chordSetBlockDidTapToStartPlayback reads the selected set, and for a block below the
            // selected state it would call back into this method.
            b->setState(kChordSetBlockStateSelected);
            if (startPlaying) chordSetBlockDidTapToStartPlayback(*b);
        } else if (b->state() > kChordSetBlockStateSet) {
            // States above set drop back to set, while a block at or below it keeps its state.
            b->setState(kChordSetBlockStateSet);
        }
    }
    d.wholeWaveformView->updateChordSetFramesWithSelectedChordSetIndex(d.selectedChordSetBlockIndex);
    d.chordListScrollView->setSelectedChordSetIndex(d.selectedChordSetBlockIndex);
    if (d.targetAnalyzedData)
        d.chordListScrollView->updateChordSetFrameWithAnalyzedDataNumberOfSamples(*d.targetAnalyzedData,
                                                                                  d.numberOfTargetMediaSamples);
    updateMeasureLength();
}

void AudioChordAssistView::updateMeasureLength() {
    Impl& d = *d_;
    if (const plist::Dictionary* set = d.selectedChordSet()) {
        // A set without a stored length is shown as 4 measures.
        const std::int64_t length = intOf(*set, "length", 4);
        d.measureLengthStepper->setCurrentValue(length);
        d.measureLengthStepper->updateWithText(QString::number(length));
        d.measureLengthStepper->setEnabled(true);
        if (ACAChordSetBlockView* block = chordSetBlock(d.selectedChordSetBlockIndex)) {
            block->updateRangeLabel();
            block->updateLengthLabel();
        }
    } else {
        d.measureLengthStepper->updateWithText(QString());
        d.measureLengthStepper->setEnabled(false);
    }
}

void AudioChordAssistView::measureLengthDidChange() {
    Impl& d = *d_;
    if (plist::Dictionary* set = d.selectedChordSet()) {
        const plist::Array* measures = st::measureDataInAnalyzedData(*d.targetAnalyzedData);
        const auto count = measures ? static_cast<std::int64_t>(measures->size()) : 0;
        const std::int64_t position = intOf(*set, "position");
        std::int64_t value = d.measureLengthStepper->currentValue();
        // A set may not run past the last measure: with 40 measures, a position of 38 and a
        // stepper value of 4, the length becomes 2.
        if (position + value > count) {
            value = count - position;
            d.measureLengthStepper->setCurrentValue(value);
            // The value is read back so that the stored length equals what the stepper holds after
            // taking it.
            value = d.measureLengthStepper->currentValue();
        }
        (*set)["length"] = value;
        // The new length must already be in the set here, because this call and the next one read
        // it from there.
        updateMeasureLength();
        updatePlaybackStopTimeWithChordSetData(*set);
        d.wholeWaveformView->updateChordSetFrameAtIndexWithAnalyzedDataNumberOfSamples(
            d.selectedChordSetBlockIndex, *d.targetAnalyzedData, d.numberOfTargetMediaSamples);
    }
    // This refresh also runs when no set is selected.
    if (d.targetAnalyzedData)
        d.chordListScrollView->updateChordSetFrameWithAnalyzedDataNumberOfSamples(*d.targetAnalyzedData,
                                                                                  d.numberOfTargetMediaSamples);
}

// Position and width are fractions of the whole song, and -1 marks a value that is not given.
// Position alone moves the set and keeps its length, width alone moves its end, and both together
// move its start while the old end stays put.
void AudioChordAssistView::didChangeChordSetWithPositionWidth(ACAChordListScrollView&, double position, double width) {
    Impl& d = *d_;
    plist::Dictionary* set = d.selectedChordSet();
    if (!set) return;
    const plist::Dictionary& record = *d.targetAnalyzedData;
    const plist::Array* measures = st::measureDataInAnalyzedData(record);
    if (!measures) return;
    const auto c = static_cast<std::int64_t>(measures->size());
    const std::int64_t p = intOf(*set, "position"), n = intOf(*set, "length", 4);
    const auto [lo, hi] = measureLengthLimits();
    const auto samples = static_cast<double>(d.numberOfTargetMediaSamples);
    std::int64_t start = p, length = n;
    const std::int64_t end = p + n;
    if (position != -1) {
        std::int64_t q = st::nearestMeasureIndexToSample(static_cast<std::int64_t>(samples * position), record);
        // A negative index leaves the start where it was.
        if (q >= 0) {
            // With the end fixed, a start too far to the left is pulled in to the longest length:
            // for an end of 50 and a hi of 32, a q of 10 becomes 18.
            if (width != -1 && end - q > hi) q = end - hi;
            start = q;
        }
    }
    if (width != -1) {
        std::int64_t newEnd = end;
        if (position == -1) {
            // The dragged end is the start's bar line plus the width in samples: a width of 0.1 in
            // a song of 8000000 samples adds 800000. The nearest measure to that sum becomes the
            // new end.
            std::int64_t sample = st::shiftedSampleOfMeasureAtIndex(static_cast<std::uint64_t>(start), record) +
                                  static_cast<std::int64_t>(samples * width);
            // A negative sum is taken as the end of the song, not as a place before its start.
            if (sample < 0) sample = d.numberOfTargetMediaSamples;
            const std::int64_t m = st::nearestMeasureIndexToSample(sample, record);
            // Without a nearest measure the end becomes the measure count, which is one past the
            // last index.
            newEnd = m >= 0 ? m : c;
        }
        // An end dragged onto the start or to its left would give a length of zero or less. With a
        // lo of 1, a start of 8 and a newEnd of 8 still give one measure.
        length = std::clamp(newEnd - start, lo, hi);
    }
    // The shortest allowed length, or a move to the right, can push the set past the last measure.
    // It then slides left with its length kept: with 40 measures, a start of 39 and a length of 4,
    // the start becomes 36.
    if (start + length > c) start = c - length;
    (*set)["position"] = start;
    (*set)["length"] = length;
    if (length != n) updateMeasureLength();
    updatePlaybackStopTimeWithChordSetData(*set);
    d.wholeWaveformView->updateChordSetFrameAtIndexWithAnalyzedDataNumberOfSamples(d.selectedChordSetBlockIndex, record,
                                                                                  d.numberOfTargetMediaSamples);
    if (ACAChordSetBlockView* block = chordSetBlock(d.selectedChordSetBlockIndex)) {
        block->update();
        block->setState(kChordSetBlockStateSelected);
    }
    d.chordListScrollView->updateChordSetFrameWithAnalyzedDataNumberOfSamples(record, d.numberOfTargetMediaSamples);
}

plist::Dictionary* AudioChordAssistView::analyzedDataForChordSetBlockView(ACAChordSetBlockView&) {
    return mutableTargetAnalyzedData();
}

void AudioChordAssistView::didCreateAtIndex(ACAChordSetBlockView&, std::int64_t index) {
    if (d_->targetAnalyzedData)
        d_->wholeWaveformView->updateChordSetFrameAtIndexWithAnalyzedDataNumberOfSamples(index, *d_->targetAnalyzedData,
                                                                                        d_->numberOfTargetMediaSamples);
}

void AudioChordAssistView::didUpdatedAtIndex(ACAChordSetBlockView&, std::int64_t index) {
    Impl& d = *d_;
    if (!d.targetAnalyzedData) return;
    d.wholeWaveformView->updateChordSetFrameAtIndexWithAnalyzedDataNumberOfSamples(index, *d.targetAnalyzedData,
                                                                                  d.numberOfTargetMediaSamples);
    d.chordListScrollView->setSelectedChordSetIndex(d.selectedChordSetBlockIndex);
    d.chordListScrollView->updateChordSetFrameWithAnalyzedDataNumberOfSamples(*d.targetAnalyzedData,
                                                                              d.numberOfTargetMediaSamples);
    updateMeasureLength();
}

void AudioChordAssistView::didDeleteAtIndex(ACAChordSetBlockView&, std::int64_t index) {
    d_->wholeWaveformView->removeChordSetFrameAtIndex(index);
}

// ---- Dragging a block onto a section ----

void AudioChordAssistView::didTouchAndHold(ACAChordSetBlockView& block, app::GestureRecognizer& recognizer) {
    chordSetBlockTouchAndHold(block, recognizer.state(), recognizer.locationIn(this));
}

// The point is in this view's coordinates, as is the strip's geometry, so the two can be compared
// directly. Ended and Cancelled share one path: over the strip the set is dropped, elsewhere the
// picture fades out.
void AudioChordAssistView::chordSetBlockTouchAndHold(ACAChordSetBlockView& block, app::GestureState state,
                                                     QPointF point) {
    Impl& d = *d_;
    const QRectF strip = d.sectionView->geometry();
    switch (state) {
    case app::GestureState::Began:
        if (!d.chordSetBlockImageView) createImageOfChordSetBlockAtPoint(block, point);
        break;
    case app::GestureState::Changed:
        d.sectionView->updateAutoScrollStateWithPoint(point);
        if (d.chordSetBlockImageView) {
            QRect r = d.chordSetBlockImageView->geometry();
            r.moveCenter(point.toPoint());
            d.chordSetBlockImageView->setGeometry(r);
        }
        break;
    case app::GestureState::Ended:
    case app::GestureState::Cancelled:
        d.sectionView->stopAutoScroll();
        if (strip.contains(point)) {
            dropSelectedChordSetAtPoint(point);
            resetTouchAndHoldOfChordSetBlock();
        } else if (d.chordSetBlockImageView) {
            // Fades out, then goes.
            auto* image = d.chordSetBlockImageView.data();
            auto* effect = new QGraphicsOpacityEffect(image);
            effect->setOpacity(0.5);
            image->setGraphicsEffect(effect);
            // The image owns both the effect and the fade, so deleting the image disposes of them
            // too.
            auto* fade = new QPropertyAnimation(effect, "opacity", image);
            fade->setDuration(300);
            fade->setEndValue(0.0);
            std::weak_ptr<bool> alive = d.alive;
            QObject::connect(fade, &QPropertyAnimation::finished, this, [this, alive, image] {
                // The weak reference is tested before d_ is touched, as the signal may come when
                // the view's state is gone. The comparison with image leaves a different, newer
                // picture alone.
                if (!alive.expired() && d_->chordSetBlockImageView == image) resetTouchAndHoldOfChordSetBlock();
            });
            fade->start();
        }
        break;
    default: break;
    }
}

void AudioChordAssistView::createImageOfChordSetBlockAtPoint(ACAChordSetBlockView& block, QPointF point) {
    Impl& d = *d_;
    QImage image(block.size(), QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels, so it is cleared before the block is painted over it at
    // half opacity.
    image.fill(Qt::transparent);
    {
        // The inner scope ends the painter before the image is read for the pixmap.
        QPainter painter(&image);
        painter.setOpacity(0.5);
        painter.drawPixmap(0, 0, block.grab());
    }
    auto* view = new QLabel(this);
    view->setPixmap(QPixmap::fromImage(image));
    // The picture lies under the pointer for the whole drag, so it has to let mouse events
    // through.
    view->setAttribute(Qt::WA_TransparentForMouseEvents);
    QRect r(QPoint(0, 0), block.size());
    r.moveCenter(point.toPoint());
    view->setGeometry(r);
    view->show();
    view->raise();
    d.chordSetBlockImageView = view;
}

void AudioChordAssistView::resetTouchAndHoldOfChordSetBlock() {
    // Deletion is deferred because this can run inside the finished handler of the fade, which is
    // a child of the picture. Clearing the pointer at once lets the next drag make its own
    // picture.
    if (d_->chordSetBlockImageView) d_->chordSetBlockImageView->deleteLater();
    d_->chordSetBlockImageView = nullptr;
}

QWidget* AudioChordAssistView::chordSetBlockImageView() const { return d_->chordSetBlockImageView.data(); }

// Returns true when the set was handed to a section. A point outside the strip, a slot without a
// section and a refused transfer all give false, and then the cell is not animated.
bool AudioChordAssistView::dropSelectedChordSetAtPoint(QPointF point) {
    Impl& d = *d_;
    const QRectF strip = d.sectionView->geometry();
    if (!strip.contains(point)) return false;
    // The strip's left edge and scroll offset go into the sum, so the slot can follow the scrolled
    // content and not just the place on the screen.
    const std::int64_t slot =
        ChordSetTransfer::cellSlotAt(point.x(), strip.x(), d.sectionView->contentOffset().x(), d.layout.cellWidth);
    const std::optional<std::int64_t> section = ChordSetTransfer::sectionAtCellSlot(slot);
    if (!section) return false;
    if (!setSelectedChordToSection(*section)) return false;
    // The cell grows to 1.1 in 0.2 s and snaps back.
    if (mainscreen::SectionButton* cell = d.sectionView->sectionButtonOfIndex(*section)) {
        const QRect normal = cell->geometry();
        auto* grow = new QPropertyAnimation(cell, "geometry", cell);
        grow->setDuration(200);
        // The cast drops the fraction, so a width of 98 grows to 107.
        const QSize big(static_cast<int>(normal.width() * 1.1), static_cast<int>(normal.height() * 1.1));
        QRect target(QPoint(0, 0), big);
        target.moveCenter(normal.center());
        grow->setEndValue(target);
        QPointer<mainscreen::SectionButton> guard(cell);
        // The resting geometry is captured by value, because by now the animation has overwritten
        // the cell's own.
        QObject::connect(grow, &QPropertyAnimation::finished, cell, [guard, normal] {
            if (guard) guard->setGeometry(normal);
        });
        grow->start(QAbstractAnimation::DeleteWhenStopped);
    }
    return true;
}

bool AudioChordAssistView::setSelectedChordToSection(std::int64_t section) {
    Impl& d = *d_;
    // This test must come first: the next line dereferences targetAnalyzedData and relies on a
    // selected set lying inside it.
    if (!d.selectedChordSet()) return false;
    return ChordSetTransfer::setChordSetToSection(&*d.targetAnalyzedData, d.selectedChordSetBlockIndex, section);
}

}  // namespace nw::chordassist
