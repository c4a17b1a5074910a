/*
 * Reads the two string tables from the bundle and looks texts up in them. The tables are read at
 * the first lookup and kept until the bundle folder changes. A lookup tries Japanese when that
 * language is preferred, then English, and falls back to the key itself. Unreadable files, bad
 * lines and missing keys go to one log and never stop a lookup.
 */
#include "app/shell/Localization.h"

#include <fstream>
#include <map>
#include <set>

#include "model/AppUtility.h"
#include "platform/foundation/Paths.h"
#include "platform/log/LogChannel.h"

namespace nw::app {

namespace {

using Table = std::map<std::string, std::string>;

platform::LogChannel& stringsLog() { return localizationLog(); }

// One quoted string starting at text[pos] == '"'; pos ends past the closing
// quote. False for an unterminated string.
bool readQuoted(const std::string& text, std::size_t& pos, std::string& out) {
    out.clear();
    for (++pos; pos < text.size(); ++pos) {
        const char c = text[pos];
        if (c == '"') {
            ++pos;
            return true;
        }
        if (c == '\\' && pos + 1 < text.size()) {
            const char e = text[++pos];
            // Only \n is translated; any other escaped character stands for itself, so \" gives a
            // quote that does not end the string.
            out += e == 'n' ? '\n' : e;
        } else {
            out += c;
        }
    }
    return false;
}

void skipSpaces(const std::string& text, std::size_t& pos) {
    while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t')) ++pos;
}

Table readTable(const std::filesystem::path& path) {
    Table table;
    std::ifstream in(path);
    if (!in) {
        stringsLog().log("cannot read " + path.string());
        return table;
    }
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        std::size_t pos = 0;
        skipSpaces(line, pos);
        if (pos == line.size() || line.compare(pos, 2, "//") == 0) continue;
        std::string key, value;
        bool ok = line[pos] == '"' && readQuoted(line, pos, key);
        if (ok) {
            skipSpaces(line, pos);
            ok = pos < line.size() && line[pos] == '=';
            // Steps past the "=". When there was none, ok is already false and the value is not
            // read.
            ++pos;
            skipSpaces(line, pos);
            ok = ok && pos < line.size() && line[pos] == '"' && readQuoted(line, pos, value);
        }
        if (!ok) {
            stringsLog().log(path.string() + ":" + std::to_string(number) + ": not a \"key\" = \"text\"; line");
            continue;
        }
        // A key given twice keeps the later text.
        table[key] = value;
    }
    return table;
}

struct Tables {
    std::filesystem::path folder;
    Table english, japanese;
};

// Read again when the bundle moves (tests use bundles of their own).
const Tables& tables() {
    static Tables t;
    const auto folder = foundation::resourceDirectory() / "strings";
    // The folder starts empty, so the first call always reads. A file that could not be read
    // leaves an empty table and is not tried again until the folder changes.
    if (t.folder != folder) {
        t.folder = folder;
        t.english = readTable(folder / "en.strings");
        t.japanese = readTable(folder / "ja.strings");
    }
    return t;
}

}  // namespace

platform::LogChannel& localizationLog() {
    static platform::LogChannel log("strings");
    return log;
}

std::string localizedString(const std::string& key) {
    const Tables& t = tables();
    if (model::isJapaneseLanguage())
        if (auto it = t.japanese.find(key); it != t.japanese.end()) return it->second;
    if (auto it = t.english.find(key); it != t.english.end()) return it->second;
    static std::set<std::string> reported;
    if (reported.insert(key).second) stringsLog().log("no text for key \"" + key + "\"");
    return key;
}

// Looks at the English table only, so a key with just a Japanese text answers false.
bool hasLocalizedString(const std::string& key) { return tables().english.count(key) != 0; }

}  // namespace nw::app
