#include "GQuilloCommandRegistration.h"

#include <memory>

#include "GCLICommand.h"

// Each command's file defines its registration function.
#define FM_QUILLO_COMMAND(word, cls, file) void RegisterQuilloCommand_##word();
#include "GQuilloCommandTable.def"
#undef FM_QUILLO_COMMAND

namespace
{
// The commands that use nothing of the library: a line of only these runs
// without its start (databases opened, the agent asked for its mode), which
// was most of such a run's time.
const char* const kCommandsWithoutLibrary[] = {"about", "version", "help"};
} // namespace

void RegisterQuilloCommands()
{
    GCommand_About::RegisterKitCommands();
#define FM_QUILLO_COMMAND(word, cls, file) RegisterQuilloCommand_##word();
#include "GQuilloCommandTable.def"
#undef FM_QUILLO_COMMAND
}

bool QuilloLineNeedsLibrary(const std::vector<std::string>& tokens)
{
    const GCLICommandRegistry& registry = GCLICommandRegistry::Get();
    bool anyCommand = false;
    for (const std::string& token : tokens)
    {
        // Every other token is an argument of the command before it.
        if (token.empty() || token[0] != '-')
            continue;
        const GCLICommandRegistry::Factory factory = registry.Find(token.substr(1));
        bool withoutLibrary = false;
        for (const char* word : kCommandsWithoutLibrary)
            withoutLibrary = withoutLibrary || (factory != nullptr && factory == registry.Find(word));
        if (!withoutLibrary)
            return true;
        anyCommand = true;
    }
    return !anyCommand;
}

std::vector<SQuilloCommandRow> GetQuilloCommandRows(std::vector<std::string>& missing)
{
    const char* const words[] = {
#define FM_QUILLO_COMMAND(word, cls, file) #word,
#include "GQuilloCommandTable.def"
#undef FM_QUILLO_COMMAND
    };
    std::vector<SQuilloCommandRow> rows;
    missing.clear();
    for (const char* word : words)
    {
        const GCLICommandRegistry::Factory factory = GCLICommandRegistry::Get().Find(word);
        if (factory == nullptr)
        {
            missing.push_back(word);
            continue;
        }
        const std::unique_ptr<GCLICommand> command(factory(GCLIArgumentMap()));
        SQuilloCommandRow row{std::string("-") + word, command->GetDescription()};
        if (GCLICommandValidator* validator = command->GetValidator())
            row.usage += " " + validator->GetUsageString();
        rows.push_back(row);
    }
    return rows;
}
