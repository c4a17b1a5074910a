// The dialog's plain logic without widgets: the file-name rule and the
// result dispatch of each dialog type.

#include <gtest/gtest.h>

#include <QString>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "app/controls/dialog/FileNameRule.h"
#include "app/controls/dialog/ModalDialogHandlers.h"

namespace nw::app {
namespace {

// Runs each name through the rule with the Cantor flag on or off. With it on, the verdict is
// always black or red, matching acceptable; with it off, the colour is left alone and only the
// empty name and the leading dot are refused.
TEST(FileNameRule, TheNameTableWithAndWithoutTheCantorRule) {
    using C = FileNameRule::Colour;
    struct Case {
        QString name;
        bool cantor, acceptable;
        C colour;
    };
    // The longest name accepted under the Cantor rule: 46 characters pass and 47 fail, while
    // without the rule 50 pass.
    const QString max46(46, QLatin1Char('n'));
    for (const Case& c : {
             Case{"a?b", true, false, C::Red},
             Case{max46, true, true, C::Black},
             Case{max46 + "n", true, false, C::Red},
             Case{QString(QChar(0x00A5)), true, false, C::Red},
             Case{QString(QChar(0x00E9)), true, true, C::Black},
             Case{QString(QChar(0x00E5)), true, true, C::Black},
             Case{QString(QChar(0x00B0)), true, true, C::Black},
             Case{QString(QChar(0x0101)), true, false, C::Red},
             Case{QString::fromUtf8("\xF0\x9F\x8E\xB5"), true, false, C::Red},  // beyond the basic plane
             Case{"a\\b", true, false, C::Red},
             Case{"a|b", true, false, C::Red},
             Case{"", true, false, C::Red},
             Case{".hidden", true, false, C::Red},
             Case{"a/b", false, true, C::Unchanged},
             Case{max46 + "nnnn", false, true, C::Unchanged},
             Case{"", false, false, C::Unchanged},
             Case{".x", false, false, C::Unchanged},
         }) {
        const auto v = FileNameRule::check(c.name, c.cantor);
        EXPECT_EQ(v.acceptable, c.acceptable) << c.name.toStdString() << " cantor " << c.cantor;
        EXPECT_EQ(v.colour, c.colour) << c.name.toStdString() << " cantor " << c.cantor;
    }
}

// Arms a handler for each simple type, answers with OK and with Cancel, and compares what was
// heard. The bool a handler gets means cancelled, so OK is heard as NO and Cancel as YES.
TEST(ModalDialogHandlers, OkCancelAndEscapeGiveEachTypesResults) {
    using T = ModalDialogType;
    std::vector<std::string> heard;
    // Returns a fresh set each time, because running a handler empties it. The lambdas write to
    // heard by reference, so it has to outlive them.
    auto arm = [&](T type) {
        ModalDialogHandlers h;
        switch (type) {
        case T::ModalDialogTypeMessage:
            h.completion = [&] { heard.push_back("completion"); };
            break;
        case T::ModalDialogTypeConfirmation:
            h.confirmationResult = [&](bool c) { heard.push_back(c ? "YES" : "NO"); };
            break;
        case T::ModalDialogTypeCheckableConfirmation:
            h.checkableConfirmationResult = [&](bool c, bool k) {
                heard.push_back(std::string(c ? "YES" : "NO") + (k ? " checked" : " unchecked"));
            };
            break;
        default:
            h.fileNameResult = [&](bool c, std::optional<QString> n) {
                heard.push_back(std::string(c ? "YES" : "NO") + (n ? " " + n->toStdString() : " none"));
            };
        }
        return h;
    };
    // An empty cancel text means that Cancel calls no handler, as for the message type.
    struct Case {
        T type;
        const char *ok, *cancel;
    };
    // Both answers get the same values, so the name is there on Cancel too; the expected "YES
    // none" shows that it is not passed on.
    const ModalDialogHandlers::Values values{true, "song"};
    for (const Case c : {Case{T::ModalDialogTypeMessage, "completion", ""},
                         Case{T::ModalDialogTypeConfirmation, "NO", "YES"},
                         Case{T::ModalDialogTypeCheckableConfirmation, "NO checked", "YES checked"},
                         Case{T::ModalDialogTypeFileName, "NO song", "YES none"}}) {
        heard.clear();
        auto h = arm(c.type);
        EXPECT_EQ(h.ok(values), true);
        EXPECT_FALSE(h.anySet()) << "a handler runs once";
        h = arm(c.type);
        // The return value tells whether a handler ran: false for a cancelled message, true for
        // the other three.
        EXPECT_EQ(h.cancel(values), *c.cancel != '\0');
        std::vector<std::string> want{c.ok};
        if (*c.cancel) want.push_back(c.cancel);
        EXPECT_EQ(heard, want) << static_cast<int>(c.type);
    }
    // Slot order: the completion before a confirmation.
    heard.clear();
    // With two slots filled, one answer runs only the first of them.
    ModalDialogHandlers both = arm(T::ModalDialogTypeMessage);
    both.confirmationResult = [&](bool) { heard.push_back("confirmation"); };
    both.ok(values);
    EXPECT_EQ(heard, (std::vector<std::string>{"completion"}));
    ModalDialogHandlers none;
    EXPECT_FALSE(none.ok(values));

    using E = ModalDialogHandlers::Escape;
    // Covers the type values 0 to 9 by number; only 0 and 8 take Escape as OK.
    for (int t = 0; t <= 9; ++t) {
        const E want = (t == 0 || t == 8) ? E::Ok : E::Cancel;
        EXPECT_EQ(ModalDialogHandlers::escapeFor(static_cast<T>(t)), want) << t;
    }
}

}  // namespace
}  // namespace nw::app
