// Streams to generate vectors from (made by hand, or built from a setup on the simulated board) and the
// files a run writes, read back as lines.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "ate/generator.h"
#include "ate/internal/vector_line.h"
#include "stream/turbo_stream.h"
#include "tests/support/temp_dir.h"

namespace torvex::ate::test {

using torvex::test::TempDir;

// Lengths of one body group: address instruction, address, data instruction, data, program, ..., the
// second data step and its program, verify.
inline const std::vector<std::uint16_t> kGroup = {5, 8, 5, 16, 5, 5, 5, 5, 16, 5, 5, 5};

struct StreamShape {
    int devices = 2;
    int blank_check_groups = 1;
    int row_groups = 3;
    bool jtag = false;
    std::uint16_t erase_ms = 220;
    std::uint16_t program_ms = 80;
    std::uint8_t first_id = 0x21;  // the first device's 8-bit code in step 0
    std::function<bool(int step, int bit)> bit = [](int step, int bit) { return (step * 7 + bit * 3) % 5 < 2; };
};

// Header steps 0 to 8 (the ID codes, four more, three empty, the erase instruction), the blank-check
// groups, the row groups, and a last single step.
inline stream::TurboStream synthetic_stream(const StreamShape& shape) {
    stream::TurboStream s;
    s.summary.jtag = shape.jtag;
    s.summary.last_chip_index = static_cast<std::uint8_t>(shape.devices - 1);
    s.summary.erase_pulse_ms = shape.erase_ms;
    s.summary.program_pulse_ms = shape.program_ms;
    std::vector<std::uint16_t> lengths = {static_cast<std::uint16_t>(8 * shape.devices), 5, 5, 8, 5, 0, 0, 0, 5};
    for (int g = 0; g < shape.blank_check_groups + shape.row_groups; ++g)
        lengths.insert(lengths.end(), kGroup.begin(), kGroup.end());
    lengths.push_back(5);
    s.summary.last_step = static_cast<std::uint16_t>(lengths.size() - 1);
    s.summary.blank_check_end = static_cast<std::uint16_t>(9 + 12 * shape.blank_check_groups);
    s.steps = lengths;
    s.steps.push_back(0);
    s.summary.greatest_step_length = s.greatest_length();
    s.allocate_bits(s.stored_bits());
    const std::vector<std::uint64_t> at = s.bit_offsets();
    for (int i = 0; i <= s.last_step(); ++i) {
        if (!s.stores_bits(i)) continue;
        for (int b = 0; b < s.steps[i]; ++b) s.set_bit(at[i] + b, shape.bit(i, b));
    }
    for (int b = 0; b < 8; ++b) s.set_bit(b, (shape.first_id >> (7 - b) & 1u) != 0);
    return s;
}

inline std::vector<std::string> lines_of(const std::string& path) {
    std::vector<std::string> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

inline std::size_t vector_count(const std::vector<std::string>& lines) {
    std::size_t n = 0;
    for (const std::string& l : lines) n += line_class(l) == LineClass::vector ? 1 : 0;
    return n;
}

struct Generated {
    VectorCounts counts;
    std::vector<std::string> names;               // the files of the run that exist
    std::vector<std::vector<std::string>> files;  // their lines
    std::vector<std::string> all() const {
        std::vector<std::string> joined;
        for (const auto& f : files) joined.insert(joined.end(), f.begin(), f.end());
        return joined;
    }
};

inline Generated generate(const TempDir& dir, const stream::TurboStream& stream, VectorOptions options,
                          const std::string& base = "BOARD12.VEC") {
    if (options.timestamp.empty()) options.timestamp = "Tue Dec 22 10:00:00 2026";
    const OutputNaming naming = vector_file_naming(dir.file(base), options.tester);
    Generated g;
    g.counts = generate_vectors(stream, options, naming);
    for (int n = 0; std::filesystem::exists(naming(n)); ++n) {
        g.names.push_back(naming(n));
        g.files.push_back(lines_of(naming(n)));
    }
    return g;
}

}  // namespace torvex::ate::test
