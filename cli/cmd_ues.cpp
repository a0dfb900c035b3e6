// torvex-cli ues: "read FILE" shows the UES of a fuse file, "write FILE TEXT" rewrites the file with a new
// one; hexadecimal digits unless --ascii. The chip's UES ("ues chip") belongs with the device commands.
#include <ostream>

#include "cli/device_commands.h"
#include "cli/jedec_commands.h"
#include "engine/jedec/creation_date.h"
#include "engine/jedec/jedec_files.h"
#include "engine/result_text.h"

namespace torvex::cli {

namespace {

constexpr std::string_view kUsage =
    "usage: torvex-cli ues read FILE [--ascii]\n"
    "       torvex-cli ues write FILE TEXT [--ascii]\n";

void print_result(std::ostream& out, EngineResult code) {
    if (const auto text = engine_result_text(code, 0, nullptr, 1)) out << *text;
}

}  // namespace

int run_ues(CliContext& context, std::span<const std::string> args) {
    if (!args.empty() && args[0] == "chip") return run_ues_chip(context, args);
    std::vector<std::string> words;
    UesForm form = UesForm::hex;
    for (const std::string& a : args) {
        if (a == "--ascii")
            form = UesForm::ascii;
        else
            words.push_back(a);
    }
    if (words.size() == 2 && words[0] == "read") {
        const UesFileRead read = read_file_ues_path(words[1], form);
        if (!read.text.empty()) context.out << read.text << "\n";
        if (read.result != result::kOk) {
            print_result(context.err, read.result);
            return kExitFailed;
        }
        return kExitOk;
    }
    if (words.size() == 3 && words[0] == "write") {
        const EngineResult r = write_file_ues_path(words[1], words[2], form, local_time_now());
        print_result(r == result::kOk ? context.out : context.err, r);
        return r == result::kOk ? kExitOk : kExitFailed;
    }
    context.err << kUsage;
    return kExitUsage;
}

}  // namespace torvex::cli
