/*
 * Reads the manifest text line by line into ArtEntry values, stopping at the first error. The
 * layout is stricter than JSON: the opening and closing brackets stand on lines of their own, and
 * each entry is a complete object on one line, which lets an error carry its line number.
 * parseManifest tracks the brackets and duplicate names, while parseEntry checks a single object
 * with the help of sizeOf, kindNamed and stateNamed. Reasons travel back as plain strings, and
 * parseManifest puts the line number in front.
 */
#include "tools/nw-artgen/Manifest.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <set>
#include <sstream>

namespace nw::artgen {

namespace {

// Strips the carriage return too, since getline leaves it on files with Windows line ends and "["
// would then not match.
std::string trimmed(const std::string& s) {
    const auto b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos) return {};
    const auto e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

// The match is exact and case-sensitive, so "Panel" is refused.
std::optional<Kind> kindNamed(const QString& k) {
    static const std::pair<const char*, Kind> kKinds[] = {
        {"panel", Kind::Panel}, {"button", Kind::Button}, {"knob", Kind::Knob}, {"thumb", Kind::Thumb},
        {"track", Kind::Track}, {"icon", Kind::Icon},     {"arrow", Kind::Arrow}, {"fill", Kind::Fill},
        {"clear", Kind::Clear}};
    for (const auto& [name, kind] : kKinds)
        if (k == QLatin1String(name)) return kind;
    return std::nullopt;
}

std::optional<State> stateNamed(const QString& s) {
    if (s == "off") return State::Off;
    if (s == "on") return State::On;
    if (s == "dis") return State::Disabled;
    if (s == "sel") return State::Selected;
    return std::nullopt;
}

QColor defaultColor(Kind kind) {
    switch (kind) {
        case Kind::Panel: return QColor(32, 32, 36);
        case Kind::Button: return QColor(70, 74, 82);
        case Kind::Knob: return QColor(150, 152, 158);
        case Kind::Thumb: return QColor(210, 212, 216);
        case Kind::Track: return QColor(60, 62, 66);
        case Kind::Icon:
        case Kind::Arrow: return QColor(235, 235, 235);
        case Kind::Fill: return QColor(0, 0, 0);
        case Kind::Clear: return QColor(0, 0, 0, 0);
    }
    return QColor(0, 0, 0);
}

// A [width, height] of whole numbers from 1 to 4096 under `key`; nothing,
// with the reason in `why`, otherwise.
std::optional<QSize> sizeOf(const QJsonObject& o, const char* key, std::string& why) {
    const std::string quoted = std::string("\"") + key + "\"";
    // A missing key or a value of another type yields an empty array, so both end in the message
    // below.
    const QJsonArray size = o.value(key).toArray();
    if (size.size() != 2) {
        why = quoted + " must be [width, height]";
        return std::nullopt;
    }
    // toInt returns the default 0 for a fraction such as 12.5 or for a string, and the lower bound
    // then rejects it.
    const int w = size[0].toInt(0), h = size[1].toInt(0);
    if (w < 1 || h < 1 || w > 4096 || h > 4096 || !size[0].isDouble() || !size[1].isDouble()) {
        why = quoted + " must hold two whole numbers from 1 to 4096";
        return std::nullopt;
    }
    return QSize(w, h);
}

// One entry line; an empty string on success, else the reason.
std::string parseEntry(const std::string& line, ArtEntry& out) {
    std::string body = line;
    // Separators between entries are not checked: one trailing comma is dropped if present, so the
    // last entry may have it or not.
    if (!body.empty() && body.back() == ',') body.pop_back();
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(body), &parseError);
    if (doc.isNull()) return "not JSON: " + parseError.errorString().toStdString();
    // An array on a line of its own parses as JSON but is refused here.
    if (!doc.isObject()) return "not an object";
    const QJsonObject o = doc.object();
    const QString name = o.value("name").toString();
    // Barring the slash keeps the name a plain file name without a directory.
    if (name.isEmpty() || !name.endsWith(".png") || name.contains('/'))
        return "\"name\" must be a file name ending in .png";
    out.name = name.toStdString();
    std::string why;
    const auto size = sizeOf(o, "size", why);
    if (!size) return why;
    out.size = *size;
    // Both sizes are optional. An absent key leaves the field empty, but a key that is present
    // with a bad value fails the whole entry.
    for (auto [key, field] : {std::pair{"phone", &out.phoneSize}, std::pair{"phone5", &out.phone5Size}}) {
        *field = std::nullopt;
        if (!o.contains(key)) continue;
        *field = sizeOf(o, key, why);
        if (!*field) return why;
    }
    const auto kind = kindNamed(o.value("kind").toString());
    // A missing kind reads as an empty string and is reported as unknown "".
    if (!kind) return "unknown \"kind\" \"" + o.value("kind").toString().toStdString() + "\"";
    out.kind = *kind;
    // The default depends on the kind, so the kind must be settled first; a given colour then
    // replaces it.
    out.color = defaultColor(out.kind);
    if (o.contains("color")) {
        const QString c = o.value("color").toString();
        // isValidColorName also accepts names such as "red", which the test for # turns away.
        if (!QColor::isValidColorName(c) || !c.startsWith('#')) return "\"color\" must be #rrggbb or #aarrggbb";
        out.color = QColor::fromString(c);
    }
    out.label = o.value("label").toString().toStdString();
    out.state = State::Off;
    // Only an absent key means off; a state that is present but not a known string is an error.
    if (o.contains("state")) {
        const auto state = stateNamed(o.value("state").toString());
        if (!state) return "\"state\" must be off, on, dis or sel";
        out.state = *state;
    }
    return {};
}

}  // namespace

// Gives all entries in file order, or nothing after the first error. The caller may pass null for
// error, and on success it is left untouched.
std::optional<std::vector<ArtEntry>> parseManifest(const std::string& text, std::string* error) {
    std::vector<ArtEntry> entries;
    std::set<std::string> names;
    std::istringstream in(text);
    std::string raw;
    int number = 0;
    // Captures number by reference, so the message names the line being read when it is called,
    // for example "3: unknown "kind" "dial"". Blank lines count towards the number.
    auto fail = [&](const std::string& reason) {
        if (error) *error = std::to_string(number) + ": " + reason;
        return std::nullopt;
    };
    bool opened = false, closed = false;
    while (std::getline(in, raw)) {
        ++number;
        const std::string line = trimmed(raw);
        if (line.empty()) continue;
        if (closed) return fail("text after the closing ]");
        // Only a lone bracket opens the list, so an empty manifest written as [] on one line is
        // refused.
        if (line == "[") {
            if (opened) return fail("a second [");
            opened = true;
            continue;
        }
        if (!opened) return fail("the manifest must start with a line holding [");
        if (line == "]") {
            closed = true;
            continue;
        }
        ArtEntry entry;
        if (const std::string why = parseEntry(line, entry); !why.empty()) return fail(why);
        // insert reports false for a name already seen. It copies the name, and must run before
        // the entry is moved away below.
        if (!names.insert(entry.name).second) return fail("\"" + entry.name + "\" is listed twice");
        entries.push_back(std::move(entry));
    }
    if (!opened) {
        number = std::max(number, 1);
        return fail("the manifest is empty: it must start with a line holding [");
    }
    // Here number is still the last line read, so the error points at the end of the text.
    if (!closed) return fail("the manifest must end with a line holding ]");
    return entries;
}

}  // namespace nw::artgen
