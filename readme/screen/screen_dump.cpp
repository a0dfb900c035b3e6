// Writing the screen's characters as UTF-8 text, one line per row.
#include "readme/screen/screen_dump.h"

#include "readme/screen/cp437.h"

namespace torvex::readme {

void write_screen_dump(const TextScreen& screen, std::ostream& out) {
    std::string text;
    for (int row = 1; row <= kScreenRows; ++row) {
        for (int column = 1; column <= kScreenColumns; ++column)
            append_utf8(text, cp437_to_unicode(screen.cell(column, row).character));
        text.push_back('\n');
    }
    out << text;
}

}  // namespace torvex::readme
