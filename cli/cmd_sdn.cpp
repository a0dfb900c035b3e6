// torvex-cli sdn encode NAME... -o FILE | sdn decode FILE: make or inspect a device list file.
#include <ostream>
#include <vector>

#include "catalog/nearest_names.h"
#include "cli/console_ui.h"
#include "cli/file_plan.h"
#include "cli/output_file.h"
#include "files/read_file.h"
#include "shell/commands/startup.h"
#include "shell/model/device_list_file.h"
#include "text/quoted_text.h"

namespace torvex::cli {

// Both refusals, for an unknown name and for too few names, come before the file plan and the
// write, so a usage error leaves an existing output file as it was.
int run_sdn_encode(CliContext& context, const CommandArgs& args) {
    const std::vector<std::string>& names = args.operands();
    const std::optional<std::string> output = args.value("-o");
    for (const std::string& name : names) {
        if (shell::is_known_device_name(name)) continue;
        const std::vector<std::string_view> known(shell::kKnownDeviceNames.begin(), shell::kKnownDeviceNames.end());
        // Each name is added with a space before it, which substr(1) drops. The full list is shown
        // only when did_you_mean has no near name to offer.
        std::string list;
        for (const std::string_view k : known) list += " " + std::string(k);
        const std::string near = did_you_mean(name, known);
        return refuse_usage(context, args,
                            quoted_text(name) + " is not a device name a device list can hold" +
                                (near.empty() ? " (" + list.substr(1) + ")" : near));
    }
    if (names.size() < 2) {
        // The reader takes a file of fewer than two words as holding no device at all.
        return refuse_usage(context, args, "a device list needs at least two names (give one twice to offer only it)");
    }
    if (const auto stop = check_file_plan(context, FilePlan().output("the output", *output, "Save As  .SDN  File")))
        return *stop;
    const std::string encoded = shell::encode_device_list(names);
    // The stream's state after the insertion is the callback's result, so a failed write is
    // reported as one.
    if (const auto written = write_output(context, *output, [&](std::ostream& o) { return !!(o << encoded); });
        !written) {
        context.err << "torvex-cli: " << written.error() << "\n";
        return kExitFailed;
    }
    // Counted from the DeviceList, not from the operands: one name given twice is two operands but
    // is offered as a single device.
    const shell::DeviceList list(names);
    report_stream(context, *output) << "wrote " << *output << ": " << list.size()
                                    << (list.size() == 1 ? " device" : " devices") << "\n";
    return kExitOk;
}

// Shows the decoded words first, unknown ones marked, and only then judges the list, so a file
// that ends in exit status 1 still shows what it held.
int run_sdn_decode(CliContext& context, const CommandArgs& args) {
    const std::string& path = args.operand(0);
    const auto bytes = files::read_file_bytes(path, shell::kDeviceListLimit);
    if (!bytes) {
        context.err << "torvex-cli: " << bytes.error() << "\n";
        return kExitFailed;
    }
    const std::string content(bytes->begin(), bytes->end());
    for (const std::string& word : shell::decode_device_list_words(content)) {
        const bool known = shell::is_known_device_name(word);
        context.out << (known ? "  " : "  (ignored) ");
        // Only 0x20 to 0x7E is printed as it is: an escape byte 0x1B becomes '?', and so does any
        // byte from 0x80 up, whether char is signed or not.
        for (char c : word) context.out.put((c >= 0x20 && c < 0x7f) ? c : '?');
        context.out << "\n";
    }
    // Built from the raw content again, not from the words printed above.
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

}  // namespace torvex::cli
