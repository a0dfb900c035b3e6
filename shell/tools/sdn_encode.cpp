// Build-time tool: writes a device list file listing the given names (all 21 when none are given).
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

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
    const std::string temp = std::string(argv[1]) + ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out << torvex::shell::encode_device_list(names);
        out.close();
        if (!out) {
            std::fprintf(stderr, "sdn_encode: cannot write %s\n", temp.c_str());
            return 1;
        }
    }
    if (std::rename(temp.c_str(), argv[1]) != 0) {
        std::fprintf(stderr, "sdn_encode: cannot rename %s\n", temp.c_str());
        std::remove(temp.c_str());
        return 1;
    }
    return 0;
}
