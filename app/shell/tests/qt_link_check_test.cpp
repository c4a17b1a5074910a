// The configure-time rule that only screen targets link Qt, run by cmake on
// a small project of the same folders: a clean tree configures; a target of
// an engine folder that reaches Qt, directly, through a helper target, from
// a subfolder, inside a generator expression or as a raw library file, stops
// the configure step with the chain named; a screen folder inside a checked
// one (content/views) may link it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/testing/Process.h"
#include "platform/testing/TestHome.h"

namespace fs = std::filesystem;

namespace {

void write(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file) << text;
}

TEST(QtLinkCheck, OnlyScreenTargetsMayLinkQt) {
    nw::testing::TestHome home;
    const fs::path src = home.root() / "fixture";
    write(src / "CMakeLists.txt",
          "cmake_minimum_required(VERSION 3.25)\n"
          "project(fixture NONE)\n"
          "include(" NW_SOURCE_ROOT_DIR "/cmake/Noteweave.cmake)\n"
          "add_library(Qt6::Widgets INTERFACE IMPORTED)\n"
          "add_library(Qt6::Core INTERFACE IMPORTED)\n"
          "add_subdirectory(helper)\n"
          "add_subdirectory(model)\n"
          "add_subdirectory(content)\n"
          "add_subdirectory(app)\n"
          "nw_check_qt_stays_in_screens()\n");
    write(src / "helper/CMakeLists.txt",
          "add_library(nw_helper INTERFACE)\n"
          "target_link_libraries(nw_helper INTERFACE ${HELPER_LINK})\n");
    write(src / "model/CMakeLists.txt",
          "add_library(nw_model INTERFACE)\n"
          "target_link_libraries(nw_model INTERFACE ${MODEL_LINK})\n"
          "add_subdirectory(store)\n");
    // A screen folder inside a checked one: its Qt is allowed.
    write(src / "content/CMakeLists.txt",
          "add_library(nw_content INTERFACE)\n"
          "add_subdirectory(views)\n");
    write(src / "content/views/CMakeLists.txt",
          "add_library(nw_content_views INTERFACE)\n"
          "target_link_libraries(nw_content_views INTERFACE nw_content Qt6::Widgets)\n");
    write(src / "model/store/CMakeLists.txt",
          "add_library(nw_model_store INTERFACE)\n"
          "target_link_libraries(nw_model_store INTERFACE nw_model ${STORE_LINK})\n");
    // The screens link Qt, and an engine they link is fine.
    write(src / "app/CMakeLists.txt",
          "add_library(nw_app_screen INTERFACE)\n"
          "target_link_libraries(nw_app_screen INTERFACE nw_model_store Qt6::Widgets)\n");

    struct Case {
        const char* what;
        std::string modelLink, storeLink, helperLink;
        const char* named;  // empty: the configure succeeds
    } const cases[] = {
        {"a clean tree", "nw_helper", "", "", ""},
        {"directly", "Qt6::Widgets", "", "", "nw_model links Qt6::Widgets"},
        {"through a helper target", "nw_helper", "", "Qt6::Core", "nw_model -> nw_helper links Qt6::Core"},
        {"from a subfolder", "", "$<BUILD_INTERFACE:Qt6::Widgets>", "", "nw_model_store links Qt6::Widgets"},
        {"as a library file", "/usr/lib/x86_64-linux-gnu/libQt6Widgets.so.6", "", "", "nw_model links"},
    };
    int run = 0;
    for (const Case& c : cases) {
        const fs::path build = home.root() / ("build" + std::to_string(run++));
        const auto r = nw::testing::runProcess({NW_CMAKE_COMMAND, "-S", src.string(), "-B", build.string(), "-G", "Ninja",
                                                "-DMODEL_LINK=" + c.modelLink, "-DSTORE_LINK=" + c.storeLink,
                                                "-DHELPER_LINK=" + c.helperLink});
        if (std::string(c.named).empty()) {
            EXPECT_EQ(r.exitCode, 0) << c.what << ": " << r.err;
            continue;
        }
        EXPECT_NE(r.exitCode, 0) << c.what;
        EXPECT_NE(r.err.find("Only screen targets may link Qt"), std::string::npos) << c.what << ": " << r.err;
        EXPECT_NE(r.err.find(c.named), std::string::npos) << c.what << ": " << r.err;
        EXPECT_EQ(r.err.find("nw_app_screen"), std::string::npos) << "screens are not named: " << r.err;
        EXPECT_EQ(r.err.find("nw_content_views"), std::string::npos) << "screens are not named: " << r.err;
    }
}

}  // namespace
