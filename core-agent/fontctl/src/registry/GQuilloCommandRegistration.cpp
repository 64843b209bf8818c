#include "GQuilloCommandRegistration.h"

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
const char* const kCommandsWithoutLibrary[] = {"about", "version"};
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
