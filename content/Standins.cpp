// The stand-ins' shared instances, alive for the whole run.
#include "content/Standins.h"

namespace nw::content::standin {

DropboxUploader& DropboxUploader::sharedUploader() {
    static DropboxUploader uploader;
    return uploader;
}
UserContentDatabases& UserContentDatabases::sharedManager() {
    static UserContentDatabases databases;
    return databases;
}

}  // namespace nw::content::standin
