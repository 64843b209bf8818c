#include <ostream>

#include "GOrchidraConfig.h"
#include "GQuilloCommands.h"

// Changes one configuration value for the rest of the run; the file on disk
// stays as it is.
class GQuilloCommand_setConfigFileSetting : public GCLICommand
{
public:
    static constexpr const char* kCommandWord = "setConfigFileSetting";
    static constexpr const char* kStrArg_name = "name";
    static constexpr const char* kStrArg_value = "value";

    explicit GQuilloCommand_setConfigFileSetting(GCLIArgumentMap args) : GCLICommand(std::move(args))
    {
        m_identifier = kCommandWord;
    }
    static GCLICommand* CreateInstance(GCLIArgumentMap args)
    {
        return new GQuilloCommand_setConfigFileSetting(std::move(args));
    }
    GCLICommandValidator* CreateValidator() override
    {
        GCLICommandValidator* validator = new GCLICommandValidator;
        validator->AddClause(kStrArg_name, GCLICommandValidator::kString, GCLICommandValidator::kRequired);
        validator->AddClause(kStrArg_value, GCLICommandValidator::kString, GCLICommandValidator::kRequired);
        return validator;
    }

    void Execute(GCLICommandInterpreter&, std::ostream& out) override
    {
        const std::string name = m_args.GetArgAsString(kStrArg_name);
        const std::string value = m_args.GetArgAsString(kStrArg_value);
        GOrchidraConfig::SetConfigFileSetting(name, value);
        out << "Set " << name << " to " << value << std::endl;
    }
    std::string GetDescription() override
    {
        return "Set a configuration value for the later commands of this run only; the configuration file and the "
               "running agent keep theirs.";
    }
};

void RegisterQuilloCommand_setConfigFileSetting()
{
    GCLICommandRegistrar<GQuilloCommand_setConfigFileSetting>();
}
