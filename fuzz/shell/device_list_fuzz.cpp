// Fuzz target: read_device_list on arbitrary bytes; a list it accepts holds known names only, once each.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "shell/model/device_list_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    const auto list = torvex::shell::read_device_list(in);
    if (!list) return 0;
    if (list->size() < 1 || list->size() > 21) std::abort();
    for (int i = 0; i < list->size(); ++i)
        if (!torvex::shell::is_known_device_name(list->name(i)) || list->index_of(list->name(i)) != i) std::abort();
    return 0;
}
