// Fuzz target: read_dld_rows on arbitrary bytes; the rows it builds must respect the setup's bounds and
// write back without fault.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "shell/model/configuration_setup.h"
#include "shell/model/dld_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const torvex::shell::DeviceList list(
        std::vector<std::string>(torvex::shell::kKnownDeviceNames.begin(), torvex::shell::kKnownDeviceNames.end()));
    torvex::shell::ConfigurationSetup setup(list);
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    torvex::shell::read_dld_rows(in, "fuzz.dld", setup);
    if (setup.row_count() > torvex::shell::kMaxSetupRows) std::abort();
    for (const auto& row : setup.rows())
        if (row.device < -1 || row.device >= list.size()) std::abort();
    const std::string text = torvex::shell::dld_text(setup);
    (void)text;
    return 0;
}
