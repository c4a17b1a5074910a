/*
 * Moves project, picture and recording bytes between files, the project store and memory, and
 * reports a failure as text, with an empty string for success. A project is read, copied into
 * Documents and loaded from that copy, in this order, so the source file itself is only read.
 */
#include "tools/nw-mainscreen-shot/ShotFiles.h"

#include <QBuffer>
#include <QPixmap>
#include <QWidget>
#include <cstdint>
#include <vector>

#include "model/ProjectFileInfo.h"
#include "model/store/FileManager.h"
#include "platform/foundation/AtomicFile.h"

namespace nw::tools::shot {

namespace {

using model::store::FileManager;

// Codes without a case, 0 included, get the default text, so callers ask only after a store call
// has failed.
const char* storeErrorText(std::int32_t error) {
    switch (error) {
        case model::store::kFileErrorInvalidName: return "the store refuses its name";
        case model::store::kFileErrorNotFound: return "the store cannot find it";
        case model::store::kFileErrorContentMissing: return "it needs content this machine lacks";
        case model::store::kFileErrorNewerVersion: return "it was saved by a newer version";
        default: return "not a project file the store can load";
    }
}

}  // namespace

std::string loadProjectThroughStore(const std::optional<std::string>& file) {
    std::int32_t error = 0;
    if (!file) {
        if (FileManager::createNewProjectWithError(&error)) return {};
        return std::string("cannot make a new project: ") + storeErrorText(error);
    }
    std::string reason;
    const auto bytes = foundation::readRegularFile(*file, &reason);
    if (!bytes) return reason;
    // The stem drops the folder and the last extension: "/tmp/My.Song.x" gives "My.Song". The same
    // name must pick both the copy's path and the project loaded below.
    std::string name = std::filesystem::path(*file).stem().string();
    if (!FileManager::isValidFileName(name)) name = "Project";
    const auto copy = FileManager::projectFilePathWithName(name, model::kLocationDocuments);
    if (!copy) return *file + ": cannot load: the home has no Documents folder";
    if (!foundation::writeFileAtomically(*copy, *bytes, &reason)) return reason;
    if (FileManager::loadProjectFileWithInfo(model::makeProjectFileInfo(name, model::kLocationDocuments), &error))
        return {};
    return *file + ": cannot load: " + storeErrorText(error);
}

std::string encodeScreenshot(QWidget& widget, std::vector<std::uint8_t>* png) {
    const QPixmap picture = widget.grab();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // `*png` is assigned only after a full encode, so a failure leaves it unchanged.
    if (picture.isNull() || !picture.save(&buffer, "PNG")) return "cannot encode the screen as PNG";
    png->assign(bytes.begin(), bytes.end());
    return {};
}

std::string copyFileAtomically(const std::filesystem::path& from, const std::filesystem::path& to) {
    std::string reason;
    const auto bytes = foundation::readWholeFile(from, &reason);
    // The `||` skips the write when the read failed, so `reason` comes from the step that failed.
    if (!bytes || !foundation::writeFileAtomically(to, *bytes, &reason)) return reason;
    return {};
}

}  // namespace nw::tools::shot
