// Noteweave's entry point. For now it prepares the home folders and reports
// where they are; the staged start-up joins as the engines and screens land.
#include <cstdio>
#include <string>

#include "Arrangio/MemoryInfo.h"
#include "app/StoreWiring.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/Paths.h"
#include "tools/common/Tool.h"

namespace {

constexpr nw::tools::ToolSpec kSpec{
    "noteweave", "noteweave",
    "  starts Noteweave: prepares its home folder ($NOTEWEAVE_HOME, else $XDG_DATA_HOME/noteweave,\n"
    "  else ~/.local/share/noteweave) with Documents/, Library/ and Library/Caches/\n"
    "  NOTEWEAVE_RESOURCES names the resource folder (default: the build's)"};

int start(const nw::tools::Args& args) {
    if (!args.empty()) return nw::tools::usageError(kSpec, "unknown argument " + args[0]);
    // The framework's figures are the first thing the start-up reads, so the
    // framework is loaded with the app (and the linker keeps it).
    const Arrangio::TaskBasicInfo memory = Arrangio::MemoryInfo::used();
    std::string error;
    if (!nw::foundation::ensureHomeLayout(&error))
        return nw::tools::failure(kSpec, "cannot prepare the home folder: " + error);
    nw::app::wireProjectStore();
    std::printf("noteweave: home %s ready (%llu KiB resident)\n", nw::foundation::homeDirectory().c_str(),
                static_cast<unsigned long long>(memory.residentSize / 1024));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // This thread is the main queue's from the first instruction on.
    nw::dispatch::markMainThread();
    return nw::tools::runTool(kSpec, argc, argv, start);
}
