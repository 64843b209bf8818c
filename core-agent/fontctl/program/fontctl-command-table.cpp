// fontctl-command-table: fontctl's commands as a Markdown table, one row per
// command in the order of the command table: the command word with the
// arguments its validator takes (the usage line fontctl prints) and the first
// line of its description. The README's list of commands is this output
// (scripts/readme-commands writes it there and checks it).
//
// Exit status: 0, or 1 when a row of the command table is not registered.
#include <iostream>
#include <vector>
#include <string>

#include "GQuilloCommandRegistration.h"

namespace
{
// A table cell holds one line, and a bar would end it.
std::string Cell(std::string text)
{
    text = text.substr(0, text.find('\n'));
    std::string cell;
    for (char c : text)
        cell += c == '|' ? std::string("\\|") : std::string(1, c);
    while (!cell.empty() && cell.back() == ' ')
        cell.pop_back();
    return cell;
}
} // namespace

int main()
{
    RegisterQuilloCommands();
    std::vector<std::string> missing;
    const std::vector<SQuilloCommandRow> rows = GetQuilloCommandRows(missing);
    for (const std::string& word : missing)
        std::cerr << "fontctl-command-table: '" << word << "' is not registered" << std::endl;
    if (!missing.empty())
        return 1;
    std::cout << "| command and arguments | what it does |\n|---|---|\n";
    for (const SQuilloCommandRow& row : rows)
        std::cout << "| `" << Cell(row.usage) << "` | " << Cell(row.description) << " |\n";
    return 0;
}
