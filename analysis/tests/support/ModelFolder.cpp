/*
 * Builds a full set of model files in memory, then writes it to a temporary folder and points
 * NOTEWEAVE_RESOURCES at that folder while the object lives. A test can edit or erase map entries
 * between the two steps. The variable belongs to the whole process, so nested folders must be
 * destroyed in reverse order of creation.
 */
#include "analysis/tests/support/ModelFolder.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace nw::analysis::testing {

std::string defaultMixtureText() {
    return "[1](1)\n10 -6.17002\n[12](1,0,0,0,0,0,0,0,0,0,0,0)\n"
           "[1](1)\n10 -6.17002\n[12](1,0,0,0,1,0,0,1,0,0,0,0)\n";
}

std::string tableName(int mode, int position) {
    return std::string("transition.") + (mode == 0 ? "major" : "minor") + ".4." + std::to_string(position) + ".txt";
}

ModelFiles ModelFiles::make(int classes, double value) {
    ModelFiles m;
    std::string list;
    for (int c = 0; c < classes; ++c) {
        static constexpr int kCodes[] = {0, 8, 19, 2, 10, 17, 32, 1, 3, 4, 5, 6, 7, 9, 11, 12, 13, 14, 15, 16, 18, 20};
        const int code = kCodes[c % 22];
        list += std::to_string(code) + " " + std::to_string(c) + "\n";
        m.files[std::to_string(code) + ".Mixture"] = defaultMixtureText();
    }
    m.files["chordlist.txt"] = list;
    const int states = 12 * classes;
    std::ostringstream table;
    // Each class has 12 states, so 2 classes give 24 lines of 24 values; the newline takes the
    // place of the space after a row's last value.
    for (int i = 0; i < states * states; ++i) table << value << ((i + 1) % states ? ' ' : '\n');
    for (int mode = 0; mode < 2; ++mode)
        for (int p = 0; p < 4; ++p) m.files[tableName(mode, p)] = table.str();
    return m;
}

ModelFolder::ModelFolder(const ModelFiles& files) {
    for (const auto& [name, text] : files.files) {
        std::ofstream out(dir_.path(name), std::ios::binary);
        out << text;
    }
    // The old value is copied before setenv, which may invalidate the pointer from getenv.
    if (const char* p = std::getenv("NOTEWEAVE_RESOURCES")) {
        previous_ = p;
        hadPrevious_ = true;
    }
    ::setenv("NOTEWEAVE_RESOURCES", path().c_str(), 1);
}

ModelFolder::~ModelFolder() {
    // The flag keeps a variable that was set but empty apart from one that was not set.
    if (hadPrevious_) ::setenv("NOTEWEAVE_RESOURCES", previous_.c_str(), 1);
    else ::unsetenv("NOTEWEAVE_RESOURCES");
}

}  // namespace nw::analysis::testing
