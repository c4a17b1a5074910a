#include "content/views/AppConfigView.h"

#include <QResizeEvent>
#include <algorithm>

namespace nw::content::views::standin {

AppConfigView::AppConfigView(QWidget* parent)
    : RecordingView("AppConfigView", "app settings", parent),
      general_(new SystemGeneralView(this)),
      midi_(new SystemMidiView(this)),
      metronome_(new SystemMetronomeView(this)),
      file_(new views::AppConfigFileView(QPoint(0, 0), this)) {
    showPage(kGeneralPage);
}

void AppConfigView::update() { record("update"); }

void AppConfigView::showPage(Page page) {
    shown_ = page;
    general_->setHidden(page != kGeneralPage);
    midi_->setHidden(page != kMidiPage);
    metronome_->setHidden(page != kMetronomePage);
    file_->setHidden(page != kFilePage);
}

// The pages fill the lower part; the name stays visible above them. The
// file page keeps the size of its background, centred across that part.
void AppConfigView::resizeEvent(QResizeEvent*) {
    const int top = height() / 3;
    const QRect area(0, top, width(), height() - top);
    for (QWidget* w : {static_cast<QWidget*>(general_), static_cast<QWidget*>(midi_),
                       static_cast<QWidget*>(metronome_)})
        w->setGeometry(area);
    file_->move(std::max(0, (width() - file_->width()) / 2), top);
}

}  // namespace nw::content::views::standin
