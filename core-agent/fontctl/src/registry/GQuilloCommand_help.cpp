// -help: the commands of the table with their arguments, as the README's
// list shows them. It lives beside the table it reads.
#include <ostream>

#include "GCLICommand.h"
#include "GCLICommandInterpreter.h"
#include "GQuilloCommandRegistration.h"
#include "GQuilloCommands.h"

class GQuilloCommand_help : public GCLICommand
{
public:
    static constexpr const char* kCommandWord = "help";
    explicit GQuilloCommand_help(GCLIArgumentMap args) : GCLICommand(std::move(args))
    {
        m_identifier = kCommandWord;
    }
    static GCLICommand* CreateInstance(GCLIArgumentMap args) { return new GQuilloCommand_help(std::move(args)); }
    GCLICommandValidator* CreateValidator() override { return new GCLICommandValidator; }

    void Execute(GCLICommandInterpreter& interpreter, std::ostream& out) override
    {
        out << "Usage: " << kQuilloUsageLine << std::endl
            << "Arguments: name=type required, (a=type | b=type) one of them required, [name=type] optional; words are "
               "case-insensitive."
            << std::endl
            << std::endl;
        std::vector<std::string> missing;
        for (const SQuilloCommandRow& row : GetQuilloCommandRows(missing))
        {
            const std::string description = row.description.substr(0, row.description.find('\n'));
            out << row.usage << std::endl << "    " << description << std::endl;
        }
        if (!missing.empty())
            interpreter.ReportCommandFailure();
    }
    std::string GetDescription() override { return "Lists the commands with the arguments each takes."; }
};

void RegisterQuilloCommand_help()
{
    GCLICommandRegistrar<GQuilloCommand_help>();
}
