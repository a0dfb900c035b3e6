// Escaping what cannot be shown.
#include "shell/model/printable_text.h"

#include <cstdint>

namespace torvex::shell {

namespace {

// The length of the valid UTF-8 character at `s[i]` (shortest form, no surrogate, at most U+10FFFF),
// 0 if the bytes there are not one.
std::size_t utf8_length(std::string_view s, std::size_t i) {
    const auto byte = [&](std::size_t k) { return static_cast<std::uint8_t>(s[k]); };
    const std::uint8_t b = byte(i);
    std::size_t n = 0;
    std::uint32_t lowest = 0;
    if (b < 0x80) return 1;
    // 0xC0 and 0xC1 are left out because they could only begin overlong forms of ASCII characters.
    if (b >= 0xC2 && b <= 0xDF) {
        n = 2;
        lowest = 0x80;
    } else if (b >= 0xE0 && b <= 0xEF) {
        n = 3;
        lowest = 0x800;
    } else if (b >= 0xF0 && b <= 0xF4) {
        n = 4;
        lowest = 0x10000;
    } else {
        return 0;
    }
    // Checked before the loop so that a character cut off by the end of the text is not read past
    // it.
    if (i + n > s.size()) return 0;
    // The mask keeps the lead byte's payload: 0x1F, 0x0F or 0x07 for n = 2, 3 or 4. E2 82 AC gives
    // 2, then 0x82, then 0x20AC.
    std::uint32_t code = b & (0x7F >> n);
    for (std::size_t k = 1; k < n; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) return 0;
        code = (code << 6) | (byte(i + k) & 0x3F);
    }
    // E0 80 80 decodes to 0, below the lowest value 0x800 for three bytes, so it is refused as
    // overlong.
    if (code < lowest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
    if (code >= 0x80 && code <= 0x9F) return 0;  // C1 control characters
    return n;
}

// Always two digits: 0x1B becomes \x1B and 0x05 becomes \x05.
void append_escape(std::string& out, std::uint8_t b) {
    constexpr char kDigits[] = "0123456789ABCDEF";
    out += "\\x";
    out += kDigits[b >> 4];
    out += kDigits[b & 0xF];
}

}  // namespace

// Backslashes in the input are not escaped, so the result cannot be reliably turned back into the
// original bytes.
std::string printable_text(std::string_view bytes, LineBreaks breaks) {
    std::string out;
    out.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size();) {
        const auto b = static_cast<std::uint8_t>(bytes[i]);
        const bool line_break = b == '\t' || b == '\r' || b == '\n';
        if (b < 0x20 || b == 0x7F) {
            if (line_break && breaks == LineBreaks::kept)
                out += static_cast<char>(b);
            else
                append_escape(out, b);
            ++i;
            continue;
        }
        const std::size_t n = utf8_length(bytes, i);
        if (n == 0) {
            append_escape(out, b);
            // Only one byte is skipped, so valid text after a bad byte survives: C3 41 comes out
            // as \xC3 followed by A.
            ++i;
        } else {
            out.append(bytes.substr(i, n));
            i += n;
        }
    }
    return out;
}

}  // namespace torvex::shell
