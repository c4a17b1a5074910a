/*
 * Shows one voice as text, looked up from the models for the phrase or song block set as target.
 * setTarget() only stores the target; updateSelectedVoice() builds the text and painting just
 * draws it, so a voice changed in the model appears after the next updateSelectedVoice().
 */
#include "timeline/PianoRollVoiceList.h"

#include <QPainter>

#include "model/ModelManager.h"
#include "model/PhraseModel.h"
#include "model/SongPhraseModel.h"
#include "model/TrackModel.h"

namespace nw::timeline {

PianoRollVoiceList::PianoRollVoiceList(QWidget* parent) : QWidget(parent) {}

void PianoRollVoiceList::setTarget(std::int32_t mode, std::int64_t index) {
    mode_ = mode;
    index_ = index;
}

void PianoRollVoiceList::updateSelectedVoice() {
    model::ModelManager& models = model::ModelManager::sharedManager();
    const auto voice = [](std::int64_t msb, std::int64_t lsb, std::int64_t pgm) {
        return QStringLiteral("%1/%2/%3").arg(msb).arg(lsb).arg(pgm);
    };
    // Set first, so a missing or invalid phrase or block leaves the dash rather than the previous
    // target's voice.
    text_ = QStringLiteral("-");
    if (mode_ == 0) {
        if (const model::PhraseModel* p = models.phraseModelAtIndex(static_cast<std::int32_t>(index_)); p && p->isValid())
            text_ = voice(p->phraseVceMSB(), p->phraseVceLSB(), p->phraseVcePgm());
    } else if (const model::SongPhraseModel* b = models.songPhraseModelAtIndex(static_cast<std::int32_t>(index_));
               b && b->isValid()) {
        // A negative program means the block has no voice of its own: a block on track 2 with
        // program -1 shows track 2's voice.
        if (b->voicePgm() >= 0) {
            text_ = voice(b->voiceMSB(), b->voiceLSB(), b->voicePgm());
        } else if (const model::TrackModel* t = models.trackModelAtIndex(static_cast<std::int32_t>(b->trackNumber()))) {
            text_ = voice(t->trackVceMSB(), t->trackVceLSB(), t->trackVcePgm());
        }
    }
    QWidget::update();
}

void PianoRollVoiceList::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QColor(0x26, 0x28, 0x30));
    p.setPen(QColor(0x80, 0x84, 0x90));
    QFont f = p.font();
    f.setPixelSize(11);
    p.setFont(f);
    p.drawText(QRectF(8, 6, width() - 16, 16), Qt::AlignLeft, QStringLiteral("VOICE"));
    p.setPen(Qt::white);
    f.setPixelSize(14);
    p.setFont(f);
    p.drawText(QRectF(8, 24, width() - 16, 22), Qt::AlignLeft, text_);
}

}  // namespace nw::timeline
