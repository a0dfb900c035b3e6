// Operation codes, tokens and texts as one table.
#include "shell/model/operation_code.h"

#include <array>

namespace torvex::shell {

namespace {

// Maps operation codes to file tokens and grid texts, and tokens back to codes. Writing indexes
// the tables by code, so the first six tokens and the grid texts must stay in the numeric order of
// OperationCode; parsing scans the token table and does not depend on that order.
struct TokenEntry {
    std::string_view token;
    OperationCode code;
    bool j_token;
};

// Tokens a file may hold; the first six are also what is written.
constexpr std::array<TokenEntry, 9> kTokens{{
    {"PV", OperationCode::program_and_verify, false},
    {"V", OperationCode::verify, false},
    {"C", OperationCode::checksum, false},
    {"RS", OperationCode::read_and_save, false},
    {"E", OperationCode::erase, false},
    {"NOP", OperationCode::no_operation, false},
    {"JPV", OperationCode::program_and_verify, true},
    {"JV", OperationCode::verify, true},
    {"JNOP", OperationCode::no_operation, true},
}};

constexpr std::array<std::string_view, kOperationCodeCount> kGridTexts{"Program & Verify", "Verify", "Checksum",
                                                                       "Read & Save",      "Erase",  "No Operation"};

// A code outside 0 to 5 falls back to slot 0, Program & Verify; a negative one becomes a huge
// unsigned number and takes the same way.
std::size_t slot(OperationCode code) {
    const auto n = static_cast<std::size_t>(code);
    return n < kGridTexts.size() ? n : 0;
}

}  // namespace

char ascii_upper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

std::string_view file_token(OperationCode code) {
    return kTokens[slot(code)].token;
}

std::string_view grid_text(OperationCode code) {
    return kGridTexts[slot(code)];
}

int parse_operation_token(std::string_view token, bool& j_flag) {
    for (const TokenEntry& entry : kTokens) {
        // Equal lengths keep the index below inside both texts.
        if (entry.token.size() != token.size()) continue;
        bool same = true;
        for (std::size_t i = 0; i < token.size() && same; ++i) same = ascii_upper(token[i]) == entry.token[i];
        if (!same) continue;
        // The flag is only ever set here, so the caller clears it before the first token.
        if (entry.j_token) j_flag = true;
        return static_cast<int>(entry.code);
    }
    return -1;
}

}  // namespace torvex::shell
