// The line dispatch the tester formats share: comments, waits and vectors, and a wait's length.
#include "ate/internal/rewriting_format.h"

#include "ate/internal/vector_line.h"

namespace torvex::ate {

int RewritingFormat::rewrite_line(std::string_view line, TextOut& out) {
    switch (line_class(line)) {
        case LineClass::comment: write_comment(line, out); return 0;
        case LineClass::wait: write_wait(line, out); return 0;
        case LineClass::vector: break;
    }
    if (line.size() < kVectorColumns) return 0;  // the generator writes none
    const VectorWord vector = vector_word(line);
    return rewrite_vectors(&vector, 1, out);
}

void RewritingFormat::write_comment(std::string_view line, TextOut& out) {
    out += comment_;
    out += line;
    out += '\n';
}

// A line that yields no wait gives 0; 2500 microseconds give 2.5.
double RewritingFormat::wait_ms(std::string_view line) {
    return static_cast<double>(wait_microseconds(line).value_or(0)) / 1000.0;
}

}  // namespace torvex::ate
