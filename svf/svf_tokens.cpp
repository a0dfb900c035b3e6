// The SVF word splitter.
#include "svf/internal/svf_tokens.h"

namespace torvex::svf {

namespace {

bool is_blank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

// Changes ASCII letters only, whatever the locale.
char upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// Sign and point belong to words, so "1.5E-3" stays whole. The slash does not, so a word ends
// where a "//" comment begins.
bool is_word_char(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '.' || c == '+' ||
           c == '-' || c == '_';
}

// One pass over the text, which is viewed, not copied, and must outlive the splitter. Whatever
// consumes a '\n' must also raise line_, or later faults name the wrong line.
class Splitter {
public:
    explicit Splitter(std::span<const char> text) : text_(text) {}

    std::expected<std::vector<StatementWords>, ReadError> run() {
        std::vector<StatementWords> out;
        StatementWords current;
        while (i_ < text_.size()) {
            const char c = text_[i_];
            // Tested before is_blank, which accepts '\n' too but would pass over it without
            // counting the line.
            if (c == '\n') {
                ++line_;
                ++i_;
            } else if (is_blank(c)) {
                ++i_;
            } else if (c == '!' || (c == '/' && next_is('/'))) {
                // Stops at the '\n' rather than after it, so the loop above still counts that
                // line.
                skip_line();
            } else if (c == ';') {
                if (current.words.empty()) return fail("';' ends a statement that has no command");
                out.push_back(std::move(current));
                // A moved-from statement has no promised content, so it is replaced before the
                // next one collects words.
                current = {};
                ++i_;
            } else if (c == '(') {
                auto value = read_value();
                if (!value) return std::unexpected(value.error());
                start(current);
                current.words.push_back(std::move(*value));
            } else if (c == ')') {
                return fail("')' without its '('");
            } else if (is_word_char(c)) {
                start(current);
                current.words.push_back(read_word());
            } else {
                return fail(std::string("character '") + printable(c) + "' belongs to no SVF statement");
            }
        }
        // Words still waiting here never met their ';'. Blanks and comments after the last
        // statement leave none and are fine.
        if (!current.words.empty())
            return std::unexpected(
                ReadError{current.line, "the statement that starts here has no ';' before the end of the file"});
        return out;
    }

private:
    bool next_is(char c) const { return i_ + 1 < text_.size() && text_[i_ + 1] == c; }
    void skip_line() {
        while (i_ < text_.size() && text_[i_] != '\n') ++i_;
    }
    // Only the first word sets the line, so a statement over many lines is reported where it
    // begins.
    void start(StatementWords& s) const {
        if (s.words.empty()) s.line = line_;
    }
    std::unexpected<ReadError> fail(std::string reason) const { return std::unexpected(ReadError{line_, reason}); }
    // Control and non-ASCII bytes are shown as hex: byte 0xE9 becomes \xE9. The unsigned cast
    // keeps the shift from giving a negative index.
    static std::string printable(char c) {
        const auto u = static_cast<unsigned char>(c);
        if (u >= 0x20 && u < 0x7F) return std::string(1, c);
        static constexpr char kHex[] = "0123456789ABCDEF";
        return std::string("\\x") + kHex[u >> 4] + kHex[u & 15];
    }

    Word read_word() {
        Word w{{}, line_, false};
        while (i_ < text_.size() && is_word_char(text_[i_])) {
            if (text_[i_] == '/' && next_is('/')) break;
            w.text.push_back(upper(text_[i_++]));
        }
        return w;
    }

    // Keeps the text between the parentheses as written, line breaks included, without raising
    // letters or looking for comments.
    std::expected<Word, ReadError> read_value() {
        Word w{{}, line_, true};
        const int opened = line_;
        ++i_;  // '('
        while (i_ < text_.size() && text_[i_] != ')') {
            const char c = text_[i_++];
            if (c == '\n') ++line_;
            // Neither character may occur in a value, so a forgotten ')' is noticed at the next
            // one and reported at the line of the '(', not at the end of the file.
            if (c == '(' || c == ';')
                return std::unexpected(ReadError{opened, "the value opened here with '(' is not closed"});
            w.text.push_back(c);
        }
        if (i_ >= text_.size())
            return std::unexpected(ReadError{opened, "the value opened here with '(' is never closed"});
        ++i_;  // ')'
        return w;
    }

    std::span<const char> text_;
    std::size_t i_ = 0;
    int line_ = 1;
};

}  // namespace

std::expected<std::vector<StatementWords>, ReadError> split_statements(std::span<const char> text) {
    return Splitter(text).run();
}

}  // namespace torvex::svf
