// torvex-cli sdn encode NAME... -o FILE | sdn decode FILE: make or inspect a device list file.
#include <ostream>
#include <vector>

#include "cli/console_ui.h"
#include "cli/file_plan.h"
#include "cli/output_file.h"
#include "files/read_file.h"
#include "shell/commands/startup.h"
#include "shell/model/device_list_file.h"

namespace torvex::cli {

namespace {

constexpr std::string_view kUsage =
    "usage: torvex-cli sdn encode NAME... -o FILE | sdn decode FILE\n"
    "       NAME: 4210 4210X 4220 4230 4230X 4240 4240K 4240X 5110 5110QN 5120 5130 5140\n"
    "             6310 6320 6320X 7410 26M08 WXS07 WXS09 WXS11\n";

int encode(CliContext& context, std::span<const std::string> args) {
    std::vector<std::string> names;
    std::optional<std::string> output;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "-o" && i + 1 < args.size()) {
            output = args[++i];
        } else if (shell::is_known_device_name(args[i])) {
            names.push_back(args[i]);
        } else {
            context.err << "torvex-cli: " << args[i] << " is not a device name a device list can hold\n" << kUsage;
            return kExitUsage;
        }
    }
    if (!output || names.empty()) {
        context.err << kUsage;
        return kExitUsage;
    }
    if (names.size() < 2) {
        // The reader takes a file of fewer than two words as holding no device at all.
        context.err << "torvex-cli: a device list needs at least two names (give one twice to offer only it)\n";
        return kExitUsage;
    }
    if (const auto stop = check_file_plan(context, FilePlan().output("the output", *output, "Save As  .SDN  File")))
        return *stop;
    const std::string encoded = shell::encode_device_list(names);
    if (const auto written = write_output(context, *output, [&](std::ostream& o) { return !!(o << encoded); });
        !written) {
        context.err << "torvex-cli: " << written.error() << "\n";
        return kExitFailed;
    }
    const shell::DeviceList list(names);
    report_stream(context, *output) << "wrote " << *output << ": " << list.size()
                                    << (list.size() == 1 ? " device" : " devices") << "\n";
    return kExitOk;
}

int decode(CliContext& context, const std::string& path) {
    const auto bytes = files::read_file_bytes(path, shell::kDeviceListLimit);
    if (!bytes) {
        context.err << "torvex-cli: " << bytes.error() << "\n";
        return kExitFailed;
    }
    const std::string content(bytes->begin(), bytes->end());
    for (const std::string& word : shell::decode_device_list_words(content)) {
        const bool known = shell::is_known_device_name(word);
        context.out << (known ? "  " : "  (ignored) ");
        for (char c : word) context.out.put((c >= 0x20 && c < 0x7f) ? c : '?');
        context.out << "\n";
    }
    const shell::DeviceList list = shell::device_list_from_content(content);
    if (list.empty()) {
        context.out << std::string(shell::kDeviceListInvalidText) << "\n";
        return kExitFailed;
    }
    context.out << "device list:";
    for (const std::string& name : list.names()) context.out << " " << name;
    context.out << "\n";
    return kExitOk;
}

}  // namespace

int run_sdn(CliContext& context, std::span<const std::string> args) {
    if (!args.empty() && args[0] == "encode") return encode(context, args.subspan(1));
    if (args.size() == 2 && args[0] == "decode") return decode(context, args[1]);
    context.err << kUsage;
    return kExitUsage;
}

}  // namespace torvex::cli
