// The causes torvex-cli can name under a result's text.
#include "cli/failure_notes.h"

#include "catalog/device_facts.h"
#include "engine/chain_devices.h"

namespace torvex::cli {

namespace {

// Finds one extra line to print under a result's text, from what the engine has recorded or from a
// fresh SDO probe. failure_note() picks the source by result code, and for a failed verify it has
// fuse_place() turn the fuse number into a row or region by the device family's file layout. An
// empty string means no cause is known, and callers test for that.
std::string sdo_stuck_note(Engine& engine) {
    const std::optional<int> level = engine.sdo_stuck_level();
    if (!level) return "";
    return "\tSDO stays at " + std::to_string(*level) +
           " from the first device on, whatever is shifted in: the line is stuck or nothing drives it.\r\n";
}

}  // namespace

std::string fuse_place(const DeviceEntry& device, std::uint32_t fuse) {
    const std::string number = ", fuse " + std::to_string(fuse);
    const std::uint32_t rb = device.row_bits;
    const std::uint32_t rows = device.rows;
    switch (family_of_code(device.device_code)) {
        case DeviceFamily::kmr: {
            if (fuse >= jedec_fuse_count(device)) return "the UES" + number;
            // A 6320x row takes rb fuses, the others twice that. With rb = 100, fuse 450 is in row
            // 450 / 200 + 1 = 3, but on a 6320x in row 5.
            const std::uint32_t per_row = is_6320x(device) ? rb : 2 * rb;
            return "array row " + std::to_string(fuse / per_row + 1) + number;
        }
        // The row is the remainder, not the quotient: with 44 rows, fuse 100 gives 100 % 44 + 1 =
        // row 13.
        case DeviceFamily::trv:
            // The file lists the array column by column: fuse 44t + r is cell t of row r.
            if (fuse < rows * rb) return "array row " + std::to_string(fuse % rows + 1) + number;
            // With 44 rows of 132 bits the array ends at fuse 5807, and the next p3 fuses are the
            // architecture row.
            if (fuse < rows * rb + device.p3) return "the architecture row" + number;
            return "the UES" + number;
        // The row count comes from p2 here, and the UES precedes the architecture row, the reverse
        // of the trv order.
        case DeviceFamily::wxs: {
            const std::uint32_t array_fuses = device.p2 * rb;
            if (fuse < array_fuses) return "array row " + std::to_string(fuse / rb + 1) + number;
            if (fuse < array_fuses + device.ues_bits) return "the UES" + number;
            return "the architecture row" + number;
        }
    }
    // Drops the leading ", " when no family case matched, leaving for example "fuse 5".
    return number.substr(2);
}

std::string failure_note(Engine& engine, EngineResult code, const FailureFacts& facts) {
    const EngineContext& c = engine.context();
    switch (code) {
        case result::kNoPower:
            return facts.during_operation ? "\tThe board lost its power during the operation.\r\n" : "";
        case result::kNoCable: return facts.during_operation ? "\tThe cable was lost during the operation.\r\n" : "";
        case result::kChainEmpty:
            // Position 5 on a chain of 3 is explained by the count alone; otherwise the SDO line
            // is probed.
            if (c.chain_length > 0 && facts.position > c.chain_length)
                return "\tposition " + std::to_string(facts.position) + ", chain has " +
                       std::to_string(c.chain_length) + (c.chain_length == 1 ? " device.\r\n" : " devices.\r\n");
            return sdo_stuck_note(engine);
        case result::kTooManyChips: {
            // A line stuck at 0 reads as devices in bypass without end: that is the cause, not the count.
            const std::string stuck = sdo_stuck_note(engine);
            if (!stuck.empty()) return stuck;
            return "\t" + std::to_string(kMaxChainLength + 1) + " devices found where " +
                   std::to_string(kMaxChainLength) + " are allowed.\r\n";
        }
        case result::kUnrecognizedDevice: return c.chain_length == 0 ? sdo_stuck_note(engine) : "";
        case result::kVerifyFailed:
            // A negative fuse means there is no difference to place, and the position, counted
            // from 1, must lie within the chain before its device is looked up.
            if (c.first_mismatch_fuse < 0 || c.current_position < 1 || c.current_position > c.chain_length) return "";
            return "\tThe first difference: " +
                   fuse_place(current_device(c), static_cast<std::uint32_t>(c.first_mismatch_fuse)) + ".\r\n";
        default: return "";
    }
}

}  // namespace torvex::cli
