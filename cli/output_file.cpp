// Writing the file of a command's -o.
#include "cli/output_file.h"

namespace torvex::cli {

std::expected<void, std::string> write_output(CliContext& context, const std::string& output,
                                              const files::ContentsWriter& write) {
    if (!is_standard_output(output)) return files::replace_file(output, write);
    // The flush brings out a failure still hidden in the stream's buffer, so a full disk behind a
    // redirect is reported as an error here.
    if (!write(context.out) || !context.out.flush())
        return std::unexpected(std::string("cannot write the output to standard output"));
    return {};
}

}  // namespace torvex::cli
