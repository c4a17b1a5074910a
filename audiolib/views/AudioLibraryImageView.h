// A picture drawn scaled into the whole view (smoothly), nothing while it has
// none: the waveform strip's served picture, the track form's artwork and
// the list's moving row. Main thread only.
#pragma once

#include <QImage>
#include <QWidget>

namespace nw::audiolib {

class AudioLibraryImageView final : public QWidget {
public:
    explicit AudioLibraryImageView(QWidget* parent, QImage image = {});

    void setImage(const QImage& image);  // a null image shows none
    const QImage& image() const { return image_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage image_;
};

}  // namespace nw::audiolib
