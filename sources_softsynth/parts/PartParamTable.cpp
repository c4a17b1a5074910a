/*
 * Builds two constant lookups: the table that says how each part parameter is stored, reset,
 * written, read and applied, and the maps from message numbers to its rows. Both are written as
 * runs of consecutive numbers, which Build and BuildMaps expand. A message number goes through
 * PartPrmRowOf to a row, and that row's entry in PART_PRM_TBL then steers the part's code. Several
 * rows can share one cell: cell 27 has row 34 for the QV address, 142 for the control change and
 * 157 for the NRPN. Before changing a row, look for others with the same cell.
 */
#include "sources_softsynth/parts/PartParamTable.h"

namespace {

using R = PrmReset;
using W = PrmWrite;

// A run of rows over consecutive cells sharing everything else.
struct Run {
    // Both ends are included, and cell belongs to the first row; later rows take the cells that
    // follow. In the run {59, 66, 52}, row 61 lands on cell 54. Row and cell numbers are separate
    // spaces, so a row can't be used to index the cells directly.
    int first, last, cell;
    // InitPrm picks one of the four by the low four bits of the reset kind. For row 11, kind 2
    // stores 121 and kinds 0, 1 and 3 store 0.
    uint8_t d0, d1, d2, d3;
    // The range belongs to the row, not the cell. Rows 3 and 130 write cell 17 from 1 up, while
    // row 24 can also put 0 there.
    uint8_t min, max;
    // Rows that only offer another way to a cell use None, and their zero defaults are
    // placeholders. With Default, resetting row 139 after row 35 would overwrite the 64 in cell 28
    // with 0. PowerOn rows hold the same default in all four columns.
    PrmReset reset;
    // Decides whether a repeated value counts. Rows 144 and 154 share cell 24: the first is
    // Changed and refuses an equal value, the second is Store and accepts it, so its change is
    // applied again.
    PrmWrite write;
    // Rows on a shared cell need matching codes for a change to take effect by either route: 21
    // and 129 both write cell 14 and both carry kApplyLevel.
    uint8_t apply;
    // A cell number, not a row number. Row 129 names 53, the cell of row 60, so control change 7
    // is refused while that switch is 0. Row 21 writes the same level without a gate, so the QV
    // address still gets through.
    uint8_t gate = kNoGate;
    // Needed where the stored form differs from the value a reader expects. Row 167 keeps a bend
    // range of 2 as 66 and reads back 2, while row 45 returns the 66 of the same cell.
    PrmRead read = PrmRead::Cell;
};

// Notices start at 100, clear of the plain apply codes, so Apply can tell them apart with one
// comparison.
constexpr uint8_t N(int n) { return static_cast<uint8_t>(kNotice + n); }
// Valid for k from 0 to 5 only; the next codes after that belong to pan and the sends.
constexpr uint8_t Src(int k) { return static_cast<uint8_t>(kApplySource0 + k); }

// Defaults: the native, GM and GM2 columns, then the fourth (0 where the
// three agree and the fourth differs).
constexpr Run kRuns[] = {
    {0, 1, 1, 0, 0, 0, 0, 0, 127, R::None, W::Store, kApplyNone},
    {2, 2, 14, 100, 100, 100, 0, 0, 127, R::Default, W::Changed, kApplyLevel},
    {3, 3, 17, 64, 64, 64, 0, 1, 127, R::Default, W::Changed, kApplyPan},
    {4, 4, 20, 127, 127, 127, 0, 0, 127, R::Default, W::Changed, kApplyDry},
    {5, 5, 22, 40, 40, 40, 0, 0, 127, R::Default, W::Changed, kApplyReverb},
    {6, 6, 21, 0, 0, 0, 0, 0, 127, R::Default, W::Changed, kApplyChorus},
    {7, 7, 23, 0, 0, 0, 0, 0, 127, R::Default, W::Changed, kApplyVariation},
    {8, 9, 1, 0, 0, 0, 0, 0, 127, R::None, W::Store, kApplyNone},
    {10, 10, 3, 2, 2, 2, 2, 0, 127, R::Default, W::Reserve, kApplyNone},
    {11, 11, 4, 0, 0, 121, 0, 0, 127, R::Default, W::Store, kApplyBankMsb},
    {12, 12, 5, 0, 0, 0, 0, 0, 127, R::Default, W::Store, kApplyBankLsb},
    {13, 13, 6, 0, 0, 0, 0, 0, 127, R::Default, W::Store, kApplyProgram},
    {14, 14, 7, 0, 0, 0, 0, 0, 127, R::Default, W::Store, kApplyReceiveChannel},
    {15, 15, 8, 1, 1, 1, 0, 0, 1, R::Default, W::Store, kApplyMono},
    {16, 16, 9, 1, 1, 1, 0, 0, 2, R::Default, W::SameNote, kApplyNone},
    {17, 17, 10, 0, 0, 0, 0, 0, 9, R::Default, W::PartMode, kApplyPartMode},
    {18, 18, 11, 64, 64, 64, 0, 40, 88, R::Default, W::Changed, kApplyNone},
    {19, 19, 12, 8, 8, 8, 0, 0, 15, R::Default, W::Changed, kApplyTune},
    {20, 20, 13, 0, 0, 0, 0, 0, 15, R::Default, W::Changed, kApplyTune},
    {21, 21, 14, 100, 100, 100, 0, 0, 127, R::Default, W::Changed, kApplyLevel},
    {22, 23, 15, 64, 64, 64, 0, 0, 127, R::Default, W::Changed, kApplyNone},
    {24, 24, 17, 64, 64, 64, 0, 0, 127, R::Default, W::Changed, kApplyPan},
    {25, 25, 18, 0, 0, 0, 0, 0, 127, R::Default, W::Changed, kApplyNone},
    {26, 26, 19, 127, 127, 127, 0, 0, 127, R::Default, W::Changed, kApplyNone},
    {27, 27, 20, 127, 127, 127, 0, 0, 127, R::Default, W::Changed, kApplyDry},
    {28, 28, 21, 0, 0, 0, 0, 0, 127, R::Default, W::Changed, kApplyChorus},
    {29, 29, 22, 40, 40, 40, 0, 0, 127, R::Default, W::Changed, kApplyReverb},
    {30, 30, 23, 0, 0, 0, 0, 0, 127, R::Default, W::Changed, kApplyVariation},
    {31, 31, 24, 64, 64, 64, 0, 0, 127, R::Default, W::Changed, N(13)},
    {32, 32, 25, 64, 64, 64, 0, 0, 127, R::Default, W::Changed, kApplyNone},
    {33, 33, 26, 64, 64, 64, 0, 0, 127, R::Default, W::Changed, N(14)},
    {34, 34, 27, 64, 64, 64, 0, 0, 127, R::Default, W::Changed, kApplyCutoff},
    {35, 35, 28, 64, 64, 64, 0, 0, 127, R::Default, W::Changed, N(9)},
    {36, 36, 29, 64, 64, 64, 0, 0, 127, R::Default, W::Changed, N(15)},
    {37, 37, 30, 64, 64, 64, 0, 0, 127, R::Default, W::Changed, N(16)},
    {38, 38, 31, 64, 64, 64, 0, 0, 127, R::Default, W::Changed, N(17)},
    {39, 39, 32, 64, 64, 64, 0, 40, 88, R::Default, W::Changed, Src(3)},
    {40, 41, 33, 64, 64, 64, 0, 0, 127, R::Default, W::Changed, Src(3)},
    {42, 42, 35, 10, 10, 10, 0, 0, 127, R::Default, W::Changed, Src(3)},
    {43, 44, 36, 0, 0, 0, 0, 0, 127, R::Default, W::Changed, Src(3)},
    {45, 45, 38, 66, 66, 66, 0, 40, 88, R::Default, W::Changed, Src(0)},
    {46, 47, 39, 64, 64, 64, 0, 0, 127, R::Default, W::Changed, Src(0)},
    {48, 50, 41, 0, 0, 0, 0, 0, 127, R::Default, W::Changed, Src(0)},
    {51, 55, 44, 1, 1, 1, 0, 0, 1, R::Default, W::Changed, kApplyNone},
    {56, 56, 49, 1, 1, 1, 0, 0, 1, R::Default, W::NoteSwitch, kApplyNone},
    {57, 57, 50, 1, 1, 1, 0, 0, 1, R::Default, W::Changed, kApplyNone},
    {58, 58, 51, 1, 0, 1, 0, 0, 1, R::Default, W::Changed, kApplyNone},
    {59, 66, 52, 1, 1, 1, 0, 0, 1, R::Default, W::Changed, kApplyNone},
    {67, 67, 60, 1, 0, 1, 0, 0, 1, R::Default, W::Changed, kApplyNone},
    {68, 79, 61, 64, 64, 64, 0, 0, 127, R::Default, W::Changed, kApplyNone},
    {80, 80, 73, 64, 64, 64, 0, 40, 88, R::Default, W::Changed, Src(2)},
    {81, 82, 74, 64, 64, 64, 0, 0, 127, R::Default, W::Changed, Src(2)},
    {83, 85, 76, 0, 0, 0, 0, 0, 127, R::Default, W::Changed, Src(2)},
    {86, 86, 79, 64, 64, 64, 0, 40, 88, R::Default, W::Changed, Src(1)},
    {87, 88, 80, 64, 64, 64, 0, 0, 127, R::Default, W::Changed, Src(1)},
    {89, 91, 82, 0, 0, 0, 0, 0, 127, R::Default, W::Changed, Src(1)},
    {92, 92, 85, 16, 16, 16, 0, 0, 95, R::Default, W::Changed, kApplyNone},
    {93, 93, 86, 64, 64, 64, 0, 40, 88, R::Default, W::Changed, Src(4)},
    {94, 95, 87, 64, 64, 64, 0, 0, 127, R::Default, W::Changed, Src(4)},
    {96, 98, 89, 0, 0, 0, 0, 0, 127, R::Default, W::Changed, Src(4)},
    {99, 99, 92, 17, 17, 17, 0, 0, 95, R::Default, W::Changed, kApplyNone},
    {100, 100, 93, 64, 64, 64, 0, 40, 88, R::Default, W::Changed, Src(5)},
    {101, 102, 94, 64, 64, 64, 0, 0, 127, R::Default, W::Changed, Src(5)},
    {103, 105, 96, 0, 0, 0, 0, 0, 127, R::Default, W::Changed, Src(5)},
    {106, 106, 99, 0, 0, 0, 0, 0, 1, R::Default, W::Changed, kApplyNone},
    {107, 107, 100, 0, 0, 0, 0, 0, 127, R::Default, W::Changed, N(23)},
    {108, 108, 101, 64, 64, 64, 0, 0, 127, R::Default, W::Changed, kApplyNone},
    {109, 109, 102, 64, 64, 64, 0, 0, 127, R::Default, W::Changed, N(19)},
    {110, 110, 103, 64, 64, 64, 0, 0, 127, R::Default, W::Changed, kApplyNone},
    {111, 111, 104, 64, 64, 64, 0, 0, 127, R::Default, W::Changed, N(20)},
    {112, 112, 105, 1, 1, 1, 0, 1, 127, R::Default, W::Changed, kApplyNone},
    {113, 113, 106, 127, 127, 127, 0, 1, 127, R::Default, W::Changed, kApplyNone},
    {114, 115, 107, 64, 64, 64, 0, 0, 127, R::Default, W::Changed, N(22)},
    {116, 116, 109, 12, 12, 12, 0, 4, 40, R::Default, W::Changed, N(22)},
    {117, 117, 110, 54, 54, 54, 0, 28, 58, R::Default, W::Changed, N(22)},
    {118, 118, 111, 0, 0, 0, 0, 0, 1, R::Default, W::Changed, kApplyNone},
    {119, 119, 112, 0, 0, 0, 0, 0, 1, R::Default, W::Changed, kApplyX1},
    {120, 120, 113, 0, 0, 0, 0, 0, 127, R::PowerOn, W::Changed, kApplyNone},
    {121, 121, 114, 64, 64, 64, 0, 0, 127, R::Default, W::Changed, N(8)},
    {122, 122, 115, 64, 64, 64, 0, 0, 127, R::Default, W::Changed, Src(3)},
    {123, 123, 116, 64, 64, 64, 0, 0, 127, R::Default, W::Changed, Src(0)},
    {124, 124, 117, 64, 64, 64, 0, 0, 127, R::Default, W::Changed, Src(2)},
    {125, 125, 118, 64, 64, 64, 0, 0, 127, R::Default, W::Changed, Src(1)},
    {126, 126, 119, 64, 64, 64, 0, 0, 127, R::Default, W::Changed, Src(4)},
    {127, 127, 120, 64, 64, 64, 0, 0, 127, R::Default, W::Changed, Src(5)},
    {128, 128, 100, 0, 0, 0, 0, 0, 127, R::None, W::Changed, N(23)},
    {129, 129, 14, 0, 0, 0, 0, 0, 127, R::None, W::Changed, kApplyLevel, 53},
    {130, 130, 17, 0, 0, 0, 0, 1, 127, R::None, W::Changed, kApplyPan, 54},
    {131, 131, 121, 127, 127, 127, 0, 0, 127, R::Default, W::Changed, kApplyLevel, 55},
    {132, 135, 129, 0, 0, 0, 0, 0, 127, R::Default, W::Changed, kApplyNone},
    {136, 136, 122, 0, 0, 0, 0, 0, 127, R::Default, W::Sustain, kApplySustain, 56, PrmRead::HalfDamper},
    {137, 137, 99, 0, 0, 0, 0, 0, 127, R::None, W::PortaSwitch, kApplyNone, 57},
    {138, 138, 123, 0, 0, 0, 0, 0, 127, R::Default, W::Changed, kApplyNone, 59},
    {139, 139, 28, 0, 0, 0, 0, 0, 127, R::None, W::Changed, N(9)},
    {140, 140, 31, 0, 0, 0, 0, 0, 127, R::None, W::Changed, N(17)},
    {141, 141, 29, 0, 0, 0, 0, 0, 127, R::None, W::Changed, N(15)},
    {142, 142, 27, 0, 0, 0, 0, 0, 127, R::None, W::Changed, kApplyCutoff},
    {143, 143, 30, 0, 0, 0, 0, 0, 127, R::None, W::Changed, N(16)},
    {144, 144, 24, 0, 0, 0, 0, 0, 127, R::None, W::Changed, N(13)},
    {145, 145, 25, 0, 0, 0, 0, 0, 127, R::None, W::Changed, kApplyNone},
    {146, 146, 26, 0, 0, 0, 0, 0, 127, R::None, W::Changed, N(14)},
    {147, 150, 133, 0, 0, 0, 0, 0, 127, R::Default, W::Changed, kApplyNone},
    {151, 151, 22, 0, 0, 0, 0, 0, 127, R::None, W::Changed, kApplyReverb},
    {152, 152, 21, 0, 0, 0, 0, 0, 127, R::None, W::Changed, kApplyChorus},
    {153, 153, 23, 0, 0, 0, 0, 0, 127, R::None, W::VariationSend, kApplyVariation},
    {154, 154, 24, 0, 0, 0, 0, 0, 127, R::None, W::Store, N(13)},
    {155, 155, 25, 0, 0, 0, 0, 0, 127, R::None, W::Store, kApplyNone},
    {156, 156, 26, 0, 0, 0, 0, 0, 127, R::None, W::Store, N(14)},
    {157, 157, 27, 0, 0, 0, 0, 0, 127, R::None, W::Store, kApplyCutoff},
    {158, 158, 28, 0, 0, 0, 0, 0, 127, R::None, W::Store, N(9)},
    {159, 159, 114, 0, 0, 0, 0, 0, 127, R::None, W::Store, N(8)},
    {160, 161, 107, 0, 0, 0, 0, 0, 127, R::None, W::Store, N(22)},
    {162, 162, 109, 0, 0, 0, 0, 4, 40, R::None, W::Changed, N(22)},
    {163, 163, 110, 0, 0, 0, 0, 28, 58, R::None, W::Changed, N(22)},
    {164, 164, 29, 0, 0, 0, 0, 0, 127, R::None, W::Changed, N(15)},
    {165, 165, 30, 0, 0, 0, 0, 0, 127, R::None, W::Changed, N(16)},
    {166, 166, 31, 0, 0, 0, 0, 0, 127, R::None, W::Changed, N(17)},
    {167, 167, 38, 66, 66, 66, 0, 40, 88, R::Default, W::BendRange, kApplyNone, kNoGate, PrmRead::BendRange},
    {168, 168, 124, 64, 64, 64, 0, 0, 127, R::Default, W::Store, kApplyTune},
    {169, 169, 125, 0, 0, 0, 0, 0, 127, R::Default, W::Store, kApplyTune},
    {170, 170, 126, 64, 64, 64, 0, 40, 88, R::Default, W::Store, kApplyTune},
    {171, 171, 127, 0, 0, 0, 0, 0, 127, R::Default, W::Store, kApplyModRange},
    {172, 172, 128, 64, 64, 64, 0, 0, 127, R::Default, W::Store, kApplyModRange},
    {173, 173, 137, 64, 64, 64, 64, 0, 127, R::PowerOn, W::Store, kApplyNone},
    {174, 175, 138, 0, 0, 0, 0, 0, 255, R::PowerOn, W::Store, kApplyNone},
    {176, 176, 140, 0, 0, 0, 0, 0, 127, R::PowerOn, W::Store, kApplyGlide},
    {177, 177, 141, 63, 63, 63, 63, 52, 76, R::PowerOn, W::Changed, kApplyNone},
    {178, 178, 142, 0, 0, 0, 0, 0, 127, R::PowerOn, W::Changed, kApplyNone},
    {179, 179, 143, 20, 20, 20, 20, 0, 127, R::PowerOn, W::Changed, kApplyNone},
    {180, 180, 144, 0, 0, 0, 0, 0, 127, R::PowerOn, W::Changed, N(10)},
    {181, 181, 145, 0, 0, 0, 0, 0, 127, R::PowerOn, W::Changed, N(13)},
    {182, 182, 146, 0, 0, 0, 0, 0, 127, R::PowerOn, W::Changed, N(14)},
    {183, 183, 147, 0, 0, 0, 0, 0, 127, R::PowerOn, W::Changed, N(17)},
    {184, 184, 148, 0, 0, 0, 0, 0, 127, R::PowerOn, W::Changed, N(23)},
    {185, 185, 149, 127, 127, 127, 127, 0, 127, R::PowerOn, W::Changed, N(10)},
    {186, 186, 150, 127, 127, 127, 127, 0, 127, R::PowerOn, W::Changed, N(24)},
    {187, 187, 151, 64, 64, 64, 64, 0, 127, R::PowerOn, W::Changed, N(24)},
    {188, 188, 152, 0, 0, 0, 0, 0, 1, R::PowerOn, W::Changed, kApplyNone},
};

// Expands the runs into one entry per row. The entries are filled by position, in the order of
// PartPrmRow, where read and gate come before apply; Run keeps them last so that they can be left
// out.
constexpr std::array<PartPrmRow, kPartRows> Build() {
    std::array<PartPrmRow, kPartRows> t {};
    for (const Run& r : kRuns)
        for (int row = r.first; row <= r.last; ++row)
            t[static_cast<size_t>(row)] = {static_cast<uint8_t>(r.cell + row - r.first),
                                           {r.d0, r.d1, r.d2, r.d3},
                                           r.min,
                                           r.max,
                                           r.reset,
                                           r.write,
                                           r.read,
                                           r.gate,
                                           r.apply};
    // The runs cover rows 0 to 188 without a gap, which matters because a forgotten row would stay
    // all zero: cell 0, a range of 0 to 0, and gate 0 instead of kNoGate. If two runs overlapped,
    // the later one would win.
    return t;
}

// PRM_MAP: 128 entries per mapped family.
using Map = std::array<uint8_t, 128>;
struct Maps {
    Map control, nrpn, rpn, qv08, qv0a;
};

constexpr Maps BuildMaps() {
    Maps m {};
    // Zero would name row 0, so every entry first has to be marked as having no row.
    for (Map* map : {&m.control, &m.nrpn, &m.rpn, &m.qv08, &m.qv0a})
        for (uint8_t& e : *map) e = kNoRow;
    // Maps first to last, both included, onto consecutive rows. For the control changes 0x47 to
    // 0x4E and row 139, number 0x4A gets row 142. A later call overwrites an earlier one on the
    // same number.
    auto set = [](Map& map, int first, int last, int row) {
        for (int n = first; n <= last; ++n) map[static_cast<size_t>(n)] = static_cast<uint8_t>(row + n - first);
    };
    set(m.control, 0x05, 0x05, 128);
    set(m.control, 0x07, 0x07, 129);
    set(m.control, 0x0A, 0x0B, 130);
    set(m.control, 0x10, 0x13, 132);
    set(m.control, 0x40, 0x41, 136);
    set(m.control, 0x43, 0x43, 138);
    set(m.control, 0x47, 0x4E, 139);
    set(m.control, 0x50, 0x53, 147);
    set(m.control, 0x5B, 0x5B, 151);
    set(m.control, 0x5D, 0x5E, 152);
    set(m.nrpn, 0x08, 0x0A, 154);
    set(m.nrpn, 0x20, 0x21, 157);
    set(m.nrpn, 0x24, 0x24, 159);
    set(m.nrpn, 0x30, 0x31, 160);
    set(m.nrpn, 0x34, 0x35, 162);
    set(m.nrpn, 0x63, 0x64, 164);
    set(m.nrpn, 0x66, 0x66, 166);
    set(m.rpn, 0, 1, 167);
    set(m.rpn, 2, 2, 170);
    set(m.rpn, 5, 5, 171);
    set(m.qv08, 0x00, 0x28, 10);
    set(m.qv08, 0x30, 0x6E, 51);
    set(m.qv08, 0x72, 0x73, 114);
    set(m.qv08, 0x76, 0x77, 116);
    set(m.qv0a, 0x00, 0x01, 118);
    set(m.qv0a, 0x10, 0x10, 120);
    set(m.qv0a, 0x20, 0x20, 121);
    set(m.qv0a, 0x40, 0x45, 122);
    // Rows 0 to 9, 169 and 172 to 188 appear in none of the maps and are reached only by row
    // number. Inserting a row in the table shifts those behind it, so the target rows in these
    // calls have to follow.
    return m;
}

// Being constexpr, this is worked out while compiling, so a range that runs past entry 127 stops
// the build instead of writing out of bounds.
constexpr Maps PRM_MAP = BuildMaps();

}  // namespace

// Build is a constant expression here, so the table is filled before any dynamic initialiser runs
// and other static objects can read it during start-up.
const std::array<PartPrmRow, kPartRows> PART_PRM_TBL = Build();

// Turns a message family and number into a row. Control change 7 gives row 129 and QV 08 address
// 0x0B gives row 21, two rows for one level cell. Callers must compare the result with kNoRow
// before indexing, since 255 lies beyond the table.
uint8_t PartPrmRowOf(int family, int number) {
    // Handled ahead of the 128 limit below, because row numbers run to 188. Rows travel as bytes
    // with 255 reserved, so the table can't grow past 255 rows.
    if (family == kFamilyRow) return number >= 0 && number < kPartRows ? static_cast<uint8_t>(number) : kNoRow;
    // The maps have 128 entries: QV multi-part records carry ll + i, which
    // runs past 127 in a long message.
    if (number < 0 || number >= 128) return kNoRow;
    const size_t n = static_cast<size_t>(number);
    // Voice messages and families 6 and 7 have no map and end in the default case.
    switch (family) {
    case kFamilyControl: return PRM_MAP.control[n];
    case kFamilyNrpn: return PRM_MAP.nrpn[n];
    case kFamilyRpn: return PRM_MAP.rpn[n];
    case kFamilyQv08: return PRM_MAP.qv08[n];
    case kFamilyQv0A: return PRM_MAP.qv0a[n];
    default: return kNoRow;
    }
}
