#include "Arrangio/accomp/frame/NeighbourStubs.h"

namespace Arrangio::accomp {
namespace {

// Zero-filled default records of the sequencer; nothing reads them.
const std::uint8_t seq_stp_sStySysTrkDefDat[64] = {};
const std::uint8_t seq_stp_sStyTrk0TrkDefDat[64] = {};
const std::uint8_t seq_stp_sStyTrkXTrkDefDat[64] = {};

}  // namespace

void fil_com_GetLongNameFromFilInf() {}
void fil_com_MakePath() {}
std::uint8_t fil_com_CnvPath_ReltoAbs() { return 1; }
std::uint8_t fil_com_CnvPath_AbstoRel() { return 1; }
std::uint8_t fil_com_GetFilePathFromFFSID() { return 1; }
std::uint8_t fil_com_GetFileCateIDFromFilePath() { return 1; }
std::uint8_t fil_com_GetCateIDFromExtstr() { return 1; }
std::uint8_t fil_com_SeparatePathAndFileName() { return 1; }
void fil_com_SetFileID(StyleLoadRequest* record, std::uint16_t id) {
    if (record) record->fileId = id;
}
void fil_com_SetCateID(StyleLoadRequest* record, std::uint8_t id) {
    if (record) record->cateId = id;
}
std::uint8_t* fil_com_GetTempAreaPtr(const StyleLoadRequest* record) { return record ? record->tempArea : nullptr; }
std::uint64_t fil_com_GetTempAreaSize(const StyleLoadRequest* record) { return record ? record->tempAreaSize : 0; }
std::int64_t flx_Mem_SLopenBlk() { return 0; }
std::int64_t flx_Mem_SLreleaseBlk() { return 0; }
std::int64_t flx_BlkHndl_SLputc() { return 0; }
std::int64_t flx_BlkHndl_SLgetc() { return 0; }
std::int64_t flx_BlkHndl_SLreadByte() { return 0; }
std::int64_t flx_BlkHndl_SLgetAmount() { return 0; }
std::int64_t flx_BlkHndl_SLseek() { return 0; }
std::int64_t flx_BlkHndl_SLgetEditPoint() { return 0; }

void* rsm_mf_PBGetTempArea_FNRc() { return nullptr; }
std::int64_t rsm_mf_LGetMDBData_FNRc() { return 0; }
std::int64_t rsm_mf_LGetMDBDataSize_FNRc() { return 0; }
std::int64_t RsmFacade_sendRsmAsyncMsg() { return 0; }
void rsm_mf_VFreeTempArea_FNRc() {}
void rsm_acdm_VClrLodTempPassInfo() {}
void rsm_acdm_VNoticeStyChg() {}
void rsm_acdm_VSetLoadApmEnd() {}
std::uint64_t rsm_acdm_lStyPst = 0;  // there are no preset styles
std::uint64_t rsm_acdm_LGetStyPstAdr() { return rsm_acdm_lStyPst; }
std::uint8_t rsm_fn_BConvPdlSwTypMidiToInt(std::uint8_t) { return 0xFF; }
std::uint16_t rsm_fn_HConvPdlSwTypIntToMidi(std::uint8_t) { return 0xFFFF; }
std::int64_t rsm_MpGetSeqNumFromMSBLSB(std::uint8_t, std::uint8_t, std::uint16_t* out) {
    if (out) *out = 0;
    return 0;
}
std::int64_t rsm_MpGetMSBLSBFromSeqNum(std::uint16_t, std::uint8_t* msb, std::uint8_t* lsb) {
    if (msb) *msb = 0;
    if (lsb) *lsb = 0;
    return 0;
}
std::int64_t rst_SLLoadWexFromPreset() { return 0; }
std::int64_t rst_SLLoadEndWexFromUser() { return 0; }
std::int64_t rst_SLStopLoadWexFromUser() { return 0; }
std::int64_t rst_SLLoadIniWexFromUser() { return 0; }
std::int64_t rst_SLLoadWexFromUser() { return 0; }
std::int64_t rst_SLSaveIniGetSizeWexToUser() { return 0; }
std::int64_t rst_SLSaveEndWexToUser() { return 0; }
std::int64_t rst_SLSaveWexToUser() { return 0; }
std::int64_t rst_SLStopSaveWexToUser() { return 0; }
std::uint16_t rst_HPlayRgstAcmp() { return 0xFF00; }
void rst_VJobBlkPlay_AcmpSect() {}

const std::uint8_t* seq_stp_PSGetStySysTrkDefDat() { return seq_stp_sStySysTrkDefDat; }
const std::uint8_t* seq_stp_PSGetStyTrk0DefDat() { return seq_stp_sStyTrk0TrkDefDat; }
const std::uint8_t* seq_stp_PSGetStyTrkXDefDat() { return seq_stp_sStyTrkXTrkDefDat; }
std::int16_t sos_SHConvHrmAssMidiToEng(std::uint8_t) { return 0; }
std::int16_t sos_SHConvHrmTypMsbLsbToEng(std::uint8_t, std::uint8_t) { return 0; }
std::int16_t sos_SHConvHrmTypEngToMsbLsb(std::uint8_t) { return 0; }
std::int16_t sos_SHConvHrmAssEngToMidi(std::uint8_t) { return 0; }

}  // namespace Arrangio::accomp
