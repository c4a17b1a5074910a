// What the app's manuals say: the four files (tablet and phone, English and
// Japanese) and the pages of each language, one page per screen. Plain data,
// any thread.
#pragma once

#include <string>
#include <vector>

namespace nw::manualgen {

struct ManualFile {
    const char* fileName;  // "manual_en.pdf"
    bool phone;            // a phone's pages are smaller and more narrowly set
    bool japanese;
};

// The four manuals the app bundle holds, in a fixed order.
const std::vector<ManualFile>& manualFiles();

struct ManualPage {
    std::string title;
    std::vector<std::string> paragraphs;
};

// The pages of the manual in one language; the first is the cover, whose
// paragraphs end with "Ver. " and `version`.
std::vector<ManualPage> manualPages(bool japanese, const std::string& version);

}  // namespace nw::manualgen
