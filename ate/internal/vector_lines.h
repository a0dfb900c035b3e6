// The lines of a zanPATTERN vector file as the replay reads them: vectors (five columns ISPEN, MODE,
// SCLK, SDI, SDO), waits ("N$ wait 10m", "N$ wait 500u") and comments. A line that starts like a vector
// but is not one (fewer than five characters, a character its column does not take) is refused with its
// line number, so that it is never driven. Lines may be of any length: only their first columns and, for
// a wait, the number and unit letter matter.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace torvex::ate {

// A line as the replay takes it: the format's three classes (ate/internal/vector_line.h), and the vector it refuses.
enum class LineKind { vector, wait, comment, refused };

struct VectorLine {
    LineKind kind = LineKind::comment;
    std::uint32_t number = 0;       // 1 for the file's first line
    std::array<char, 5> columns{};  // vector: ISPEN, MODE, SCLK, SDI, SDO
    std::int32_t wait_ms = 0;       // wait: the number after "N$ wait", 1 for a microsecond wait
    std::string reason;             // refused: what is wrong with the line
    bool jtag_mark = false;         // comment: the JTAG chain's identification check opens here
};

// Walks the lines of a file's bytes in order. A line ends at '\n' (a '\r' before it is not part of the
// line); the last line needs no '\n'.
class VectorLineReader {
public:
    explicit VectorLineReader(std::span<const char> text) : text_(text) {}
    // The next line into `line`; false at the end of the text.
    bool next(VectorLine& line);

private:
    std::span<const char> text_;
    std::size_t at_ = 0;
    std::uint32_t number_ = 0;
};

// The line `text` (without its '\n') as the replay takes it.
VectorLine read_vector_line(std::string_view text, std::uint32_t number);

}  // namespace torvex::ate
