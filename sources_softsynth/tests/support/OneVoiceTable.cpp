#include "sources_softsynth/tests/support/OneVoiceTable.h"

#include <cmath>

using namespace nwtbl;

namespace nwtest {

std::vector<uint8_t> OneVoiceTable(int program, const OneVoiceEdit& edit, int msb) {
    WaveTableBuilder b = SyntheticBuilder();
    WaveSpec w;
    for (int s = 0; s < 64; ++s) w.samples.push_back(static_cast<int32_t>(20000 * std::sin(s * 2 * M_PI / 64)));
    w.looped = true;
    w.loopEnd = 64;
    ElementSpec e;
    e.common = DefaultBlocks();
    VoiceSpec v;
    edit(b, e, v);
    WaveEntrySpec we;
    we.list = b.addList({b.addWave(w)});
    e.waves.push_back(we);
    SlotSpec s;
    s.element = b.addElement(e);
    v.slots.push_back(s);
    b.map(msb, 0, program, b.addVoice(v));
    return b.build(nullptr);
}

OneVoiceFixture::OneVoiceFixture(std::vector<uint8_t> table, int program) : TgMidiFixture(std::move(table)) {
    send({0xC0, static_cast<uint8_t>(program)});
}

void OneVoiceFixture::on(int note, int velocity) {
    send({0x90, static_cast<uint8_t>(note), static_cast<uint8_t>(velocity)});
}

void OneVoiceFixture::off(int note, int velocity) {
    send({0x80, static_cast<uint8_t>(note), static_cast<uint8_t>(velocity)});
}

CKEY_C* OneVoiceFixture::channel() {
    for (int i = 0; i < AOBJ_C::kChannels; ++i)
        if (main->aobj.ckey(i).parent) return &main->aobj.ckey(i);
    return nullptr;
}

const CKEY_C* OneVoiceFixture::channelOf(int note) {
    for (int i = 0; i < AOBJ_C::kChannels; ++i)
        if (main->aobj.ckey(i).parent && main->aobj.ckey(i).note == note) return &main->aobj.ckey(i);
    return nullptr;
}

}  // namespace nwtest
