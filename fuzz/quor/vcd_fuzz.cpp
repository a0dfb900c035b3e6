// Feeds arbitrary text to the VCD reader; an accepted file must give a state that saves as a .LA file.
// The text is read again with windows asked for at the ends of the time range.
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <sstream>

#include "quor/model/file_formats.h"
#include "quor/model/vcd.h"

using namespace torvex::quor;

namespace {

void check(const std::expected<VcdImport, std::string>& r) {
    if (!r) return;
    if (r->signals < 1 || r->signals > kChannelCount || r->dropped_samples < 0) std::abort();
    if (r->state.settings.clock_select > 7) std::abort();
    std::ostringstream out;
    if (!write_data_file(out, r->state)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    const auto r = read_vcd(in);
    check(r);
    if (!r) return 0;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    check(read_vcd(text, VcdWindow{.from = VcdTime{.value = INT64_MAX}, .samples = 1}));
    check(read_vcd(text, VcdWindow{.from = parse_vcd_time("4611s")}));
    check(read_vcd(text, VcdWindow{.from = VcdTime{.value = 0, .unit_fs = 1}}));
    return 0;
}
