#pragma once

// ExecLineQuoting: the command lines of other programs' files, each by its
// own quoting rules: a program path written as the program word of
// systemd's ExecStart=, and the program of a desktop entry's Exec= line read
// back.
//
// systemd splits ExecStart= into words and expands "%" specifiers in it; it
// refuses to start a program whose path holds a quote, a backslash or a
// control character, however written. Desktop entries first unescape the
// value as a string ("\s", "\n", "\t", "\r", "\\"), then split it into
// words where, inside double quotes, a backslash escapes '"', '`', '$' and
// '\', and "%%" stands for '%'. Pure functions; any thread may call them.

#include <optional>
#include <string>
#include <string_view>

namespace ExecLineQuoting
{
// The path as the program word of an ExecStart= line: as it is when nothing
// in it is special to systemd, else double-quoted with '%' doubled. None
// when systemd cannot start a program at that path (a quote, a backslash or
// a control character in it).
std::optional<std::string> SystemdProgramWord(std::string_view path);

// The text with each control character (below 0x20, or DEL) as "\xNN",
// for a message.
std::string WithControlsEscaped(std::string_view text);

// The first word of an Exec= value, unescaped and unquoted. The common
// unquoted word is answered as a view into exec; otherwise scratch holds it.
std::string_view DesktopEntryFirstWord(std::string_view exec, std::string& scratch);
}  // namespace ExecLineQuoting
