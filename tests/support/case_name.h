// A stable, readable name for a TEST_P case: its place in the table, then the words that tell it apart,
// letters and digits kept and every other run of characters one '_' ("3_unknown_device_model_9999").
#pragma once

#include <cctype>
#include <cstddef>
#include <string>
#include <string_view>

namespace torvex::test {

inline std::string case_name(std::size_t index, std::string_view words) {
    std::string name = std::to_string(index);
    bool gap = true;
    for (const unsigned char c : words) {
        if (std::isalnum(c)) {
            if (gap) name += '_';
            name += static_cast<char>(c);
            gap = false;
        } else {
            gap = true;
        }
        if (name.size() >= 48) break;
    }
    return name;
}

}  // namespace torvex::test
