// What the hardware voice-list screen shows and does, without the widgets:
// the chosen external instrument (the app model's externalDevice), which of
// the two pages is up, the five tables' rows and selections, the voices of
// the list shown last, and a voice tap's bank select and program change on
// the current part's channel to the external ports only.
//
// A list reload clears its table's selection and, on the main queue's next
// pass, selects row 0 and handles it as a tap, so a change cascades: main
// category row 0, then its sub-category row 0, then that sub-category's
// voices. (The platform ran that pass in the run loop's common modes; our
// main queue has one mode, so the pass runs while a list is being dragged
// too.) Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "content/HardwareVoiceList.h"

namespace nw::content {
class ContentsManager;
}

namespace nw::content::views {

// View tags of the screen's controls.
enum HardwareTag : int {
    kHardwareTitleTag = 2200,
    kHardwareCategoryPageTag = 2201,
    kHardwareCategoryBackgroundTag = 2202,
    kHardwareBankPageTag = 2203,
    kHardwareCategoryTabTag = 2204,
    kHardwareBankTabTag = 2205,
    kHardwareMainCategoryTableTag = 2206,
    kHardwareSubCategoryTableTag = 2207,
    kHardwareBankTableTag = 2208,
    kHardwareCategoryVoiceTableTag = 2209,
    kHardwareBankVoiceTableTag = 2210,
};

// The instrument that has no banks: its category page shows no bank tab.
constexpr std::int64_t kHardwareInstrumentWithoutBanks = 6;

// The title of an instrument 1..7, empty for any other.
std::string hardwareInstrumentTitle(std::int64_t device);

class HardwareVoiceBrowser {
public:
    // Sends one voice's bank select MSB and LSB and program on a channel.
    using SendVoice = std::function<void(std::uint8_t channel, std::int64_t msb, std::int64_t lsb, std::int64_t program)>;

    // Defaults: the shared content database, and the store's bank and
    // program send to the external ports only.
    explicit HardwareVoiceBrowser(const ContentsManager* contents = nullptr, SendVoice send = {});
    HardwareVoiceBrowser(const HardwareVoiceBrowser&) = delete;
    HardwareVoiceBrowser& operator=(const HardwareVoiceBrowser&) = delete;

    // The app model's externalDevice; an instrument is chosen when it is 1..7.
    std::int64_t device() const;
    bool hasInstrument() const;

    bool isCategoryPageShown() const { return categoryPageShown_; }
    // The category page with its bank tab, unless the instrument has none.
    bool showsBankTab() const;

    // Called with a table's tag after its rows changed (reload) and after its
    // selection changed.
    void setTableChanged(std::function<void(int tag)> changed) { tableChanged_ = std::move(changed); }

    int numberOfRows(int tag) const;
    std::string cellText(int tag, int row) const;
    // -1 when no row is selected.
    int selectedRow(int tag) const;
    const std::vector<HardwareVoiceRecord>& voiceInfo() const { return voiceInfo_; }

    // The screen came up: the instrument without banks opens on the category
    // page; the others refresh the page that is up.
    void refreshForShow();
    // kHardwareCategoryTabTag or kHardwareBankTabTag; the bank tab does
    // nothing for the instrument without banks.
    void tabDidTouch(int tag);
    // A tap on a row (also the cascade's selection of row 0).
    void didSelectRow(int tag, int row);

    void updateMainCategoryList();
    void updateSubCategoryList();
    void updateBankList();
    void updateVoiceListForCategory(bool forCategory);
    // Selects row 0 of the table and handles it as a tap; nothing for a table
    // without rows.
    void updateSelectionOfTableView(int tag);

private:
    const ContentsManager& contents() const;
    void reload(int tag);
    void changed(int tag) const;
    // Runs updateSelectionOfTableView(tag) on the main queue's next pass,
    // unless this browser is gone by then.
    void selectFirstRowLater(int tag);

    const ContentsManager* contents_;
    SendVoice send_;
    bool categoryPageShown_ = true;
    std::map<int, int> selected_;
    std::vector<HardwareVoiceRecord> voiceInfo_;
    std::function<void(int)> tableChanged_;
    std::shared_ptr<HardwareVoiceBrowser*> self_ = std::make_shared<HardwareVoiceBrowser*>(this);
};

}  // namespace nw::content::views
