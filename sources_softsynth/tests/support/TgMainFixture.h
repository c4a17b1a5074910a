// A main object initialised on the synthetic wave table with the voice
// renderer and the stand-in effect host, for the tests of parameter words, timers, the
// setup memory and the controller state. Each part's change notices are
// recorded by a member appended to its notice list.
#pragma once

#include "sources_softsynth/Renderer.h"
#include "sources_softsynth/tests/support/RecordingEffectHost.h"
#include "sources_softsynth/TgMain.h"
#include "sources_softsynth/midiin/TgMidiParser.h"
#include "sources_softsynth/renderer/SvtgModel.h"
#include "sources_softsynth/testing/SyntheticWaveTable.h"

#include <array>
#include <memory>
#include <vector>

// One change notice: its kind and note.
struct NoticeCall {
    int kind, note;
};

namespace nwtest {

// Takes every change notice of the part it listens to.
struct NoticeRecorder final : ChgChMember {
    NoticeRecorder() {
        everyNote = true;
        items.reserve(1024);
    }
    void ChgCh(int n, int selector) override {
        if (items.size() < items.capacity()) items.push_back({n, selector});
    }
    std::vector<NoticeCall> items;
};

struct TgMainFixture {
    std::vector<uint8_t> image;
    TgWaveConfig config;
    float mix[512] = {};
    nwtest::RecordingEffectHost host {mix};
    std::unique_ptr<ksyn::spcm::svtg::SQV048::CSvtgModel> renderer {ksyn::spcm::svtg::SQV048::CSvtgModel::Create(mix)};
    std::unique_ptr<UTG_C> main = std::make_unique<UTG_C>();
    std::array<NoticeRecorder, kUtgParts> notices;

    explicit TgMainFixture(std::vector<uint8_t> table = SyntheticImage());
    void word(uint8_t b0, uint8_t b1, uint8_t b2, uint8_t b3) {
        const uint8_t w[4] = {b0, b1, b2, b3};
        main->SetTgParameter(w, 4);
    }
    uint8_t read(uint8_t b0, uint8_t b1, uint8_t b2, uint8_t b3) {
        const uint8_t w[4] = {b0, b1, b2, b3};
        return main->GetTgParameter(w);
    }
    // Appends the recorders again (a part's initialisation empties its list).
    void listen();
    void clearRecords();
};

// The same main object fed through the MIDI parser.
struct TgMidiFixture : TgMainFixture {
    std::unique_ptr<TgMidiParser> parser = std::make_unique<TgMidiParser>();
    explicit TgMidiFixture(std::vector<uint8_t> table = SyntheticImage()) : TgMainFixture(std::move(table)) {
        parser->SetMain(main.get());
    }
    void send(const std::vector<uint8_t>& m) { parser->Receive(m.data(), static_cast<int>(m.size())); }
    void cc(int channel, int controller, int value) {
        send({static_cast<uint8_t>(0xB0 | channel), static_cast<uint8_t>(controller), static_cast<uint8_t>(value)});
    }
    // QV multi-part parameter 08 part ll.
    void partParam(int part, int ll, int value) {
        send({0xF0, 0x43, 0x10, 0x4C, 0x08, static_cast<uint8_t>(part), static_cast<uint8_t>(ll),
              static_cast<uint8_t>(value), 0xF7});
    }
    int partRead(int part, int ll) { return read(0x08, static_cast<uint8_t>(ll), 0, static_cast<uint8_t>(part)); }
    PART_C& part(int i) { return main->parts[static_cast<size_t>(i)]; }
    // n control ticks (10 ms each), rendering between them as the core does.
    void ticks(int n) {
        for (int i = 0; i < n; ++i) {
            main->TgTick();
            for (int b = 0; b < 7; ++b) renderer->Render();
        }
    }
};

}  // namespace nwtest
