// Fakes of what the model asks of the layers above it (ModelServices.h).
#pragma once

#include "model/ModelServices.h"

#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace nw::model::testing {

// Lists every voice but those in `missing`, and the styles in `styles`.
struct FakeCatalog : ContentCatalog {
    std::set<std::tuple<std::int64_t, std::int64_t, std::int64_t>> missing;
    std::set<std::string> styles;
    bool containsVoiceWithMSB(std::int64_t msb, std::int64_t lsb, std::int64_t program) const override {
        return !missing.count({msb, lsb, program});
    }
    bool containsStyleFileName(const std::string& name) const override { return styles.count(name) > 0; }
};

struct FakeUnits : InstalledUnitLookup {
    std::vector<InstalledUnit> units;
    std::vector<InstalledUnit> arrayOfRemoteInstrument() const override { return units; }
};

}  // namespace nw::model::testing
