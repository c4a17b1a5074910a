// The song model's list of installed units (model/ModelServices.h), answered
// by hosted-instrument discovery. The app's start-up and nw-project hand one
// to the ModelManager, so a project naming a unit this machine lacks loses
// the name on load. Main thread, like the ModelManager that calls it.
#pragma once

#include "model/ModelServices.h"
#include "sequencer/audio/RemoteAU.h"

namespace nw::sequencer {

class InstalledUnits final : public model::InstalledUnitLookup {
public:
    std::vector<model::InstalledUnit> arrayOfRemoteInstrument() const override {
        std::vector<model::InstalledUnit> units;
        for (const auto& au : arrayOfRemoteInstruement()) {
            units.push_back({au->_desc.componentType, au->_desc.componentSubType, au->_desc.componentManufacturer});
        }
        return units;
    }
};

}  // namespace nw::sequencer
