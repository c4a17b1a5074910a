// Writes one manual as a PDF file with QPdfWriter: a page per ManualPage, a
// title and its paragraphs, set on A4 for a tablet and on A6 for a phone. The
// file is written under a temporary name and renamed, so a failure leaves no
// partial file. Needs a QGuiApplication (fonts); main thread only.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "tools/nw-manualgen/ManualContent.h"

namespace nw::manualgen {

// Empty on success, else the reason ("PATH: what failed").
std::string writeManual(const std::filesystem::path& path, const std::vector<ManualPage>& pages, bool phone);

}  // namespace nw::manualgen
