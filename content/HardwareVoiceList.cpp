/*
 * Reads an instrument's voice list from a JSON file and turns single voices into records. read()
 * keeps categories, banks and voices in file order, and record() relies on it: a voice's position
 * in its bank is its program number. A broken structure rejects the whole list, while a missing
 * name or number gets a default.
 */
#include "content/HardwareVoiceList.h"

#include "platform/foundation/AtomicFile.h"

#include <nlohmann/json.hpp>

#include <cstdio>

namespace nw::content {

namespace {

using nlohmann::json;

std::optional<std::string> text(const json& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

// A value written as 3.0 is a float in JSON terms and counts as missing.
std::optional<std::int64_t> number(const json& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end() || !it->is_number_integer()) return std::nullopt;
    return it->get<std::int64_t>();
}

}  // namespace

std::optional<HardwareVoiceList> HardwareVoiceList::read(const std::filesystem::path& path) {
    const auto bytes = foundation::readRegularFile(path);
    if (!bytes) return std::nullopt;
    // The last argument turns exceptions off: malformed text gives a discarded value, which fails
    // the object test below.
    const json doc = json::parse(bytes->begin(), bytes->end(), nullptr, false);
    if (!doc.is_object()) return std::nullopt;
    HardwareVoiceList list;
    if (const auto it = doc.find("hasBanks"); it != doc.end() && it->is_boolean()) list.hasBanks = it->get<bool>();
    const auto categories = doc.find("categories");
    const auto banks = doc.find("banks");
    if (categories == doc.end() || !categories->is_array() || banks == doc.end() || !banks->is_array())
        return std::nullopt;
    for (const json& c : *categories) {
        if (!c.is_object()) return std::nullopt;
        Category category;
        category.name = text(c, "name").value_or("");
        if (const auto subs = c.find("subCategories"); subs != c.end() && subs->is_array())
            for (const json& s : *subs)
                if (s.is_string()) category.subCategories.push_back(s.get<std::string>());
        list.categories.push_back(std::move(category));
    }
    for (const json& b : *banks) {
        if (!b.is_object()) return std::nullopt;
        Bank bank;
        bank.name = text(b, "name").value_or("");
        bank.number = number(b, "number").value_or(0);
        if (const auto voices = b.find("voices"); voices != b.end() && voices->is_array())
            for (const json& v : *voices) {
                if (!v.is_object()) continue;
                // A voice without a category gets -1, which no position in `categories` can equal.
                bank.voices.push_back({text(v, "name").value_or(""), text(v, "group").value_or(""),
                                       number(v, "category").value_or(-1), number(v, "subCategory").value_or(-1)});
            }
        list.banks.push_back(std::move(bank));
    }
    return list;
}

// `index` is not checked; it must be below bank.voices.size().
HardwareVoiceRecord HardwareVoiceList::record(const Bank& bank, std::size_t index) const {
    const Voice& voice = bank.voices[index];
    HardwareVoiceRecord r;
    // The bank number packs two bytes: 16130 is 0x3F02, so msb is 63 and lsb is 2.
    r.msb = (bank.number >> 8) & 0xFF;
    r.lsb = bank.number & 0xFF;
    r.program = static_cast<std::int64_t>(index);
    r.category = voice.category;
    r.subCategory = voice.subCategory;
    r.bankString = bank.name;
    if (!hasBanks) {
        r.name = voice.name;
    } else {
        char number[16];
        // The shown number counts from one, the program from zero. Index 4 in bank "User", group
        // "Piano", voice "Grand" reads "User 005 Piano : Grand", with program 4.
        std::snprintf(number, sizeof number, "%03zu", index + 1);
        r.name = bank.name + " " + number + " " + voice.group + " : " + voice.name;
    }
    return r;
}

}  // namespace nw::content
