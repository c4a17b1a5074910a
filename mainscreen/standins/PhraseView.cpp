/*
 * Keeps one state and one colour per phrase cell and paints the whole grid from these two arrays.
 * The two setters record the call before checking the index, so a refused call is still recorded.
 * An accepted change asks for a repaint through QWidget::update, written with its class name
 * because this class's own update only records.
 */
#include "mainscreen/standins/PhraseView.h"

#include <QPainter>

#include "app/controls/views/ViewTags.h"

namespace nw::mainscreen::standin {

namespace {
// Differs from -1, which updatePhraseCellImages takes as "keep the colour". Being outside 0-8, it
// is drawn in partColour's grey.
constexpr std::int64_t kNoColour = -2;
bool isPhrase(std::int64_t phrase) { return phrase >= 0 && phrase < kStandinPhraseCount; }
}  // namespace

PhraseView::PhraseView(QWidget* parent) : RecordingView("PhraseView", "", parent) {
    app::setViewTag(this, kPhraseViewTag);
    // Zero would be a real part colour, so the array can't stay zero-filled as states_ does, where
    // 0 means an empty cell.
    colours_.fill(kNeutralColour);
}

void PhraseView::update() { record("update"); }

std::int32_t PhraseView::phraseButtonState(std::int64_t phrase) const { return isPhrase(phrase) ? states_[phrase] : -1; }

void PhraseView::setPhraseButtonState(std::int64_t phrase, std::int32_t state) {
    record("setPhraseButtonState:" + std::to_string(phrase) + ":" + std::to_string(state));
    if (!isPhrase(phrase)) return;
    states_[phrase] = state;
    QWidget::update();
}

void PhraseView::updatePhraseCellImages(std::int64_t phrase, std::int64_t colour) {
    record("updatePhraseCellImages:" + std::to_string(phrase) + ":" + std::to_string(colour));
    if (!isPhrase(phrase) || colour == -1) return;
    // Passing 9 also stores kNoColour, so cells are neutral only until their first accepted
    // colour.
    colours_[phrase] = colour >= 0 && colour <= 8 ? colour : kNoColour;
    QWidget::update();
}

std::int64_t PhraseView::phraseCellColour(std::int64_t phrase) const {
    return isPhrase(phrase) ? colours_[phrase] : kNoColour;
}

void PhraseView::phraseValidityDidChange(std::int64_t phrase) {
    record("phraseValidityDidChange:" + std::to_string(phrase));
}

// Columns are sections, rows parts. An empty cell is an outline; an idle one
// its colour dimmed; the active stopped one its colour with a white frame; a
// waiting one dimmed with a bright dot; a playing one its full colour.
void PhraseView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.fillRect(rect(), QColor(24, 26, 30));
    const double cw = width() / static_cast<double>(kStandinSectionCount);
    const double ch = height() / static_cast<double>(kStandinPartCount);
    for (std::int64_t phrase = 0; phrase < kStandinPhraseCount; ++phrase) {
        // Phrase 19, for example, is section 19 / 8 = 2 and part 19 % 8 = 3: third column, fourth
        // row.
        const std::int64_t section = phrase / kStandinPartCount;
        const std::int64_t part = phrase % kStandinPartCount;
        const QRectF cell(section * cw + 1, part * ch + 1, cw - 2, ch - 2);
        // The neutral value is caught here because partColour would give its darker grey for 9.
        const QColor colour = colours_[phrase] == kNeutralColour ? QColor(150, 150, 150) : partColour(colours_[phrase]);
        switch (states_[phrase]) {
            case 0:
                p.setPen(QColor(70, 72, 80));
                p.setBrush(Qt::NoBrush);
                p.drawRect(cell.adjusted(0, 0, -1, -1));
                break;
            case 2:
                p.fillRect(cell, colour.darker(130));
                p.setPen(QPen(Qt::white, 2));
                p.setBrush(Qt::NoBrush);
                p.drawRect(cell.adjusted(1, 1, -2, -2));
                break;
            case 3:
                p.fillRect(cell, colour.darker(220));
                p.setPen(Qt::NoPen);
                p.setBrush(QColor(255, 240, 120));
                p.drawEllipse(cell.center(), cw / 5, cw / 5);
                break;
            case 4: p.fillRect(cell, colour.lighter(115)); break;
            // Idle cells land here, and so does any state outside 0-4, since setPhraseButtonState
            // stores states unchecked.
            default: p.fillRect(cell, colour.darker(220)); break;
        }
    }
    paintName(p, rect());
}

}  // namespace nw::mainscreen::standin
