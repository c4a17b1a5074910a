// The voice list beside the piano roll: shows the voice of what the roll
// shows (a phrase's voice, or a song block's own voice with the part's voice
// where the block has none). The voice browser itself lives with the content
// screens. Main thread only.
#pragma once

#include <QString>
#include <QWidget>
#include <cstdint>

namespace nw::timeline {

class PianoRollVoiceList : public QWidget {
public:
    explicit PianoRollVoiceList(QWidget* parent = nullptr);
    // Which phrase (mode 0) or song block (mode 1) the roll shows.
    void setTarget(std::int32_t mode, std::int64_t index);
    // Re-reads the voice from the model and repaints.
    void updateSelectedVoice();
    // "MSB/LSB/PGM" of the voice shown, "-" when the target has none (tests).
    QString voiceText() const { return text_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    std::int32_t mode_ = 0;
    std::int64_t index_ = 0;
    QString text_ = QStringLiteral("-");
};

}  // namespace nw::timeline
