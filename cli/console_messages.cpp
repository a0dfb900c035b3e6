// Console form of the engine's texts.
#include "cli/console_messages.h"

#include <ostream>

namespace torvex::cli {

void ConsoleMessages::show_message(std::string_view text) {
    if (text.starts_with(">:")) text.remove_prefix(2);
    for (char c : text)
        if (c != '\r') out_.put(c);
    out_.flush();
}

}  // namespace torvex::cli
