// The file-name dialog's name check: a name is acceptable when it is not empty
// and does not begin with "."; for files sent to an arranger keyboard (the
// Cantor rule) it must also avoid the forbidden characters, fit ISO Latin-1
// and be at most 46 UTF-16 units long. Only under that rule does the text
// colour change (red when refused). Any thread (pure).
#pragma once

#include <QString>

namespace nw::app {

struct FileNameRule {
    enum class Colour { Unchanged, Black, Red };
    struct Verdict {
        bool acceptable = false;
        Colour colour = Colour::Unchanged;
    };
    static constexpr int kCantorMaximumLength = 46;
    static Verdict check(const QString& name, bool forCantor);
};

}  // namespace nw::app
