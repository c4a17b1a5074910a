// The voice list of one external hardware instrument, as the content database
// reads it from "voicelists/hardware-<n>.json" in the bundle folder: main
// categories with their sub-categories, and banks of voices, each voice filed
// under one main and sub-category. An instrument without banks has one
// unnamed bank, which the bank operations do not show. Main thread only.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace nw::content {

// One voice as the hardware screen lists it: its bank select and program,
// the display name, and where it is filed.
struct HardwareVoiceRecord {
    std::int64_t msb = 0;
    std::int64_t lsb = 0;
    std::int64_t program = 0;  // the voice's index in its bank
    std::string name;
    std::int64_t category = 0;
    std::int64_t subCategory = 0;
    std::string bankString;

    bool operator==(const HardwareVoiceRecord&) const = default;
};

struct HardwareVoiceList {
    struct Category {
        std::string name;
        std::vector<std::string> subCategories;
    };
    struct Voice {
        std::string name;
        std::string group;  // the group-and-number text, e.g. "A01"
        std::int64_t category = 0;
        std::int64_t subCategory = 0;
    };
    struct Bank {
        std::string name;
        std::int64_t number = 0;  // bank select MSB in the high byte, LSB in the low byte
        std::vector<Voice> voices;
    };

    bool hasBanks = true;
    std::vector<Category> categories;
    std::vector<Bank> banks;

    // Nothing for a missing or malformed file.
    static std::optional<HardwareVoiceList> read(const std::filesystem::path& path);

    // The record of voice `index` of `bank`: for a list without banks the
    // name is the voice's own, else "<bank> <number, 1-based, 3 digits>
    // <group> : <voice>".
    HardwareVoiceRecord record(const Bank& bank, std::size_t index) const;
};

}  // namespace nw::content
