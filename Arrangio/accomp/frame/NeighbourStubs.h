// The engine's neighbour modules that this system has no use for, answering
// with fixed values: the file layer, registration and resources, the WEX
// loader, the sequencer's default data and the harmony conversions. Only the
// flash-file, saver and spreading paths reach them.
//
// Thread: the render thread that holds renderMutex() (see Kernel.h).
#pragma once

#include <cstdint>

#include "Arrangio/accomp/load/Loader.h"

namespace Arrangio::accomp {

// File layer.
void fil_com_GetLongNameFromFilInf();
void fil_com_MakePath();
std::uint8_t fil_com_CnvPath_ReltoAbs();
std::uint8_t fil_com_CnvPath_AbstoRel();
std::uint8_t fil_com_GetFilePathFromFFSID();
std::uint8_t fil_com_GetFileCateIDFromFilePath();
std::uint8_t fil_com_GetCateIDFromExtstr();
std::uint8_t fil_com_SeparatePathAndFileName();
void fil_com_SetFileID(StyleLoadRequest* record, std::uint16_t id);
void fil_com_SetCateID(StyleLoadRequest* record, std::uint8_t id);
std::uint8_t* fil_com_GetTempAreaPtr(const StyleLoadRequest* record);
std::uint64_t fil_com_GetTempAreaSize(const StyleLoadRequest* record);
std::int64_t flx_Mem_SLopenBlk();
std::int64_t flx_Mem_SLreleaseBlk();
std::int64_t flx_BlkHndl_SLputc();
std::int64_t flx_BlkHndl_SLgetc();
std::int64_t flx_BlkHndl_SLreadByte();
std::int64_t flx_BlkHndl_SLgetAmount();
std::int64_t flx_BlkHndl_SLseek();
std::int64_t flx_BlkHndl_SLgetEditPoint();

// Registration, resources and WEX.
void* rsm_mf_PBGetTempArea_FNRc();
std::int64_t rsm_mf_LGetMDBData_FNRc();
std::int64_t rsm_mf_LGetMDBDataSize_FNRc();
std::int64_t RsmFacade_sendRsmAsyncMsg();
void rsm_mf_VFreeTempArea_FNRc();
void rsm_acdm_VClrLodTempPassInfo();
void rsm_acdm_VNoticeStyChg();
void rsm_acdm_VSetLoadApmEnd();
extern std::uint64_t rsm_acdm_lStyPst;
std::uint64_t rsm_acdm_LGetStyPstAdr();
std::uint8_t rsm_fn_BConvPdlSwTypMidiToInt(std::uint8_t type);
std::uint16_t rsm_fn_HConvPdlSwTypIntToMidi(std::uint8_t type);
std::int64_t rsm_MpGetSeqNumFromMSBLSB(std::uint8_t msb, std::uint8_t lsb, std::uint16_t* out);
std::int64_t rsm_MpGetMSBLSBFromSeqNum(std::uint16_t n, std::uint8_t* msb, std::uint8_t* lsb);
std::int64_t rst_SLLoadWexFromPreset();
std::int64_t rst_SLLoadEndWexFromUser();
std::int64_t rst_SLStopLoadWexFromUser();
std::int64_t rst_SLLoadIniWexFromUser();
std::int64_t rst_SLLoadWexFromUser();
std::int64_t rst_SLSaveIniGetSizeWexToUser();
std::int64_t rst_SLSaveEndWexToUser();
std::int64_t rst_SLSaveWexToUser();
std::int64_t rst_SLStopSaveWexToUser();
std::uint16_t rst_HPlayRgstAcmp();
void rst_VJobBlkPlay_AcmpSect();

// Sequencer defaults and harmony conversions.
const std::uint8_t* seq_stp_PSGetStySysTrkDefDat();
const std::uint8_t* seq_stp_PSGetStyTrk0DefDat();
const std::uint8_t* seq_stp_PSGetStyTrkXDefDat();
// Harmony type and assignment between the engine's numbers and MIDI: the
// converted value (a type as MSB x 256 + LSB), negative when none.
std::int16_t sos_SHConvHrmAssMidiToEng(std::uint8_t assignment);
std::int16_t sos_SHConvHrmTypMsbLsbToEng(std::uint8_t msb, std::uint8_t lsb);
std::int16_t sos_SHConvHrmTypEngToMsbLsb(std::uint8_t type);
std::int16_t sos_SHConvHrmAssEngToMidi(std::uint8_t assignment);

}  // namespace Arrangio::accomp
