#include "app/controls/dialog/FileNameRule.h"

namespace nw::app {

namespace {

bool passesCantor(const QString& name) {
    static const QString forbidden = QStringLiteral("\\/:*?\"<>|") + QChar(0x00A5);
    if (name.size() > FileNameRule::kCantorMaximumLength) return false;
    for (const QChar c : name) {
        // Surrogate halves are above 0xFF as well, so any character beyond
        // the basic plane is refused as outside Latin-1.
        if (c.unicode() > 0xFF || forbidden.contains(c)) return false;
    }
    return true;
}

}  // namespace

FileNameRule::Verdict FileNameRule::check(const QString& name, bool forCantor) {
    Verdict v;
    v.acceptable = !name.isEmpty() && !name.startsWith(QLatin1Char('.'));
    if (forCantor) {
        v.acceptable = v.acceptable && passesCantor(name);
        v.colour = v.acceptable ? Colour::Black : Colour::Red;
    }
    return v;
}

}  // namespace nw::app
