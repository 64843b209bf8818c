/*
 * Implements a command that prints one fixed line and registers it by constructing a temporary
 * registrar, whose constructor does the work; the interpreter and the arguments play no part in
 * its output.
 */
#include <ostream>

#include "GCLICommand.h"

const char* const GCommand_About::kCommandWord = "about";

GCommand_About::GCommand_About(GCLIArgumentMap args) : GCLICommand(std::move(args))
{
    m_identifier = kCommandWord;
}

GCLICommand* GCommand_About::CreateInstance(GCLIArgumentMap args)
{
    return new GCommand_About(std::move(args));
}

void GCommand_About::Execute(GCLICommandInterpreter&, std::ostream& out)
{
    out << "ALL ABOUT CLI." << std::endl;
}

std::string GCommand_About::GetDescription()
{
    return "Result: A message about the people and company who made this application.";
}

void GCommand_About::RegisterKitCommands()
{
    GCLICommandRegistrar<GCommand_About>();
}
