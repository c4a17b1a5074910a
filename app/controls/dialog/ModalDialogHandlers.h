// The modal dialog's result handlers and how OK, Cancel and escape pick one:
// the first slot that is set, in slot order, gets the values its type gives.
// The form types' slots follow the simple ones. Main thread only.
#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <optional>

#include "platform/foundation/PropertyList.h"

namespace nw::app {

enum class ModalDialogType : std::int32_t {
    ModalDialogTypeMessage = 0,
    ModalDialogTypeConfirmation = 1,
    ModalDialogTypeCheckableConfirmation = 2,
    ModalDialogTypeFileName = 3,
    ModalDialogTypeExport = 4,
    ModalDialogTypeNormalTrackSettings = 5,
    ModalDialogTypeInstAppTrackSettings = 6,
    ModalDialogTypeSectionLoadConfig = 7,
    ModalDialogTypeConflictResolution = 8,
    ModalDialogTypeNewProject = 9,
};

struct ModalDialogHandlers {
    // Slot order.
    std::function<void()> completion;
    std::function<void(bool cancelled)> confirmationResult;
    std::function<void(bool cancelled, bool checked)> checkableConfirmationResult;
    std::function<void(bool cancelled, std::optional<QString> name)> fileNameResult;
    std::function<void(bool cancelled, bool song, bool toCantor, std::int64_t formatIndex)> exportResult;
    std::function<void(bool cancelled, std::optional<QString> name, std::int64_t colorIndex, bool voiceLink)>
        normalTrackSettingsResult;
    std::function<void(bool cancelled, std::int64_t colorIndex)> instAppTrackSettingsResult;
    std::function<void(bool loadPhrases, bool loadChords)> sectionLoadConfigResult;
    std::function<void(std::optional<plist::Value> entry)> conflictResolutionResult;
    std::function<void(std::int64_t sectionLengthBeats, bool voiceLink)> newProjectResult;

    // What the dialog holds when OK or Cancel is pressed.
    struct Values {
        bool checked = false;
        QString name;
        bool song = false;
        bool toCantor = false;
        std::int64_t formatIndex = 0;
        std::int64_t colorIndex = 0;
        bool voiceLink = false;
        bool loadPhrases = false;
        bool loadChords = false;
        std::optional<plist::Value> conflict{};
        std::int64_t sectionLength = 16;
    };
    // Each takes the handler out of its slot before calling it, so a handler
    // that opens another dialog or closes this one finds a clean state;
    // answers whether a handler ran.
    bool ok(const Values& values);
    bool cancel(const Values& values);
    void clear();
    bool anySet() const;

    // Escape acts as OK for the message and conflict types, as Cancel for the rest.
    enum class Escape { Ok, Cancel };
    static Escape escapeFor(ModalDialogType type);
};

}  // namespace nw::app
