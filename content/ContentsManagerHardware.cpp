// The content database's external-instrument voice lists and section
// category names.
#include "content/ContentsManager.h"

namespace nw::content {

namespace {

// The sign is tested before the cast, so a negative index cannot turn into a large unsigned one.
// The result points into `items` itself and holds only while that vector is unchanged. With three
// items, index 2 gives the last one and index 3 gives nullptr.
template <typename T>
const T* at(const std::vector<T>& items, std::int64_t index) {
    return index >= 0 && static_cast<std::size_t>(index) < items.size() ? &items[static_cast<std::size_t>(index)]
                                                                        : nullptr;
}

}  // namespace

// The lookups below all start here. It uses find(), so asking for an unknown device adds no empty
// entry, and the result points at the stored list, not at a copy.
const HardwareVoiceList* ContentsManager::hardwareList(std::int64_t device) const {
    const auto it = hardwareLists_.find(device);
    return it == hardwareLists_.end() ? nullptr : &it->second;
}

std::int64_t ContentsManager::numberOfCategoryFromExternalDevice(std::int64_t device) const {
    const HardwareVoiceList* list = hardwareList(device);
    return list ? static_cast<std::int64_t>(list->categories.size()) : 0;
}

// Zero can mean an unknown device, a category index out of range or a category without
// subcategories; the caller cannot tell which.
std::int64_t ContentsManager::numberOfSubCategoryFromExternalDevice(std::int64_t device,
                                                                    std::int64_t category) const {
    const HardwareVoiceList* list = hardwareList(device);
    const auto* c = list ? at(list->categories, category) : nullptr;
    return c ? static_cast<std::int64_t>(c->subCategories.size()) : 0;
}

// A list may hold banks while `hasBanks` is false. They are then hidden from the bank calls, but
// the search by category still walks them.
std::int64_t ContentsManager::numberOfBankFromExternalDevice(std::int64_t device) const {
    const HardwareVoiceList* list = hardwareList(device);
    return list && list->hasBanks ? static_cast<std::int64_t>(list->banks.size()) : 0;
}

std::optional<std::string> ContentsManager::categoryStringFromExternalDevice(std::int64_t device,
                                                                            std::int64_t category) const {
    const HardwareVoiceList* list = hardwareList(device);
    const auto* c = list ? at(list->categories, category) : nullptr;
    if (!c) return std::nullopt;
    return c->name;
}

// Each step runs only when the one before found something, so a bad index at either level ends as
// nullopt.
std::optional<std::string> ContentsManager::subCategoryStringFromExternalDevice(std::int64_t device,
                                                                               std::int64_t category,
                                                                               std::int64_t subCategory) const {
    const HardwareVoiceList* list = hardwareList(device);
    const auto* c = list ? at(list->categories, category) : nullptr;
    const auto* s = c ? at(c->subCategories, subCategory) : nullptr;
    if (!s) return std::nullopt;
    return *s;
}

// `bankIndex` is the bank's position in the list, not the `number` stored in the bank.
std::optional<std::string> ContentsManager::bankStringFromExternalDevice(std::int64_t device,
                                                                        std::int64_t bankIndex) const {
    const HardwareVoiceList* list = hardwareList(device);
    const auto* b = list && list->hasBanks ? at(list->banks, bankIndex) : nullptr;
    if (!b) return std::nullopt;
    return b->name;
}

std::vector<HardwareVoiceRecord> ContentsManager::voiceContentsFromExternalDevice(std::int64_t device,
                                                                                  std::int64_t category,
                                                                                  std::int64_t subCategory) const {
    // `hasBanks` is not asked here, because a list without visible banks still keeps its voices in
    // them. The records come bank by bank, in list order. The loop index goes to record() because
    // it becomes the program number: a match at position 5 keeps program 5, even when it is the
    // first match.
    std::vector<HardwareVoiceRecord> records;
    const HardwareVoiceList* list = hardwareList(device);
    if (!list) return records;
    for (const auto& bank : list->banks)
        for (std::size_t i = 0; i < bank.voices.size(); ++i)
            if (bank.voices[i].category == category && bank.voices[i].subCategory == subCategory)
                records.push_back(list->record(bank, i));
    return records;
}

std::vector<HardwareVoiceRecord> ContentsManager::voiceContentsFromExternalDevice(std::int64_t device,
                                                                                  std::int64_t bankIndex) const {
    std::vector<HardwareVoiceRecord> records;
    const HardwareVoiceList* list = hardwareList(device);
    const auto* bank = list && list->hasBanks ? at(list->banks, bankIndex) : nullptr;
    if (!bank) return records;
    // The whole bank is taken in order, so the record at position i has program i.
    for (std::size_t i = 0; i < bank->voices.size(); ++i) records.push_back(list->record(*bank, i));
    return records;
}

const std::vector<std::string>& ContentsManager::sectionCategoryNames() {
    // Built on the first call and kept afterwards, which is why a reference can be returned.
    // Callers that go by position depend on this order: 0 is "Rock/Pop", 6 is "Chord Template".
    static const std::vector<std::string> names = {"Rock/Pop", "Dance Pop",  "Electronic",    "Hip Hop",
                                                   "R&B",      "Jazz/World", "Chord Template"};
    return names;
}

}  // namespace nw::content
