// The PCX writer: header, palette levels and the run-length encoding of each scan line.
#include "quor/gfx/pcx_writer.h"

#include <algorithm>

namespace torvex::quor::gfx {

namespace {

// Stores the low byte first and fills at and at + 1: 639, or 0x027F, becomes 7F 02.
void put_word(std::array<std::uint8_t, kPcxHeaderSize>& header, std::size_t at, std::uint16_t value) {
    header[at] = static_cast<std::uint8_t>(value & 0xFF);
    header[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

// Output goes out in blocks of this many bytes, as the picture's lines are encoded.
constexpr std::size_t kOutputBlock = 256;

}  // namespace

std::array<std::uint8_t, kPcxHeaderSize> pcx_header(const Palette& palette) {
    // The header starts as zeros, so bytes not set below go out as 0.
    std::array<std::uint8_t, kPcxHeaderSize> header{};
    header[0] = 10;  // manufacturer
    header[1] = 5;   // version
    header[2] = 1;   // run-length encoding
    header[3] = 1;   // bits per pixel per plane
    put_word(header, 4, 0);
    put_word(header, 6, 0);
    // The picture's window is given by its last column and row, hence 639 and 479, while the words
    // at 12 and 14 take the full 640 and 480.
    put_word(header, 8, kScreenWidth - 1);
    put_word(header, 10, kScreenHeight - 1);
    put_word(header, 12, kScreenWidth);
    put_word(header, 14, kScreenHeight);
    // The 16 colours take three bytes each and fill bytes 16 to 63. Colour 6 with register value
    // 20 has bits 2 and 4 set, which gives red 168, green 84 and blue 0 in bytes 34 to 36.
    for (int k = 0; k < kColourCount; ++k) {
        const Rgb rgb = register_rgb(palette.registers[static_cast<std::size_t>(k)]);
        header[16 + 3 * static_cast<std::size_t>(k)] = rgb.red;
        header[17 + 3 * static_cast<std::size_t>(k)] = rgb.green;
        header[18 + 3 * static_cast<std::size_t>(k)] = rgb.blue;
    }
    header[64] = 0;
    header[65] = kPlaneCount;
    // This is the length for one plane; a reader multiplies it by the four planes to get a
    // 320-byte line.
    put_word(header, 66, kBytesPerPlaneLine);
    put_word(header, 68, 1);  // palette information: colour
    return header;
}

void encode_pcx_line(std::span<const std::uint8_t> line, std::vector<std::uint8_t>& out) {
    std::size_t at = 0;
    while (at < line.size()) {
        const std::uint8_t value = line[at];
        std::size_t run = 1;
        while (at + run < line.size() && run < kPcxLongestRun && line[at + run] == value) ++run;
        // A byte with both top bits set reads as a count, so a single one needs a count of 1
        // before it. 05 05 05 C1 07 becomes C3 05 C1 C1 07. The limit of 63 keeps the count byte
        // within FF: 100 equal bytes go out as runs of 63 and 37.
        if (run > 1 || value >= 0xC0) out.push_back(static_cast<std::uint8_t>(0xC0 + run));
        out.push_back(value);
        at += run;
    }
}

std::expected<void, std::string> write_pcx(const Framebuffer& framebuffer, const Palette& palette, std::ostream& out) {
    const auto header = pcx_header(palette);
    out.write(reinterpret_cast<const char*>(header.data()), static_cast<std::streamsize>(header.size()));
    std::array<std::uint8_t, kPcxLineBytes> line{};
    std::vector<std::uint8_t> encoded;
    // At most 255 bytes wait from earlier lines and a line can at worst double to 640, so the
    // buffer does not have to grow.
    encoded.reserve(2 * kOutputBlock + 2 * kPcxLineBytes);
    // Writes whole blocks and keeps the rest for the next line: of 600 bytes, 512 go out and 88
    // stay. With all set, the short remainder goes out too.
    auto flush_blocks = [&](bool all) {
        std::size_t written = 0;
        while (encoded.size() - written >= kOutputBlock || (all && written < encoded.size())) {
            const std::size_t count = std::min(kOutputBlock, encoded.size() - written);
            out.write(reinterpret_cast<const char*>(encoded.data() + written), static_cast<std::streamsize>(count));
            written += count;
        }
        encoded.erase(encoded.begin(), encoded.begin() + static_cast<std::ptrdiff_t>(written));
    };
    // The loop ends at the first line after the stream has failed.
    for (int y = 0; y < kScreenHeight && out; ++y) {
        for (int plane = 0; plane < kPlaneCount; ++plane) {
            const auto bytes = framebuffer.plane_line(plane, y);
            // Planes 0 to 3 land at bytes 0, 80, 160 and 240 of the line.
            std::copy(bytes.begin(), bytes.end(), line.begin() + plane * kBytesPerPlaneLine);
        }
        encode_pcx_line(line, encoded);
        flush_blocks(false);
    }
    flush_blocks(true);
    // Flushing before the test brings out errors held back by buffering. A failed stream stays
    // failed, so this one test also covers the header and the blocks.
    out.flush();
    if (!out) return std::unexpected(std::string("write error"));
    return {};
}

}  // namespace torvex::quor::gfx
