// Feeds arbitrary text to the VCD reader; an accepted file must give a state that saves as a .LA file.
#include <cstdint>
#include <cstdlib>
#include <sstream>

#include "quor/model/file_formats.h"
#include "quor/model/vcd.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    const auto r = torvex::quor::read_vcd(in);
    if (!r) return 0;
    if (r->signals < 1 || r->signals > torvex::quor::kChannelCount || r->dropped_samples < 0) std::abort();
    if (r->state.settings.clock_select > 7) std::abort();
    std::ostringstream out;
    if (!torvex::quor::write_data_file(out, r->state)) std::abort();
    return 0;
}
