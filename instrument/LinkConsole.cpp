#include "instrument/LinkConsole.h"

#include <atomic>

#include "platform/dispatch/Dispatch.h"

namespace nw::instrument {

namespace {
std::atomic<LinkConsole*> g_console{nullptr};
}

LinkConsole* LinkConsole::shared() { return g_console.load(); }

void LinkConsole::setShared(LinkConsole* console) { g_console.store(console); }

void LinkConsole::writeOnMainThread(const std::string& text) {
    if (g_console.load() == nullptr) return;
    nw::dispatch::mainQueue()->async([text] {
        // Looked up again: the view may have gone meanwhile.
        if (LinkConsole* c = g_console.load()) c->write(text);
    });
}

}  // namespace nw::instrument
