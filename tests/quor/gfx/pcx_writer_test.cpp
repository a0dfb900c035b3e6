// The PCX writer: header fields, palette levels, run-length cases and a whole picture read back by a
// decoder written here from the file format alone.
#include "quor/gfx/pcx_writer.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>

#include "quor/gfx/graphics.h"
#include "tests/quor/gfx/full_disk.h"

namespace torvex::quor::gfx {
namespace {

// Reads a little-endian 16-bit value: bytes 0x80 0x02 give 0x80 | 0x200 = 640. The casts matter
// where char is signed, as 0x80 would otherwise extend its sign over the high byte. The caller
// makes sure that at + 1 is inside the string.
int word_at(const std::string& bytes, std::size_t at) {
    return static_cast<unsigned char>(bytes[at]) | (static_cast<unsigned char>(bytes[at + 1]) << 8);
}

TEST(PcxHeader, FieldsAsTheFileFormatWants) {
    const auto header = pcx_header(kDefaultPalette);
    const std::string bytes(header.begin(), header.end());
    struct Field {
        std::size_t offset;
        int width, value;
    };
    // The words at 8 and 10 are the last column and row, one less than the 640 and 480 at 12 and
    // 14; the 80 at 66 is the bytes of one plane's line, 640 / 8.
    for (const Field f : {Field{0, 1, 10}, Field{1, 1, 5}, Field{2, 1, 1}, Field{3, 1, 1}, Field{4, 2, 0},
                          Field{6, 2, 0}, Field{8, 2, 639}, Field{10, 2, 479}, Field{12, 2, 640}, Field{14, 2, 480},
                          Field{64, 1, 0}, Field{65, 1, 4}, Field{66, 2, 80}, Field{68, 2, 1}}) {
        const int value = f.width == 1 ? static_cast<unsigned char>(bytes[f.offset]) : word_at(bytes, f.offset);
        EXPECT_EQ(value, f.value) << "offset " << f.offset;
    }
    for (std::size_t at = 70; at < 128; ++at) EXPECT_EQ(header[at], 0) << at;
}

TEST(PcxHeader, PaletteLevelsComeFromTheCurrentRegisters) {
    Palette palette = kDefaultPalette;
    // With all six bits set, entry 1 must come out as 252, 252, 252, which a header built from the
    // default palette would not give.
    palette.registers[1] = 0x3F;  // changed by setpalette
    const auto header = pcx_header(palette);
    struct Entry {
        int k, red, green, blue;
    };
    for (const Entry e : {Entry{0, 0, 0, 0}, Entry{1, 252, 252, 252}, Entry{2, 0, 168, 0}, Entry{6, 168, 84, 0},
                          Entry{7, 168, 168, 168}, Entry{8, 84, 84, 84}, Entry{12, 252, 84, 84},
                          Entry{14, 252, 252, 84}, Entry{15, 252, 252, 252}}) {
        // The entries start at byte 16 with three bytes each, so entry 6 is at 34 and the blue of
        // entry 15 ends the table at 63.
        const std::size_t at = 16 + 3 * static_cast<std::size_t>(e.k);
        EXPECT_EQ(header[at], e.red) << e.k;
        EXPECT_EQ(header[at + 1], e.green) << e.k;
        EXPECT_EQ(header[at + 2], e.blue) << e.k;
    }
}

TEST(PcxRunLength, CasesOfRunsAndHighBytes) {
    struct Case {
        std::vector<std::uint8_t> line, encoded;
    };
    auto run = [](std::size_t n, std::uint8_t value) { return std::vector<std::uint8_t>(n, value); };
    // A run is a byte of 0xC0 plus its length, then the value. Six bits hold at most 63, so 130
    // zeros split into 63 + 63 + 4, and 64 sevens leave one over that is written as it is. A
    // single byte of 0xC0 or more still needs a run of one, or a reader would take it for a count.
    const std::vector<Case> cases = {
        {{0xC5}, {0xC1, 0xC5}},
        {run(130, 0), {0xFF, 0x00, 0xFF, 0x00, 0xC4, 0x00}},
        {{0x01, 0x02, 0xBF}, {0x01, 0x02, 0xBF}},
        {{0xC0, 0xC0}, {0xC2, 0xC0}},
        {{0xC0}, {0xC1, 0xC0}},  // the lowest byte that would read as a run count
        {{0xFF}, {0xC1, 0xFF}},
        {run(63, 7), {0xFF, 0x07}},
        {run(64, 7), {0xFF, 0x07, 0x07}},
        {{0x05, 0x05, 0x06}, {0xC2, 0x05, 0x06}},
        {{}, {}},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> out = {0xAA};  // appends after what is there
        encode_pcx_line(c.line, out);
        std::vector<std::uint8_t> expected = {0xAA};
        for (std::uint8_t b : c.encoded) expected.push_back(b);
        EXPECT_EQ(out, expected) << "line of " << c.line.size();
    }
}

// Reads a PCX picture of 1-bit planes into a framebuffer, checking that every line's runs end at its end.
testing::AssertionResult decode_pcx(const std::string& file, Framebuffer& into, Palette& palette) {
    // The fields below are read at fixed offsets within the 128-byte header, so a shorter file has
    // to be turned away first.
    if (file.size() < 128) return testing::AssertionFailure() << "short file";
    const auto byte = [&](std::size_t at) { return static_cast<std::uint8_t>(file[at]); };
    const int width = word_at(file, 8) - word_at(file, 4) + 1, height = word_at(file, 10) - word_at(file, 6) + 1;
    const int planes = byte(65), per_line = word_at(file, 66);
    // The unpacking further down counts on this shape: four planes of 80 bytes put the last index
    // at 319 and keep x and y on the screen.
    if (width != 640 || height != 480 || planes != 4 || per_line != 80 || byte(3) != 1 || byte(2) != 1)
        return testing::AssertionFailure() << "unexpected picture shape";
    for (int k = 0; k < 16; ++k) {
        const int red = byte(16 + 3 * k), green = byte(17 + 3 * k), blue = byte(18 + 3 * k);
        // Back to a register value: the two-thirds bit is the high bit of each gun's level.
        auto gun = [](int level) { return level / 84; };
        // Each gun's level divided by 84 gives 0 to 3, whose two bits go to separate places in the
        // register: levels 168, 84, 0 become 2, 1, 0, which sets bit 2 for red and bit 4 for
        // green, the value 20.
        palette.registers[static_cast<std::size_t>(k)] =
            static_cast<std::uint8_t>(((gun(red) >> 1) << 2) | ((gun(green) >> 1) << 1) | (gun(blue) >> 1) |
                                      ((gun(red) & 1) << 5) | ((gun(green) & 1) << 4) | ((gun(blue) & 1) << 3));
    }
    std::size_t at = 128;
    for (int y = 0; y < height; ++y) {
        std::vector<std::uint8_t> line;
        // One decoded line is 320 bytes, the four planes one after the other, and runs may pass
        // from one plane into the next.
        while (static_cast<int>(line.size()) < planes * per_line) {
            if (at >= file.size()) return testing::AssertionFailure() << "file ends in line " << y;
            std::uint8_t b = byte(at++);
            std::size_t count = 1;
            if ((b & 0xC0) == 0xC0) {
                count = b & 0x3F;
                // The file can also end between a count and its value, so the position is checked
                // again before the second read.
                if (at >= file.size()) return testing::AssertionFailure() << "file ends in a run";
                b = byte(at++);
            }
            line.insert(line.end(), count, b);
        }
        if (static_cast<int>(line.size()) != planes * per_line)
            return testing::AssertionFailure() << "a run crosses the end of line " << y;
        for (int x = 0; x < width; ++x) {
            int colour = 0;
            // Puts the colour back together from one bit per plane: x 9 in plane 2 is byte 2 * 80
            // + 1 = 161 with mask 0x40, and adds 4.
            for (int p = 0; p < planes; ++p)
                if (line[static_cast<std::size_t>(p * per_line + x / 8)] & (0x80 >> (x % 8))) colour |= 1 << p;
            into.set_pixel(x, y, colour);
        }
    }
    if (at != file.size()) return testing::AssertionFailure() << (file.size() - at) << " bytes after the picture";
    return testing::AssertionSuccess();
}

TEST(PcxWriter, AFullScreenReadsBackToTheFramebuffer) {
    Graphics g;
    // The fixed seed gives the same noise on each run, so a failure can be repeated.
    std::mt19937 random(7);
    // Noise in the top half (short runs, bytes of 0xC0 and above), shapes and text below (long runs).
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 640; ++x) g.putpixel(x, y, static_cast<int>(random() % 16));
    g.setfillstyle(FillStyle::kSolid, kLightRed);
    g.bar(0, 300, 639, 340);
    g.setcolor(kYellow);
    g.settextstyle(Font::kTriplex, TextDirection::kHorizontal, 2);
    g.outtextxy(150, 400, "QUOR_WAV.PCX");
    // A changed register makes the palette comparison fail if the writer falls back on the default
    // colours.
    g.setpalette(3, 0x2A);
    std::ostringstream out;
    ASSERT_TRUE(write_pcx(g.framebuffer(), g.palette(), out).has_value());
    Framebuffer decoded;
    Palette palette;
    ASSERT_TRUE(decode_pcx(out.str(), decoded, palette));
    EXPECT_EQ(palette, g.palette());
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) ASSERT_EQ(decoded.pixel(x, y), g.getpixel(x, y)) << x << "," << y;
}

TEST(PcxWriter, ABlackScreenIsTwelveBytesALine) {
    Graphics g;
    std::ostringstream out;
    // The size depends on runs crossing plane edges: encoding each 80-byte plane alone would take
    // 63 + 17, four bytes a plane and 16 a line.
    ASSERT_TRUE(write_pcx(g.framebuffer(), g.palette(), out).has_value());
    // 320 zero bytes: five runs of 63 and one of 5, two bytes each.
    EXPECT_EQ(out.str().size(), 128u + 480u * 12u);
}

TEST(PcxWriter, AFailingStreamIsAnError) {
    Graphics g;
    // The three sizes stop the writer at its first byte, inside the 128-byte header and inside the
    // picture, which for a black screen ends at 5888 bytes.
    for (std::size_t room : {std::size_t{0}, std::size_t{100}, std::size_t{3000}}) {
        FullDisk disk(room);
        std::ostream out(&disk);
        EXPECT_FALSE(write_pcx(g.framebuffer(), g.palette(), out).has_value()) << room;
    }
}

}  // namespace
}  // namespace torvex::quor::gfx
