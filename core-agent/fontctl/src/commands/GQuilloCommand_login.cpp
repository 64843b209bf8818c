#include <ostream>

#include "GCheck.h"
#include "GQuilloCommands.h"
#include "GQuilloPasswordInput.h"
#include "GQuilloRepeatableCommand.h"
#include "GTressoryServerFacade.h"

// Logs a user in to the font server through the agent. The password is read
// from the terminal or stdin unless given as a value, so that it need not
// stand on the command line.
class GQuilloCommand_login : public GQuilloRepeatableCommand
{
public:
    static constexpr const char* kCommandWord = "login";
    static constexpr const char* kEmailArg = "email";
    static constexpr const char* kPasswordArg = "password";
    // The password value that asks for it to be read instead.
    static constexpr const char* kReadPasswordValue = "-";

    explicit GQuilloCommand_login(GCLIArgumentMap args) : GQuilloRepeatableCommand(std::move(args))
    {
        m_identifier = kCommandWord;
    }
    static GCLICommand* CreateInstance(GCLIArgumentMap args) { return new GQuilloCommand_login(std::move(args)); }

    std::string GetDescription() override { return "Logs a user into the tressory server"; }
    GCLICommandValidator* CreateValidator() override
    {
        GCLICommandValidator* validator = GQuilloRepeatableCommand::CreateValidator();
        validator->AddClause(kEmailArg, GCLICommandValidator::kString, GCLICommandValidator::kRequired);
        validator->AddClause(kPasswordArg, GCLICommandValidator::kString, GCLICommandValidator::kOptional);
        return validator;
    }

    // Once per command, so that repetitions do not read again.
    TUInt32 Startup(std::ostream&) override
    {
        if (m_args.DoesArgExist(kPasswordArg) && m_args.GetArgAsString(kPasswordArg) != kReadPasswordValue)
        {
            m_password = m_args.GetArgAsString(kPasswordArg);
            return 0;
        }
        const TUInt32 err = OSReadQuilloPassword(m_password);
        if (err != 0)
            WriteQuilloFailureLine(err, "no password was read: type it at the prompt, give it on stdin, or as "
                                        "password=");
        CHK_ERR(GLogger::kLoggingLevel_Error, "Quillo", err);
        return 0;
    }

    TUInt32 Execute(std::ostream&) override
    {
        const std::string email = m_args.GetArgAsString(kEmailArg);
        GScopedOrchidraFacade scope;
        boost::shared_ptr<GTressoryServerFacade> spFacade;
        CHK_ERR(GLogger::kLoggingLevel_Error, "Quillo", GetQuilloTressoryServerFacade(scope, spFacade));
        std::string storedUUID;
        std::string serverUUID;
        CHK_ERR(GLogger::kLoggingLevel_Error, "Quillo",
                spFacade->LoginTressory(email, m_password, storedUUID, serverUUID));
        return 0;
    }

private:
    std::string m_password;
};

void RegisterQuilloCommand_login()
{
    GCLICommandRegistrar<GQuilloCommand_login>();
}
