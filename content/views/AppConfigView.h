// Stand-in for the app settings and files page of the settings balloon,
// until the settings screens land: draws its name, records its calls and
// holds the pages (the general, MIDI and metronome stand-ins and the real
// project file page), one shown at a time; the general page first. Main
// thread only.
#pragma once

#include <cstdint>

#include "content/views/AppConfigFileView.h"
#include "content/views/AppConfigPages.h"
#include "content/views/RecordingView.h"

namespace nw::content::views::standin {

class AppConfigView : public RecordingView {
public:
    enum Page : std::int32_t { kGeneralPage = 0, kMidiPage = 1, kMetronomePage = 2, kFilePage = 3 };

    explicit AppConfigView(QWidget* parent = nullptr);

    void update();
    SystemGeneralView& systemGeneralView() { return *general_; }
    SystemMidiView& systemMidiView() { return *midi_; }
    SystemMetronomeView& systemMetronomeView() { return *metronome_; }
    views::AppConfigFileView& fileView() { return *file_; }

    // Shows one page and hides the others.
    void showPage(Page page);
    Page shownPage() const { return shown_; }

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    SystemGeneralView* general_;
    SystemMidiView* midi_;
    SystemMetronomeView* metronome_;
    views::AppConfigFileView* file_;
    Page shown_ = kGeneralPage;
};

}  // namespace nw::content::views::standin
