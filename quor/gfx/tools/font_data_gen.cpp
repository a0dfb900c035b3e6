// Build-time generator: turns the 8x8 console font (PSF, gzip) and two Hershey stroke fonts (.jhf)
// into a C++ source file of constant tables, so the program carries its fonts with it.
// Usage: font_data_gen OUT.cpp VGA8.psf.gz SIMPLEX.jhf TRIPLEX.jhf
#include <zlib.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Unicode of each code page 437 character; 0..31 are the graphic characters the screen shows for them.
constexpr std::array<std::uint16_t, 256> kCodePage437 = {
    0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
    0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027,
    0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,
    0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F,
    0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057,
    0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302,
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// Reads the whole file into memory through zlib, which also passes a file that is not compressed
// through unchanged, so a plain .psf works too. Gives nullopt when the file cannot be opened or a
// read fails; an empty file gives an empty vector, which parse_psf then rejects.
std::optional<std::vector<std::uint8_t>> read_gzip(const char* path) {
  gzFile file = gzopen(path, "rb");
  if (!file) return std::nullopt;
  std::vector<std::uint8_t> bytes;
  std::uint8_t chunk[65536];
  int got = 0;
  while ((got = gzread(file, chunk, sizeof chunk)) > 0) bytes.insert(bytes.end(), chunk, chunk + got);
  // gzread returns 0 at the end of the data and a negative value on an error. The loop stops on
  // both, so its last result tells them apart.
  const bool ok = got == 0;
  gzclose(file);
  if (!ok) return std::nullopt;
  return bytes;
}

// Reads least significant byte first, whatever the host's byte order: 72 B5 4A 86 gives
// 0x864AB572. The caller must know that at + 3 is inside b. The top byte is widened before its
// shift because a value of 0x80 or more, shifted by 24, does not fit in an int.
std::uint32_t le32(const std::vector<std::uint8_t>& b, std::size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}

// Holds no bitmaps: glyph_offset is an index into the byte vector given to parse_psf, so that
// vector must be kept as long as glyphs are read. glyph_of_unicode stays empty when the font has
// no Unicode table.
struct PsfFont {
  std::size_t glyph_count = 0, height = 0, bytes_per_glyph = 0, width = 8;
  std::size_t glyph_offset = 0;
  std::map<std::uint32_t, std::size_t> glyph_of_unicode;
};

// Decodes one UTF-8 sequence of a PSF2 table at b[at]; advances at.
std::uint32_t utf8_at(const std::vector<std::uint8_t>& b, std::size_t& at) {
  // Read without a bounds test; the caller's loop has checked that at is inside b.
  const std::uint8_t lead = b[at++];
  int more = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
  // The lead byte keeps only its payload bits and each following byte adds six. E2 98 BA starts as
  // 2, becomes 0x98 and ends as 0x263A.
  std::uint32_t code = more == 3 ? lead & 7 : more == 2 ? lead & 15 : more == 1 ? lead & 31 : lead;
  while (more-- > 0 && at < b.size()) code = (code << 6) | (b[at++] & 63);
  return code;
}

// The magic bytes choose between the two header layouts. Each branch checks that the glyph data
// lies inside b before it walks the Unicode table behind it. A code point listed twice keeps its
// first glyph, since emplace does not overwrite.
std::optional<PsfFont> parse_psf(const std::vector<std::uint8_t>& b) {
  PsfFont font;
  if (b.size() >= 4 && b[0] == 0x36 && b[1] == 0x04) {
    // Bit 0 chooses 512 glyphs over 256; either of bits 1 and 2 means that a Unicode table follows
    // the glyphs.
    const std::uint8_t mode = b[2];
    font.glyph_count = (mode & 1) ? 512 : 256;
    // This layout has glyphs 8 pixels wide, so a row is one byte and the height is also the
    // glyph's size in bytes.
    font.height = font.bytes_per_glyph = b[3];
    font.glyph_offset = 4;
    // For 256 glyphs of 8 rows this is 4 + 2048 = 2052, the first byte of the Unicode table.
    std::size_t at = font.glyph_offset + font.glyph_count * font.bytes_per_glyph;
    if (at > b.size()) return std::nullopt;
    if (mode & 6) {
      std::size_t glyph = 0;
      // Entries carry no glyph number: they come in glyph order, and counting the 0xFFFF
      // terminators gives the index. The test on at + 1 keeps the two-byte read inside b.
      while (glyph < font.glyph_count && at + 1 < b.size()) {
        const std::uint32_t u = b[at] | (b[at + 1] << 8);
        at += 2;
        if (u == 0xFFFF) { ++glyph; continue; }
        if (u == 0xFFFE) continue;  // a sequence follows; single code points are enough here
        font.glyph_of_unicode.emplace(u, glyph);
      }
    }
    return font;
  }
  // The size test comes first because the header fields read below reach up to byte 31.
  if (b.size() >= 32 && le32(b, 0) == 0x864AB572u) {
    font.glyph_offset = le32(b, 8);
    const std::uint32_t flags = le32(b, 12);
    font.glyph_count = le32(b, 16);
    font.bytes_per_glyph = le32(b, 20);
    font.height = le32(b, 24);
    font.width = le32(b, 28);
    std::size_t at = font.glyph_offset + font.glyph_count * font.bytes_per_glyph;
    if (at > b.size()) return std::nullopt;
    if (flags & 1) {
      std::size_t glyph = 0;
      while (glyph < font.glyph_count && at < b.size()) {
        // 0xFF and 0xFE cannot occur in UTF-8, so they can be recognised before any decoding.
        if (b[at] == 0xFF) { ++glyph; ++at; continue; }
        // Stops on the 0xFF without consuming it, so that the branch above still counts the glyph.
        if (b[at] == 0xFE) { while (at < b.size() && b[at] != 0xFF) ++at; continue; }
        font.glyph_of_unicode.emplace(utf8_at(b, at), glyph);
      }
    }
    return font;
  }
  return std::nullopt;
}

// Coordinates are relative to the origin, which the file writes as 'R'. A glyph may have bearings
// and no points at all, as a space does.
struct HersheyGlyph {
  int left = 0, right = 0;
  std::vector<std::pair<int, int>> points;  // (kPenUp, kPenUp) lifts the pen
};
// Cannot collide with a real coordinate: printable ASCII less 'R' ranges from -50 to 44.
constexpr int kPenUp = -128;

// A .jhf line: 5 columns glyph number, 3 columns pair count (the first pair is the left and right
// bearing), then the pairs, each coordinate a character offset from 'R'. " R" lifts the pen.
// Long glyphs continue on following lines.
std::optional<std::vector<HersheyGlyph>> parse_jhf(const char* path) {
  std::ifstream in(path);
  if (!in) return std::nullopt;
  std::vector<HersheyGlyph> glyphs;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.find_first_not_of(' ') == std::string::npos) continue;
    if (line.size() < 8) return std::nullopt;
    const int pairs = std::stoi(line.substr(5, 3));
    std::string data = line.substr(8);
    std::string more;
    // The pair count, not the end of the line, says where a glyph ends: 40 pairs need 80
    // characters, so a line that carries 64 of them takes in the next one. Blanks must not be
    // trimmed, as they are part of the data.
    while (static_cast<int>(data.size()) < 2 * pairs && std::getline(in, more)) {
      if (!more.empty() && more.back() == '\r') more.pop_back();
      data += more;
    }
    // Also guarantees the two bearing characters read next. Characters beyond the counted pairs
    // are ignored.
    if (pairs < 1 || static_cast<int>(data.size()) < 2 * pairs) return std::nullopt;
    HersheyGlyph glyph;
    // 'J' gives -8 and 'Z' gives 8.
    glyph.left = data[0] - 'R';
    glyph.right = data[1] - 'R';
    for (int k = 1; k < pairs; ++k) {
      const char x = data[2 * k], y = data[2 * k + 1];
      // Compared as raw characters; taken as a coordinate the mark would become the point (-50,
      // 0).
      if (x == ' ' && y == 'R') {
        glyph.points.emplace_back(kPenUp, kPenUp);
      } else {
        glyph.points.emplace_back(x - 'R', y - 'R');
      }
    }
    // The glyph number in the first five columns is not used: position in the file decides which
    // character a glyph stands for.
    glyphs.push_back(std::move(glyph));
  }
  return glyphs;
}

// Writes one shared point array and 95 records that refer to it by first index and count, so both
// loops must visit the glyphs in the same order. The caller must pass at least 95 glyphs; index g
// is character 32 + g, and further glyphs are ignored.
void write_stroke_font(std::ostream& out, const char* name, const std::vector<HersheyGlyph>& glyphs) {
  out << "constexpr StrokePoint k" << name << "Points[] = {\n";
  std::size_t total = 0;
  for (std::size_t g = 0; g < 95; ++g) {
    out << " ";
    for (auto [x, y] : glyphs[g].points) out << " {" << x << ", " << y << "},";
    // The closing quote also keeps the backslash of glyph 60 from ending the line, where it would
    // join the next line to the comment.
    out << "  // '" << static_cast<char>(32 + g) << "'\n";
    total += glyphs[g].points.size();
  }
  // C++ has no arrays of length zero, so a font without points gets one that no record counts.
  if (total == 0) out << "  {0, 0},\n";
  out << "};\n";
  out << "constexpr StrokeGlyph k" << name << "Glyphs[95] = {\n";
  // Running sum of the counts: glyphs with 0, 8 and 5 points start at 0, 0 and 8.
  std::size_t first = 0;
  for (std::size_t g = 0; g < 95; ++g) {
    out << "  {" << glyphs[g].left << ", " << glyphs[g].right << ", " << first << ", " << glyphs[g].points.size()
        << "},\n";
    first += glyphs[g].points.size();
  }
  out << "};\n";
  out << "const StrokeFont k" << name << "{k" << name << "Glyphs, k" << name << "Points};\n\n";
}

}  // namespace

// Checks all inputs and builds the complete text in memory before it touches the output. Returns 2
// for a wrong argument count and 1 for a failed read, check or write. Missing characters are only
// reported and still give 0.
int main(int argc, char** argv) {
  if (argc != 5) {
    std::cerr << "usage: font_data_gen OUT.cpp VGA8.psf.gz SIMPLEX.jhf TRIPLEX.jhf\n";
    return 2;
  }
  const auto psf_bytes = read_gzip(argv[2]);
  if (!psf_bytes) {
    std::cerr << "font_data_gen: cannot read " << argv[2] << "\n";
    return 1;
  }
  const auto psf = parse_psf(*psf_bytes);
  // The output table has 8 bytes per character and the lookup below steps 8 bytes per glyph, so
  // other sizes cannot be used.
  if (!psf || psf->height != 8 || psf->width != 8 || psf->bytes_per_glyph != 8) {
    std::cerr << "font_data_gen: " << argv[2] << " is not an 8x8 PSF font\n";
    return 1;
  }
  const auto simplex = parse_jhf(argv[3]);
  const auto triplex = parse_jhf(argv[4]);
  if (!simplex || !triplex || simplex->size() < 95 || triplex->size() < 95) {
    std::cerr << "font_data_gen: a stroke font is unreadable or has fewer than 95 glyphs\n";
    return 1;
  }

  std::ostringstream out;
  out << "// Generated by quor/gfx/tools/font_data_gen from the 8x8 console font and the Hershey fonts.\n"
         "#include \"quor/gfx/font_data.h\"\n\nnamespace quor::gfx::font_data {\n\n"
         "const std::uint8_t kBitmap8x8[256][8] = {\n";
  std::string missing;
  for (int c = 0; c < 256; ++c) {
    std::optional<std::size_t> glyph;
    // Without a Unicode table the glyphs are taken to be in code page order already.
    if (psf->glyph_of_unicode.empty()) {
      glyph = static_cast<std::size_t>(c);
    } else if (auto it = psf->glyph_of_unicode.find(kCodePage437[c]); it != psf->glyph_of_unicode.end()) {
      glyph = it->second;
    }
    // Character 0 is meant to be blank, so its absence is not reported. Other characters without a
    // glyph get eight zero rows and are listed at the end.
    if (!glyph && c != 0) {
      char hex[8];
      std::snprintf(hex, sizeof hex, " %02X", c);
      missing += hex;
    }
    out << "  {";
    for (std::size_t row = 0; row < 8; ++row) {
      // With glyph data at offset 4, row 3 of glyph 65 is byte 4 + 520 + 3 = 527.
      const unsigned bits = glyph ? (*psf_bytes)[psf->glyph_offset + *glyph * 8 + row] : 0u;
      char hex[8];
      std::snprintf(hex, sizeof hex, "0x%02X", bits);
      out << hex << (row < 7 ? ", " : "");
    }
    out << "},\n";
  }
  out << "};\n\n";
  write_stroke_font(out, "Simplex", *simplex);
  write_stroke_font(out, "Triplex", *triplex);
  out << "}  // namespace quor::gfx::font_data\n";

  // Lies in the same directory as the output, so the rename stays within one file system and a
  // build never sees a half-written source file.
  const std::string temporary = std::string(argv[1]) + ".tmp";
  {
    // The inner scope closes the file before it is renamed. Binary mode keeps the line ends the
    // same on every platform.
    std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
    file << out.str();
    // Flushing first brings out errors, such as a full disk, that buffered output would still
    // hide.
    if (!file.flush()) {
      std::cerr << "font_data_gen: cannot write " << temporary << "\n";
      return 1;
    }
  }
  if (std::rename(temporary.c_str(), argv[1]) != 0) {
    std::cerr << "font_data_gen: cannot rename " << temporary << "\n";
    return 1;
  }
  if (!missing.empty()) std::cout << "font_data_gen: no glyph in the 8x8 font for code page 437" << missing << "\n";
  return 0;
}
