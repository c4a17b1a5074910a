/*
 * Turns page changes and row taps of the hardware voice list into list contents, selections and
 * sent voices. Showing the screen or touching a tab reloads the page's first list, and a queued
 * selection of row 0 then goes through didSelectRow, which fills the next list down. Each step
 * reads the selections stored by the steps before it, so a parent row has to be recorded before
 * its dependent list is loaded. Both pages share one voice list, which holds whatever was loaded
 * last. The chain stops at the voices: a voice list is reloaded without selecting a row, so
 * opening a page sends nothing.
 */
#include "content/views/HardwareVoiceBrowser.h"

#include "content/ContentsManager.h"
#include "model/CommonModel.h"
#include "model/ModelManager.h"
#include "model/store/StoreUtility.h"
#include "platform/dispatch/Dispatch.h"

namespace nw::content::views {

std::string hardwareInstrumentTitle(std::int64_t device) {
    static const char* const kTitles[] = {"VANTRA KS",       "VANTRA KF",   "VANTRA-RACK KS", "Q94 KS / Q74 KS",
                                          "QDL6 / QDL8",     "TR37 / TR73", "QDLF6 / QDLF8"};
    // Instruments count from 1 and the array from 0: device 1 gives the first title, device 7
    // reads index 6, and 0 or 8 gives an empty string without touching the array.
    return device >= 1 && device <= 7 ? kTitles[device - 1] : std::string();
}

HardwareVoiceBrowser::HardwareVoiceBrowser(const ContentsManager* contents, SendVoice send)
    : contents_(contents), send_(std::move(send)) {
    // An empty function is replaced here, so didSelectRow can call send_ without testing it.
    if (!send_)
        send_ = [](std::uint8_t channel, std::int64_t msb, std::int64_t lsb, std::int64_t program) {
            model::store::sendBankAndProgram(channel, msb, lsb, program, true);
        };
}

const ContentsManager& HardwareVoiceBrowser::contents() const {
    // A database passed to the constructor is only pointed to, not owned, so it must outlive the
    // browser.
    return contents_ ? *contents_ : ContentsManager::sharedManager();
}

// Read from the app model on every call, so a changed instrument takes effect at once, while
// stored selections and voices stay as they were until the next reload.
std::int64_t HardwareVoiceBrowser::device() const {
    return model::ModelManager::sharedManager().appModel().externalDevice();
}

bool HardwareVoiceBrowser::hasInstrument() const { return device() >= 1 && device() <= 7; }

bool HardwareVoiceBrowser::showsBankTab() const { return device() != kHardwareInstrumentWithoutBanks; }

int HardwareVoiceBrowser::selectedRow(int tag) const {
    const auto it = selected_.find(tag);
    return it == selected_.end() ? -1 : it->second;
}

int HardwareVoiceBrowser::numberOfRows(int tag) const {
    if (!hasInstrument()) return 0;
    const ContentsManager& c = contents();
    switch (tag) {
    case kHardwareMainCategoryTableTag: return static_cast<int>(c.numberOfCategoryFromExternalDevice(device()));
    case kHardwareSubCategoryTableTag:
        // The count depends on the selected main category; after that table reloads, the index
        // passed is -1 until a row is selected again.
        return static_cast<int>(
            c.numberOfSubCategoryFromExternalDevice(device(), selectedRow(kHardwareMainCategoryTableTag)));
    case kHardwareBankTableTag: return static_cast<int>(c.numberOfBankFromExternalDevice(device()));
    case kHardwareCategoryVoiceTableTag:
    case kHardwareBankVoiceTableTag: return static_cast<int>(voiceInfo_.size());
    default: return 0;
    }
}

std::string HardwareVoiceBrowser::cellText(int tag, int row) const {
    const ContentsManager& c = contents();
    std::optional<std::string> text;
    switch (tag) {
    case kHardwareMainCategoryTableTag: text = c.categoryStringFromExternalDevice(device(), row); break;
    case kHardwareSubCategoryTableTag:
        text = c.subCategoryStringFromExternalDevice(device(), selectedRow(kHardwareMainCategoryTableTag), row);
        break;
    case kHardwareBankTableTag: text = c.bankStringFromExternalDevice(device(), row); break;
    case kHardwareCategoryVoiceTableTag:
    case kHardwareBankVoiceTableTag:
        // Voice rows are checked here because they index the vector directly; a row outside it
        // leaves the text unset and yields an empty string.
        if (row >= 0 && static_cast<std::size_t>(row) < voiceInfo_.size())
            text = voiceInfo_[static_cast<std::size_t>(row)].name;
        break;
    default: break;
    }
    return text.value_or(std::string());
}

void HardwareVoiceBrowser::refreshForShow() {
    if (device() == kHardwareInstrumentWithoutBanks) {
        // The bank page may still be up from another instrument, so going through the tab handler
        // also switches the page back to categories.
        tabDidTouch(kHardwareCategoryTabTag);
    } else if (!categoryPageShown_) {
        updateBankList();
    } else {
        updateMainCategoryList();
    }
}

void HardwareVoiceBrowser::tabDidTouch(int tag) {
    if (tag == kHardwareBankTabTag && device() == kHardwareInstrumentWithoutBanks) return;
    if (tag == kHardwareCategoryTabTag) {
        categoryPageShown_ = true;
        updateMainCategoryList();
    } else if (tag == kHardwareBankTabTag) {
        categoryPageShown_ = false;
        updateBankList();
    }
}

void HardwareVoiceBrowser::didSelectRow(int tag, int row) {
    // A row may arrive after its list has changed, so it is checked against the current count.
    // This also keeps the voiceInfo_ index below in range, and rejects every row when no
    // instrument is chosen.
    if (row < 0 || row >= numberOfRows(tag)) return;
    // Stored before the switch, since the list updates below look up their parent rows through
    // selectedRow.
    selected_[tag] = row;
    changed(tag);
    switch (tag) {
    case kHardwareMainCategoryTableTag: updateSubCategoryList(); break;
    case kHardwareSubCategoryTableTag: updateVoiceListForCategory(true); break;
    case kHardwareBankTableTag: updateVoiceListForCategory(false); break;
    case kHardwareCategoryVoiceTableTag:
    case kHardwareBankVoiceTableTag: {
        const HardwareVoiceRecord& voice = voiceInfo_[static_cast<std::size_t>(row)];
        const auto& app = model::ModelManager::sharedManager().appModel();
        const std::int64_t channel =
            model::ModelManager::sharedManager().commonModel().channelOfTrackAtIndex(app.crTrack());
        // Checked before the narrowing cast: -1 would otherwise become 255, and 256 would become
        // 0. The row stays selected even when nothing is sent.
        if (channel < 0 || channel > 15) return;
        send_(static_cast<std::uint8_t>(channel), voice.msb, voice.lsb, voice.program);
        break;
    }
    default: break;
    }
}

void HardwareVoiceBrowser::updateMainCategoryList() {
    reload(kHardwareMainCategoryTableTag);
    selectFirstRowLater(kHardwareMainCategoryTableTag);
}

void HardwareVoiceBrowser::updateSubCategoryList() {
    reload(kHardwareSubCategoryTableTag);
    selectFirstRowLater(kHardwareSubCategoryTableTag);
}

void HardwareVoiceBrowser::updateBankList() {
    reload(kHardwareBankTableTag);
    selectFirstRowLater(kHardwareBankTableTag);
}

void HardwareVoiceBrowser::updateVoiceListForCategory(bool forCategory) {
    if (!hasInstrument()) return;
    if (forCategory) {
        // The new voices are in place before the reload, because its callback may ask for row
        // counts and texts straight away.
        voiceInfo_ = contents().voiceContentsFromExternalDevice(device(), selectedRow(kHardwareMainCategoryTableTag),
                                                               selectedRow(kHardwareSubCategoryTableTag));
        reload(kHardwareCategoryVoiceTableTag);
    } else {
        voiceInfo_ = contents().voiceContentsFromExternalDevice(device(), selectedRow(kHardwareBankTableTag));
        reload(kHardwareBankVoiceTableTag);
    }
}

void HardwareVoiceBrowser::updateSelectionOfTableView(int tag) {
    if (numberOfRows(tag) == 0) return;
    didSelectRow(tag, 0);
}

void HardwareVoiceBrowser::reload(int tag) {
    // A reload forgets the table's selection, as the platform's tables do.
    selected_.erase(tag);
    changed(tag);
}

void HardwareVoiceBrowser::changed(int tag) const {
    if (tableChanged_) tableChanged_(tag);
}

void HardwareVoiceBrowser::selectFirstRowLater(int tag) {
    // The queued task holds only a weak reference to self_, which expires with the browser, so a
    // pass that runs after destruction does nothing.
    std::weak_ptr<HardwareVoiceBrowser*> weak = self_;
    dispatch::mainQueue()->async([weak, tag] {
        if (const auto self = weak.lock()) (*self)->updateSelectionOfTableView(tag);
    });
}

}  // namespace nw::content::views
