// Edit File UES (read a fuse file's UES for the editor, write the edited text back) and Display Board
// UES (scan the chain and read every chip's UES): the checks, engine calls, messages and boxes. The
// windows only show what these give.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "jedec/ues_text.h"
#include "shell/commands/shell_session.h"

namespace torvex::shell {

// What the UES editor edits: the file, the UES text read from it (its length is the digit count), the
// device the engine found the file to belong to, and the form every call for the window uses.
struct UesEditorData {
    std::string path;
    std::string text;
    std::string device_name;  // placeholder when the file names no device of the table
    int device_code = 0;
    UesForm form = UesForm::hex;
    // The same UES as hexadecimal digits, so that the ASCII form can keep the bytes it shows as ".".
    std::string original_hex = {};
    int digit_count() const { return static_cast<int>(text.size()); }
};

// The device name shown for a table row that is not one (never read past the table).
inline constexpr std::string_view kUnknownDeviceName = "?";

// Edit File UES: the open dialog, the file checks and engine operation 10. nullopt when the editor is
// not to open (cancelled, or the failure was reported by a line and a box).
std::optional<UesEditorData> edit_file_ues(ShellSession& session, UesForm form);

// "&UPDATE": the file checks, the padding to the digit count and engine operation 11; the outcome is
// reported by a line and a box. True when the file was rewritten.
bool update_file_ues(ShellSession& session, const UesEditorData& editor, std::string_view field_text);

// The text "&UPDATE" writes: the field's text (at most 119 characters) cut or padded to the digit
// count. The pad is the erased UES value: hexadecimal "0" for the parts whose UES erases to zeros
// (device codes 8, 112, 113, 114) and "F" for the others; in the ASCII form a character outside
// 32..126, which the engine stores as the erased value of the part.
std::string padded_ues_text(const UesEditorData& editor, std::string_view field_text);

// The UES field's typing rule: the hexadecimal form takes 0-9, A-F, a-f (and the editing keys, which
// the window handles); the ASCII form takes every character.
bool ues_character_accepted(UesForm form, char c);
// A refused character: the line that says so.
void refuse_ues_character(ShellSession& session);

// The ASCII form's edit as the hexadecimal text "&UPDATE" writes: each position the person left as it
// was shown keeps the file's own byte (a byte shown as "." stays that byte); an edited position takes its
// character; positions past the field take the erased byte (FF, or 00 for codes 8, 112, 113, 114).
std::string ascii_edit_as_hex(const UesEditorData& editor, std::string_view field_text);

struct ChipUesRow {
    int position = 0;  // chain position, 1-based
    std::string text;  // empty when the read failed
    std::string device_name;
};

// Display Board UES: the scan and the read of each chip (at most 30), with the start and end lines and
// the board released. nullopt when the display is not to open (no port, failed scan, empty chain).
std::optional<std::vector<ChipUesRow>> display_board_ues(ShellSession& session, UesForm form);

}  // namespace torvex::shell
