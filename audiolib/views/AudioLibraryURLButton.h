// A button that shows a web address as its title, underlined like a link,
// and opens it outside the app (the shell's open-URL hook) when tapped. A
// title that is not a web address (one not beginning with "http") is shown
// plainly and does nothing. Drawn with QPainter. Main thread only.
#pragma once

#include <QAbstractButton>
#include <QRect>
#include <QString>

namespace nw::audiolib {

class AudioLibraryURLButton : public QAbstractButton {
public:
    // System blue, 16 pt system font, left-aligned; taps go to buttonDidTap().
    static AudioLibraryURLButton* urlButton(QWidget* parent = nullptr);

    // Sets the title and redraws, so that the underline follows it.
    void setTitle(const QString& title);
    QString title() const { return text(); }

    static bool isWebAddress(const QString& title) { return title.startsWith(QLatin1String("http")); }
    // The rectangle the title's text takes in the button (the text it shows,
    // not the whole button), and the underline's y below it: 3 points on a
    // tablet, 2 on a phone.
    QRect titleTextRect() const;
    int underlineY() const;

    void buttonDidTap();

    QSize sizeHint() const override;

protected:
    explicit AudioLibraryURLButton(QWidget* parent);
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace nw::audiolib
