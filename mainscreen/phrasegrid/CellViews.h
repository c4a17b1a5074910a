// The drawn parts of a phrase cell: an image view that paints its image at
// its origin, and a text label with the cell's fonts (a clear ground, black
// text, left-aligned; up to two lines with the tail cut off, or one line
// whose font shrinks until the text fits the width). Main thread only.
#pragma once

#include <QFont>
#include <QImage>
#include <QString>
#include <QWidget>

namespace nw::mainscreen {

class PhraseImageView : public QWidget {
public:
    explicit PhraseImageView(QWidget* parent);
    // Shows `image`; with `fitSize` the view takes the image's size (one
    // pixel a point) and keeps its origin.
    void setImage(const QImage& image, bool fitSize = false);
    const QImage& image() const { return image_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage image_;
};

class CellTextLabel : public QWidget {
public:
    enum class Fit { TwoLinesTail, ShrinkToWidth };
    CellTextLabel(const QFont& font, Fit fit, QWidget* parent);
    void setText(const QString& text);
    const QString& text() const { return text_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont font_;
    Fit fit_;
    QString text_;
};

}  // namespace nw::mainscreen
