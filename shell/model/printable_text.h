// Text from a file or a device as a person is shown it: UTF-8 kept as it is, every byte that is not part
// of a valid UTF-8 character, and every control character, written as "\xNN", so a NUL or a stray
// Latin-1 byte in a .dld or a fuse file shows as what it is instead of cutting or garbling a message.
#pragma once

#include <string>
#include <string_view>

namespace torvex::shell {

enum class LineBreaks {
    escaped,  // a name or a field: tab, CR and LF are escaped too
    kept,     // a message: tab, CR and LF stay
};

// Valid UTF-8 without control characters (but tab, CR and LF when kept).
std::string printable_text(std::string_view bytes, LineBreaks breaks = LineBreaks::escaped);

}  // namespace torvex::shell
