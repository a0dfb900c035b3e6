// The PSF and Hershey font readers of the build-time font generator.
#include "quor/gfx/tools/font_sources.h"

#include <string>

namespace torvex::quor::gfx::font_tools {

// Decodes PSF console fonts from bytes and Hershey stroke fonts from a text stream, leaving it to
// the caller to open the files. parse_psf copies the bitmaps out and maps code points to glyph
// indices; code_page_glyphs then goes from a character number through this table to a code point,
// and from there to eight rows of pixels. parse_jhf works independently of both. Malformed input
// comes back as nullopt, and nothing is kept between calls.
const std::array<std::uint16_t, 256> kCodePage437Unicode = {
    0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A,
    0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8, 0x2191, 0x2193, 0x2192, 0x2190,
    0x221F, 0x2194, 0x25B2, 0x25BC, 0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027, 0x0028, 0x0029,
    0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F, 0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F, 0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045,
    0x0046, 0x0047, 0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F, 0x0050, 0x0051, 0x0052, 0x0053,
    0x0054, 0x0055, 0x0056, 0x0057, 0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F, 0x0060, 0x0061,
    0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067, 0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077, 0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D,
    0x007E, 0x2302, 0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF,
    0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6,
    0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561,
    0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C,
    0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564,
    0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6,
    0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A,
    0x207F, 0x00B2, 0x25A0, 0x00A0,
};

namespace {

// Needs four readable bytes at at, which callers ensure by checking the size first. The lower
// three bytes reach bit 23 at most and fit in an int; only the top one needs the cast.
std::uint32_t le32(std::span<const std::uint8_t> b, std::size_t at) {
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}

// Decodes one UTF-8 sequence of a PSF2 table at b[at]; advances at.
std::uint32_t utf8_at(std::span<const std::uint8_t> b, std::size_t& at) {
    // The caller ensures at < b.size(). At least this one byte is consumed, so a loop around the
    // call always moves on.
    const std::uint8_t lead = b[at++];
    int more = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
    // For C3 BC the lead leaves 3, and the next byte makes it 0xC0 | 0x3C = 0xFC. A stray
    // continuation byte counts as a sequence of one and is returned as it is.
    std::uint32_t code = more == 3 ? lead & 7u : more == 2 ? lead & 15u : more == 1 ? lead & 31u : lead;
    while (more-- > 0 && at < b.size()) code = (code << 6) | (b[at++] & 63u);
    // When the data ends inside a sequence, this is the value of the bits read so far.
    return code;
}

// glyph_count and bytes_per_glyph must be set before the call. On false the font is left as it
// was.
bool take_glyphs(std::span<const std::uint8_t> b, std::size_t offset, PsfFont& font) {
    const std::size_t size = font.glyph_count * font.bytes_per_glyph;
    // Compares with the bytes left rather than adding offset and size, so a huge offset cannot
    // wrap round; the first test keeps the subtraction from going below zero. A file of 2052 bytes
    // with offset 4 has exactly the 2048 that 256 glyphs of 8 bytes need.
    if (offset > b.size() || b.size() - offset < size) return false;
    font.glyph_bytes.assign(b.begin() + static_cast<std::ptrdiff_t>(offset),
                            b.begin() + static_cast<std::ptrdiff_t>(offset + size));
    return true;
}

}  // namespace

// The result owns its glyph bytes, so the input may be released afterwards. Only missing glyph
// data makes a recognised font fail: a Unicode table that is cut short keeps the entries read up
// to there.
std::optional<PsfFont> parse_psf(std::span<const std::uint8_t> b) {
    PsfFont font;
    if (b.size() >= 4 && b[0] == 0x36 && b[1] == 0x04) {
        const std::uint8_t mode = b[2];
        font.glyph_count = (mode & 1) ? 512 : 256;
        // One byte per row, as these glyphs have the default width of 8.
        font.height = font.bytes_per_glyph = b[3];
        if (!take_glyphs(b, 4, font)) return std::nullopt;
        if (mode & 6) {
            // The table has no offset of its own in the header; it starts where the glyphs end.
            std::size_t at = 4 + font.glyph_bytes.size(), glyph = 0;
            while (glyph < font.glyph_count && at + 1 < b.size()) {
                const std::uint32_t u = b[at] | (b[at + 1] << 8);
                at += 2;
                if (u == 0xFFFF) {
                    // The terminator moves on to the next glyph, also when the current one listed
                    // no code points.
                    ++glyph;
                } else if (u != 0xFFFE) {  // 0xFFFE starts sequences; single code points are enough here
                    font.glyph_of_unicode.emplace(u, glyph);
                }
            }
        }
        return font;
    }
    if (b.size() >= 32 && le32(b, 0) == 0x864AB572u) {
        const std::size_t offset = le32(b, 8);
        const std::uint32_t flags = le32(b, 12);
        font.glyph_count = le32(b, 16);
        font.bytes_per_glyph = le32(b, 20);
        font.height = le32(b, 24);
        font.width = le32(b, 28);
        // The limits must be tested before take_glyphs multiplies the two numbers: they hold the
        // product to 65536 * 4096 = 2^28, which fits even a 32-bit size_t.
        if (font.glyph_count > 65536 || font.bytes_per_glyph > 4096 || !take_glyphs(b, offset, font))
            return std::nullopt;
        if (flags & 1) {
            std::size_t at = offset + font.glyph_bytes.size(), glyph = 0;
            while (glyph < font.glyph_count && at < b.size()) {
                // UTF-8 uses neither 0xFF nor 0xFE, so one byte tells a separator from a
                // character. The skip over sequences below stops at the 0xFF and leaves it for
                // this branch to count.
                if (b[at] == 0xFF) {
                    ++glyph;
                    ++at;
                } else if (b[at] == 0xFE) {
                    while (at < b.size() && b[at] != 0xFF) ++at;
                } else {
                    // When several glyphs claim a code point, the first one keeps it.
                    font.glyph_of_unicode.emplace(utf8_at(b, at), glyph);
                }
            }
        }
        return font;
    }
    return std::nullopt;
}

// Rows start out as zeros, so a character without a glyph stays blank; the missing list tells it
// from one that is blank in the font.
std::optional<CodePageGlyphs> code_page_glyphs(const PsfFont& font) {
    // All three are needed: the copy below takes 8 bytes per glyph and one byte per row.
    if (font.width != 8 || font.height != 8 || font.bytes_per_glyph != 8) return std::nullopt;
    CodePageGlyphs glyphs;
    for (int c = 0; c < 256; ++c) {
        std::optional<std::size_t> glyph;
        if (font.glyph_of_unicode.empty()) {
            // A font without a table may be shorter than the code page: with 128 glyphs,
            // characters 128 to 255 are reported as missing.
            if (static_cast<std::size_t>(c) < font.glyph_count) glyph = static_cast<std::size_t>(c);
        } else if (auto it = font.glyph_of_unicode.find(kCodePage437Unicode[static_cast<std::size_t>(c)]);
                   it != font.glyph_of_unicode.end()) {
            // Character 1, for example, is looked up as 0x263A. The index is below glyph_count,
            // because parse_psf stops adding entries there.
            glyph = it->second;
        }
        if (!glyph) {
            // Character 0 is left blank without a report.
            if (c != 0) glyphs.missing.push_back(c);
            continue;
        }
        for (std::size_t row = 0; row < 8; ++row)
            glyphs.rows[static_cast<std::size_t>(c)][row] = font.glyph_bytes[*glyph * 8 + row];
    }
    return glyphs;
}

// A .jhf line: 5 columns glyph number, 3 columns pair count (the first pair is the left and right
// bearing), then the pairs, each coordinate a character offset from 'R'. " R" lifts the pen.
// Long glyphs continue on the following lines.
std::optional<std::vector<HersheyGlyph>> parse_jhf(std::istream& in) {
    std::vector<HersheyGlyph> glyphs;
    std::string line;
    // Used for first and continuation lines alike. A carriage return left on either would count as
    // data and shift every pair after it by one character.
    const auto next_line = [&](std::string& into) {
        if (!std::getline(in, into)) return false;
        if (!into.empty() && into.back() == '\r') into.pop_back();
        return true;
    };
    while (next_line(line)) {
        if (line.find_first_not_of(' ') == std::string::npos) continue;
        if (line.size() < 8 || line.substr(5, 3).find_first_not_of(' ') == std::string::npos) return std::nullopt;
        int pairs = 0;
        // Blanks are padding, so " 12" gives 1 and then 12. Three columns hold at most 999, so
        // doubling the count cannot overflow.
        for (char c : line.substr(5, 3)) {
            if (c == ' ') continue;
            if (c < '0' || c > '9') return std::nullopt;
            pairs = pairs * 10 + (c - '0');
        }
        std::string data = line.substr(8);
        std::string more;
        while (static_cast<int>(data.size()) < 2 * pairs && next_line(more)) data += more;
        // At least one pair must be there, since the bearings are read from it unconditionally.
        if (pairs < 1 || static_cast<int>(data.size()) < 2 * pairs) return std::nullopt;
        HersheyGlyph glyph;
        glyph.left = data[0] - 'R';
        glyph.right = data[1] - 'R';
        // Starts at 1 because pair 0 held the bearings.
        for (int k = 1; k < pairs; ++k) {
            const char x = data[static_cast<std::size_t>(2 * k)], y = data[static_cast<std::size_t>(2 * k + 1)];
            if (x == ' ' && y == 'R') {
                glyph.points.emplace_back(kPenUp, kPenUp);
            } else {
                glyph.points.emplace_back(x - 'R', y - 'R');
            }
        }
        glyphs.push_back(std::move(glyph));
    }
    // A stream without glyphs gives an empty vector, not nullopt, so callers have to check the
    // count themselves.
    return glyphs;
}

}  // namespace torvex::quor::gfx::font_tools
