#include <ostream>

#include "GCheck.h"
#include "GProcessInfo.h"
#include "GQuilloCommands.h"

class GQuilloCommand_version : public GCLICommand
{
public:
    static constexpr const char* kCommandWord = "version";
    explicit GQuilloCommand_version(GCLIArgumentMap args) : GCLICommand(std::move(args))
    {
        m_identifier = kCommandWord;
    }
    static GCLICommand* CreateInstance(GCLIArgumentMap args) { return new GQuilloCommand_version(std::move(args)); }
    GCLICommandValidator* CreateValidator() override { return new GCLICommandValidator; }

    void Execute(GCLICommandInterpreter& interpreter, std::ostream& out) override
    {
        std::string strAppName;
        const TUInt32 err = GProcessInfo::OSGetCurrentProcessName(strAppName);
        if (err != 0)
        {
            GCheckReportFailure(GLogger::kLoggingLevel_Error, "Quillo", err, __FILE__, __LINE__,
                                "GProcessInfo::OSGetCurrentProcessName(strAppName)");
            out << "An error occurred while reading the version information: " << err << std::endl;
            interpreter.ReportCommandFailure();
            return;
        }
        out << "app: " << strAppName << std::endl << "version: " << kQuilloVersion << std::endl;
    }
    std::string GetDescription() override
    {
        return "Prints out version and buildstamp information for this command line tool.";
    }
};

void RegisterQuilloCommand_version()
{
    GCLICommandRegistrar<GQuilloCommand_version>();
}
