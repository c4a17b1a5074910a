#include "instrument/FileInfoMng.h"

#include <filesystem>

#include "instrument/KeldraComnLib.h"
#include "instrument/SmfFileDataCtr.h"

namespace nw::instrument {

namespace {

bool staysInFolder(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
}

}  // namespace

void FileInfoMng::setSongInfoWithTgPath(const std::string& folder) {
    if (isFolder()) return;
    SmfFileDataCtr reader;
    if (staysInFolder(fileName_) &&
        reader.getSongInfo(std::filesystem::path(folder) / fileName_, SmfFileDataCtr::getDataKindFromLocalize())) {
        smfFormatType_ = reader.smfFormatType();
        songName_ = KeldraComnLib::getValidStr(reader.songName());
        performer_ = KeldraComnLib::getValidStr(reader.performer());
        return;
    }
    smfFormatType_ = kUnknownSmfFormat;
    songName_.reset();
    performer_.reset();
}

}  // namespace nw::instrument
