#include "GQuilloCommands.h"

std::ostream& GQuilloCommandInterpreter::PrintHelpMessage(std::ostream& out)
{
    return GCLICommandInterpreter::PrintHelpMessage(out);
}

std::string GQuilloCommandInterpreter::GetAppName()
{
    return "quillo";
}

void RegisterQuilloCommands()
{
    GCommand_About::RegisterKitCommands();
    RegisterQuilloCommand_about();
    RegisterQuilloCommand_getAgentProductMode();
    RegisterQuilloCommand_getSchemaVersion();
    RegisterQuilloCommand_handshake();
    RegisterQuilloCommand_setConfigFileSetting();
    RegisterQuilloCommand_setLoggingLevel();
    RegisterQuilloCommand_shutdown();
    RegisterQuilloCommand_sql();
    RegisterQuilloCommand_top();
    RegisterQuilloCommand_version();
}
