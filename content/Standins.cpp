// The stand-ins' shared instances, alive for the whole run.
#include "content/Standins.h"

namespace nw::content::standin {

UserContentDatabases& UserContentDatabases::sharedManager() {
    static UserContentDatabases databases;
    return databases;
}

}  // namespace nw::content::standin
