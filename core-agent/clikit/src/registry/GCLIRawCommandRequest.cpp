/*
 * Turns the tokens of a command line into requests, one command per ParseCommand call, and carries
 * a request through validation to execution. ParseCommand takes a leading '-word' and the
 * 'Argument=Value' tokens after it off the front of the caller's list, so repeated calls walk
 * along the line. ValidateCommand builds the command from the registered factory, and RunCommand
 * falls back on it when no command has been built yet. Faults travel through one static text
 * shared by all requests, which GetValidationErrorString later reads.
 */
#include "GCLIRawCommandRequest.h"

#include <sstream>

#include "GCLICommand.h"

std::string GCLIRawCommandRequest::g_strParseError;

namespace
{
std::string FormatFault(const char* what, const std::string& token, const std::string& name)
{
    return std::string(what) + " (in '" + token + "') while parsing command '-" + name +
           "'. All arguments must be in the format 'Argument=Value'";
}
// The refusal of a command token no command answers to, quoted as typed,
// dash and all; the double-dash form of a known command points to it.
std::string UnknownCommandText(const std::string& token)
{
    // '--plain' gives 'plain', which can be looked up; '---plain' gives '-plain', which the next
    // test turns away, so it gets no hint.
    const std::string word = token.size() > 2 && token[1] == '-' ? token.substr(2) : std::string();
    if (!word.empty() && word[0] != '-' && GCLICommandRegistry::Get().Find(word) != nullptr)
        return "'" + token + "' is not a command word; did you mean -" + word + "?";
    return "'" + token + "' is not a valid command";
}
} // namespace

GCLIRawCommandRequest::GCLIRawCommandRequest(std::string commandName, GCLIArgumentMap args)
    : m_commandName(std::move(commandName)), m_args(std::move(args))
{
}

// m_command is left empty in the copy, so the copy builds its own command when it is first
// validated.
GCLIRawCommandRequest::GCLIRawCommandRequest(const GCLIRawCommandRequest& other)
    : m_commandName(other.m_commandName), m_args(other.m_args)
{
}

GCLIRawCommandRequest::~GCLIRawCommandRequest() = default;

std::string GCLIRawCommandRequest::GetParseError()
{
    return g_strParseError;
}

void GCLIRawCommandRequest::SetParseError(const std::string& text)
{
    g_strParseError = text;
}

GCLIRawCommandRequest* GCLIRawCommandRequest::ParseCommand(std::vector<std::string>& tokens)
{
    SetParseError("");
    if (tokens.empty())
        return nullptr;
    const std::string& first = tokens.front();
    if (first.empty() || first[0] != '-')
    {
        SetParseError("expected command; found '" + first + "'");
        return nullptr;
    }
    const std::string name = first.substr(1);
    if (GCLICommandRegistry::Get().Find(name) == nullptr)
    {
        SetParseError(UnknownCommandText(first));
        return nullptr;
    }
    GCLIArgumentMap args;
    size_t next = 1;
    for (; next < tokens.size(); ++next)
    {
        const std::string& token = tokens[next];
        // Only a leading dash starts the next command: 'x=-1' is still an argument of this one.
        if (!token.empty() && token[0] == '-')
            break;
        // The first '=' splits the token, so 'a=b=c' sets 'a' to 'b=c'.
        const std::string::size_type equals = token.find('=');
        if (equals == std::string::npos)
        {
            SetParseError(FormatFault("Incorrect format", token, name));
            return nullptr;
        }
        if (equals == 0)
        {
            SetParseError(FormatFault("Missing Argument", token, name));
            return nullptr;
        }
        if (equals + 1 == token.size())
        {
            SetParseError(FormatFault("Missing Value", token, name));
            return nullptr;
        }
        args.SetArg(token.substr(0, equals), token.substr(equals + 1));
    }
    auto* request = new GCLIRawCommandRequest(name, std::move(args));
    // Erasing comes last, so a refused line leaves the caller's tokens as they were. With {-plain,
    // k=v, -about}, next is 2 and '-about' remains for the following call.
    tokens.erase(tokens.begin(), tokens.begin() + static_cast<std::ptrdiff_t>(next));
    return request;
}

bool GCLIRawCommandRequest::ValidateCommand()
{
    // The command is built once and kept, so validation, the usage report and the run work on the
    // same object.
    if (!m_command)
    {
        const GCLICommandRegistry::Factory factory = GCLICommandRegistry::Get().Find(m_commandName);
        if (factory == nullptr)
            return false;
        m_command.reset(factory(m_args));
    }
    return m_command->Validate();
}

std::string GCLIRawCommandRequest::GetValidationErrorString() const
{
    std::ostringstream report;
    // The usage needs a built command; without one, or without a fault text, only the general
    // message can be given.
    if (!g_strParseError.empty() && m_command)
    {
        report << "ERROR : " << g_strParseError << "\n"
               << "Usage : -" << m_command->GetInstanceIdentifier() << " ";
        if (GCLICommandValidator* validator = m_command->GetValidator())
            report << validator->GetUsageString() << std::endl;
    }
    else
    {
        report << "ERROR : Unknown validation error" << std::endl;
    }
    return report.str();
}

void GCLIRawCommandRequest::RunCommand(GCLICommandInterpreter& interpreter, std::ostream& out)
{
    if (!m_command)
        ValidateCommand();
    if (m_command)
        m_command->Execute(interpreter, out);
}
