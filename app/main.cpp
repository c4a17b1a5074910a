// Noteweave's entry point. For now it prepares the home folders and reports
// where they are; the staged start-up joins as the engines and screens land.
#include <cstdio>
#include <string>

#include "platform/foundation/Paths.h"

int main() {
    std::string error;
    if (!nw::foundation::ensureHomeLayout(&error)) {
        std::fprintf(stderr, "noteweave: cannot prepare the home folder: %s\n", error.c_str());
        return 1;
    }
    std::printf("noteweave: home %s ready\n", nw::foundation::homeDirectory().c_str());
    return 0;
}
