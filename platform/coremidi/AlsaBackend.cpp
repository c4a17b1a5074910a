#include "platform/coremidi/AlsaBackend.h"

namespace nw::coremidi {

std::shared_ptr<MidiServer> makeAlsaServer(std::string& whyNot) {
    whyNot = "ALSA backend in progress";
    return nullptr;
}

}  // namespace nw::coremidi
