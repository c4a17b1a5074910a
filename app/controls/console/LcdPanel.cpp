#include "app/controls/console/LcdPanel.h"

#include <QFont>

#include "app/controls/ControlImages.h"
#include "app/controls/views/ViewTags.h"
#include "model/AppUtility.h"

namespace nw::app {

LcdPanel LcdPanel::build(QWidget* on, int labelTag, int incrementTag, int decrementTag, double tabletInset,
                         double phoneInset) {
    const bool phone = model::isPhone();
    LcdPanel p;
    const QImage dec = deviceImage("nw_LCD_dec_on.png");
    const QImage inc = deviceImage("nw_LCD_inc_on.png");
    const QPoint inset = phone ? QPoint(10, 9) : QPoint(14, 14);
    p.decrement = new QLabel(on);
    p.decrement->setPixmap(QPixmap::fromImage(dec));
    p.decrement->setGeometry(QRect(inset, dec.size()));
    p.increment = new QLabel(on);
    p.increment->setPixmap(QPixmap::fromImage(inc));
    p.increment->setGeometry(QRect(QPoint(on->width() - inset.x() - inc.width(), inset.y()), inc.size()));
    p.decrement->hide();
    p.increment->hide();
    const int gap = static_cast<int>(phone ? phoneInset : tabletInset);
    const int left = inset.x() + dec.width() + gap;
    p.label = new QLabel(on);
    p.label->setGeometry(left, 0, std::max(0, on->width() - 2 * left), on->height());
    p.label->setAlignment(Qt::AlignCenter);
    QFont f = p.label->font();
    f.setBold(true);
    f.setPixelSize(phone ? 12 : 20);
    p.label->setFont(f);
    p.label->setStyleSheet(QStringLiteral("color: black; background: transparent;"));
    setViewTag(p.label, labelTag);
    setViewTag(p.increment, incrementTag);
    setViewTag(p.decrement, decrementTag);
    return p;
}

void LcdPanel::showSide(int area) {
    decrement->setVisible(area == 0);
    increment->setVisible(area == 2);
}

}  // namespace nw::app
