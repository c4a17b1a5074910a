// The arithmetic of the modal dialog's form types, without widgets: which
// message and OK caption the export dialog shows for the stored export
// choices, the section message filled with its first and last section
// letters, and the cloud-conflict rows (newest first, dated in the current
// locale). Main thread only (the texts read the bundle's strings).
#pragma once

#include <QString>
#include <cstdint>

#include "platform/foundation/PropertyList.h"

namespace nw::app {

// Rows of the export dialog's format table, in this order.
inline constexpr const char* kExportFormatNames[] = {"SMF",        "VANTRA KF", "Cantor9",   "Q94 KS / Q74 KS",
                                                     "QDLF6/QDLF8", "TR37/TR73", "VANTRA KS", "QDL6/QDL8"};
inline constexpr std::int64_t kExportFormatCount = 8;
// The row whose cells offer the arranger keyboard ("Cantor9") beside a file.
inline constexpr std::int64_t kExportFormatCantor = 2;

// The export choices as the shared UI state keeps them between dialogs.
struct ExportChoices {
    bool song = false;      // the song, else a section
    bool toCantor = false;  // send to the arranger keyboard rather than write a file
    std::int64_t formatIndex = 0;
};

struct ExportMessage {
    const char* key;        // the localised message's key
    const char* okCaption;  // "TRANSMIT" or "EXPORT"
};

// Sending to the arranger keyboard counts only on its format's row: with
// another row the stored flag stays but the dialog exports a file.
ExportMessage exportMessageFor(const ExportChoices& choices, bool cloudLinkSignedIn);

// The localised text of the message; for a section its first two "%c" are
// the first and the last section letters, in that order. The text is
// filled by plain replacement, never used as a printf format (a translated
// text with other conversions stays as written).
QString exportMessageText(const ExportMessage& message, bool song, char firstSection, char lastSection);

// Conflict entries carry these keys.
inline constexpr const char* kCloudConflictDeviceKey = "kCloudConflictDeviceKey";
inline constexpr const char* kCloudConflictDateKey = "kCloudConflictDateKey";

// A copy sorted by date, newest first; entries of equal date keep their
// order, an entry without a date (or that is no dictionary) goes last.
plist::Array sortedConflictList(const plist::Array& list);

// The entry's date in the current locale's short date and short time, local
// time; empty without a date.
QString conflictDateText(const plist::Dictionary& entry);

}  // namespace nw::app
