// The chord list: the zoomable lane behind the transparent scroll view that
// draws the visible stretch of the analysed song (measure numbers, beat and
// bar lines, chord lines and names, the waveform band on tablets) and a red
// locator. Chord names are text images kept in a cache bounded around what
// is visible. Main thread only.
#pragma once

#include <QImage>
#include <QSizeF>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "app/controls/views/PaintedView.h"
#include "chordassist/views/ChordListGeometry.h"
#include "chordassist/views/WaveformData.h"
#include "platform/foundation/PropertyList.h"

class QFont;

namespace nw::chordassist {

class ACAChordListScrollView;

// One chord name's image and the zoom it was made at.
struct ACAChordTextureData {
    QImage texture;             // RGBA premultiplied, power-of-two sides
    std::int64_t index = -1;    // chord index
    double originalScale = 1;   // zoom when made
    QSizeF size;                // the texture's size in pixels
};

// The bounded cache of chord-name images (plain; the view owns one).
class ChordTextureCache {
public:
    static constexpr std::size_t kBound = 129;
    static constexpr std::int64_t kHalfSpan = 64;
    const ACAChordTextureData* textureDataAtIndex(std::int64_t index) const;
    // Appends; when the cache then holds kBound or more, drops every record
    // whose index lies outside [max(0, c - 64), c + 64], c the middle of the
    // visible chord range [first, first + length).
    void addTextureDataWithVisibleChordArea(ACAChordTextureData data, std::int64_t first, std::int64_t length);
    void clear() { records_.clear(); }
    std::size_t size() const { return records_.size(); }
    const std::vector<ACAChordTextureData>& records() const { return records_; }

private:
    std::vector<ACAChordTextureData> records_;
};

class ACAChordListView : public app::PaintedView {
public:
    explicit ACAChordListView(QWidget* parent = nullptr);
    ~ACAChordListView() override;

    ACAChordListScrollView* scrollView() const { return scrollView_; }
    void setScrollView(ACAChordListScrollView* scrollView) { scrollView_ = scrollView; }

    double currentScale() const { return currentScale_; }
    void setCurrentScale(double scale) { currentScale_ = ChordListGeometry::clampScale(scale); }
    double sampleWidth() const;
    double locatorPosition() const { return locatorPosition_; }
    void setLocatorPosition(double position);
    const WaveformData& waveformData() const { return waveformData_; }
    void setWaveformData(WaveformData data) { waveformData_ = std::move(data); }
    std::int64_t numberOfSamples() const { return numberOfSamples_; }
    const plist::Dictionary* analyzedData() const { return analyzedData_ ? &*analyzedData_ : nullptr; }

    void updateWithAnalyzedDataNumberOfSamplesScrollingToTop(const plist::Dictionary* analyzedData,
                                                             std::int64_t numberOfSamples, bool scrollingToTop);
    void updateViewWithRecreatingTextures(bool recreating);
    void updateViewWithScale(double factor);
    void scrollToLocatorAnimated(bool animated);
    std::int64_t measureIndexOfSample(std::int64_t sample) const;
    std::int64_t indexOfSampleInArrayWithDataType(std::int64_t sample, const plist::Array* array, int kind) const;

    // The text's bounding size within 1000 x 1000, each side rounded up.
    static QSizeF sizeOfTextWithFont(const QString& text, const QFont& font);
    static QSizeF textureSizeWithTextSize(QSizeF textSize);
    // The text drawn centred and word-wrapped into an RGBA premultiplied image
    // of the texture size; a null image without text. `textureSize` receives
    // the texture's size.
    static QImage textureOfTextWithColorFontTextSizeTextureSize(const QString& text, const QColor& color,
                                                                const QFont& font, QSizeF textSize,
                                                                QSizeF* textureSize);

    const ChordTextureCache& chordTextures() const { return chordTextures_; }
    QWidget* locator() const { return locator_; }
    // The chord names of the last draw: chord index and the pixel rectangle.
    struct DrawnName {
        std::int64_t index;
        QRectF rect;
    };
    const std::vector<DrawnName>& lastDrawnNames() const { return drawnNames_; }

protected:
    void drawMain(QPainter& painter) override;

private:
    void drawMeasureNumbers(QPainter& painter, const ChordListGeometry::Window& window);
    void drawChordNames(QPainter& painter, const ChordListGeometry::Window& window);
    void drawTextOfChordAtIndex(QPainter& painter, const plist::Dictionary& chord, std::int64_t k,
                                double leftSample, std::int64_t first, std::int64_t last);
    double contentWidth() const;
    double contentOffsetX() const;

    ACAChordListScrollView* scrollView_ = nullptr;
    QWidget* locator_;
    double currentScale_ = 1.0;
    std::int64_t numberOfSamples_ = 0;
    std::optional<plist::Dictionary> analyzedData_;
    double scrollAnimationStartDate_ = -1e9;
    ChordTextureCache chordTextures_;
    double locatorPosition_ = 0.0;
    WaveformData waveformData_;
    std::vector<DrawnName> drawnNames_;
};

}  // namespace nw::chordassist
