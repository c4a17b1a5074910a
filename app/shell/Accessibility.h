// What the screens tell assistive technology. postScreenChanged is the
// platform's "screen changed" notice: the screen under the user changed (an
// overlay opened or closed), with the element to move to, or none. Qt hears
// it as a focus event on the target (or a reorder of the key window's root
// when there is none); tests observe it through the hook. Main thread only.
#pragma once

#include <functional>

class QWidget;

namespace nw::app {

class Accessibility {
public:
    static void postScreenChanged(QWidget* target);

    // Called with the target (nullptr for none) of every notice. nullptr
    // removes the hook.
    using ScreenChangedHook = std::function<void(QWidget* target)>;
    static void setScreenChangedHook(ScreenChangedHook hook);
};

}  // namespace nw::app
