// fontctl-command-table: fontctl's commands as a Markdown table, one row per
// command in the order of the command table: the command word with the
// arguments its validator takes (the usage line fontctl prints) and the first
// line of its description. The README's list of commands is this output
// (scripts/readme-commands writes it there and checks it).
//
// Exit status: 0, or 1 when a row of the command table is not registered.
#include <iostream>
#include <memory>
#include <string>

#include "GCLICommand.h"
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
    const char* const words[] = {
#define FM_QUILLO_COMMAND(word, cls, file) #word,
#include "GQuilloCommandTable.def"
#undef FM_QUILLO_COMMAND
    };
    std::cout << "| command and arguments | what it does |\n|---|---|\n";
    for (const char* word : words)
    {
        const GCLICommandRegistry::Factory factory = GCLICommandRegistry::Get().Find(word);
        if (factory == nullptr)
        {
            std::cerr << "fontctl-command-table: '" << word << "' is not registered" << std::endl;
            return 1;
        }
        const std::unique_ptr<GCLICommand> command(factory(GCLIArgumentMap()));
        std::string usage = std::string("-") + word;
        if (GCLICommandValidator* validator = command->GetValidator())
            usage += " " + validator->GetUsageString();
        std::cout << "| `" << Cell(usage) << "` | " << Cell(command->GetDescription()) << " |\n";
    }
    return 0;
}
