// The operations a configuration row can ask for: their codes, their .dld file tokens and grid texts.
#pragma once

#include <cstdint>
#include <string_view>

namespace torvex::shell {

// Stored as a number; codes 0 to 4 are also the engine's operation numbers.
enum class OperationCode : std::int16_t {
    program_and_verify = 0,
    verify = 1,
    checksum = 2,
    read_and_save = 3,
    erase = 4,
    no_operation = 5,
};

inline constexpr int kOperationCodeCount = 6;

// The token File Save writes ("PV", "V", "C", "RS", "E", "NOP").
std::string_view file_token(OperationCode code);
// The text of the Operation column ("Program & Verify", ...).
std::string_view grid_text(OperationCode code);

// A token read from a file, compared whole after upper-casing: the six written tokens and the three
// J tokens "JPV", "JV", "JNOP" (which set `j_flag`). -1 for anything else, the empty text included.
int parse_operation_token(std::string_view token, bool& j_flag);

// Letters a to z to upper case; every other byte unchanged.
char ascii_upper(char c);

}  // namespace torvex::shell
