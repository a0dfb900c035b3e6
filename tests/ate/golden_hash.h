// What the golden tests hold files and wires to: a 64-bit FNV-1a hash, a file's bytes, a hash as text.
#pragma once

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

namespace torvex::ate::test {

class Fnv {
public:
    void add(std::uint64_t v) {
        for (int b = 0; b < 8; ++b) {
            h_ ^= (v >> (8 * b)) & 0xFFu;
            h_ *= 0x100000001B3ull;
        }
    }
    void add(std::string_view text) {
        for (unsigned char c : text) {
            h_ ^= c;
            h_ *= 0x100000001B3ull;
        }
    }
    std::uint64_t value() const { return h_; }

private:
    std::uint64_t h_ = 0xCBF29CE484222325ull;
};

inline std::string text_of(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline std::string hex(std::uint64_t v) {
    char text[24];
    std::snprintf(text, sizeof text, "0x%016llX", static_cast<unsigned long long>(v));
    return text;
}

}  // namespace torvex::ate::test
