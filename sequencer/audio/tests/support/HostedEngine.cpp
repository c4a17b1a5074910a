/*
 * Sets up an engine whose external instruments come from the tests' LV2 folder, and drives it from
 * the calling thread. The constructor hands one manager to both the engine and the fixture, so
 * units joined through connect() are the ones the engine plays.
 */
#include "HostedEngine.h"

#include <future>

namespace nw::sequencer::test {

namespace {

bool firstChannelsToSlots(void*, int channel, int* slot, int* slotChannel) {
    if (channel < 0 || channel > 1) return false;
    *slot = channel;
    *slotChannel = 0;
    return true;
}

}  // namespace

HostedEngine::HostedEngine() {
    // Comes first because the path must be set before lilv makes a world.
    useTestLv2Path();
    manager = std::make_shared<ExternalInstrumentManager>();
    auto deps = dependencies();
    deps.externalInstrumentManager = manager;
    play(std::move(deps));
}

std::shared_ptr<const RemoteAU> HostedEngine::unit(const std::string& uri) {
    for (auto& au : arrayOfRemoteInstruement()) {
        if (au->_comp == uri) return au;
    }
    return nullptr;
}

bool HostedEngine::connect(const std::string& uri, int slot) {
    std::promise<bool> answered;
    manager->addRemoteUnit(unit(uri), slot, [&answered](bool ok) { answered.set_value(ok); });
    // Blocking here also keeps `answered` alive until the completion, which holds a reference to
    // it, has run.
    return answered.get_future().get();
}

void HostedEngine::routeFirstChannelsToSlots() { engine->setIsInstAppSlot({&firstChannelsToSlots, nullptr}); }

void HostedEngine::noteOut(std::uint8_t status, std::uint8_t key, std::uint8_t velocity, std::uint8_t options) {
    const std::uint8_t m[] = {status, key, velocity};
    engine->outMidiMessage(m, 3, options, 0);
}

void HostedEngine::cycles(int count) {
    for (int i = 0; i < count; ++i) {
        driver->renderCycles(1);
        manager->drainRenderSendsNow();
    }
}

}  // namespace nw::sequencer::test
