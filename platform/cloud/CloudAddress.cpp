/*
 * Converts absolute paths to file URLs and back byte by byte, so names that are not valid UTF-8
 * survive the round trip as well.
 */
#include "platform/cloud/CloudAddress.h"

namespace nw::cloud {

namespace {

bool isKept(unsigned char c) {
    // Plain ranges give the same answer in every locale, and bytes from 0x80 up are never kept.
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~' || c == '/';
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

}  // namespace

std::string fileUrlForPath(const std::filesystem::path& absolutePath) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    const std::string& bytes = absolutePath.native();
    std::string url = "file://";
    url.reserve(url.size() + bytes.size() * 3);
    for (char ch : bytes) {
        auto c = static_cast<unsigned char>(ch);
        if (isKept(c)) {
            url.push_back(ch);
        } else {
            // A space, 0x20, becomes %20: the high four bits first, then the low four.
            url.push_back('%');
            url.push_back(kHex[c >> 4]);
            url.push_back(kHex[c & 0x0F]);
        }
    }
    return url;
}

std::optional<std::filesystem::path> pathForFileUrl(const std::string& url) {
    static constexpr std::string_view kScheme = "file://";
    if (url.compare(0, kScheme.size(), kScheme) != 0) return std::nullopt;
    std::string path;
    path.reserve(url.size() - kScheme.size());
    for (std::size_t i = kScheme.size(); i < url.size(); ++i) {
        // A cut-off or non-hex escape such as "%4" or "%zz" falls through and is kept literally.
        if (url[i] == '%' && i + 2 < url.size()) {
            int hi = hexValue(url[i + 1]);
            int lo = hexValue(url[i + 2]);
            if (hi >= 0 && lo >= 0) {
                path.push_back(static_cast<char>(hi * 16 + lo));
                i += 2;
                continue;
            }
        }
        path.push_back(url[i]);
    }
    // Text between the scheme and the first slash, such as a host name, leaves a relative path,
    // which is refused.
    if (path.empty() || path.front() != '/') return std::nullopt;
    return std::filesystem::path(path);
}

}  // namespace nw::cloud
