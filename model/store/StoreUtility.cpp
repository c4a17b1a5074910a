#include "model/store/StoreUtility.h"

#include "model/ModelManager.h"
#include "model/store/FileManager.h"

namespace nw::model::store {

bool isCloudUsable() {
    return ModelManager::sharedManager().appModel().iCloudEnabled() && FileManager::cloud().canAccessCloud();
}

void sendBankAndProgram(std::uint8_t channel, std::int64_t msb, std::int64_t lsb, std::int64_t program,
                        bool externalOnly) {
    StoreSequencer* seq = FileManager::sequencer();
    if (!seq || channel > 15) return;
    const std::uint8_t bankMsb[3] = {static_cast<std::uint8_t>(0xB0 | channel), 0, static_cast<std::uint8_t>(msb & 0x7F)};
    const std::uint8_t bankLsb[3] = {static_cast<std::uint8_t>(0xB0 | channel), 32,
                                     static_cast<std::uint8_t>(lsb & 0x7F)};
    const std::uint8_t pgm[2] = {static_cast<std::uint8_t>(0xC0 | channel), static_cast<std::uint8_t>(program & 0x7F)};
    seq->outMidiMessageFromMainThread(bankMsb, 3, externalOnly);
    seq->outMidiMessageFromMainThread(bankLsb, 3, externalOnly);
    seq->outMidiMessageFromMainThread(pgm, 2, externalOnly);
}

}  // namespace nw::model::store
