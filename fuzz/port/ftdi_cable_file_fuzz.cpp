// Fuzz target: a cable file's text. It never crashes; a file it reads keeps the JTAG pins the right way
// and no driven signal on them; a refusal is one line naming the file.
#include <cstdlib>
#include <string_view>

#include "port/ftdi_cable_file.h"

using namespace torvex;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto layout = read_ftdi_cable_file(text, "fuzz.cfg");
    if (!layout) {
        if (!layout.error().starts_with("fuzz.cfg") || layout.error().find('\n') != std::string::npos) std::abort();
        return 0;
    }
    if ((layout->direction & 0x000F) != 0x000B) std::abort();
    for (const FtdiSignal* s : {&layout->ispen, &layout->trst, &layout->srst, &layout->led, &layout->buffer_enable})
        if ((s->data_mask | s->enable_mask) & 0x000F) std::abort();
    (void)chain_signal_gap(*layout, false);
    return 0;
}
