// The instrument link's debug console: the song file sender and the storage
// facade write their progress lines to the shared console, which is absent
// unless a console view registered itself (nothing does in a normal run), so
// every write then does nothing. The view lives in the screens and implements
// this interface; the engine never sees the widget.
#pragma once

#include <string>

namespace nw::instrument {

class LinkConsole {
public:
    virtual ~LinkConsole() = default;
    // Main thread only.
    virtual void write(const std::string& text) = 0;

    // The registered console or nullptr. Any thread.
    static LinkConsole* shared();
    // The view registers itself when made and unregisters when it goes (main thread).
    static void setShared(LinkConsole* console);
    // Any thread: posts the text to the shared console on the main queue;
    // nothing when there is none.
    static void writeOnMainThread(const std::string& text);
};

}  // namespace nw::instrument
