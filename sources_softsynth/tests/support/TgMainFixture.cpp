#include "sources_softsynth/tests/support/TgMainFixture.h"

#include "sources_softsynth/tests/support/PartTaps.h"

namespace nwtest {

TgMainFixture::TgMainFixture(std::vector<uint8_t> table) : image(std::move(table)) {
    PrepareWaveTable(image.data(), image.size(), &config);
    UtgInitRecord r {config.voiceLibrary, config.voiceLibraryLength, config.waveData, config.waveDataLength,
                     &host, renderer.get(), main.get()};
    main->InitTg(r);
    listen();
    clearRecords();
}

void TgMainFixture::listen() {
    for (size_t i = 0; i < main->parts.size(); ++i) main->parts[i].chgCh.Append(&notices[i]);
}

void TgMainFixture::clearRecords() {
    ClearTaps();
    for (NoticeRecorder& n : notices) n.items.clear();
    host.calls.clear();
}

}  // namespace nwtest
