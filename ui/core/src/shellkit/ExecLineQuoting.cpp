#include "ExecLineQuoting.h"

#include <cstdio>

namespace ExecLineQuoting
{
namespace
{
// Characters that split or change systemd's program word: a blank, the
// command separator ';' and specifiers; and those it refuses in a program's
// path whatever the quoting (control characters aside).
constexpr std::string_view kSystemdQuoted = " ;%";
constexpr std::string_view kSystemdRefused = "\"'\\";

// A desktop entry's string escapes, applied before its quoting rules; any
// other backslash is left for the quoting level.
bool AppendStringEscape(char c, std::string& out)
{
    static constexpr std::string_view kFrom = "sntr\\", kTo = " \n\t\r\\";
    const size_t at = kFrom.find(c);
    if (at == std::string_view::npos)
        return false;
    out += kTo[at];
    return true;
}

bool IsControl(char c)
{
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7f;
}

bool HasControlCharacter(std::string_view text)
{
    for (const char c : text)
    {
        if (IsControl(c))
            return true;
    }
    return false;
}
}  // namespace

std::string WithControlsEscaped(std::string_view text)
{
    std::string shown;
    for (const char c : text)
    {
        if (IsControl(c))
        {
            char escaped[5];
            snprintf(escaped, sizeof escaped, "\\x%02x", static_cast<unsigned char>(c));
            shown += escaped;
        }
        else
            shown += c;
    }
    return shown;
}

std::optional<std::string> SystemdProgramWord(std::string_view path)
{
    if (HasControlCharacter(path) || path.find_first_of(kSystemdRefused) != std::string_view::npos)
        return std::nullopt;
    if (path.find_first_of(kSystemdQuoted) == std::string_view::npos)
        return std::string(path);
    std::string word = "\"";
    for (const char c : path)
    {
        if (c == '%')
            word += c;
        word += c;
    }
    return word + "\"";
}

std::string_view DesktopEntryFirstWord(std::string_view exec, std::string& scratch)
{
    const size_t start = exec.find_first_not_of(" \t");
    if (start == std::string_view::npos)
        return std::string_view();
    // Most Exec lines start with a plain word: a cut, no copying by character.
    const size_t end = exec.find_first_of(" \t\"\\%", start);
    if (end == std::string_view::npos || exec[end] == ' ' || exec[end] == '\t')
        return exec.substr(start, end == std::string_view::npos ? end : end - start);
    // The string level first: "\s" and the like become their characters,
    // so a quoted "\\\\" is one backslash once both levels are undone.
    std::string value;
    value.reserve(exec.size() - start);
    for (size_t i = start; i < exec.size(); ++i)
    {
        if (exec[i] == '\\' && i + 1 < exec.size() && AppendStringEscape(exec[i + 1], value))
            ++i;
        else
            value += exec[i];
    }
    std::string& word = scratch;
    word.clear();
    bool quoted = false;
    for (size_t i = 0; i < value.size(); ++i)
    {
        const char c = value[i];
        if (c == '"')
            quoted = !quoted;
        else if (c == '\\' && i + 1 < value.size())
            word += value[++i];
        else if (c == '%' && i + 1 < value.size() && value[i + 1] == '%')
            word += value[++i];
        else if ((c == ' ' || c == '\t') && !quoted)
            break;
        else
            word += c;
    }
    return word;
}
}  // namespace ExecLineQuoting
