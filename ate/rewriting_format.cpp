#include "ate/internal/rewriting_format.h"

#include <algorithm>
#include <charconv>

#include "ate/internal/vector_line.h"

namespace torvex::ate {

int RewritingFormat::rewrite_line(std::string_view line, TextOut& out) {
    switch (line_class(line)) {
        case LineClass::comment: write_comment(line, out); return 0;
        case LineClass::wait: write_wait(line, out); return 0;
        case LineClass::vector: break;
    }
    if (line.size() < kVectorColumns) return 0;  // the generator writes none
    return rewrite_vector(line, out);
}

void RewritingFormat::write_comment(std::string_view line, TextOut& out) {
    out += comment_;
    out += line;
    out += '\n';
}

void RewritingFormat::write_numbering(TextOut& out) {
    const std::string_view prefix = numbering_prefix();
    if (prefix.empty()) return;
    char line[40];
    char* p = std::copy(prefix.begin(), prefix.end(), line);
    p = std::copy_n(" Vector ", 8, p);
    p = std::to_chars(p, line + sizeof line - 1, vector_number_).ptr;
    *p++ = '\n';
    out.append(line, static_cast<std::size_t>(p - line));
}

double RewritingFormat::wait_ms(std::string_view line) {
    return static_cast<double>(wait_microseconds(line).value_or(0)) / 1000.0;
}

}  // namespace torvex::ate
