// nw-seq's project loading, shared by every subcommand: a project file read
// and decoded, then copied into the live project with a hub listening, and
// the phrase and block objects made as a project load makes them.
// Main thread.
#pragma once

#include <memory>
#include <string>

#include "model/Project.h"
#include "sequencer/hub/SequenceManager.h"

namespace nw::tools::seq {

// The project in `path`, or null with `*error` set to one line naming the
// file and why.
std::shared_ptr<model::Project> readProjectFile(const std::string& path, std::string* error);

// The live project takes `project`'s content through its setters (the hub
// hears each change), then the hub makes a phrase object for every valid
// slot and a block object for every valid block (one whose data does not
// read is reported to the hub's delegate and left out) and puts parts
// 0-7 on their song blocks.
void loadProjectIntoHub(const model::Project& project, sequencer::SequenceManager& hub);

}  // namespace nw::tools::seq
