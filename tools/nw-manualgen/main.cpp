// nw-manualgen OUTDIR: writes the app's four PDF manuals ("manual_en.pdf",
// "manual_ja.pdf", "manual_iphone_en.pdf", "manual_iphone_ja.pdf") into
// OUTDIR, a few pages each naming the screens. Each file is written under a
// temporary name and renamed; a failure removes the files this run already
// wrote, so OUTDIR never holds a part of the set from a failed run. The build
// runs it into the bundle folder.
#include <QGuiApplication>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

#include "tools/common/Tool.h"
#include "tools/nw-manualgen/ManualContent.h"
#include "tools/nw-manualgen/ManualWriter.h"

#ifndef NW_MANUAL_VERSION
#error "NW_MANUAL_VERSION: the app version the manuals name"
#endif

// The font library keeps its configuration cache to the end of the process;
// the leak checker of a sanitizer build is told so.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace {

constexpr nw::tools::ToolSpec kSpec = {
    "nw-manualgen", "nw-manualgen OUTDIR",
    "Writes the app's manuals into OUTDIR (made when missing): manual_en.pdf and manual_ja.pdf\n"
    "(A4, for a tablet), manual_iphone_en.pdf and manual_iphone_ja.pdf (A6, for a phone)."};

int generate(const nw::tools::Args& args) {
    for (const auto& a : args)
        if (a.size() > 1 && a[0] == '-') return nw::tools::usageError(kSpec, "unknown option " + a);
    if (args.size() != 1) return nw::tools::usageError(kSpec, "one output folder expected");
    const std::filesystem::path out = args[0];
    std::error_code ec;
    std::filesystem::create_directories(out, ec);
    if (ec || !std::filesystem::is_directory(out))
        return nw::tools::failure(kSpec, "cannot make " + out.string() + ": " + (ec ? ec.message() : "not a folder"));

    // Text needs the font machinery of a GUI application; it never shows anything.
    // Its notes (a missing runtime folder and the like) are not this tool's
    // output: standard error carries only the one failure line.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString&) {
        if (type == QtFatalMsg) std::abort();
    });
    static int argc = 1;
    static char name[] = "nw-manualgen";
    static char* argv[] = {name, nullptr};
    QGuiApplication app(argc, argv);
    std::vector<std::filesystem::path> written;
    for (const auto& manual : nw::manualgen::manualFiles()) {
        const auto path = out / manual.fileName;
        const auto why =
            nw::manualgen::writeManual(path, nw::manualgen::manualPages(manual.japanese, NW_MANUAL_VERSION), manual.phone);
        if (!why.empty()) {
            for (const auto& done : written) std::filesystem::remove(done, ec);
            return nw::tools::failure(kSpec, "cannot write " + why);
        }
        written.push_back(path);
    }
    return nw::tools::kExitOk;
}

}  // namespace

int main(int argc, char** argv) { return nw::tools::runTool(kSpec, argc, argv, generate); }
