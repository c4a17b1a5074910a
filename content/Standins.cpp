// The stand-ins' shared instances, alive for the whole run.
#include "content/Standins.h"

namespace nw::content::standin {

CloudManager& CloudManager::sharedManager() {
    static CloudManager manager;
    return manager;
}
UserContentDatabases& UserContentDatabases::sharedManager() {
    static UserContentDatabases databases;
    return databases;
}

}  // namespace nw::content::standin
