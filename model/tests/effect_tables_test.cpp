#include "model/EffectModel.h"

#include <gtest/gtest.h>

namespace nw::model {
namespace {

constexpr auto R = kEffectBlockReverb;
constexpr auto C = kEffectBlockChorus;
constexpr auto V = kEffectBlockVariation;

TEST(EffectTables, TypeCountsAndNoEffectRows) {
    EXPECT_EQ(effectTypes(R).size(), 10u);
    EXPECT_EQ(effectTypes(C).size(), 5u);
    EXPECT_EQ(effectTypes(V).size(), 27u);
    EXPECT_TRUE(effectTypes(3).empty());
    for (auto block : {R, C, V}) {
        EXPECT_EQ(EffectModel::typeNameStringFromEffectBlock(block, 0), "No Effect");
        EXPECT_EQ(EffectModel::typeMsbLsbFromEffectBlock(block, 0), 0);
        EXPECT_EQ(EffectModel::paramCountFromEffectBlock(block, 0), 0);
        for (int slot = 0; slot < 16; ++slot) EXPECT_EQ(EffectModel::defaultValueFromEffectBlock(block, 0, slot), 0);
    }
}

TEST(EffectTables, TypeNumbersAndBadIndexes) {
    EXPECT_EQ(EffectModel::typeMsbLsbFromEffectBlock(V, 9), 1536);
    EXPECT_EQ(EffectModel::typeMsbLsbFromEffectBlock(V, 10), 1536);
    EXPECT_EQ(EffectModel::typeMsbLsbFromEffectBlock(R, 1), 256);
    EXPECT_EQ(EffectModel::typeMsbLsbFromEffectBlock(R, 9), 4 * 256 + 7);
    EXPECT_EQ(EffectModel::typeMsbLsbFromEffectBlock(V, 26), 78 * 256);
    EXPECT_EQ(EffectModel::typeMsbLsbFromEffectBlock(R, 10), -1);
    EXPECT_EQ(EffectModel::typeMsbLsbFromEffectBlock(-1, 0), -1);
    EXPECT_EQ(EffectModel::typeNameStringFromEffectBlock(C, 5), std::nullopt);
    EXPECT_EQ(EffectModel::paramNameStringFromEffectBlock(R, 1, 16), std::nullopt);
    EXPECT_EQ(EffectModel::minimumValueFromEffectBlock(R, 1, -1), -1);
    EXPECT_EQ(EffectModel::maximumValueFromEffectBlock(3, 0, 0), -1);
    EXPECT_EQ(EffectModel::defaultValueFromEffectBlock(V, 27, 0), -1);
    EXPECT_EQ(EffectModel::paramValueStringFromEffectBlock(R, 1, 16, 0), std::nullopt);
}

TEST(EffectTables, SlotTenIsHeldAt127OnRealTypes) {
    for (auto block : {R, C, V}) {
        for (std::int64_t t = 1; t < static_cast<std::int64_t>(effectTypes(block).size()); ++t) {
            SCOPED_TRACE(testing::Message() << "block " << block << " type " << t);
            EXPECT_EQ(EffectModel::paramNameStringFromEffectBlock(block, t, 9), std::nullopt);
            EXPECT_EQ(EffectModel::minimumValueFromEffectBlock(block, t, 9), 127);
            EXPECT_EQ(EffectModel::maximumValueFromEffectBlock(block, t, 9), 127);
            EXPECT_EQ(EffectModel::defaultValueFromEffectBlock(block, t, 9), 127);
        }
    }
}

TEST(EffectTables, SharedVariationRowsMatchReverbAndChorus) {
    auto same = [](std::int64_t vType, std::int64_t block, std::int64_t type) {
        EXPECT_EQ(EffectModel::typeNameStringFromEffectBlock(V, vType), EffectModel::typeNameStringFromEffectBlock(block, type));
        EXPECT_EQ(EffectModel::typeMsbLsbFromEffectBlock(V, vType), EffectModel::typeMsbLsbFromEffectBlock(block, type));
        for (int s = 0; s < 16; ++s) {
            EXPECT_EQ(EffectModel::paramNameStringFromEffectBlock(V, vType, s), EffectModel::paramNameStringFromEffectBlock(block, type, s));
            EXPECT_EQ(EffectModel::minimumValueFromEffectBlock(V, vType, s), EffectModel::minimumValueFromEffectBlock(block, type, s));
            EXPECT_EQ(EffectModel::maximumValueFromEffectBlock(V, vType, s), EffectModel::maximumValueFromEffectBlock(block, type, s));
            EXPECT_EQ(EffectModel::defaultValueFromEffectBlock(V, vType, s), EffectModel::defaultValueFromEffectBlock(block, type, s));
        }
    };
    for (int t = 1; t <= 8; ++t) same(t, R, t);
    for (int t = 1; t <= 4; ++t) same(16 + t, C, t);
}

TEST(EffectTables, NamedSlotsAndViewIndexes) {
    EXPECT_EQ(EffectModel::paramCountFromEffectBlock(R, 1), 9);
    EXPECT_EQ(EffectModel::paramIndexFromEffectBlock(R, 1, 5), 10);
    EXPECT_EQ(EffectModel::paramNameStringFromEffectBlock(R, 1, 10), "Rev Delay");
    EXPECT_EQ(EffectModel::paramIndexFromEffectBlock(R, 1, 9), -1);
    EXPECT_EQ(EffectModel::paramIndexFromEffectBlock(R, 1, -1), -1);
    EXPECT_EQ(EffectModel::paramCountFromEffectBlock(V, 9), 10);
    EXPECT_EQ(EffectModel::paramCountFromEffectBlock(V, 11), 12);
    EXPECT_EQ(EffectModel::paramNameStringFromEffectBlock(R, 9, 10), "Reverb Delay");
}

// The model's defaults are the default types' parameter defaults, except the
// held slot 10, which starts at the model's own values.
TEST(EffectTables, ModelDefaultsFollowTheDefaultTypes) {
    EffectModel m;
    const std::int64_t held[] = {40, 64, 32};  // reverb, chorus, variation
    for (auto block : {R, C, V}) {
        const std::int64_t type = block == R ? m.efxRevTypeIndex() : block == C ? m.efxChoTypeIndex() : m.efxVarTypeIndex();
        for (int s = 0; s < 16; ++s) {
            SCOPED_TRACE(testing::Message() << "block " << block << " slot " << s);
            const std::int64_t expected = s == 9 ? held[block] : EffectModel::defaultValueFromEffectBlock(block, type, s);
            EXPECT_EQ(m.valueOfParameterAtIndex(s, block), expected);
        }
    }
}

TEST(EffectTables, DisplayTexts) {
    struct Case {
        std::int64_t block, type, slot, value;
        const char* text;
    };
    const Case cases[] = {
        {R, 1, 12, 0, "E64>R"},    {R, 1, 12, 64, "E=R"},      {R, 1, 12, 63, "E1>R"},    {R, 1, 12, 128, "E<R64"},
        {V, 11, 7, 1, "-84.15dB"}, {V, 11, 7, 64, "-11.90dB"}, {V, 11, 7, 127, "0.00dB"}, {V, 11, 7, 0, "-\u221EdB"},
        {C, 1, 1, 32, "25.20%"},   {C, 1, 1, 4, "3.13%"},      {C, 1, 1, 1, "0.78%"},     {C, 1, 1, 64, "50.39%"},
        {C, 1, 1, 127, "100.00%"}, {R, 1, 14, 1, "-99.21%"},   {R, 1, 14, 32, "-50.39%"}, {R, 1, 14, 64, "0.00%"},
        {R, 1, 14, 127, "99.21%"}, {R, 1, 14, 0, ""},          {C, 1, 2, 1, "-72.29%"},   {C, 1, 2, 127, "72.29%"},
        {R, 1, 2, 1, "1.7ms"},     {R, 1, 2, 0, "0.1ms"},      {R, 1, 2, 63, "99.3ms"},   {R, 1, 2, 127, "200.0ms"},
        {V, 10, 0, 2500, "250.0ms"}, {V, 11, 0, 1, "0.1ms"},
        {R, 1, 0, 0, "0.3s"},      {R, 1, 0, 47, "5.0s"},      {R, 1, 0, 48, "5.5s"},     {R, 1, 0, 58, "11.0s"},
        {R, 1, 0, 68, "25.0s"},    {R, 1, 0, 69, "30.0s"},     {R, 1, 3, 0, "20Hz"},      {R, 1, 3, 34, "1.0kHz"},
        {C, 1, 6, 0, "-64dB"},     {C, 1, 6, 64, "0dB"},       {C, 1, 6, 65, "+1dB"},     {C, 3, 13, 4, "-180deg"},
        {C, 3, 13, 64, "0deg"},    {C, 3, 13, 127, "+189deg"}, {C, 1, 3, 100, "10.0ms"},  {C, 1, 3, 101, "11.1ms"},
        {C, 1, 3, 127, "50.0ms"},  {C, 1, 14, 1, "Stereo"},    {V, 9, 0, 0, "32nd/3"},    {V, 9, 0, 11, "4th."},
        {V, 9, 5, 10, "1.0"},      {V, 23, 8, 120, "12.0"},    {V, 12, 3, 2, "L&R"},      {V, 13, 0, 5, "Spr"},
        {V, 13, 1, 0, "0.1"},      {V, 13, 1, 44, "7.0"},      {V, 15, 0, 1, "TypeB"},    {V, 25, 1, 6, "British"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.block << "/" << c.type << "/" << c.slot << " = " << c.value);
        EXPECT_EQ(EffectModel::paramValueStringFromEffectBlock(c.block, c.type, c.slot, c.value), std::string(c.text));
    }
    // No table: the number itself is shown.
    EXPECT_EQ(EffectModel::paramValueStringFromEffectBlock(R, 1, 1, 5), std::nullopt);  // HALL 1 Diffusion
    EXPECT_EQ(EffectModel::paramValueStringFromEffectBlock(R, 1, 9, 127), std::nullopt);
    EXPECT_EQ(EffectModel::paramValueStringFromEffectBlock(R, 1, 0, 70), std::nullopt);  // beyond the table
    EXPECT_EQ(EffectModel::paramValueStringFromEffectBlock(R, 1, 0, -1), std::nullopt);
}

// Only these ten LFO texts are known; the rest of the table is interpolated
// and must only keep rising.
TEST(EffectTables, LfoFrequencyTextsAtTheKnownValues) {
    const std::pair<int, const char*> known[] = {{0, "0.00Hz"},  {1, "0.04Hz"},  {32, "1.35Hz"},  {64, "2.69Hz"},
                                                 {96, "8.41Hz"}, {100, "9.76Hz"}, {101, "10.1Hz"}, {110, "16.2Hz"},
                                                 {126, "37.0Hz"}, {127, "39.7Hz"}};
    for (auto [v, text] : known) EXPECT_EQ(EffectModel::paramValueStringFromEffectBlock(C, 1, 0, v), std::string(text)) << v;
    double last = -1;
    for (int v = 0; v < 128; ++v) {
        const double hz = std::stod(*EffectModel::paramValueStringFromEffectBlock(C, 1, 0, v));
        EXPECT_GE(hz, last) << v;
        last = hz;
    }
}

TEST(EffectTables, TempoDelayTimes) {
    const std::int64_t at120[] = {416, 625, 833, 937, 1250, 1666, 1875, 2500, 3333, 3750, 5000, 7500};
    for (int i = 0; i < 12; ++i) EXPECT_EQ(EffectModel::delayTimeFromIndex(i, 120), at120[i]) << i;
    EXPECT_EQ(EffectModel::delayTimeFromIndex(12, 120), 0);
    EXPECT_EQ(EffectModel::delayTimeFromIndex(-1, 120), 0);
    // 60 / 100 has no exact binary form; an eighth is still 3000.
    EXPECT_EQ(EffectModel::delayTimeFromIndex(7, 100), 3000);
    EXPECT_EQ(EffectModel::delayTimeFromIndex(7, 0), 0);
    EXPECT_EQ(EffectModel::delayTimeFromIndex(11, 1), 900000);
    // A huge tempo from a file: the product of fraction and tempo must not
    // overflow (UBSan sees it), and the time is then 0.
    for (std::int64_t tempo : {std::int64_t{1} << 62, INT64_MAX})
        for (int i = 0; i < 12; ++i) EXPECT_EQ(EffectModel::delayTimeFromIndex(i, tempo), 0) << i << " " << tempo;
}

TEST(EffectModel, ParameterAccessByBlock) {
    EffectModel m;
    EXPECT_EQ(m.valueOfParameterAtIndex(0, R), 18);
    EXPECT_EQ(m.valueOfParameterAtIndex(16, R), 0);
    EXPECT_EQ(m.valueOfParameterAtIndex(0, 3), 0);
    m.setValue(99, 15, V);
    EXPECT_EQ(m.efxVarParam16(), 99);
    m.setValue(5, 16, V);
    m.setValue(5, 0, 3);
    m.setValue(5, -1, C);
    EffectModel fresh;
    fresh.setEfxVarParam16(99);
    for (auto block : {R, C, V})
        for (int s = 0; s < 16; ++s) EXPECT_EQ(m.valueOfParameterAtIndex(s, block), fresh.valueOfParameterAtIndex(s, block));
}

}  // namespace
}  // namespace nw::model
