// Writing a board description as a board file: the board settings, then each device with its state.
#include <ostream>

#include "catalog/device_table.h"
#include "sim/board_file.h"

namespace torvex::sim {

namespace {

// Has to stay a multiple of 4: then every line but the last ends on a whole digit, and padding can
// occur only at the end of the image.
constexpr std::size_t kFusesPerLine = 256;  // 64 hexadecimal digits

// These names must match the reader's tables, which compare them exactly.
const char* operation_name(ChainOperation op) {
    return op == ChainOperation::jtag ? "jtag" : "isp";
}

const char* cable_name(CableSense cable) {
    switch (cable) {
        case CableSense::looped: return "looped";
        case CableSense::inverted: return "inverted";
        case CableSense::absent: return "absent";
        case CableSense::stuck_low: return "stuck-low";
        case CableSense::stuck_high: return "stuck-high";
    }
    // Reached only by a value outside the enum; gives the default of `BoardDescription`, so the
    // file stays readable.
    return "looped";
}

const char* float_name(FloatLevel level) {
    switch (level) {
        case FloatLevel::low: return "low";
        case FloatLevel::high: return "high";
        case FloatLevel::noise: return "noise";
    }
    return "high";
}

// Fuse image lines for every stretch of 256 fuses that holds a programmed fuse; past the last fuse the
// digits are padded with ones.
void write_fuses(std::ostream& out, const std::vector<std::uint8_t>& fuses) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    for (std::size_t first = 0; first < fuses.size(); first += kFusesPerLine) {
        const std::size_t end = std::min(first + kFusesPerLine, fuses.size());
        bool programmed = false;
        for (std::size_t n = first; n < end && !programmed; ++n) programmed = fuses[n] == 0;
        // A stretch left out reads back as erased, because the reader starts each device with all
        // fuses at 1.
        if (!programmed) continue;
        std::string digits;
        for (std::size_t n = first; n < end; n += 4) {
            int v = 0;
            // The lowest fuse becomes the highest bit: fuses 1, 0, 1, 1 give B. If the image ends
            // after two fuses 0, 1 the digit is 0111, written 7.
            for (std::size_t k = 0; k < 4; ++k) v = (v << 1) | (n + k < end ? (fuses[n + k] & 1) : 1);
            digits += kDigits[v];
        }
        out << "fuses " << first << ' ' << digits << '\n';
    }
}

}  // namespace

// Settings that are unset or at rest, such as no stuck SDO, are left out. Images are written as
// `fuses` lines and not as `jedec` lines, so a saved board no longer needs the JEDEC files it was
// loaded from.
void write_board_description(std::ostream& out, const BoardDescription& board) {
    // No blank is added after '#', since the reader keeps the one that was there; adding one would
    // shift the text at every save.
    for (const std::string& comment : board.comments) out << '#' << comment << '\n';
    out << "port LPT" << board.lpt << '\n';
    out << "operation " << operation_name(board.operation) << '\n';
    out << "cable " << cable_name(board.cable) << '\n';
    out << "power " << (board.power ? "on" : "off") << '\n';
    if (board.power_lost_after_clock) out << "power-lost-after " << *board.power_lost_after_clock << '\n';
    out << "sdo-float " << float_name(board.sdo_float) << '\n';
    if (board.sdo_stuck) out << "sdo-stuck " << *board.sdo_stuck << '\n';
    if (board.ispen_stuck) out << "ispen stuck-high\n";
    if (board.sdi_open) out << "sdi-line open\n";
    if (board.sdo_open) out << "sdo-line open\n";
    if (board.sdo_settle_us != 0) out << "sdo-settle " << board.sdo_settle_us << '\n';
    int position = 0;
    for (const DeviceDescription& device : board.devices) {
        ++position;
        // Has to come before the device's other lines, which the reader applies to the latest
        // device.
        out << '\n' << "device " << device_row(device.table_row).model_name << '\n';
        // For people only: the reader skips this line, and the UES itself comes back from the fuse
        // lines.
        out << "# position " << position << ", UES " << ues_hex(device) << '\n';
        out << "security " << (device.security ? "on" : "off") << '\n';
        if (device.non_isp) out << "non-isp\n";
        if (device.no_answer) out << "no-answer\n";
        if (device.version) out << "version " << *device.version << '\n';
        for (std::uint32_t fuse : device.weak_fuses) out << "weak-fuse " << fuse << '\n';
        for (std::uint32_t fuse : device.dead_fuses) out << "dead-fuse " << fuse << '\n';
        write_fuses(out, device.fuses);
        for (const std::string& event : device.events) out << "event " << event << '\n';
    }
}

}  // namespace torvex::sim
