/*
 * Supplies the defaults a command inherits and the registry that maps lower-cased words to
 * factories. Validate obtains the validator through GetValidator, which creates and keeps it on
 * first use, and passes it the command's own arguments.
 */
#include "GCLICommand.h"

#include <ostream>

#include "GStringUtils.h"

const char* const GCLICommand::kStrArgName_file = "file";
const char* const GCLICommand::kStrArgName_xml = "xml";
const char* const GCLICommand::kStrArgName_verbose = "verbose";

GCLICommand::GCLICommand(GCLIArgumentMap args) : m_args(std::move(args)) {}

GCLICommand::~GCLICommand() = default;

std::string GCLICommand::GetDescription()
{
    return "No description available.";
}

std::string GCLICommand::GetInstanceIdentifier()
{
    return m_identifier;
}

bool GCLICommand::IsDeprecated()
{
    return false;
}

GCLICommandValidator* GCLICommand::CreateValidator()
{
    return nullptr;
}

GCLICommandValidator* GCLICommand::GetValidator()
{
    // A null from CreateValidator is not remembered, so for such a command it is called again each
    // time.
    if (!m_validator)
        m_validator.reset(CreateValidator());
    return m_validator.get();
}

bool GCLICommand::Validate()
{
    GCLICommandValidator* validator = GetValidator();
    return validator == nullptr || validator->Validate(m_args);
}

GCLICommandRegistry& GCLICommandRegistry::Get()
{
    // Built on the first call, so registrations made during static initialisation find it ready
    // whatever their order.
    static GCLICommandRegistry registry;
    return registry;
}

void GCLICommandRegistry::Register(const std::string& word, Factory factory)
{
    m_factories[GStringUtils::OSToLowerCase(word)] = factory;
}

GCLICommandRegistry::Factory GCLICommandRegistry::Find(const std::string& word) const
{
    const auto found = m_factories.find(GStringUtils::OSToLowerCase(word));
    // Null means that no command has this word, so the caller must test before calling.
    return found == m_factories.end() ? nullptr : found->second;
}
