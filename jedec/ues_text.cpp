// Converting between the UES fuses of a map and its hexadecimal or ASCII text.
#include "jedec/ues_text.h"

#include "jedec/fuse_layout.h"
#include "jedec/internal/jedec_chars.h"

namespace torvex {

namespace {

// Converts a UES between fuses and text by cutting the device's UES range into equal groups, four
// fuses per hexadecimal digit or eight per character. ues_text collects each group through
// read_bits and turns the number into a character; store_ues_text goes the other way through
// write_bits. Both place group k at ues_first_fuse(device) + k * width with its first fuse as the
// most significant bit, so the two directions must change together.
unsigned read_bits(const FuseBuffer& fuses, std::uint32_t first, int bits) {
    unsigned value = 0;
    for (int i = 0; i < bits; ++i) value = (value << 1) | (fuses.get(first + static_cast<std::uint32_t>(i)) ? 1u : 0u);
    return value;
}

void write_bits(FuseBuffer& fuses, std::uint32_t first, int bits, unsigned value) {
    // Mirrors read_bits, highest bit first: the digit A (1010) with bits = 4 sets fuses first and
    // first + 2 and clears first + 1 and first + 3.
    for (int i = 0; i < bits; ++i)
        fuses.set(first + static_cast<std::uint32_t>(i), ((value >> (bits - 1 - i)) & 1u) != 0);
}

}  // namespace

std::string ues_text(const DeviceEntry& device, const FuseBuffer& fuses, UesForm form) {
    const int width = form == UesForm::hex ? 4 : 8;
    const std::uint32_t first = ues_first_fuse(device);
    // The division rounds down, so fuses left over after the last full group are not shown.
    const std::uint32_t count = device.ues_bits / static_cast<std::uint32_t>(width);
    std::string text;
    for (std::uint32_t k = 0; k < count; ++k) {
        const unsigned value = read_bits(fuses, first + k * static_cast<std::uint32_t>(width), width);
        if (form == UesForm::hex)
            text += "0123456789ABCDEF"[value];
        else
            text += (value >= 32 && value <= 126) ? static_cast<char>(value) : '.';
    }
    return text;
}

void store_ues_text(const DeviceEntry& device, FuseBuffer& fuses, std::string_view text, UesForm form) {
    const int width = form == UesForm::hex ? 4 : 8;
    const std::uint32_t first = ues_first_fuse(device);
    const std::size_t room = device.ues_bits / static_cast<std::uint32_t>(width);
    // Stops at the shorter of the text and the UES, so surplus characters are dropped and never
    // reach fuses behind it.
    for (std::size_t k = 0; k < room && k < text.size(); ++k) {
        const auto c = static_cast<unsigned char>(text[k]);
        unsigned value;
        if (form == UesForm::hex) {
            const int digit = jedec_detail::hex_value(c);
            value = digit >= 0 ? static_cast<unsigned>(digit) : 0xFu;
        } else if (c < 32 || c >= 127) {
            value = is_kmr_code(device.device_code) ? 0xFFu : 0x00u;
        } else {
            value = c;
        }
        write_bits(fuses, first + static_cast<std::uint32_t>(k * static_cast<std::size_t>(width)), width, value);
    }
}

}  // namespace torvex
