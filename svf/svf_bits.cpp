// Hexadecimal scan data to bits and back.
#include "svf/internal/svf_bits.h"

namespace torvex::svf {

namespace {

// Gives -1 for anything that is no hexadecimal digit, which bits_of_hex turns into its error.
int digit_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool is_blank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

}  // namespace

std::expected<Bits, std::string> bits_of_hex(std::string_view hex, std::uint32_t length) {
    Bits bits(length, 0);
    std::uint64_t position = 0;  // bit index of the digit's lowest bit, counting from the right
    // Runs from the rightmost digit, so position grows by four for each digit while blanks leave
    // it alone. An empty text skips the loop and gives all zeros.
    for (std::size_t i = hex.size(); i-- > 0;) {
        const char c = hex[i];
        if (is_blank(c)) continue;
        const int value = digit_value(c);
        if (value < 0) return std::unexpected(std::string("'") + c + "' is no hexadecimal digit");
        for (int b = 0; b < 4; ++b, ++position) {
            if (((value >> b) & 1) == 0) continue;
            // Only set bits are checked, so surplus leading zeros pass. With length 5, "1F" fills
            // bits 0 to 4, while "3F" fails at position 5.
            if (position >= length)
                return std::unexpected("the value has bits set beyond its " + std::to_string(length) + " bits");
            bits[position] = 1;
        }
    }
    return bits;
}

std::string hex_of_bits(const Bits& bits) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    const std::size_t digits = (bits.size() + 3) / 4;
    std::string text(digits, '0');
    for (std::size_t d = 0; d < digits; ++d) {
        int value = 0;
        for (int b = 0; b < 4; ++b) {
            // The top digit may reach past the end: 5 bits make two digits, and the second takes
            // only bit 4.
            const std::size_t i = d * 4 + static_cast<std::size_t>(b);
            if (i < bits.size() && bits[i]) value |= 1 << b;
        }
        text[digits - 1 - d] = kDigits[value];
    }
    return text;
}

}  // namespace torvex::svf
