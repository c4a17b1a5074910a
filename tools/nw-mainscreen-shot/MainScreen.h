// The main screen as nw-mainscreen-shot drives it: the app's window with the
// screen as its root, made before the engines as the launch makes it, told
// when the engines run, shown as the launch's end shows it, then the place
// asked for. Main thread only.
#pragma once

#include <memory>
#include <string>

class QWidget;

namespace nw::mainscreen {
class TransportToolView;
}

namespace nw::tools::shot {

class MainScreen {
public:
    // The window sized for the current device class, the screen in its root.
    MainScreen();
    ~MainScreen();
    MainScreen(const MainScreen&) = delete;
    MainScreen& operator=(const MainScreen&) = delete;

    // The launch's step 3, once the shared engine and hub exist.
    void enginesDidStart();
    // The launch's step 9.
    void showDefaultViewForLaunching();
    // Place `place` shown, after the shown data place was hidden. Empty, or
    // why the place cannot show.
    std::string showPlace(int place);

    // Place 4's bar; nullptr while the place is empty.
    mainscreen::TransportToolView* transportToolView() const;
    // What the picture shows: the window's root view.
    QWidget& view() const;

private:
    struct Parts;
    std::unique_ptr<Parts> parts_;
};

}  // namespace nw::tools::shot
