// The writer against files written out here by hand from the file layout, byte for byte: the zanWXS UES
// and architecture lines with their L fields, the zanTRV N texts and its architecture and UES rows, and the
// short last line of the 338- and 300-fuse half-rows of the zanKMR6320 and zanKMR7410.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <vector>

#include "jedec/jedec_writer.h"
#include "jedec/random_map.h"
#include "jedec_test_files.h"

namespace torvex {
namespace {

using test::fixed_time;

// A map whose UES fuses hold a pattern (not all ones), the rest pseudo-random.
FuseBuffer pattern_map(const DeviceEntry& device, std::uint32_t ues_first) {
    FuseBuffer fuses = random_fuse_map(device, 5);
    for (std::uint32_t j = 0; j < device.ues_bits; ++j) fuses.set(ues_first + j, j % 3 == 0);
    return fuses;
}

std::string written(const DeviceEntry& device, const FuseBuffer& fuses) {
    std::ostringstream out;
    write_jedec_file(out, {.device = device, .fuses = fuses, .design_name = "x.jed", .created = fixed_time()});
    return out.str();
}

// Fuses [first, first + count) as digits, `per_line` to a line, every line ended by CR LF.
std::string digits(const FuseBuffer& fuses, std::uint32_t first, std::uint32_t count, std::uint32_t per_line) {
    std::string text;
    for (std::uint32_t i = 0; i < count; ++i) {
        if (i > 0 && i % per_line == 0) text += "\r\n";
        text += fuses.get(first + i) ? '1' : '0';
    }
    return text + "\r\n";
}

std::string header(const char* model, const char* fields) {
    return std::string("\x02\r\nDESIGN NAME:   x.jed\r\nDEVICE NAME:   ") + model +
           "\r\nCREATED BY:    Veltrane Semiconductor zanKMR Down(load) Program Version V1.3.2\r\n"
           "CREATION DATE: Tue Dec  1 02:05:09 2026\r\n\r\n*\r\n" +
           fields + "G0*\r\nF0*\r\n";
}

// The C field over fuses 0 .. count - 1 and the ETX with the sum of every byte from STX to ETX.
std::string close_file(std::string text, const FuseBuffer& fuses, std::uint32_t count) {
    std::uint32_t c = 0;
    for (std::uint32_t n = 0; n < count; ++n)
        if (fuses.get(n)) c += 1u << (n % 8);
    char field[16];
    std::snprintf(field, sizeof field, "C%04X*\r\n", c & 0xFFFFu);
    text += field;
    text += '\x03';
    std::uint32_t sum = 0;
    for (unsigned char b : text) sum += b;
    std::snprintf(field, sizeof field, "%04X\r\n", sum & 0xFFFFu);
    return text + field;
}

TEST(JedecWriterByHand, ZanWxs07) {
    const DeviceEntry& device = device_row(18);
    const FuseBuffer fuses = pattern_map(device, 121);
    std::string text = header("zanWXS07", "QP020*\r\nQF219*\r\n") + "L00000\r\n";
    for (std::uint32_t row = 0; row < 11; ++row) text += digits(fuses, 11 * row, 11, 11);
    text += "*\r\nL0121\r\n" + digits(fuses, 121, 16, 32) + digits(fuses, 137, 16, 32);
    for (std::uint32_t first : {153u, 175u, 197u})
        text += "*\r\nL0" + std::to_string(first) + "\r\n" + digits(fuses, first, 22, 22);
    text += "*\r\n";
    EXPECT_EQ(written(device, fuses), close_file(text, fuses, 219));
}

TEST(JedecWriterByHand, ZanTrv26M08) {
    const DeviceEntry& device = device_row(17);
    const FuseBuffer fuses = pattern_map(device, 5828);
    const std::string text = header("zanTRV26M08", "QF5892*\r\n") + "N And Array Rows*\r\nL00000\r\n" +
                             digits(fuses, 0, 5808, 44) + "*\r\nN Architecture Row*\r\nL5808\r\n" +
                             digits(fuses, 5808, 20, 44) + "*\r\nN UES Row*\r\nL5828\r\n" +
                             digits(fuses, 5828, 64, 44) + "*\r\n";
    EXPECT_EQ(written(device, fuses), close_file(text, fuses, 5892));
}

// Rows of 338 and 300 fuses in lines of 80: each half-row ends with a short line of 18 and of 60.
TEST(JedecWriterByHand, ShortLastLineOfLongRows) {
    struct Case {
        int row;
        std::vector<std::size_t> first_lines;  // the first row's two halves
    } cases[] = {
        {10, {80, 80, 80, 80, 18, 80, 80, 80, 80, 18}},
        {11, {80, 80, 80, 60, 80, 80, 80, 60}},
    };
    for (const Case& c : cases) {
        const DeviceEntry& device = device_row(c.row);
        const FuseBuffer fuses = random_fuse_map(device, 5);
        const std::string file = written(device, fuses);
        const std::uint32_t rb = device.row_bits;
        const std::string first_row = "\r\nL00000\r\n" + digits(fuses, 0, rb, 80) + digits(fuses, rb, rb, 80);
        EXPECT_NE(file.find(first_row), std::string::npos) << device.model_name;
        std::istringstream lines(file.substr(file.find("L00000\r\n") + 8));
        std::vector<std::size_t> lengths;
        for (std::string line; lengths.size() < c.first_lines.size() && std::getline(lines, line);)
            lengths.push_back(line.size() - 1);  // without the CR
        EXPECT_EQ(lengths, c.first_lines) << device.model_name;
    }
}

}  // namespace
}  // namespace torvex
