// The form types' rules: the export dialog's message and caption for each
// stored choice, the section message filled with its letters, and the
// conflict rows sorted newest first and dated in the locale's short style.
#include <gtest/gtest.h>

#include <QLocale>
#include <QRegularExpression>
#include <string>

#include "app/controls/dialog/ModalDialogFormRules.h"
#include "app/shell/Localization.h"
#include "app/shell/testing/WidgetTestApp.h"

namespace nw::app {
namespace {

// TRANSMIT needs both the Cantor flag and format index 2. With the flag and index 0, or index 2
// without the flag, the caption is EXPORT and the message is the file one. The cloud link changes
// only file messages: {true, true, 2} keeps its Cantor key although signed in.
TEST(ModalDialogFormRules, ExportMessageFollowsFormatTargetAndCloudLink) {
    struct Case {
        ExportChoices choices;
        bool signedIn;
        const char* key;
        const char* caption;
    };
    const Case cases[] = {
        {{false, true, 2}, false, "ExportMessageForCantorSection", "TRANSMIT"},
        {{true, true, 2}, true, "ExportMessageForCantorSong", "TRANSMIT"},
        // The keyboard flag stays stored, but another row exports a file.
        {{false, true, 0}, false, "ExportMessageForSection", "EXPORT"},
        {{true, true, 7}, true, "DropboxExportMessageForSong", "EXPORT"},
        {{false, false, 2}, false, "ExportMessageForSection", "EXPORT"},
        {{false, false, 2}, true, "DropboxExportMessageForSection", "EXPORT"},
        {{true, false, 5}, false, "ExportMessageForSong", "EXPORT"},
    };
    for (const Case& c : cases) {
        const ExportMessage m = exportMessageFor(c.choices, c.signedIn);
        EXPECT_STREQ(m.key, c.key) << c.choices.formatIndex << " cantor " << c.choices.toCantor;
        EXPECT_STREQ(m.okCaption, c.caption) << c.key;
        // Checking the key against the string table catches a message that is chosen correctly but
        // has no text to show.
        EXPECT_TRUE(hasLocalizedString(m.key)) << m.key;
    }
    EXPECT_STREQ(kExportFormatNames[kExportFormatCantor], "Cantor9");
}

// The expected text is built from the localized string itself, so rewording it does not break the
// test as long as two %c placeholders stay.
TEST(ModalDialogFormRules, SectionMessageTakesFirstThenLastLetterAndNothingElse) {
    testing::widgetTestApp();
    const ExportMessage section = exportMessageFor({false, true, 2}, false);
    const QString filled = exportMessageText(section, false, 'A', 'C');
    QString expected = QString::fromStdString(localizedString("ExportMessageForCantorSection"));
    const qsizetype first = expected.indexOf("%c");
    ASSERT_GE(first, 0);
    expected.replace(first, 2, "A");
    // The first placeholder has gone by now, so the same search finds the second one. The
    // assertions stop the test before a -1 is used as a position.
    const qsizetype second = expected.indexOf("%c");
    ASSERT_GE(second, 0);
    expected.replace(second, 2, "C");
    EXPECT_EQ(filled, expected);
    EXPECT_FALSE(filled.contains("%c"));
    const ExportMessage song = exportMessageFor({true, false, 0}, false);
    // A song message has no letters to fill, so 'A' and 'C' must leave it exactly as localized.
    EXPECT_EQ(exportMessageText(song, true, 'A', 'C'), QString::fromStdString(localizedString(song.key)));
}

// Without a date the key is left out altogether, not stored as an empty value.
plist::Value entry(const char* device, std::optional<double> date) {
    plist::Dictionary d{{kCloudConflictDeviceKey, plist::Value(device)}};
    if (date) d[kCloudConflictDateKey] = plist::Value(plist::Date{*date});
    return plist::Value(std::move(d));
}

// Each entry must carry a device string, because the lookup is dereferenced unchecked.
std::vector<std::string> devices(const plist::Array& list) {
    std::vector<std::string> out;
    for (const plist::Value& v : list) out.push_back(*v.find(kCloudConflictDeviceKey)->asString());
    return out;
}

TEST(ModalDialogFormRules, ConflictsSortNewestFirstAndShowTheLocalesShortDate) {
    // 2025-01-06 (a Monday) 12:00 UTC since 2001-01-01, then the days after.
    const double monday = 757857600.0, day = 86400.0;
    // Two entries share one date to pin that ties keep their input order, and the undated one must
    // sink to the end.
    const plist::Array list{entry("Monday", monday), entry("Wednesday", monday + 2 * day),
                            entry("Tuesday", monday + day), entry("Undated", std::nullopt),
                            entry("Tuesday too", monday + day)};
    EXPECT_EQ(devices(sortedConflictList(list)),
              (std::vector<std::string>{"Wednesday", "Tuesday", "Tuesday too", "Monday", "Undated"}));
    EXPECT_TRUE(sortedConflictList({}).empty());

    // The default locale belongs to the whole process, so it is set only around the date checks
    // and put back to the system's at the end.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // Local time: the day holds in any zone within eleven hours of UTC.
    const QString text = conflictDateText(*list[0].asDictionary());
    // The hour is left open because it depends on the machine's time zone. The comma and the space
    // before AM or PM are optional.
    EXPECT_TRUE(QRegularExpression(R"(^1/6/25,? \d{1,2}:\d{2}\s?[AP]M$)").match(text).hasMatch())
        << text.toStdString();
    EXPECT_EQ(conflictDateText(*list[3].asDictionary()), "");
    QLocale::setDefault(QLocale::system());
}

}  // namespace
}  // namespace nw::app
