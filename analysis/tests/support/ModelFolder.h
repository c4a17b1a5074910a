// Model folders written by the tests: a chord list, emission files and the
// eight transition tables, each replaceable to show one fault, and a scope
// that points the resource lookup at the folder.
#pragma once

#include "analysis/tests/support/Oracles.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace nw::analysis::testing {

// A default emission file text: one component per mixture, kappa 10, mean
// on pitch class 0 (low) and on 0, 4, 7 (middle).
std::string defaultMixtureText();

// The file name of transition table mode/position.
std::string tableName(int mode, int position);

struct ModelFiles {
    // file name -> content; a missing entry is a missing file.
    std::map<std::string, std::string> files;
    // Codes 0, 8, 19, ... for `classes` classes; every table value `value`.
    static ModelFiles make(int classes, double value = 0.01);
};

class ModelFolder {
public:
    explicit ModelFolder(const ModelFiles& files);
    ~ModelFolder();
    ModelFolder(const ModelFolder&) = delete;
    ModelFolder& operator=(const ModelFolder&) = delete;
    std::string path() const { return dir_.path(""); }

private:
    TempDir dir_;
    std::string previous_;
    bool hadPrevious_ = false;
};

}  // namespace nw::analysis::testing
