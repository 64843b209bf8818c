#include "GQuilloCommands.h"

#include <iostream>

#include "GErrorCodeRegistry.h"

std::ostream& GQuilloCommandInterpreter::PrintHelpMessage(std::ostream& out)
{
    return GCLICommandInterpreter::PrintHelpMessage(out);
}

std::string GQuilloCommandInterpreter::GetAppName()
{
    return "quillo";
}

void ReportQuilloFailure(GCLICommandInterpreter& interpreter, TUInt32 code)
{
    std::cerr << "Error: " << GetNameForErrorCode(code) << " (" << code << ")" << std::endl;
    interpreter.ReportCommandFailure();
}

void RegisterQuilloCommands()
{
    GCommand_About::RegisterKitCommands();
    RegisterQuilloCommand_about();
    RegisterQuilloCommand_activateFonts();
    RegisterQuilloCommand_addFonts();
    RegisterQuilloCommand_activateStaticSets();
    RegisterQuilloCommand_activateWorkgroups();
    RegisterQuilloCommand_deactivateFonts();
    RegisterQuilloCommand_deactivateStaticSets();
    RegisterQuilloCommand_deactivateWorkgroups();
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
