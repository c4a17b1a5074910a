#include "app/controls/dialog/FileNameRule.h"

#include "model/store/FileNames.h"

namespace nw::app {

namespace {

// The project store's own name rule (no path or reserved characters, no yen
// sign), within Latin-1 and the instrument's length.
bool passesCantor(const QString& name) {
    if (name.size() > FileNameRule::kCantorMaximumLength) return false;
    for (const QChar c : name) {
        // Surrogate halves are above 0xFF as well, so any character beyond
        // the basic plane is refused as outside Latin-1.
        if (c.unicode() > 0xFF) return false;
    }
    return model::store::isValidProjectName(name.toStdString());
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
