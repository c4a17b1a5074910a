// Stand-in for the chord-assist screen (place 32), until the chord assist
// lands: sizes itself to the screen of the device class (tablet 1024 x 768,
// phone 568 x 320, short phone 480 x 320), draws its name with the last
// measure and beat it was told, and records its calls. Main thread only.
#pragma once

#include <QWidget>
#include <cstdint>
#include <string>
#include <vector>

namespace nw::chordassist::standin {

class AudioChordAssistView : public QWidget {
public:
    explicit AudioChordAssistView(QWidget* parent = nullptr);

    void update();
    void updateChordInfoAtMeasureBeat(std::int64_t measure, std::int64_t beat);
    void updateLocator();
    void updateProjectTempoInConfig();
    void updateAudioVolume();

    std::vector<std::string> calls() const { return calls_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void record(std::string call);

    std::int64_t measure_ = -1;
    std::int64_t beat_ = -1;
    std::vector<std::string> calls_;
};

}  // namespace nw::chordassist::standin
