// UTF-8 into code page 437, and the text read from a file or standard input.
#include "readme/text_input.h"

#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "readme/screen/cp437.h"

namespace torvex::readme {
namespace {

// The longest text taken whole into memory for its UTF-8 test; a longer file is shown byte for byte
// (the viewer keeps 15 000 lines of 255 characters at most anyway).
constexpr std::size_t kWholeTextLimit = std::size_t{64} << 20;

// The next code point of valid UTF-8 at text[at] (moving `at` past it), or nullopt.
std::optional<char32_t> next_code_point(std::string_view text, std::size_t& at) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(at);
    int extra = -1;
    if (lead < 0x80)
        extra = 0;
    else if (lead >= 0xC2 && lead < 0xE0)
        extra = 1;
    else if (lead >= 0xE0 && lead < 0xF0)
        extra = 2;
    else if (lead >= 0xF0 && lead < 0xF5)
        extra = 3;
    if (extra < 0 || at + static_cast<std::size_t>(extra) >= text.size() + (extra == 0)) return std::nullopt;
    char32_t cp = extra == 0 ? lead : lead & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
        const unsigned char c = byte(at + static_cast<std::size_t>(k));
        if ((c & 0xC0) != 0x80) return std::nullopt;
        cp = (cp << 6) | (c & 0x3F);
    }
    // Overlong forms, surrogates and code points past U+10FFFF are not UTF-8.
    static constexpr char32_t kLeast[] = {0, 0x80, 0x800, 0x10000};
    if (cp < kLeast[extra] || (cp >= 0xD800 && cp < 0xE000) || cp > 0x10FFFF) return std::nullopt;
    at += static_cast<std::size_t>(extra) + 1;
    return cp;
}

char cp437_byte(char32_t cp) {
    if (cp < 0x80) return static_cast<char>(cp);  // ASCII and the control characters stay as they are
    for (int b = 0x80; b < 0x100; ++b)
        if (cp437_to_unicode(static_cast<std::uint8_t>(b)) == cp) return static_cast<char>(b);
    for (int b = 1; b < 0x20; ++b)  // the glyphs PCs show for control bytes (smileys, arrows, ...)
        if (cp437_to_unicode(static_cast<std::uint8_t>(b)) == cp) return static_cast<char>(b);
    if (cp == U'\u2302') return '\x7F';
    return kNoGlyph;
}

}  // namespace

std::optional<std::string> utf8_as_cp437(std::string_view text) {
    std::string out;
    bool past_ascii = false;
    for (std::size_t at = 0; at < text.size();) {
        const auto cp = next_code_point(text, at);
        if (!cp) return std::nullopt;
        past_ascii = past_ascii || *cp >= 0x80;
        out += cp437_byte(*cp);
    }
    if (!past_ascii) return std::nullopt;
    return out;
}

std::string shown_bytes(std::string text) {
    if (auto converted = utf8_as_cp437(text)) return std::move(*converted);
    return text;
}

std::unique_ptr<std::istream> open_text_input(const std::string& file_name, std::istream& standard_input) {
    std::unique_ptr<std::istream> raw;
    if (file_name == "-") {
        // Read to its end, but no further than the limit (a pipe from /dev/zero never ends); the room grows
        // with what comes, so a short text takes little.
        std::string text;
        std::array<char, 65536> block;
        while (text.size() < kWholeTextLimit) {
            standard_input.read(block.data(),
                                static_cast<std::streamsize>(std::min(block.size(), kWholeTextLimit - text.size())));
            text.append(block.data(), static_cast<std::size_t>(standard_input.gcount()));
            if (!standard_input) break;
        }
        return std::make_unique<std::istringstream>(shown_bytes(std::move(text)));
    } else {
        std::error_code error;
        if (std::filesystem::is_directory(file_name, error)) return nullptr;
        auto file = std::make_unique<std::ifstream>(file_name, std::ios::binary);
        if (!file->is_open()) return nullptr;
        const auto size = std::filesystem::file_size(file_name, error);
        if (error || size > kWholeTextLimit) return file;  // a device or a huge file: byte for byte, as it comes
        raw = std::move(file);
    }
    std::string text{std::istreambuf_iterator<char>(*raw), std::istreambuf_iterator<char>()};
    return std::make_unique<std::istringstream>(shown_bytes(std::move(text)));
}

}  // namespace torvex::readme
