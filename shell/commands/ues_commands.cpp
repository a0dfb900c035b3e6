// The UES commands of the main window.
#include "shell/commands/ues_commands.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "catalog/device_table.h"
#include "shell/commands/scroll_rules.h"

namespace torvex::shell {

namespace {

// Reads, edits and writes the UES of a JEDEC file, and reads the UES of the chips on the board.
// edit_file_ues fills a UesEditorData, which the caller keeps while the text is edited and hands
// back to update_file_ues with the new field text. For the ASCII form it also carries the file's
// hexadecimal digits, so that bytes left alone can be written back unchanged. Each command chooses
// the form through the engine context's ues_hex flag before its UES calls. The board scan reads
// chip by chip and releases the board at the end.
constexpr std::string_view kReadErrorTitle = "UES Read Error";
constexpr std::string_view kWriteErrorTitle = "UES Write Error";
constexpr std::size_t kUesTextRoom = 134;    // the UES windows' text buffer
constexpr std::size_t kUesFieldLimit = 119;  // characters "&UPDATE" takes from the field
constexpr char kAsciiErasedPad = '\x7f';     // outside 32..126: stored as the part's erased value

void warn(ShellSession& session, std::string_view text, std::string_view title) {
    session.ui().message_box(text, title, BoxIcon::warning, BoxButtons::ok);
}

// The engine's UES form flag for the duration of one command.
void select_form(ShellSession& session, UesForm form) {
    // The flag stays as set, so a command must select its form before its first UES call and again
    // whenever it switches.
    session.engine().context().ues_hex = form == UesForm::hex ? 1 : 0;
}

std::string text_in(const std::vector<char>& buffer) {
    // Without a terminator the search ends at the buffer's end and the whole buffer is taken.
    return std::string(buffer.begin(), std::find(buffer.begin(), buffer.end(), '\0'));
}

// The table name of row `row`, or the placeholder for anything that is not a row.
std::string table_name(int row) {
    if (row < 0 || row >= kDeviceTableRows) return std::string(kUnknownDeviceName);
    return std::string(device_row(row).model_name);
}

// A file nobody may write (the read-only attribute), or one this user may not write.
bool read_only(const std::string& path) {
    std::error_code ec;
    const auto perms = std::filesystem::status(path, ec).permissions();
    using P = std::filesystem::perms;
    // Tested apart from access(), which grants a privileged user writing whatever the mode bits
    // say.
    if (!ec && (perms & (P::owner_write | P::group_write | P::others_write)) == P::none) return true;
    // Catches a file that others may write but this user may not; any error, a vanished file
    // included, also counts as read-only.
    return ::access(path.c_str(), W_OK) != 0;
}

// Decides what fills the unused places: zeros for these codes, F digits for all others.
bool erases_to_zeros(int device_code) {
    return device_code == 8 || device_code == 112 || device_code == 113 || device_code == 114;
}

}  // namespace

std::optional<UesEditorData> edit_file_ues(ShellSession& session, UesForm form) {
    const bool hex = form == UesForm::hex;
    const FileDialogSpec spec{.title = "Open  .JED  File",
                              .filter = hex ? "JED (*.JED)|*.JED|ALL (*.*)|*.*||" : "JED (*.jed)|*.jed|ALL (*.*)|*.*||",
                              .default_extension = "JED",
                              .must_exist = true};
    const std::optional<std::string> path = session.ui().open_file_dialog(spec);
    if (!path) return std::nullopt;
    WaitCursor wait(session.ui());
    std::error_code ec;
    if (!std::filesystem::exists(*path, ec)) {
        session.show_message("\r\nUES read fail. JEDEC file cannot be found.\r\n");
        warn(session, "JEDEC file cannot be found.", kReadErrorTitle);
        return std::nullopt;
    }
    if (std::filesystem::is_directory(*path, ec)) {
        session.show_result(result::kUesFileIsDirectory, 0);
        warn(session, "File name given is a directory.", kReadErrorTitle);
        return std::nullopt;
    }
    select_form(session, form);
    std::vector<char> buffer(kUesTextRoom, '\0');
    if (session.engine_call(0, EngineOp::read_file_ues, *path, buffer) != result::kOk) {
        session.show_result(result::kUesReadFailed, 0);
        warn(session, "Cannot read UES from file.", kReadErrorTitle);
        return std::nullopt;
    }
    UesEditorData editor;
    editor.path = *path;
    editor.text = text_in(buffer);
    editor.form = form;
    // A second read fetches the same UES as hexadecimal digits. Its failure does not end the
    // command: original_hex stays empty, and update_file_ues then writes the padded ASCII text
    // instead.
    if (form == UesForm::ascii) {
        select_form(session, UesForm::hex);
        std::vector<char> hex(kUesTextRoom, '\0');
        if (session.engine_call(0, EngineOp::read_file_ues, *path, hex) == result::kOk)
            editor.original_hex = text_in(hex);
        select_form(session, form);
    }
    const int row = session.engine().context().file_device_row;
    editor.device_name = table_name(row);
    // A row outside the table gives code 0, for which the padding is F.
    editor.device_code = row >= 0 && row < kDeviceTableRows ? device_row(row).device_code : 0;
    session.show_message("\r\n Read file UES successful.\r\n");
    return editor;
}

// Makes the field exactly digit_count() characters long. With 16 digits, "12AB" gains twelve pad
// characters, while a text of 20 characters loses its last four. The count must not be negative,
// as it is cast to an unsigned size.
std::string padded_ues_text(const UesEditorData& editor, std::string_view field_text) {
    std::string text(field_text.substr(0, std::min(field_text.size(), kUesFieldLimit)));
    const auto digits = static_cast<std::size_t>(editor.digit_count());
    char pad = erases_to_zeros(editor.device_code) ? '0' : 'F';
    if (editor.form == UesForm::ascii) pad = kAsciiErasedPad;
    text.resize(digits, pad);
    return text;
}

// Changes just the bytes that the user changed. With text "AB" and original "4142", the field "AC"
// gives "4143", and the field "A" gives "41FF", or "4100" on a part that erases to zeros. A byte
// whose shown character is unchanged keeps its original digits, even if that character does not
// represent it faithfully.
std::string ascii_edit_as_hex(const UesEditorData& editor, std::string_view field_text) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    const std::string_view field = field_text.substr(0, std::min(field_text.size(), kUesFieldLimit));
    const std::string erased = erases_to_zeros(editor.device_code) ? "00" : "FF";
    std::string hex = editor.original_hex;
    // Whole digit pairs only. Characters typed beyond the length of the text first shown are
    // ignored, so the UES cannot grow.
    for (std::size_t i = 0; 2 * i + 1 < hex.size() && i < editor.text.size(); ++i) {
        // The casts to unsigned char below keep a character above 127 from giving a negative index
        // into kDigits.
        std::string byte;
        if (i >= field.size())
            byte = erased;
        else if (field[i] != editor.text[i])
            byte = {kDigits[static_cast<unsigned char>(field[i]) >> 4],
                    kDigits[static_cast<unsigned char>(field[i]) & 15]};
        else
            continue;  // shown as it was: the file's own byte
        // Two digits replace two, so the length and the later positions stay the same.
        hex.replace(2 * i, 2, byte);
    }
    return hex;
}

bool update_file_ues(ShellSession& session, const UesEditorData& editor, std::string_view field_text) {
    WaitCursor wait(session.ui());
    std::error_code ec;
    // The file was found when the editor opened, but it may have been moved or changed since, so
    // it is tested again.
    if (!std::filesystem::exists(editor.path, ec)) {
        warn(session, "JEDED file cannot be found.", kWriteErrorTitle);
        return false;
    }
    if (std::filesystem::is_directory(editor.path, ec)) {
        warn(session, "File name given is a directory.", kWriteErrorTitle);
        return false;
    }
    if (read_only(editor.path)) {
        warn(session, "File is read only.", kWriteErrorTitle);
        return false;
    }
    // The ASCII form is written as the hexadecimal digits of its bytes, so untouched bytes stay whole.
    const bool as_hex = editor.form == UesForm::ascii && !editor.original_hex.empty();
    select_form(session, as_hex ? UesForm::hex : editor.form);
    const std::string text = as_hex ? ascii_edit_as_hex(editor, field_text) : padded_ues_text(editor, field_text);
    // The engine takes a writable buffer, so the text is copied and given its terminator.
    std::vector<char> buffer(text.begin(), text.end());
    buffer.push_back('\0');
    if (session.engine_call(0, EngineOp::write_file_ues, editor.path, buffer) != result::kOk) {
        session.show_message("\r\nUES write fail.\r\n");
        warn(session, "Cannot write UES to file.", kWriteErrorTitle);
        return false;
    }
    session.show_message("\r\nUES write to file successful.\r\n");
    session.ui().message_box("UES write to file successful.", "UES Write Successful", BoxIcon::warning, BoxButtons::ok);
    return true;
}

// Hexadecimal digits pass in either case; the ASCII form takes every character.
bool ues_character_accepted(UesForm form, char c) {
    if (form == UesForm::ascii) return true;
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

void refuse_ues_character(ShellSession& session) {
    session.show_message("\r\nInput to UESs field is not a valid hexidecimal digit.\r\n");
}

namespace {

ChipUesRow read_chip_row(ShellSession& session, int position) {
    const EngineContext& c = session.engine().context();
    ChipUesRow row;
    row.position = position;
    // The map runs opposite to the positions: in a chain of 5, position 1 is at index 4 and
    // position 5 at index 0. The position must therefore lie in 1 to chain_length.
    row.device_name = table_name(c.chain_map[static_cast<std::size_t>(c.chain_length - position)]);
    std::vector<char> buffer(kUesTextRoom, '\0');
    session.engine().context().current_position = static_cast<std::int16_t>(position);
    // A chip that cannot be read still returns its position and name, with an empty text, so the
    // scan goes on to the next one.
    if (session.engine_call(position, EngineOp::read_chip_ues, std::nullopt, buffer) != result::kOk) {
        session.show_message("\r\nRead chip UES fail.\r\n");
        warn(session, "Cannot read UES from chip.", "Read chip UES Error");
        return row;
    }
    row.text = text_in(buffer);
    session.show_message("\r\nRead chip " + std::to_string(position) + " UES successful.\r\n");
    return row;
}

std::optional<std::vector<ChipUesRow>> read_board_rows(ShellSession& session) {
    Engine& engine = session.engine();
    if (!session.port_selected()) engine.find_cable_port();
    // Tested again because the search may have found no port; the caller then reports the scan as
    // unsuccessful.
    if (!session.port_selected()) return std::nullopt;
    if (const EngineResult r = engine.get_daisychain_elements(); r != result::kOk) {
        session.show_result(r, 0);
        return std::nullopt;
    }
    const int chain_length = engine.context().chain_length;
    if (chain_length == 0) {
        session.show_message("\tZero devices detected.\r\n");
        return std::nullopt;
    }
    // Chips beyond the limit are not read at all.
    const int shown = std::min(chain_length, kMaxChipRowsShown);
    std::vector<ChipUesRow> rows;
    for (int i = 1; i <= shown; ++i) {
        // Reports the devices finished so far: for three chips 0, 1 and 2, with the call after the
        // loop giving 3 of 3.
        session.ui().progress("device", i - 1, shown);
        rows.push_back(read_chip_row(session, i));
    }
    session.ui().progress("device", shown, shown);
    return rows;
}

}  // namespace

std::optional<std::vector<ChipUesRow>> display_board_ues(ShellSession& session, UesForm form) {
    WaitCursor wait(session.ui());
    session.show_message("\r\nScan Board UES: start.\r\n");
    // Must come before the scan, whose reads use the flag.
    select_form(session, form);
    std::optional<std::vector<ChipUesRow>> rows = read_board_rows(session);
    session.show_message(rows ? "Scan Board UES: successful.\r\n" : "Scan Board UES: unsuccessful.\r\n");
    // The early returns in read_board_rows lead here too, so the board is released whether or not
    // rows were read.
    session.engine_call(0, EngineOp::release);
    return rows;
}

}  // namespace torvex::shell
