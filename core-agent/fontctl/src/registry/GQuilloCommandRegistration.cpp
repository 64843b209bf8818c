#include "GQuilloCommandRegistration.h"

#include "GCLICommand.h"

// Each command's file defines its registration function.
#define FM_QUILLO_COMMAND(word, cls, file) void RegisterQuilloCommand_##word();
#include "GQuilloCommandTable.def"
#undef FM_QUILLO_COMMAND

void RegisterQuilloCommands()
{
    GCommand_About::RegisterKitCommands();
#define FM_QUILLO_COMMAND(word, cls, file) RegisterQuilloCommand_##word();
#include "GQuilloCommandTable.def"
#undef FM_QUILLO_COMMAND
}
