// The host's style-data providers (Providers.h): none until one is set.
//
// Thread: the render thread that holds renderMutex() (see Kernel.h).
#include "Arrangio/accomp/Providers.h"

namespace Arrangio::accomp {

namespace {
const FileCatalogue* acc_pFileCatalogue = nullptr;
const PresetTable* acc_pPresetTable = nullptr;
}  // namespace

const FileCatalogue* acc_PSetFileCatalogue(const FileCatalogue* catalogue) {
    const FileCatalogue* before = acc_pFileCatalogue;
    acc_pFileCatalogue = catalogue;
    return before;
}

const FileCatalogue* acc_PGetFileCatalogue() { return acc_pFileCatalogue; }

const PresetTable* acc_PSetPresetTable(const PresetTable* table) {
    const PresetTable* before = acc_pPresetTable;
    acc_pPresetTable = table;
    return before;
}

const PresetTable* acc_PGetPresetTable() { return acc_pPresetTable; }

}  // namespace Arrangio::accomp
