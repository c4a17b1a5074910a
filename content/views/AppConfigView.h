// The app settings panel of the transport bar's settings balloon: two main
// tabs, File (the project file page on its base picture) and System (a strip
// of four sub-tabs over one of four system pages: general, MIDI ports,
// metronome, other). It changes no setting itself: it makes the five pages
// once and keeps them while it lives, shows one system page at a time (the
// others hidden, not destroyed), sends update to the page in view, and keeps
// the open tabs across its own re-creation in ViewStates. The main screen's
// model observers reach the pages through the accessors. Main thread only.
#pragma once

#include <QRect>
#include <QWidget>

namespace nw::app {
class CustomButton;
}

namespace nw::content::views {

class AppConfigFileView;
class AppConfigSystemGeneralView;
class AppConfigSystemMetronomeView;
class AppConfigSystemMidiView;
class AppConfigSystemOtherView;

class AppConfigView : public QWidget {
public:
    static constexpr int kFileTabTag = 4600, kSystemTabTag = 4601;
    static constexpr int kGeneralTabTag = 4603, kMidiTabTag = 4604, kMetronomeTabTag = 4605, kOtherTabTag = 4606;

    // Builds the tabs, the two base views and the five pages in `frame`
    // (the balloon's), then opens the tabs ViewStates names.
    explicit AppConfigView(const QRect& frame, QWidget* parent = nullptr);
    // Records the open tabs in ViewStates.
    ~AppConfigView() override;

    // Refreshes the page in view only: the file page when it is shown, else
    // the shown system page; nothing when neither base is shown.
    void update();

    // The tab actions (the main tabs on touch-up, the sub-tabs on touch-down).
    void mainTabDidTap(app::CustomButton& sender);
    void systemTabDidTap(app::CustomButton& sender);

    AppConfigSystemGeneralView& systemGeneralView() const { return *general_; }
    AppConfigSystemMidiView& systemMidiView() const { return *midi_; }
    AppConfigSystemMetronomeView& systemMetronomeView() const { return *metronome_; }
    AppConfigSystemOtherView& systemOtherView() const { return *other_; }
    AppConfigFileView& fileView() const { return *file_; }

    // The tab button with one of the tags above; nullptr for another tag.
    app::CustomButton* tabButton(int tag) const;
    QWidget& fileBaseView() const { return *fileBase_; }
    QWidget& systemView() const { return *systemBase_; }

private:
    QWidget* systemPageOf(int subTabTag) const;

    QWidget* fileBase_ = nullptr;
    QWidget* systemBase_ = nullptr;
    app::CustomButton* mainTabs_[2] = {};
    app::CustomButton* subTabs_[4] = {};
    AppConfigFileView* file_ = nullptr;
    AppConfigSystemGeneralView* general_ = nullptr;
    AppConfigSystemMidiView* midi_ = nullptr;
    AppConfigSystemMetronomeView* metronome_ = nullptr;
    AppConfigSystemOtherView* other_ = nullptr;
};

}  // namespace nw::content::views
