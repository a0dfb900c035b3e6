// The 26 rows of the device table, the model-number map and the look-ups by code and by model.
#include "catalog/device_table.h"

#include "catalog/text_case.h"

namespace torvex {

namespace {

// clang-format off
constexpr std::array<DeviceEntry, kDeviceTableRows> kTable{{
//  code    model            ID text     IDb prog erase ver rows rowb P1  P2  P3  spare 1-5          fuses  UES addr
    {255,    "zanKMR????",   "",          0,  0,   0,  0,   0,   0,  0,  0,  0, {0, 0, 0, 0, 0},        0,   0,   0},
    {1,      "zanKMR4210",   "0A7C4211", 32, 40, 160,  0,  96,  80,  6, 36, 20, {80, 16, 2, 0, 0},  15360,  80,  96},
    {11,     "zanKMR4210x",  "0A7C4213", 32, 80, 220,  0, 110,  80,  7, 36, 20, {80, 16, 2, 0, 0},  17600,  80, 110},
    {2,      "zanKMR4220",   "0A7C4221", 32, 40, 160,  0, 102, 120,  6, 36, 20, {80, 16, 2, 0, 0},  24480, 120, 102},
    {12,     "zanKMR4220x",  "0A7C4223", 32, 80, 220,  0, 122, 120,  7, 36, 20, {80, 16, 2, 0, 0},  29280, 120, 122},
    {3,      "zanKMR4230",   "0A7C4231", 32, 40, 160,  0, 108, 160,  6, 36, 20, {80, 16, 2, 0, 0},  34560, 160, 108},
    {13,     "zanKMR4230x",  "0A7C4233", 32, 80, 220,  0, 134, 160,  7, 36, 20, {80, 16, 2, 0, 0},  42880, 160, 134},
    {4,      "zanKMR4240",   "0A7C4241", 32, 40, 160,  0, 120, 240,  6, 36, 20, {80, 16, 2, 0, 0},  57600, 240, 120},
    {5,      "zanKMR4240k",  "0A7C4245", 32, 40, 160,  0, 156, 240,  6, 36, 20, {80, 16, 2, 0, 0},  74880, 240, 156},
    {14,     "zanKMR4240x",  "0A7C4243", 32, 80, 220,  0, 158, 240,  7, 36, 20, {80, 16, 2, 0, 0},  75840, 240, 158},
    {34,     "zanKMR6320",   "0A7C6321", 32, 80, 220,  0, 180, 338,  6, 52, 20, {80, 12, 2, 36, 0}, 121680, 160, 180},
    {50,     "zanKMR7410",   "0A7C7411", 32, 80, 220,  0, 180, 300,  6, 52, 20, {80, 12, 2, 36, 4}, 108000, 160, 180},
    {21,     "zanKMR5110",   "0B51",     13, 40, 220,  0, 102,  40,  7, 36, 20, {80, 16, 2, 0, 0},   8160,  40, 102},
    {18,     "zanKMR5120",   "0A7C5121", 32, 40, 220,  0, 118,  80,  7, 36, 20, {80, 16, 2, 0, 0},  18880,  80, 118},
    {19,     "zanKMR5130",   "0A7C5131", 32, 40, 220,  0, 134, 120,  7, 36, 20, {80, 16, 2, 0, 0},  32160, 120, 134},
    {20,     "zanKMR5140",   "0A7C5141", 32, 40, 220,  0, 150, 160,  7, 36, 20, {80, 16, 2, 0, 0},  48000, 160, 150},
    {33,     "zanKMR6310",   "0A7C6311", 32, 80, 220,  0, 216, 240,  8, 52, 20, {80, 16, 2, 0, 0}, 103680, 240, 216},
    {8,      "zanTRV26M08",  "0A7C5141", 32, 40, 160,  0,  44, 132,  1, 43, 20, {20, 0, 0, 0, 0},    5828,  64,   6},
    {112,    "zanWXS07",     "0A7C5141", 32, 40, 160,  0,  12,  11,  3, 11, 22, {16, 0, 0, 0, 0},     219,  32,   4},
    {113,    "zanWXS09",     "0A7C5141", 32, 40, 160,  0,  12,  11,  3, 11, 22, {16, 0, 0, 0, 0},     219,  32,   4},
    {114,    "zanWXS11",     "0A7C5141", 32, 40, 160,  0,  12,  11,  3, 11, 22, {16, 0, 0, 0, 0},     219,  32,   4},
    {0x1000, "zanKMR5110QN", "1A7C5111", 32, 80, 220,  0, 102,  40,  7, 36, 20, {80, 16, 2, 0, 0},   8160,  40, 102},
    {0x2000, "ASICx",        "00000000", 32,  0,   0,  0,   1,   1,  0,  1,  0, {0, 0, 0, 0, 0},        1,   1,   1},
    {0x3000, "ASICy",        "0",         1,  0,   0,  0,   1,   1,  0,  1,  0, {0, 0, 0, 0, 0},        1,   1,   1},
    {0x1002, "zanKMR6K",     "00",        8,  0,   0,  0,   1,   8,  0,  1,  0, {0, 0, 0, 0, 0},        0,   8,   0},
    {35,     "zanKMR6320X",  "0A7C6323", 32, 80, 220,  0, 248, 640,  8, 52, 20, {80, 16, 2, 0, 0}, 158720, 160, 248},
}};
// clang-format on

struct ModelNumber {
    // Joins an entry to its table row: the device code, not the row number.
    std::uint16_t code;
    std::string_view number;
};

// Short numbers that find_row_by_model accepts beside the full model name; a row whose code has no
// entry here is found by its full name alone. The size is written out by hand: with too few
// initialisers the array still compiles, and the rest become entries with code 0 and an empty
// number. The look-up walks the whole list, so the order of entries carries no meaning.
constexpr std::array<ModelNumber, 21> kModelNumbers{{
    {1, "4210"},   {2, "4220"},   {3, "4230"},  {4, "4240"},    {5, "4240K"},   {8, "26M08"},   {11, "4210X"},
    {13, "4230X"}, {14, "4240X"}, {18, "5120"}, {19, "5130"},   {20, "5140"},   {21, "5110"},   {33, "6310"},
    {34, "6320"},  {35, "6320X"}, {50, "7410"}, {112, "WXS07"}, {113, "WXS09"}, {114, "WXS11"}, {0x1000, "5110QN"},
}};

}  // namespace

DeviceTable device_table() {
    return kTable;
}

// Valid rows are 0 to 25. at() throws std::out_of_range for others, and a negative row is caught
// too, since the cast turns it into a huge index.
const DeviceEntry& device_row(int row) {
    return kTable.at(static_cast<std::size_t>(row));
}

// Scans from row 0 because the table is not sorted by code (1, 11, 2, 12 and so on). The row is a
// position and not the code: code 35 is in row 25. Other files refer to devices by this position,
// so moving a row changes what a stored row number means.
std::optional<int> find_device_row(std::uint16_t code) {
    for (int row = 0; row < kDeviceTableRows; ++row)
        if (kTable[static_cast<std::size_t>(row)].device_code == code) return row;
    return std::nullopt;
}

// Compares whole names without regard to case, so "6320" stops at row 10 (code 34), while "6320x"
// passes that row and matches row 25 through its number "6320X". "zanKMR6320X" reaches row 25 as
// well, through the model name.
std::optional<int> find_row_by_model(std::string_view name) {
    for (int row = 0; row < kDeviceTableRows; ++row) {
        const DeviceEntry& entry = kTable[static_cast<std::size_t>(row)];
        // Leaves out rows 0 and 24 with no fuses and rows 22 and 23 with one, so their names give
        // nullopt here although find_device_row still finds their codes.
        if (entry.fuse_count <= 1) continue;  // no map of its own: nothing a person programs or simulates
        const auto number = model_number_of_code(entry.device_code);
        // The number is tested before it is dereferenced, as a code without an entry in
        // kModelNumbers yields nullopt.
        if (equal_ignoring_case(name, entry.model_name) || (number && equal_ignoring_case(name, *number))) return row;
    }
    return std::nullopt;
}

// The view returned points at a string literal, so it stays valid for the whole run of the
// program.
std::optional<std::string_view> model_number_of_code(std::uint16_t code) {
    for (const auto& m : kModelNumbers)
        if (m.code == code) return m.number;
    return std::nullopt;
}

}  // namespace torvex
