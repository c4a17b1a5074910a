/*
 * Turns cloud addresses and reported names into names that can be joined to a local folder, and
 * sorts files into kinds by extension. An address is cut at its last slash and decoded, then takes
 * the same path as a plain name: precomposed first, checked second. A failure at any step gives no
 * name instead of a repaired one. Nothing is kept between calls.
 */
#include "mainscreen/cloud/CloudFileNames.h"

#include <algorithm>
#include <cctype>

#include "model/store/FileNames.h"
#include "platform/foundation/TextEncoding.h"

namespace nw::mainscreen {

namespace {

std::string lowerCase(std::string text) {
    // std::tolower is undefined for negative values, which the bytes of UTF-8 text can be as plain
    // char, hence the unsigned parameter.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

}  // namespace

bool isJoinableFileName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

std::optional<std::string> joinableFileName(const std::string& name) {
    auto text = foundation::precomposedText(name);
    // The check runs on the precomposed text because that is what the caller gets and joins.
    if (!text || !isJoinableFileName(*text)) return std::nullopt;
    return text;
}

std::optional<std::string> cloudFileName(const std::string& address) {
    // The last component is cut before decoding, so an escaped "/" stays in
    // the name (and makes it unusable) instead of picking a shorter one.
    const auto slash = address.rfind('/');
    // An address ending in "/" leaves an empty component, which is refused as a name.
    const std::string component = slash == std::string::npos ? address : address.substr(slash + 1);
    return joinableFileName(model::store::percentDecoded(component));
}

UserFileKind userFileKind(const std::string& name) {
    const auto dot = name.rfind('.');
    if (dot == std::string::npos) return UserFileKind::Other;
    // Only the text after the last dot counts: "Riff.old.NWV2" is a phrase.
    const std::string extension = lowerCase(name.substr(dot + 1));
    if (extension == "nwv1") return UserFileKind::Project;
    if (extension == "nwv2") return UserFileKind::Phrase;
    if (extension == "nwv3") return UserFileKind::PhraseSet;
    return UserFileKind::Other;
}

std::string nameWithoutExtension(const std::string& name) {
    const auto dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

std::optional<std::filesystem::path> localPathOfAddress(const std::string& address) {
    static const std::string scheme = "file://";
    if (address.compare(0, scheme.size(), scheme) != 0) return std::nullopt;
    std::string path = model::store::percentDecoded(address.substr(scheme.size()));
    // "file://localhost/…" names the same path as "file:///…".
    static const std::string host = "localhost";
    if (path.compare(0, host.size(), host) == 0) path = path.substr(host.size());
    if (path.empty() || path.front() != '/') return std::nullopt;
    return std::filesystem::path(path);
}

}  // namespace nw::mainscreen
