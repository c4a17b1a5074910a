/*
 * Turns stored export choices and conflict entries into what the form dialogs show. The choices
 * pick a message key and an OK caption, and the key then becomes localised text with section
 * letters filled in. Sorting and date text read the same date key, and both accept an entry
 * without one.
 */
#include "app/controls/dialog/ModalDialogFormRules.h"

#include <QDateTime>
#include <QLocale>
#include <algorithm>
#include <limits>
#include <optional>

#include "app/shell/Localization.h"

namespace nw::app {

namespace {

// Seconds from 1970-01-01 to 2001-01-01, where a property-list date counts from.
constexpr double kReferenceDateSince1970 = 978307200.0;

std::optional<double> conflictDate(const plist::Value& entry) {
    const plist::Value* date = entry.find(kCloudConflictDateKey);
    if (!date || !date->asDate()) return std::nullopt;
    return date->asDate()->secondsSinceReferenceDate;
}

}  // namespace

// The keyboard case is tested first, so it wins over a signed-in cloud link. With toCantor set,
// row 2 gives TRANSMIT but row 0 gives EXPORT.
ExportMessage exportMessageFor(const ExportChoices& c, bool cloudLinkSignedIn) {
    if (c.toCantor && c.formatIndex == kExportFormatCantor)
        return {c.song ? "ExportMessageForCantorSong" : "ExportMessageForCantorSection", "TRANSMIT"};
    if (cloudLinkSignedIn)
        return {c.song ? "DropboxExportMessageForSong" : "DropboxExportMessageForSection", "EXPORT"};
    return {c.song ? "ExportMessageForSong" : "ExportMessageForSection", "EXPORT"};
}

QString exportMessageText(const ExportMessage& message, bool song, char firstSection, char lastSection) {
    QString text = QString::fromStdString(localizedString(message.key));
    if (song) return text;
    // Each pass searches from the start, because the previous mark is already replaced: "%c - %c"
    // with A and C becomes "A - C".
    for (const char letter : {firstSection, lastSection}) {
        const qsizetype at = text.indexOf(QStringLiteral("%c"));
        if (at < 0) break;
        text.replace(at, 2, QChar::fromLatin1(letter));
    }
    return text;
}

plist::Array sortedConflictList(const plist::Array& list) {
    plist::Array sorted = list;
    // Minus infinity stands in for a missing date, so undated entries compare equal and keep their
    // order behind the dated ones.
    std::stable_sort(sorted.begin(), sorted.end(), [](const plist::Value& a, const plist::Value& b) {
        return conflictDate(a).value_or(-std::numeric_limits<double>::infinity()) >
               conflictDate(b).value_or(-std::numeric_limits<double>::infinity());
    });
    return sorted;
}

QString conflictDateText(const plist::Dictionary& entry) {
    const auto it = entry.find(kCloudConflictDateKey);
    if (it == entry.end() || !it->second.asDate()) return {};
    const double since1970 = it->second.asDate()->secondsSinceReferenceDate + kReferenceDateSince1970;
    const QDateTime when = QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(since1970 * 1000.0));
    return QLocale().toString(when, QLocale::ShortFormat);
}

}  // namespace nw::app
