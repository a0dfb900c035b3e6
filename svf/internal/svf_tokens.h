// The words of SVF statements: a statement is the words up to its ";", a parenthesised hexadecimal value
// one word; each word knows the line it starts on.
#pragma once

#include <expected>
#include <span>
#include <string>
#include <vector>

#include "svf/svf_file.h"

namespace torvex::svf {

struct Word {
    std::string text;  // upper case for plain words; the digits (and blanks) inside for a value
    int line = 0;
    bool value = false;  // was "( ... )"
};

struct StatementWords {
    std::vector<Word> words;
    int line = 0;
};

// Splits `text` into statements; a statement without its ";" at the end of the file, a ")" without "(",
// an unclosed "(", or a character no SVF text holds, is an error with its line.
std::expected<std::vector<StatementWords>, ReadError> split_statements(std::span<const char> text);

}  // namespace torvex::svf
