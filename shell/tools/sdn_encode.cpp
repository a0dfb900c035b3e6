// Build-time tool: writes a device list file listing the given names (all 21 when none are given).
#include <cstdio>
#include <string>
#include <vector>

#include "files/replace_file.h"
#include "shell/model/device_list_file.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fputs("usage: sdn_encode OUTPUT [NAME...]\n", stderr);
        return 2;
    }
    std::vector<std::string> names;
    for (int i = 2; i < argc; ++i) names.emplace_back(argv[i]);
    if (names.empty())
        for (std::string_view name : torvex::shell::kKnownDeviceNames) names.emplace_back(name);
    if (const auto written = torvex::files::replace_file(argv[1], torvex::shell::encode_device_list(names)); !written) {
        std::fprintf(stderr, "sdn_encode: %s\n", written.error().c_str());
        return 1;
    }
    return 0;
}
