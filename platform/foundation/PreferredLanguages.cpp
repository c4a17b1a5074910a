/*
 * Each entry is cut down to its bare language, in the order given; LANGUAGE wins only if it yields
 * at least one, otherwise a single locale variable supplies the whole list.
 */
#include "platform/foundation/PreferredLanguages.h"

#include <cstdlib>

namespace nw::foundation {
namespace {

std::string languageOf(const std::string& entry) {
    const std::size_t cut = entry.find_first_of("_.@");
    return cut == std::string::npos ? entry : entry.substr(0, cut);
}

// A variable that is set but empty counts as unset, so the next one is tried.
const char* setVariable(const char* name) {
    const char* v = std::getenv(name);
    return v != nullptr && *v != '\0' ? v : nullptr;
}

}  // namespace

std::vector<std::string> preferredLanguages() {
    std::vector<std::string> out;
    if (const char* list = setVariable("LANGUAGE")) {
        std::string all(list);
        std::size_t at = 0;
        // The bound includes the end, so a trailing colon reads one last empty entry, which is
        // skipped: "ja_JP::en:" gives "ja", "en".
        while (at <= all.size()) {
            const std::size_t colon = all.find(':', at);
            const std::string entry = all.substr(at, colon == std::string::npos ? std::string::npos : colon - at);
            if (!entry.empty()) out.push_back(languageOf(entry));
            if (colon == std::string::npos) break;
            at = colon + 1;
        }
        if (!out.empty()) return out;
    }
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        if (const char* v = setVariable(name)) {
            out.push_back(languageOf(v));
            break;
        }
    }
    return out;
}

}  // namespace nw::foundation
