// The listing `nw-project dump` prints: the common model's fields, one line
// per section and per part, and one per phrase and song block in use.
#pragma once

#include "model/Project.h"

#include <ostream>

namespace nw::tools {

void dumpProject(const model::Project& project, std::ostream& out);

}  // namespace nw::tools
