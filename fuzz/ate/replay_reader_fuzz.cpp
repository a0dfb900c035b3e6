// Fuzz target: the replay's reader of zanPATTERN files. Any bytes must give one line per newline (and one
// for a last line without it), numbered from 1 without a gap; a vector only with five characters its
// columns take; a refusal with its reason; a wait only for a line that starts "N$ wait". Every vector
// is then stepped through apply_vector on a port that reads back what it was given.
#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "ate/internal/vector_lines.h"
#include "ate/replay.h"

namespace {

struct LoopPort final : torvex::PortIo, torvex::Clock {
    std::uint8_t read(std::uint16_t) override { return static_cast<std::uint8_t>((last & 0x01) != 0 ? 0x40 : 0); }
    void write(std::uint16_t, std::uint8_t value) override { last = value; }
    std::uint32_t now_ms() override { return 0; }
    void wait_ms(std::uint32_t) override {}
    std::uint8_t last = 0;
};

struct NoMessages final : torvex::MessageSink {
    void show_message(std::string_view text) override {
        if (text.empty()) __builtin_trap();
    }
};

bool takes(std::string_view values, char c) {
    return values.find(c) != std::string_view::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const char> text(reinterpret_cast<const char*>(data), size);
    const std::string_view all(text.data(), text.size());
    const std::size_t newlines = static_cast<std::size_t>(std::count(all.begin(), all.end(), '\n'));
    const std::size_t expected_lines = newlines + (all.empty() || all.back() == '\n' ? 0 : 1);

    LoopPort port;
    torvex::Signals lines(port, port, 0x378, 0x379);
    NoMessages messages;
    torvex::ate::ReplayRun run;
    torvex::ate::VectorLineReader reader(text);
    torvex::ate::VectorLine line;
    std::size_t count = 0;
    std::size_t at = 0;
    while (reader.next(line)) {
        if (line.number != ++count) __builtin_trap();
        const std::size_t end = std::min(all.find('\n', at), all.size());
        const std::string_view raw = all.substr(at, end - at);
        at = end + 1;
        const bool starts_vector = !raw.empty() && (raw[0] == '0' || raw[0] == '1');
        switch (line.kind) {
            case torvex::ate::LineKind::vector: {
                const auto& c = line.columns;
                if (!starts_vector || raw.size() < 5 ||
                    std::string_view(raw.data(), 5) != std::string_view(c.data(), 5))
                    __builtin_trap();
                if (!takes("01", c[0]) || !takes("01", c[1]) || !takes("01C", c[2]) || !takes("01", c[3]) ||
                    !takes("XHL", c[4]))
                    __builtin_trap();
                run.line = line.number;
                const torvex::EngineResult r = torvex::ate::apply_vector(run, lines, messages, c);
                // SDO reads back SDI: only an expectation against SDI can fail.
                const bool mismatch = (c[4] == 'H' && c[3] == '0') || (c[4] == 'L' && c[3] == '1');
                if ((r != 0) != mismatch) __builtin_trap();
                break;
            }
            case torvex::ate::LineKind::refused:
                if (!starts_vector || line.reason.empty()) __builtin_trap();
                break;
            case torvex::ate::LineKind::wait:
                if (starts_vector || raw.size() < 7 || std::tolower(static_cast<unsigned char>(raw[0])) != 'n')
                    __builtin_trap();
                break;
            case torvex::ate::LineKind::comment:
                if (starts_vector) __builtin_trap();
                break;
        }
    }
    if (count != expected_lines) __builtin_trap();
    return 0;
}
