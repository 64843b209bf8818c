/*
 * Prints a fixed text about the tool, using neither its arguments nor the agent nor the database.
 */
#include <ostream>

#include "GQuilloCommands.h"

class GQuilloCommand_about : public GCLICommand
{
public:
    static constexpr const char* kCommandWord = "about";
    explicit GQuilloCommand_about(GCLIArgumentMap args) : GCLICommand(std::move(args))
    {
        m_identifier = kCommandWord;
    }
    static GCLICommand* CreateInstance(GCLIArgumentMap args) { return new GQuilloCommand_about(std::move(args)); }
    // A validator with no clauses added: the command declares no arguments of its own.
    GCLICommandValidator* CreateValidator() override { return new GCLICommandValidator; }

    // The interpreter parameter is left unnamed because no step here has a failure to report to
    // it.
    void Execute(GCLICommandInterpreter&, std::ostream& out) override
    {
        out << "Tool to interact with the Typewarden. " << std::endl
            << "Run this tool with the -help command for more information. " << std::endl
            << "Copyright Corvanta. All rights reserved." << std::endl;
    }
    std::string GetDescription() override { return "Prints out a message describing this application."; }
};

void RegisterQuilloCommand_about()
{
    GCLICommandRegistrar<GQuilloCommand_about>();
}
