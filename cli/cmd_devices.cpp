// torvex-cli devices: every model a person can name, with its family, device code, fuse count and the
// chains it works in; --json gives the same as one document.
#include <cstdio>
#include <ostream>

#include "catalog/device_facts.h"
#include "catalog/nearest_names.h"
#include "cli/commands.h"
#include "cli/json_output.h"

namespace torvex::cli {

namespace {

std::string_view family_name(DeviceFamily family) {
    switch (family) {
        case DeviceFamily::kmr: return "zanKMR";
        case DeviceFamily::trv: return "zanTRV";
        case DeviceFamily::wxs: return "zanWXS";
    }
    return "";
}

// Only zanKMR parts have a TAP; a part known by its identification register alone (device code 0x1000
// and above) has no 8-bit ISP code an ISP scan could find.
bool works_in_isp(const DeviceEntry& device) {
    return device.device_code < kJtagIdDeviceCode;
}
bool works_in_jtag(const DeviceEntry& device) {
    return family_of_code(device.device_code) == DeviceFamily::kmr;
}

}  // namespace

int run_devices(CliContext& context, const CommandArgs& /*args*/) {
    const OutputMode mode(context);
    nlohmann::json list = nlohmann::json::array();
    if (!mode.json()) mode.results() << "model         family  code    fuses   chains\n";
    for (const std::string_view model : nameable_models()) {
        const DeviceEntry& device = device_row(*find_row_by_model(model));
        const bool isp = works_in_isp(device), jtag = works_in_jtag(device);
        const std::string family(family_name(family_of_code(device.device_code)));
        const std::string chains = isp && jtag ? "ISP, JTAG" : isp ? "ISP" : "JTAG";
        if (mode.json()) {
            list.push_back({{"model", model},
                            {"family", family},
                            {"device_code", device.device_code},
                            {"fuses", jedec_fuse_count(device)},
                            {"isp", isp},
                            {"jtag", jtag}});
            continue;
        }
        char line[96];
        std::snprintf(line, sizeof line, "%-13.*s %-7s 0x%04X  %6u  %s\n", static_cast<int>(model.size()), model.data(),
                      family.c_str(), device.device_code, jedec_fuse_count(device), chains.c_str());
        mode.results() << line;
    }
    if (mode.json()) write_json(mode, {{"devices", list}});
    return kExitOk;
}

}  // namespace torvex::cli
