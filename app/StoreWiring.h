// The start-up's wiring of the song model and its project file store to the
// layers above them: the content catalogue the model checks voices and
// styles against, the installed-content projects folder, the cloud mirror,
// the sequencer hub the load hooks drive, the hosted-unit lookup (LV2 through lilv) and the
// store's load hooks in the model manager.
// Main thread, once, before the first project is loaded. Nothing here
// starts the hub: it is looked up when a hook first needs it.
#pragma once

namespace nw::app {

void wireProjectStore();

}  // namespace nw::app
