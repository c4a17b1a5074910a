// The small painted subviews a section cell is made of: an image view that
// draws its image into its frame, and a label that draws its text with a
// font, colour, alignment, line count, tail truncation and optional
// shrinking to fit the width. Both are transparent to touches, so the cell's
// recognisers see every touch. Main thread only.
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QString>
#include <QWidget>

namespace nw::mainscreen::sectionstrip {

class CellImageView : public QWidget {
public:
    CellImageView(const QRect& frame, int tag, QWidget* parent);
    const QImage& image() const { return image_; }
    void setImage(const QImage& image);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QImage image_;
};

struct CellLabelStyle {
    QFont font;
    QColor color;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    int lines = 1;
    bool shrinkToFit = false;  // a smaller font until the text fits the width
};

class CellLabel : public QWidget {
public:
    CellLabel(const QRect& frame, int tag, CellLabelStyle style, QWidget* parent);
    const QString& text() const { return text_; }
    void setText(const QString& text);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString text_;
    CellLabelStyle style_;
};

}  // namespace nw::mainscreen::sectionstrip
