// nw-mainscreen-shot's files: the project loaded through the project file
// store, and the screen's picture written as a PNG file. Main thread only.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

class QWidget;

namespace nw::tools::shot {

// A new project through the store (no file), or `file` copied into the
// home's Documents under its own name (or "Project" when the store's name
// rule refuses that) and loaded from there as the project list loads a
// project. Empty on success, else one line naming the file and the reason.
std::string loadProjectThroughStore(const std::optional<std::string>& file);

// The widget drawn offscreen (QWidget::grab) as PNG bytes into `*png`.
// Empty on success, else the reason.
std::string encodeScreenshot(QWidget& widget, std::vector<std::uint8_t>* png);

// `from`'s bytes written to `to` atomically (`to` keeps its old content on
// a failure). Empty on success, else one line naming the file and the reason.
std::string copyFileAtomically(const std::filesystem::path& from, const std::filesystem::path& to);

}  // namespace nw::tools::shot
