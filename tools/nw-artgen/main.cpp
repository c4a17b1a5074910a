// nw-artgen MANIFEST OUTDIR: draws every image the manifest lists into OUTDIR,
// "ipad_<name>" at its size in tablet points and "iphone_<name>" at half that
// or at the entry's own phone size ("common_" images once, unprefixed, at
// their size). Only entries with a phone5 size get an "iphone5_" image: the
// taller phones fall back to the "iphone_" images for the rest. Each file is
// written under a temporary name and renamed, so a failure leaves no partial
// file. The build runs it into the bundle's images/ folder.
#include <QGuiApplication>
#include <QImageWriter>
#include <QSaveFile>
#include <filesystem>
#include <system_error>

#include "tools/common/Tool.h"
#include "tools/nw-artgen/ArtPainter.h"
#include "tools/nw-artgen/Manifest.h"

// The font library keeps its configuration cache to the end of the process;
// the leak checker of a sanitizer build is told so.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace {

constexpr nw::tools::ToolSpec kSpec = {
    "nw-artgen", "nw-artgen MANIFEST OUTDIR",
    "Draws each image MANIFEST (resources/art/manifest.json, one entry per line) lists into OUTDIR:\n"
    "ipad_NAME at the entry's size, iphone_NAME at half (or its phone size), iphone5_NAME at its\n"
    "phone5 size when it has one; common_ images once, unprefixed."};

// Empty on success, else "PATH: reason".
std::string writePng(const QImage& image, const std::filesystem::path& path) {
    QSaveFile file(QString::fromStdString(path.string()));
    if (!file.open(QIODevice::WriteOnly)) return path.string() + ": " + file.errorString().toStdString();
    QImageWriter writer(&file, "png");
    if (!writer.write(image)) {
        file.cancelWriting();
        return path.string() + ": " + writer.errorString().toStdString();
    }
    if (!file.commit()) return path.string() + ": " + file.errorString().toStdString();
    return {};
}

// The entry drawn afresh at its own size for a device (not scaled from the tablet's).
nw::artgen::ArtEntry sized(nw::artgen::ArtEntry entry, QSize size) {
    entry.size = size;
    return entry;
}

int generate(const nw::tools::Args& args) {
    for (const auto& a : args)
        if (a.size() > 1 && a[0] == '-') return nw::tools::usageError(kSpec, "unknown option " + a);
    if (args.size() != 2) return nw::tools::usageError(kSpec, "a manifest and an output folder expected");
    std::string error;
    const auto bytes = nw::tools::readInputFile(args[0], &error);
    if (!bytes) return nw::tools::failure(kSpec, error);
    const auto entries = nw::artgen::parseManifest(std::string(bytes->begin(), bytes->end()), &error);
    if (!entries) return nw::tools::failure(kSpec, args[0] + ":" + error);
    const std::filesystem::path out = args[1];
    std::error_code ec;
    std::filesystem::create_directories(out, ec);
    if (ec) return nw::tools::failure(kSpec, "cannot make " + out.string() + ": " + ec.message());

    // Text needs the font machinery of a GUI application; it never shows anything.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "nw-artgen";
    static char* argv[] = {name, nullptr};
    QGuiApplication app(argc, argv);
    for (const auto& entry : *entries) {
        if (entry.shared()) {
            if (auto why = writePng(nw::artgen::paintEntry(entry, 1.0), out / entry.name); !why.empty())
                return nw::tools::failure(kSpec, "cannot write " + why);
            continue;
        }
        if (auto why = writePng(nw::artgen::paintEntry(entry, 1.0), out / ("ipad_" + entry.name)); !why.empty())
            return nw::tools::failure(kSpec, "cannot write " + why);
        const QImage phone = entry.phoneSize ? nw::artgen::paintEntry(sized(entry, *entry.phoneSize), 1.0)
                                             : nw::artgen::paintEntry(entry, 0.5);
        if (auto why = writePng(phone, out / ("iphone_" + entry.name)); !why.empty())
            return nw::tools::failure(kSpec, "cannot write " + why);
        if (!entry.phone5Size) continue;
        if (auto why = writePng(nw::artgen::paintEntry(sized(entry, *entry.phone5Size), 1.0),
                                out / ("iphone5_" + entry.name));
            !why.empty())
            return nw::tools::failure(kSpec, "cannot write " + why);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) { return nw::tools::runTool(kSpec, argc, argv, generate); }
