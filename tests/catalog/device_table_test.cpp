// The device table: look-ups, families, model numbers, the geometry every fuse count must follow, and the
// facts derived from a row.
#include "catalog/device_table.h"

#include "catalog/device_facts.h"

#include <gtest/gtest.h>

namespace torvex {
namespace {

TEST(DeviceTable, LookUpByCodeTakesTheFirstRow) {
    EXPECT_EQ(find_device_row(255), 0);
    EXPECT_EQ(device_row(0).model_name, "zanKMR????");
    EXPECT_EQ(find_device_row(1), 1);
    EXPECT_EQ(find_device_row(35), 25);
    EXPECT_EQ(find_device_row(0x1002), 24);
    EXPECT_EQ(find_device_row(9), std::nullopt);
    EXPECT_EQ(find_device_row(0), std::nullopt);
}

TEST(DeviceTable, Families) {
    for (std::uint16_t code : {112, 113, 114}) EXPECT_EQ(family_of_code(code), DeviceFamily::wxs) << code;
    EXPECT_EQ(family_of_code(8), DeviceFamily::trv);
    for (std::uint16_t code : {1, 35, 255, 0x1000, 0x1002}) EXPECT_EQ(family_of_code(code), DeviceFamily::kmr) << code;
    int single_pass = 0;
    for (const auto& row : device_table()) single_pass += is_6320x(row) ? 1 : 0;
    EXPECT_EQ(single_pass, 1);
    EXPECT_TRUE(is_6320x(device_row(25)));
    EXPECT_FALSE(is_6320x(device_row(10)));
}

// The texts the device list is searched with: a wrong one makes a device impossible to set up.
TEST(DeviceTable, ModelNumbers) {
    struct Case {
        std::uint16_t code;
        const char* number;
    };
    const Case cases[] = {
        {1, "4210"},   {2, "4220"},   {3, "4230"},  {4, "4240"},    {5, "4240K"},   {8, "26M08"},   {11, "4210X"},
        {13, "4230X"}, {14, "4240X"}, {18, "5120"}, {19, "5130"},   {20, "5140"},   {21, "5110"},   {33, "6310"},
        {34, "6320"},  {35, "6320X"}, {50, "7410"}, {112, "WXS07"}, {113, "WXS09"}, {114, "WXS11"}, {0x1000, "5110QN"}};
    for (const Case& c : cases) EXPECT_EQ(model_number_of_code(c.code), c.number) << c.code;
    for (std::uint16_t code : {12, 0x2000, 0x3000, 0x1002, 255})
        EXPECT_EQ(model_number_of_code(code), std::nullopt) << code;
}

// A typo in a row shows up as a fuse count that its geometry does not give.
TEST(DeviceTable, FuseCountsFollowTheGeometry) {
    for (int r = 1; r <= 21; ++r) {
        const auto& d = device_row(r);
        std::uint32_t expected = 0;
        switch (family_of_code(d.device_code)) {
            case DeviceFamily::kmr: expected = 2u * d.rows * d.row_bits; break;
            case DeviceFamily::trv: expected = d.rows * d.row_bits + d.p3; break;
            case DeviceFamily::wxs: expected = d.p2 * d.row_bits + d.ues_bits + d.p1 * d.p3; break;
        }
        EXPECT_EQ(d.fuse_count, expected) << d.model_name;
        if (family_of_code(d.device_code) == DeviceFamily::kmr) {
            EXPECT_EQ(d.address_bits, d.rows) << d.model_name;
        }
    }
    const auto& x = device_row(25);
    EXPECT_EQ(x.fuse_count, static_cast<std::uint32_t>(x.rows) * x.row_bits);
    // Every map fits the 39761-byte fuse buffers.
    for (const auto& d : device_table()) EXPECT_LE(d.fuse_count, 39761u * 8u) << d.model_name;
}

// Identification texts: fixed lengths, and values a device can answer unambiguously.
TEST(DeviceTable, IdentificationTexts) {
    for (int r = 1; r <= 21; ++r) {
        const auto& d = device_row(r);
        EXPECT_EQ(d.id_text.size(), d.device_code == 21 ? 4u : 8u) << d.model_name;
        EXPECT_EQ(id_value(d) & 1u, 1u) << d.model_name;  // never all zeros, never mistaken for bypass
        EXPECT_NE(id_value(d), 0xFFFFFFFFu) << d.model_name;
    }
    EXPECT_LT(id_value(device_row(12)), 1u << 13);
    EXPECT_EQ(device_row(17).id_text, device_row(15).id_text);
    EXPECT_EQ(device_row(18).id_text, device_row(15).id_text);
    EXPECT_EQ(device_row(22).id_text, "00000000");
    EXPECT_EQ(device_row(23).id_text, "0");
    EXPECT_EQ(device_row(24).id_text, "00");
    EXPECT_EQ(device_row(0).id_text, "");
}

// What a person types for a device: a board file's "device" line, --model, a device list name.
TEST(DeviceTable, LookUpByModel) {
    struct Case {
        const char* name;
        std::optional<int> row;
    };
    const Case cases[] = {
        {"zanKMR4210", 1},
        {"ZANKMR4210", 1},
        {"4210", 1},
        {"4210x", 2},
        {"4240K", 8},
        {"zanKMR6320X", 25},
        {"6320x", 25},
        {"6320", 10},
        {"wxs07", 18},
        {"zanWXS11", 20},
        {"zanTRV26M08", 17},
        {"26m08", 17},
        {"5110QN", 21},
        {"zanKMR5110qn", 21},
        // Rows with no map of their own are never named, nor are texts that only begin like a name.
        {"zanKMR????", std::nullopt},
        {"ASICx", std::nullopt},
        {"asicy", std::nullopt},
        {"zanKMR6K", std::nullopt},
        {"zanKMR421", std::nullopt},
        {"4210 ", std::nullopt},
        {"", std::nullopt},
        {"4250", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(find_row_by_model(c.name), c.row) << c.name;
}

// Where the UES sits and how wide it is: a wrong value moves the UES onto array fuses in every file.
TEST(DeviceFacts, UesAndMapLayout) {
    struct Case {
        int row;
        std::uint32_t map_fuses;
        std::uint32_t ues_first;
        std::uint32_t ues_bits;
    };
    const Case cases[] = {
        {1, 15360, 15360, 80},  // zanKMR: the UES follows the array
        {21, 8160, 8160, 32},   // the user-code part: 32 bits in place of its 40-bit UES
        {17, 5892, 5828, 64},   // zanTRV: the UES row is part of the map
        {18, 219, 121, 32},     // zanWXS: the UES rows lie inside the array
        {25, 158720, 158720, 160},
    };
    for (const Case& c : cases) {
        const DeviceEntry& d = device_row(c.row);
        EXPECT_EQ(jedec_fuse_count(d), c.map_fuses) << d.model_name;
        EXPECT_EQ(ues_first_fuse(d), c.ues_first) << d.model_name;
        EXPECT_EQ(ues_field_bits(d), c.ues_bits) << d.model_name;
    }
    int user_code_parts = 0;
    for (const auto& d : device_table()) user_code_parts += is_user_code_part(d) ? 1 : 0;
    EXPECT_EQ(user_code_parts, 1);
    EXPECT_TRUE(is_user_code_part(device_row(21)));
    EXPECT_EQ(wxs_pin_count(112), 20);
    EXPECT_EQ(wxs_pin_count(114), 28);
    EXPECT_EQ(wxs_pin_count(1), 0);
}

}  // namespace
}  // namespace torvex
