// MainViewController: the window's root view and the hub of the main
// screen. It owns the 35 view places (ViewPlaces over the widgets that
// PlaceWidgetFactory builds), the 0.02 s screen timer, the model observer
// (added as a model manager delegate when the view loads), and, once the
// engines run, the sequencer hub's reports and the mixdown recorder's
// delegate (EngineLinks). Made before the engines exist, it reaches none of
// them until enginesDidStart().
//
// Main thread only, but for userContentRegistration()'s handle (see
// RootViewController).
#pragma once

#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "app/shell/RootViewController.h"
#include "audiolib/views/AudioLibraryViewController.h"
#include "mainscreen/places/MainViewIndex.h"

namespace nw::foundation {
class UserDefaults;
}
namespace nw::dispatch {
class Timer;
}

namespace nw::mainscreen {

class TransportToolView;
class MainScreenModelObserver;
class SequencerReports;
class ControllerParts;

// The interface orientations the screen turns to (landscape only).
enum InterfaceOrientationMask : unsigned {
    kInterfaceOrientationMaskPortrait = 1u << 1,
    kInterfaceOrientationMaskPortraitUpsideDown = 1u << 2,
    kInterfaceOrientationMaskLandscapeRight = 1u << 3,
    kInterfaceOrientationMaskLandscapeLeft = 1u << 4,
};

// The central manager's "powered on" state.
inline constexpr int kCentralManagerStatePoweredOn = 5;

// The screen timer's interval, in seconds.
inline constexpr double kMainViewTimerInterval = 0.02;

class MainViewController : public QWidget, public app::RootViewController {
public:
    // Where the settings come from: the user defaults that hold the sound
    // sharing service's client info (null: the standard user defaults).
    struct Settings {
        foundation::UserDefaults* userDefaults = nullptr;
    };
    // The user-default keys of the sound sharing service's client info.
    static constexpr const char* kSoundCloudClientIdKey = "SoundCloudClientID";
    static constexpr const char* kSoundCloudClientSecretKey = "SoundCloudClientSecret";
    static constexpr const char* kSoundCloudAppIdKey = "SoundCloudAppID";
    static constexpr const char* kSoundCloudRedirectURL = "noteweave://soundcloud";

    explicit MainViewController(QWidget* parent = nullptr);
    MainViewController(QWidget* parent, Settings settings);
    ~MainViewController() override;
    MainViewController(const MainViewController&) = delete;
    MainViewController& operator=(const MainViewController&) = delete;

    // RootViewController
    QWidget* view() override { return this; }
    bool launching() const override { return launching_; }
    void enginesDidStart() override;
    // The launch's end (true) or a project just created or loaded (false):
    // the main screen on the project's default screen (ControllerDefaultView).
    void showDefaultViewForLaunching(bool launching) override;
    void setCanUploadContent(bool can) override { canUploadContent_ = can; }
    void addLocalUserContentInfo() override;
    std::shared_ptr<app::UserContentRegistration> userContentRegistration() override { return registration_; }
    void reconnectToNetworkPort() override;

    bool canUploadContent() const { return canUploadContent_; }
    bool enginesStarted() const;

    // The places. The widget of a place, or nullptr outside 0..34, for an
    // empty place, or when onlyIfVisible and the widget's own hidden flag is set.
    QWidget* viewAtIndex(std::int64_t place, bool onlyIfVisible) const;
    void setViewAtIndex(std::int64_t place, bool visible);
    void createViewAtIndex(std::int64_t place);
    void removeViewAtIndex(std::int64_t place, bool onlyIfHidden);
    void setMainViewVisible(bool visible);
    std::int64_t visibleDataViewIndex() const;
    // Place 4's bar, or nullptr while the place is empty.
    TransportToolView* transportToolView() const;
    // The view that holds places 0 and 30-32 (rebuilt after a memory
    // warning that found the screen off the window).
    QWidget* rootView() const { return rootView_; }

    // The screen timer (null after a memory warning off the window, until
    // the root view is built again) and one tick of it.
    const std::shared_ptr<dispatch::Timer>& mainViewTimer() const { return mainViewTimer_; }
    void onTimer();

    void didReceiveMemoryWarning();
    unsigned supportedInterfaceOrientations() const {
        return kInterfaceOrientationMaskLandscapeLeft | kInterfaceOrientationMaskLandscapeRight;
    }
    bool shouldAutorotateToInterfaceOrientation(unsigned orientation) const {
        return (supportedInterfaceOrientations() & orientation) != 0;
    }
    void centralManagerDidUpdateState(int state) { bleAvailable_ = state == kCentralManagerStatePoweredOn; }
    bool isBLEAvailable() const { return bleAvailable_; }
    // Bluetooth LE MIDI is never offered: no central manager is made here.
    static bool isCentralBTMidiAvailable() { return false; }

    // The audio library screen, made at creation with the client info from the settings.
    audiolib::AudioLibraryViewController& audioLibraryViewController() const { return *audioLibrary_; }
    // The screen's parts (the reports, the model observer and the views they
    // talk to), for the screen's own files and its tests.
    ControllerParts& parts() const { return *parts_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    // Appearing with the chord-assist screen shown, the screen becomes the
    // shared analyser's delegate.
    void showEvent(QShowEvent* event) override;

private:
    // Builds the root view and the empty places, adds the model observer and
    // starts the screen timer; shows the main screen unless launching.
    void loadView();
    void startTimer();
    void stopTimer();
    void dropRootView();
    std::map<std::string, std::string> soundCloudClientInfo() const;

    Settings settings_;
    bool launching_ = true;
    bool canUploadContent_ = false;
    bool bleAvailable_ = false;
    QPointer<QWidget> rootView_;
    std::shared_ptr<dispatch::Timer> mainViewTimer_;
    std::shared_ptr<app::UserContentRegistration> registration_;
    std::unique_ptr<ControllerParts> parts_;
    QPointer<audiolib::AudioLibraryViewController> audioLibrary_;

    friend class ControllerParts;
};

// The launch's factory of the window's root: the main screen, reading its
// settings from `userDefaults` (null: the standard user defaults).
app::RootViewControllerFactory mainViewControllerFactory(foundation::UserDefaults* userDefaults);

}  // namespace nw::mainscreen
