/*
 * Paints the part of a chord list that lies under the current scroll offset, and keeps a red
 * locator as a child widget above it. Loading a record sets the scroll view's content width from
 * the zoom and the sample count; a zoom step changes scale, width and offset together and then
 * redraws. Each draw gets a window of samples from ChordListGeometry, looks up the first entry for
 * its left side and walks right until an entry lies past the window. Chord names are kept as
 * images by chord index, stretched during a zoom and remade when it ends. Without a scroll view
 * the offset is 0.
 */
#include "chordassist/views/ACAChordListView.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "chordassist/store/AnalyzedData.h"
#include "chordassist/views/ACAChordListScrollView.h"
#include "model/AppUtility.h"
#include "platform/clock/Clock.h"

namespace nw::chordassist {

namespace {

const QColor kBackgroundColor = QColor::fromRgbF(0.9216f, 0.9569f, 0.3451f);

// Layout sizes for one kind of device. The header and chord bands are heights stacked from the
// top; whatever height remains belongs to the waveform where there is one.
struct Bands {
    double header, chord, margin, measureMargin, measureFont, nameFont, minimumNameFont, locatorWidth;
    bool waveform;
};

Bands bands() {
    if (model::isPhone()) return {20, 65, 2, 3, 12, 9, 6, 2, false};
    return {30, 145, 4, 6, 18, 16, 12, 4, true};
}

QColor grey(double v, double a = 1.0) { return QColor::fromRgbF(float(v), float(v), float(v), float(a)); }

// A null array counts as empty, so loops bounded by this end at once.
std::int64_t arrayCount(const plist::Array* a) { return a ? static_cast<std::int64_t>(a->size()) : 0; }

QFont boldFont(int pixels) {
    QFont font;
    font.setBold(true);
    // QFont accepts only pixel sizes above zero.
    font.setPixelSize(std::max(1, pixels));
    return font;
}

}  // namespace

// ---- the name-image cache ----

const ACAChordTextureData* ChordTextureCache::textureDataAtIndex(std::int64_t index) const {
    // The result points into records_, so it must not be kept across a later add or clear.
    for (const auto& r : records_)
        if (r.index == index) return &r;
    return nullptr;
}

void ChordTextureCache::addTextureDataWithVisibleChordArea(ACAChordTextureData data, std::int64_t first,
                                                           std::int64_t length) {
    records_.push_back(std::move(data));
    if (records_.size() < kBound) return;
    // Once the bound is reached, only records within kHalfSpan of the middle of the visible chords
    // stay. With first 40 and length 10 the middle is 45, and records further than kHalfSpan from
    // 45 go, whatever their age.
    const std::int64_t c = first + length / 2;
    const std::int64_t lo = std::max<std::int64_t>(0, c - kHalfSpan);
    const std::int64_t hi = c + kHalfSpan;
    std::erase_if(records_, [lo, hi](const ACAChordTextureData& r) { return r.index < lo || r.index > hi; });
}

// ---- the view ----

ACAChordListView::ACAChordListView(QWidget* parent) : PaintedView(parent), locator_(new QWidget(this)) {
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, kBackgroundColor);
    setPalette(pal);
    locator_->setAutoFillBackground(true);
    QPalette lp = locator_->palette();
    lp.setColor(QPalette::Window, Qt::red);
    locator_->setPalette(lp);
    // Lets a press on the locator line go through to what lies beneath it.
    locator_->setAttribute(Qt::WA_TransparentForMouseEvents);
    locator_->hide();
}

ACAChordListView::~ACAChordListView() = default;

double ACAChordListView::sampleWidth() const { return ChordListGeometry::sampleWidth(currentScale_, width()); }

// The scroll view's width comes first, as zoom and loading both store it there; the product is for
// a view used without one.
double ACAChordListView::contentWidth() const {
    if (scrollView_) return scrollView_->contentSize().width();
    return sampleWidth() * static_cast<double>(numberOfSamples_);
}

double ACAChordListView::contentOffsetX() const { return scrollView_ ? scrollView_->contentOffset().x() : 0.0; }

std::int64_t ACAChordListView::indexOfSampleInArrayWithDataType(std::int64_t sample, const plist::Array* array,
                                                                int kind) const {
    // Stands in for a missing record, so the lookup still gets a dictionary to refer to.
    static const plist::Dictionary kEmpty;
    return ChordListGeometry::indexOfSample(sample, array, kind, analyzedData_ ? *analyzedData_ : kEmpty);
}

std::int64_t ACAChordListView::measureIndexOfSample(std::int64_t sample) const {
    if (!analyzedData_) return -1;
    return indexOfSampleInArrayWithDataType(sample, store::measureDataInAnalyzedData(*analyzedData_),
                                            kSampleListBarLines);
}

void ACAChordListView::updateWithAnalyzedDataNumberOfSamplesScrollingToTop(const plist::Dictionary* analyzedData,
                                                                           std::int64_t numberOfSamples,
                                                                           bool scrollingToTop) {
    analyzedData_.reset();
    // Names are found by chord index alone, so the old record's images would otherwise appear
    // under the new record's chords.
    chordTextures_.clear();
    if (!analyzedData) {
        // An empty list: nothing to pan over and no song position to show.
        numberOfSamples_ = 0;
        if (scrollView_) scrollView_->setContentSize(QSizeF(0, scrollView_->height()));
        locator_->hide();
        return;
    }
    analyzedData_ = *analyzedData;
    numberOfSamples_ = numberOfSamples;
    if (scrollView_) {
        // currentScale_ is left as it was, so a new record opens at the zoom already in use.
        scrollView_->setContentSize(
            QSizeF(sampleWidth() * static_cast<double>(numberOfSamples), scrollView_->height()));
        if (scrollingToTop) scrollView_->setContentOffset(QPointF(0, 0), true);
    }
}

void ACAChordListView::updateViewWithRecreatingTextures(bool recreating) {
    // The locator is a widget placed in view coordinates, so it has to be placed again whenever
    // the offset or the width may have changed.
    setLocatorPosition(locatorPosition_);
    if (recreating) chordTextures_.clear();
    draw();
}

void ACAChordListView::updateViewWithScale(double factor) {
    const double width = scrollView_ ? scrollView_->width() : this->width();
    const ChordListGeometry::Zoom z =
        ChordListGeometry::zoom(currentScale_, factor, contentOffsetX(), width, this->width(), numberOfSamples_);
    // Must be stored before the scroll view is updated: the report from that call can redraw at
    // once, and drawing takes its sample width from this scale.
    currentScale_ = z.scale;
    // A moved offset reaches the scroll view's delegate, which redraws the
    // list (the screen does): then this step has been drawn already.
    const int drawsBefore = numberOfDraws();
    // Width and offset go in one call, so a redraw it sets off finds the two matching.
    if (scrollView_)
        scrollView_->setContentSizeAndOffset(QSizeF(z.contentWidth, scrollView_->height()), QPointF(z.offsetX, 0));
    // The pinch's end (factor 1) remakes the names at the final zoom.
    if (factor == 1.0) updateViewWithRecreatingTextures(true);
    else if (numberOfDraws() == drawsBefore) updateViewWithRecreatingTextures(false);
    // The frame is held in content coordinates, which have just been stretched, so it is worked
    // out again from the record.
    if (scrollView_ && analyzedData_)
        scrollView_->updateChordSetFrameWithAnalyzedDataNumberOfSamples(*analyzedData_, numberOfSamples_);
}

void ACAChordListView::setLocatorPosition(double position) {
    locatorPosition_ = std::clamp(position, 0.0, 1.0);
    const double cw = contentWidth();
    if (cw <= 0) {
        locator_->hide();
        return;
    }
    const double viewWidth = scrollView_ ? scrollView_->width() : width();
    const double a = contentOffsetX() / cw;
    const double window = viewWidth / cw;
    const double lw = bands().locatorWidth;
    if (locatorPosition_ >= a && locatorPosition_ <= a + window) {
        // Maps a fraction of the content to a place in the view, centred on the line. With content
        // 2000 wide, view 400 and offset 600, the view covers 0.3 to 0.5; position 0.4 lands at
        // 200, less half the line's width.
        const double x = (locatorPosition_ - a) / window * viewWidth - lw / 2;
        locator_->setGeometry(QRectF(x, 0, lw, height()).toRect());
        locator_->show();
        locator_->raise();
    } else {
        locator_->hide();
    }
}

void ACAChordListView::scrollToLocatorAnimated(bool animated) {
    if (!scrollView_) return;
    const double cw = contentWidth();
    const double width = scrollView_->width();
    if (cw <= width) return;
    // While the user is touching or moving the list, following the locator would pull it out of
    // their hands.
    if (scrollView_->isDragging() || scrollView_->isTracking() || scrollView_->isGestured()) return;
    const double x = cw * locatorPosition_;
    const double offset = contentOffsetX();
    // The list moves only when the locator is left of the view or past 70% of its width, and then
    // puts the locator at the left side. With offset 600 and view 400, x from 600 to 880 scrolls
    // nothing.
    if (!(x < offset || x > offset + 0.7 * width)) return;
    const double now = platform::clock().now();
    // Longer than the scroll view's 0.3 s easing, so position updates arriving meanwhile don't
    // restart it. Only animated scrolls set the time, so one plain jump doesn't hold back the
    // next.
    if (now - scrollAnimationStartDate_ < 0.5) return;
    if (animated) scrollAnimationStartDate_ = now;
    // Near the end the offset stops at the last full view, and the locator runs on towards the
    // right side.
    scrollView_->setContentOffset(QPointF(std::min(x, cw - width), 0), animated);
}

QSizeF ACAChordListView::sizeOfTextWithFont(const QString& text, const QFont& font) {
    // The large box only gives the text room before it wraps. The result's place inside the box is
    // dropped and just its size is used.
    const QRect r =
        QFontMetrics(font).boundingRect(QRect(0, 0, 1000, 1000), Qt::AlignCenter | Qt::TextWordWrap, text);
    return QSizeF(std::ceil(static_cast<double>(r.width())), std::ceil(static_cast<double>(r.height())));
}

QSizeF ACAChordListView::textureSizeWithTextSize(QSizeF textSize) {
    return QSizeF(static_cast<double>(ChordListGeometry::textureSide(textSize.width())),
                  static_cast<double>(ChordListGeometry::textureSide(textSize.height())));
}

QImage ACAChordListView::textureOfTextWithColorFontTextSizeTextureSize(const QString& text, const QColor& color,
                                                                       const QFont& font, QSizeF textSize,
                                                                       QSizeF* textureSize) {
    // A null image is returned here and *textureSize is left untouched.
    if (text.isEmpty() || !textureSize) return {};
    // An empty size asks for the text to be measured here.
    if (textSize.isEmpty()) textSize = sizeOfTextWithFont(text, font);
    *textureSize = textureSizeWithTextSize(textSize);
    // The text sits at the top left of a zeroed image of power-of-two sides,
    // clipped to its own size as drawText clips to the rectangle.
    QImage texture(textureSize->toSize(), QImage::Format_RGBA8888_Premultiplied);
    // A new QImage holds uninitialised pixels, so it must be cleared before the text is drawn.
    texture.fill(Qt::transparent);
    QPainter p(&texture);
    p.setFont(font);
    p.setPen(color);
    p.drawText(QRectF(QPointF(0, 0), textSize), Qt::AlignCenter | Qt::TextWordWrap, text);
    return texture;
}

void ACAChordListView::drawMain(QPainter& painter) {
    // drawTextOfChordAtIndex fills this again, so the list describes the latest draw only.
    drawnNames_.clear();
    const Bands b = bands();
    const double W = width();
    const double H = height();
    const double header = b.header;
    const double chordBand = b.chord;
    const plist::Dictionary* record = analyzedData_ ? &*analyzedData_ : nullptr;

    painter.fillRect(QRectF(0, 0, W, header), record ? QColor::fromRgbF(0.0039f, 0.5804f, 0.702f) : grey(0.2));
    if (b.waveform) painter.fillRect(QRectF(0, header + chordBand, W, H - header - chordBand), grey(0.3));

    const double cw = contentWidth();
    ChordListGeometry::Window window;
    // Without a record or a width the window keeps its default values, and the blocks that would
    // use it are skipped.
    if (record && cw > 0)
        window = ChordListGeometry::visibleWindow(contentOffsetX(), cw, width(), numberOfSamples_);
    const double Ls = window.leftSample, Rs = window.rightSample;
    const double sw = sampleWidth();
    auto xOf = [&](double sample) { return sw * (sample - Ls); };

    if (record && cw > 0) {
        // Beat lines.
        if (const plist::Array* beats = store::beatDataInAnalyzedData(*record)) {
            painter.setPen(QPen(grey(0.2), 1));
            // A negative index means there is nothing to start from, and the loop doesn't run.
            // Stopping at the first beat past the right side relies on the beats being in
            // ascending order.
            std::int64_t k = indexOfSampleInArrayWithDataType(static_cast<std::int64_t>(Ls), beats, kSampleListPlain);
            for (; k >= 0 && k < arrayCount(beats); ++k) {
                const double p = static_cast<double>((*beats)[static_cast<std::size_t>(k)].integerValue().value_or(0));
                if (p > Rs) break;
                painter.drawLine(QPointF(xOf(p), 0), QPointF(xOf(p), H));
            }
        }
        // Waveform (tablets).
        if (b.waveform && waveformData_.count() > 0) {
            const double n = static_cast<double>(waveformData_.count());
            const std::int64_t last = waveformData_.count() - 1;
            const double viewWidth = scrollView_ ? scrollView_->width() : width();
            // The next two values are the waveform index at the left side and the number of values
            // per pixel column. With 10000 values, content 2000, offset 600 and both widths 400,
            // they are 3000 and 5, so column 0 averages values 3000 to 3004.
            const double f0 = contentOffsetX() / cw * n;
            const double q = std::floor(viewWidth / cw * n) / width();
            const double top = header + chordBand;
            const double B = H - top;
            painter.setPen(QPen(grey(0.5), 1));
            const double amplitudeScale = waveformAmplitudeScale();
            // Lives outside the loop on purpose: when zoomed in, a column may cover no complete
            // step of values, and it then repeats the height of the column before it.
            double value = 0;
            for (int t = 0; t < static_cast<int>(W); ++t) {
                const auto first = static_cast<std::int64_t>(std::floor(f0 + q * t));
                const auto end = std::min(static_cast<std::int64_t>(std::floor(f0 + q * (t + 1))) - 1, last);
                // Past the last value the height falls to 0, which leaves a mark on the centre
                // line instead of repeating the last height.
                if (first > last) value = 0;
                else if (first <= end) {
                    double sum = 0;
                    for (std::int64_t i = first; i <= end; ++i) sum += waveformData_.at(i) / amplitudeScale;
                    value = sum / static_cast<double>(end - first + 1);
                }
                // The bar is mirrored about the middle of its band. With a band 100 high and a
                // value of 0.4, it starts 30 below the top and ends 30 above the bottom.
                const double y1 = top + (B - B * value) / 2;
                painter.drawLine(QPointF(t + 0.5, y1), QPointF(t + 0.5, H - (y1 - top)));
            }
        }
        // Bar lines.
        if (const plist::Array* measures = store::measureDataInAnalyzedData(*record)) {
            painter.setPen(QPen(Qt::black, 2));
            std::int64_t k = measureIndexOfSample(static_cast<std::int64_t>(Ls));
            for (; k >= 0 && k < arrayCount(measures); ++k) {
                const auto p = store::shiftedSampleOfMeasureAtIndex(static_cast<std::uint64_t>(k), *record);
                // A negative sample has no place to draw at; it is passed over and doesn't end the
                // walk.
                if (p >= 0 && static_cast<double>(p) > Rs) break;
                if (p >= 0) painter.drawLine(QPointF(xOf(double(p)), 0), QPointF(xOf(double(p)), H));
            }
        }
    }

    // With a record this fill is translucent, so the beat and bar lines already drawn show faintly
    // through it. The chord lines and names must come after it to keep their full strength.
    painter.fillRect(QRectF(0, header, W, chordBand), record ? QColor::fromRgbF(0.9216f, 0.9569f, 0.3451f, 0.8f)
                                                             : grey(0.4));
    // drawMeasureNumbers and drawChordNames dereference analyzedData_ without a test, so they
    // depend on this return.
    if (!record || cw <= 0) return;

    if (const plist::Array* chords = store::chordDataInAnalyzedData(*record)) {
        painter.setPen(QPen(Qt::black, 2));
        std::int64_t k = indexOfSampleInArrayWithDataType(static_cast<std::int64_t>(Ls), chords, kSampleListChords);
        for (; k >= 0 && k < arrayCount(chords); ++k) {
            const auto p = store::sampleOfChordAtIndex(static_cast<std::uint64_t>(k), *record);
            if (static_cast<double>(p) > Rs) break;
            painter.drawLine(QPointF(xOf(double(p)), header), QPointF(xOf(double(p)), header + chordBand));
        }
    }
    drawMeasureNumbers(painter, window);
    drawChordNames(painter, window);
}

void ACAChordListView::drawMeasureNumbers(QPainter& painter, const ChordListGeometry::Window& window) {
    const Bands b = bands();
    const plist::Dictionary& record = *analyzedData_;
    const plist::Array* measures = store::measureDataInAnalyzedData(record);
    if (!measures || measures->empty()) return;
    const double sw = sampleWidth();
    // Starts the search a little left of the view, so a number whose bar line has just scrolled
    // out is still drawn while part of it shows. On a phone that is 3 + 18 = 21 points, or 42
    // samples at 0.5 points per sample.
    const double lead = std::floor((b.measureMargin + (model::isPhone() ? 18 : 36)) / sw);
    std::int64_t k = measureIndexOfSample(static_cast<std::int64_t>(window.leftSample - lead));
    // Drawn straight at their natural size: this runs on every scroll step
    // and zoom tick, too often to make an image per number.
    const QFont font = boldFont(static_cast<int>(b.measureFont));
    painter.setFont(font);
    painter.setPen(Qt::white);
    const double y = model::isPhone() ? 3 : 4;
    for (; k >= 0 && k < arrayCount(measures); ++k) {
        const auto p = store::shiftedSampleOfMeasureAtIndex(static_cast<std::uint64_t>(k), record);
        if (p >= 0 && static_cast<double>(p) > window.rightSample) break;
        if (p < 0) continue;
        // Numbers come from the array index, so a measure that was skipped above still uses up its
        // number.
        const QString number = QString::number(k + 1);
        const double x = b.measureMargin + sw * (static_cast<double>(p) - window.leftSample);
        painter.drawText(QRectF(QPointF(x, y), sizeOfTextWithFont(number, font)), Qt::AlignCenter | Qt::TextWordWrap,
                         number);
    }
}

void ACAChordListView::drawChordNames(QPainter& painter, const ChordListGeometry::Window& window) {
    const plist::Dictionary& record = *analyzedData_;
    const plist::Array* chords = store::chordDataInAnalyzedData(record);
    if (!chords || chords->empty()) return;
    const std::int64_t i =
        indexOfSampleInArrayWithDataType(static_cast<std::int64_t>(window.leftSample), chords, kSampleListChords);
    std::int64_t j =
        indexOfSampleInArrayWithDataType(static_cast<std::int64_t>(window.rightSample), chords, kSampleListChords);
    // The lookup may give a chord that starts beyond the right side; stepping back one keeps the
    // range to chords that reach into the window.
    if (j >= 0 && static_cast<double>(store::sampleOfChordAtIndex(static_cast<std::uint64_t>(j), record)) >
                      window.rightSample)
        j -= 1;
    // Covers a failed lookup as well as a range left empty by the step back.
    if (i < 0 || j < i) return;
    for (std::int64_t k = i; k <= j; ++k) {
        const plist::Dictionary* chord = (*chords)[static_cast<std::size_t>(k)].asDictionary();
        if (chord) drawTextOfChordAtIndex(painter, *chord, k, window.leftSample, i, j);
    }
}

void ACAChordListView::drawTextOfChordAtIndex(QPainter& painter, const plist::Dictionary& chord, std::int64_t k,
                                              double leftSample, std::int64_t first, std::int64_t last) {
    const auto text = ChordListGeometry::chordText(chord);
    if (!text) return;  // the engine's own chord types have no name to show
    const Bands b = bands();
    const plist::Dictionary& record = *analyzedData_;
    const plist::Array* chords = store::chordDataInAnalyzedData(record);
    const double sw = sampleWidth();
    const auto start = static_cast<double>(store::sampleOfChordAtIndex(static_cast<std::uint64_t>(k), record));
    // A chord lasts until the next one starts, and the last chord until the end of the samples.
    const double next = k + 1 < arrayCount(chords)
                            ? static_cast<double>(store::sampleOfChordAtIndex(static_cast<std::uint64_t>(k + 1), record))
                            : static_cast<double>(numberOfSamples_);
    const double x0 = sw * (start - leftSample);
    const double x1 = sw * (next - leftSample);
    const double m = b.margin;
    // Goes to zero or below when the chord is narrower than its two margins, which the font choice
    // below handles.
    const double roomWidth = x1 - x0 - 2 * m;
    const double roomHeight = b.chord;
    const QString qtext = QString::fromStdString(*text);

    const ACAChordTextureData* cached = chordTextures_.textureDataAtIndex(k);
    QSizeF textSize;
    QSizeF drawSize;
    // Both sizes take the same ratio, so the text stays lined up inside its larger image. A name
    // made at scale 1 with text 40 wide counts as 60 wide at scale 1.5.
    if (cached) {
        // Placed by the text's own size, as when it was made; the texture is larger.
        drawSize = cached->size * (currentScale_ / cached->originalScale);
        textSize = cached->textSize * (currentScale_ / cached->originalScale);
    } else {
        int pixels = static_cast<int>(b.nameFont * currentScale_);
        const int minimum = static_cast<int>(b.minimumNameFont);
        // With no room at all, the smallest size is taken at once instead of measuring every size
        // on the way down.
        if (roomWidth <= 0) pixels = minimum;
        textSize = sizeOfTextWithFont(qtext, boldFont(pixels));
        // Shrinks a pixel at a time until the name fits or the minimum is reached. At the minimum
        // it is drawn even if it is wider than its room.
        while ((textSize.width() > roomWidth || textSize.height() > roomHeight) && pixels - 1 >= minimum) {
            --pixels;
            textSize = sizeOfTextWithFont(qtext, boldFont(pixels));
        }
        ACAChordTextureData data;
        data.texture = textureOfTextWithColorFontTextSizeTextureSize(qtext, Qt::black, boldFont(pixels), textSize,
                                                                     &data.size);
        data.index = k;
        data.originalScale = currentScale_;
        data.textSize = textSize;
        drawSize = data.size;
        chordTextures_.addTextureDataWithVisibleChordArea(std::move(data), first, last - first + 1);
        // Looked up afresh because adding can trim and move the records. The trim could also drop
        // the one just added, so the pointer is tested before drawing.
        cached = chordTextures_.textureDataAtIndex(k);
    }
    double x;
    // A chord that starts in view has its name beside its line. One that began further left keeps
    // the name at the left margin until its end pushes it out: with margin 2, text 30 wide and the
    // chord ending at 25, x is 25 - 2 - 30 = -7.
    if (start >= leftSample) x = x0 + m;
    else if (x1 - m < m + textSize.width()) x = x1 - m - textSize.width();
    else x = m;
    const double y = (roomHeight - textSize.height()) / 2 + b.header;
    if (cached) painter.drawImage(QRectF(QPointF(x, y), drawSize), cached->texture);
    // Records the text's own rectangle, not the larger one of the image.
    drawnNames_.push_back({k, QRectF(QPointF(x, y), textSize)});
}

}  // namespace nw::chordassist
