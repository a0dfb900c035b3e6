#include "ate/internal/rewriting_format.h"

#include "ate/vector_line.h"

namespace torvex::ate {

int RewritingFormat::rewrite_line(std::string_view line, std::string& out) {
    switch (line_class(line)) {
        case LineClass::comment: write_comment(line, out); return 0;
        case LineClass::wait: write_wait(line, out); return 0;
        case LineClass::vector: break;
    }
    if (line.size() < kVectorColumns) return 0;  // the generator writes none
    const std::string& p = previous_;
    int written = 0;
    const bool after_clock = p[kSclkColumn] == 'C' || p[kSclkColumn] == '1';
    if (after_clock && (line[kModeColumn] != p[kModeColumn] || line[kSdiColumn] != p[kSdiColumn])) {
        // SCLK returns low before MODE or SDI changes.
        const char low[5] = {p[kIspenColumn], p[kModeColumn], '0', p[kSdiColumn], 'X'};
        written += write_vector(std::string_view(low, 5), out);
        if (p[kSdoColumn] != 'X') {
            const char compare[5] = {p[kIspenColumn], p[kModeColumn], '0', p[kSdiColumn], p[kSdoColumn]};
            written += write_vector(std::string_view(compare, 5), out);
        }
        pending_ = false;
    }
    previous_.assign(line.substr(0, kVectorColumns));
    return written + write_vector(line.substr(0, kVectorColumns), out);
}

void RewritingFormat::write_comment(std::string_view line, std::string& out) {
    out += comment_;
    out += line;
    out += '\n';
}

void RewritingFormat::count_vector(std::string& out) {
    ++vector_number_;
    const std::string_view prefix = numbering_prefix();
    if (!prefix.empty() && vector_number_ % 10 == 0)
        out += std::string(prefix) + " Vector " + std::to_string(vector_number_) + "\n";
}

double RewritingFormat::wait_ms(std::string_view line) {
    return static_cast<double>(wait_microseconds(line).value_or(0)) / 1000.0;
}

}  // namespace torvex::ate
