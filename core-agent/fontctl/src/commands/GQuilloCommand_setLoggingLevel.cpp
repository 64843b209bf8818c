#include <ostream>

#include "GAgentConstants.h"
#include "GAgentIF.h"
#include "GKVControlMessages.h"
#include "GQuilloAgentCommand.h"
#include "GQuilloCommands.h"

class GQuilloCommand_setLoggingLevel : public GQuilloAgentCommand
{
public:
    static constexpr const char* kCommandWord = "setLoggingLevel";
    explicit GQuilloCommand_setLoggingLevel(GCLIArgumentMap args) : GQuilloAgentCommand(std::move(args))
    {
        m_identifier = kCommandWord;
    }
    static GCLICommand* CreateInstance(GCLIArgumentMap args)
    {
        return new GQuilloCommand_setLoggingLevel(std::move(args));
    }

    GCLICommandValidator* CreateValidator() override
    {
        GCLICommandValidator* validator = GQuilloAgentCommand::CreateValidator();
        // The words GLogger::StringToLevel reads.
        validator->AddWordClause("level", {"none", "error", "warning", "warn", "info", "debug"},
                                 GCLICommandValidator::kRequired, GCLICommandValidator::kWordsInAnyCase);
        validator->AddClause("logid", GCLICommandValidator::kString, GCLICommandValidator::kOptional);
        return validator;
    }

    void Execute(GCLICommandInterpreter& interpreter, std::ostream& out) override
    {
        const GCLIArgumentMap args = m_args;
        m_logID = args.DoesArgExist("logid") ? args.GetArgAsString("logid")
                                             : std::string(GAgentConstants::kStrLogIdentifier_default);
        m_level = GLogger::StringToLevel(args.GetArgAsString("level"));
        if (m_level == GLogger::kLoggingLevel_Invalid)
        {
            out << "The log level argument is invalid." << std::endl;
            interpreter.ReportCommandFailure();
            return;
        }
        GQuilloAgentCommand::Execute(interpreter, out);
    }

    TUInt32 ExecSendMessage(std::ostream&, GKVMessage& reply) override
    {
        GKVMessage_SetLoggingLevel request(m_level, m_logID);
        return GetAgent().SendMessage(request, reply, GAgentIF::kDefaultReplyTimeoutMS);
    }
    std::string GetDescription() override
    {
        return "Sets the logging level for Typewarden. Level is set to Info by default. Level can be set to Debug, "
               "Info, Warning, or Error.";
    }

private:
    GLogger::LoggingLevel m_level = GLogger::kLoggingLevel_Info;
    std::string m_logID;
};

void RegisterQuilloCommand_setLoggingLevel()
{
    GCLICommandRegistrar<GQuilloCommand_setLoggingLevel>();
}
