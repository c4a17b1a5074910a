// The project file page's commands that reach outside the project store:
// Export writes the song or the pattern as a Standard MIDI File into
// Documents (and uploads it to the signed-in cloud storage) or sends it into
// the song folder of a connected arranger keyboard; Mix down switches the
// audio mixdown mode; Audio Library asks for the audio library screen.
//
// Main thread only. The uploader's existence check and the sender's
// completion may answer on other threads; both are forwarded to the main
// queue before any view is touched. Dialogs lie over the key window's root.
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/PropertyList.h"

namespace nw::content::views {

enum class ExportTarget : std::int64_t { SMF = 0, VantraKF = 1, Cantor9 = 2, Q94KS = 3, QDLF6 = 4, TR37 = 5, VantraKS = 6, QDL6 = 7 };
QString exportTargetName(ExportTarget target);  // "SMF", "VANTRA KF", "Cantor9", ... "QDL6/QDL8"

class FileExport {
public:
    explicit FileExport(QWidget* page);  // dialogs and the busy overlay over the page's window
    ~FileExport();
    FileExport(const FileExport&) = delete;
    FileExport& operator=(const FileExport&) = delete;

    // Each does nothing while a modal dialog is showing.
    void exportButtonDidTap();
    bool mixdownButtonDidTap();  // the new mixdownMode (the page sets its button's selected state)
    void audioLibraryButtonDidTap();

    // Writes `data` to `path`; when that worked and the cloud storage is
    // signed in, uploads it (overwriting, the file staying here), shows the
    // outcome and calls `completion` with the upload's success. A failed
    // write shows "ExportError"; then, as with no account, `completion` is
    // not called.
    void exportDataToFileAtPathWithCompletion(const std::optional<std::string>& data, const std::filesystem::path& path,
                                              std::function<void(bool)> completion);

    // The two letters of the export dialog's range, or "--".
    static QString sectionRangeText(const std::vector<std::int32_t>& chain, const plist::Array& positions);

private:
    struct Choice {
        bool song = true;
        std::int64_t target = 0;
        bool transmit = false;
        std::optional<std::vector<std::uint8_t>> data;
    };
    void exportDidChoose(Choice choice);
    void nameDidChoose(const Choice& choice, const QString& name);
    void transmit(const std::vector<std::uint8_t>& data, const std::string& fileName);
    void transmissionDidEnd(std::int32_t result);
    void save(const std::optional<std::vector<std::uint8_t>>& data, const std::string& fileName);
    void saveAfterCheck(const std::string& data, const std::filesystem::path& path, bool signedIn, bool localExists,
                        bool inCloud);
    using Weak = std::weak_ptr<FileExport*>;
    // Runs `block` on the main queue once the current event is done, unless
    // the object has gone by then. Any thread.
    static void later(const Weak& weak, std::function<void(FileExport&)> block);
    static void showMessage(const QString& title, const std::string& key);

    QPointer<QWidget> page_;
    std::shared_ptr<FileExport*> alive_;  // a weak copy goes with every forwarded block
};

}  // namespace nw::content::views
