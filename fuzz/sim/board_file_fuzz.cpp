// libFuzzer target: any text as a board file. A file that reads must also write back and read again to
// the same description, and a board built from it must take port traffic.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "sim/board_file.h"

using namespace torvex::sim;

namespace {

// Devices are compared by position, so the same devices in another order count as different. A
// field added to either struct has to be added here too, or the round trip below could lose it
// unnoticed.
bool same(const BoardDescription& a, const BoardDescription& b) {
    if (a.comments != b.comments || a.lpt != b.lpt || a.operation != b.operation || a.cable != b.cable ||
        a.power != b.power || a.power_lost_after_clock != b.power_lost_after_clock || a.sdo_float != b.sdo_float ||
        a.sdo_stuck != b.sdo_stuck || a.devices.size() != b.devices.size())
        return false;
    // The sizes were found equal above, so one index serves both lists.
    for (std::size_t i = 0; i < a.devices.size(); ++i) {
        const DeviceDescription& x = a.devices[i];
        const DeviceDescription& y = b.devices[i];
        if (x.table_row != y.table_row || x.fuses != y.fuses || x.security != y.security || x.non_isp != y.non_isp ||
            x.no_answer != y.no_answer || x.weak_fuses != y.weak_fuses || x.dead_fuses != y.dead_fuses ||
            x.events != y.events)
            return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    // Refuses every name it is given, so a run depends on the input bytes alone and not on what is
    // on disk.
    const JedecLoader no_files = [](const std::string&) -> std::expected<std::vector<std::uint8_t>, std::string> {
        return std::unexpected("no files here");
    };
    auto description = read_board_description(in, "fuzz.board", no_files);
    if (!description) {
        (void)description.error().text();
        return 0;
    }
    std::ostringstream out;
    write_board_description(out, *description);
    std::istringstream again(out.str());
    auto reread = read_board_description(again, "again.board", no_files);
    // A failed second read stops the test first, so reread is dereferenced only when it holds a
    // description.
    if (!reread || !same(*description, *reread)) __builtin_trap();
    SimulatedBoard board(*description);
    // The cap of 4096 writes bounds the time a long input takes. The mask clears bits 5 and 7 of
    // each byte: 0xFF is written as 0x5F, 0xA0 as 0x00.
    for (std::size_t i = 0; i < size && i < 4096; ++i) {
        board.write(0x378, static_cast<std::uint8_t>(data[i] & 0x5F));
        (void)board.read(0x379);
    }
    (void)board.description();
    return 0;
}
