// Reading the lines of a zanPATTERN file for the replay.
#include "ate/internal/vector_lines.h"

#include "ate/internal/vector_line.h"

#include <cctype>
#include <cstdio>
#include <limits>
#include <string_view>

namespace torvex::ate {

namespace {

// Each column's name and the characters it takes (ate/internal/vector_line.h), as a refusal names them.
struct Column {
    std::string_view signal;
    std::string_view said;
};

// Indexed by character position in the line, so the order must stay that of the columns
// valid_column_value checks; the texts here only word a refusal.
constexpr std::array<Column, kVectorColumns> kColumns{{
    {"ISPEN", "0 or 1"},
    {"MODE", "0 or 1"},
    {"SCLK", "0, 1 or C"},
    {"SDI", "0 or 1"},
    {"SDO", "X, H or L"},
}};

constexpr std::size_t kWaitNumberAt = 8;  // the ninth character

// The number at the start of `text` as atoi reads it (blanks, a sign, digits), held at the int range.
std::int32_t leading_number(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    std::int64_t value = 0;
    constexpr std::int64_t kMost = std::numeric_limits<std::int32_t>::max();
    // Capping at 2147483648, one past the largest int, after each digit keeps the product within
    // 64 bits however many digits follow, and still lets a negative number reach -2147483648.
    // "99999999999" comes out as 2147483647.
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i)
        value = std::min<std::int64_t>(value * 10 + (text[i] - '0'), kMost + 1);
    if (negative) return static_cast<std::int32_t>(std::max<std::int64_t>(-value, -kMost - 1));
    return static_cast<std::int32_t>(std::min(value, kMost));
}

std::string shown_character(char c) {
    // The longest text, such as "character 0x0a", takes 14 characters and the terminator.
    char text[16];
    if (std::isprint(static_cast<unsigned char>(c)))
        std::snprintf(text, sizeof text, "'%c'", c);
    else
        std::snprintf(text, sizeof text, "character 0x%02x", static_cast<unsigned>(static_cast<unsigned char>(c)));
    return text;
}

VectorLine refused(std::uint32_t number, std::string reason) {
    VectorLine line;
    line.kind = LineKind::refused;
    line.number = number;
    line.reason = std::move(reason);
    return line;
}

VectorLine vector_line(std::string_view text, std::uint32_t number) {
    // Checked first, so that the loop can index text[c] for each column. Characters beyond the
    // fifth are neither checked nor stored.
    if (text.size() < kColumns.size())
        return refused(number, "a vector needs five characters (ISPEN, MODE, SCLK, SDI, SDO), the line has " +
                                   std::to_string(text.size()));
    VectorLine line;
    line.kind = LineKind::vector;
    line.number = number;
    for (std::size_t c = 0; c < kColumns.size(); ++c) {
        // The first bad column decides the refusal, counted from 1: "01201" is refused with
        // "column 3 (SCLK) holds '2', it takes 0, 1 or C".
        if (!valid_column_value(c, text[c]))
            return refused(number, "column " + std::to_string(c + 1) + " (" + std::string(kColumns[c].signal) +
                                       ") holds " + shown_character(text[c]) + ", it takes " +
                                       std::string(kColumns[c].said));
        line.columns[c] = text[c];
    }
    return line;
}

}  // namespace

VectorLine read_vector_line(std::string_view text, std::uint32_t number) {
    // Dropped before line_class and the exact comparison with kJtagIdCheckComment, so that a file
    // with CRLF line ends reads like one with LF. At most one '\r' goes.
    if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
    const LineClass kind = line_class(text);
    if (kind == LineClass::vector) return vector_line(text, number);
    VectorLine line;
    line.number = number;
    line.jtag_mark = kind == LineClass::comment && text == kJtagIdCheckComment;
    if (kind == LineClass::wait) {
        line.kind = LineKind::wait;
        // A line of eight characters or fewer leaves nothing to read, and its wait is 0 ms. After
        // the prefix, "250" gives 250 and "250 us" gives 1.
        const std::string_view rest = text.size() > kWaitNumberAt ? text.substr(kWaitNumberAt) : std::string_view{};
        // A wait in microseconds is held for 1 ms: the finest wait the replay's clock has.
        line.wait_ms = rest.find('u') != std::string_view::npos ? 1 : leading_number(rest);
    }
    return line;
}

bool VectorLineReader::next(VectorLine& line) {
    if (at_ >= text_.size()) return false;
    const std::string_view rest(text_.data() + at_, text_.size() - at_);
    // A last line without '\n' runs to the end of the text, and a final '\n' adds no empty line:
    // "a\nb" and "a\nb\n" both give two lines.
    const std::size_t end = rest.find('\n');
    const std::string_view text = rest.substr(0, end);
    at_ += end == std::string_view::npos ? rest.size() : end + 1;
    line = read_vector_line(text, ++number_);
    return true;
}

}  // namespace torvex::ate
