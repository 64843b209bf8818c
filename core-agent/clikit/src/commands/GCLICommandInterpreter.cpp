/*
 * Takes a line through parse, validate, run and destroy, so that no command runs unless the whole
 * line is well formed. Output goes through m_out, which points at the internal buffer except while
 * a caller's stream is lent to it. Parse faults arrive in a process-wide text that must be printed
 * and cleared here, since a leftover would make the next line fail. RunAllCommands combines the
 * commands' failure reports into the outcome of the line.
 */
#include "GCLICommandInterpreter.h"

#include <iostream>
#include <memory>

#include "GCLIUtils.h"

namespace
{
const char* const kNoCommandsLine = "ERROR: Didn't find any commands to execute. ";
} // namespace

GCLICommandInterpreter::GCLICommandInterpreter() : m_out(&m_buffer) {}

GCLICommandInterpreter::~GCLICommandInterpreter() = default;

void GCLICommandInterpreter::InterpretOnCurrentStream(const std::vector<std::string>& tokens)
{
    m_anyCommandFailed = false;
    // Rejected is the starting point: only RunAllCommands changes it, so a parse error, a
    // validation error or an empty line leaves it standing.
    m_outcome = kLineRejected;
    // The result is not needed: a failed parse leaves no requests, so validation passes and
    // RunAllCommands prints the no-commands line without touching the outcome.
    ParseCommands(tokens);
    if (ValidateCommands())
        RunAllCommands();
    DestroyCommands();
}

void GCLICommandInterpreter::InterpretCommands(const std::vector<std::string>& tokens, std::ostream& out)
{
    m_out = &out;
    InterpretOnCurrentStream(tokens);
    // Back to the own buffer, so that no pointer to the caller's stream is kept.
    m_out = &m_buffer;
}

void GCLICommandInterpreter::InterpretCommands(const std::vector<std::string>& tokens, std::string& output)
{
    InterpretOnCurrentStream(tokens);
    output = m_buffer.str();
    // str("") drops the text, which would otherwise start the next line's output; clear() resets
    // the stream's error flags.
    m_buffer.str("");
    m_buffer.clear();
}

void GCLICommandInterpreter::InterpretCommands(const std::string& commandLine, std::string& output)
{
    InterpretCommands(GCLIUtils::SplitCommandLine(commandLine), output);
}

bool GCLICommandInterpreter::CheckCommands(const std::vector<std::string>& tokens, std::ostream& err)
{
    // Parsing and validation print to m_out, so it is pointed at err for the check and put back
    // afterwards.
    std::ostream* const out = m_out;
    m_out = &err;
    bool ok = ParseCommands(tokens) && ValidateCommands();
    // An empty token list parses and validates without error, so it has to be refused separately.
    if (ok && m_requests.empty())
    {
        err << kNoCommandsLine << std::endl;
        ok = false;
    }
    DestroyCommands();
    m_out = out;
    return ok;
}

bool GCLICommandInterpreter::ParseCommands(const std::vector<std::string>& tokens)
{
    // An error text that is already set stops parsing before it begins; it is printed and cleared
    // below.
    bool ok = GCLIRawCommandRequest::GetParseError().empty();
    if (ok)
    {
        std::vector<std::string> remaining = tokens;
        while (!remaining.empty())
        {
            std::unique_ptr<GCLIRawCommandRequest> request(GCLIRawCommandRequest::ParseCommand(remaining));
            if (!request)
            {
                ok = false;
                break;
            }
            // The copy is made before validation creates the command object, as the request's copy
            // constructor demands.
            m_requests.push_back(*request);
        }
    }
    const std::string error = GCLIRawCommandRequest::GetParseError();
    if (!error.empty())
    {
        *m_out << "ERROR: " << error << std::endl;
        GCLIRawCommandRequest::SetParseError("");
    }
    // One malformed command discards those already parsed before it.
    if (!ok)
        DestroyCommands();
    return ok;
}

bool GCLICommandInterpreter::ValidateCommands()
{
    for (GCLIRawCommandRequest& request : m_requests)
    {
        if (!request.ValidateCommand())
        {
            *m_out << request.GetValidationErrorString();
            GCLIRawCommandRequest::SetParseError("");
            // This empties the vector the loop is walking, so the return must follow directly.
            DestroyCommands();
            return false;
        }
    }
    return true;
}

void GCLICommandInterpreter::RunAllCommands()
{
    if (m_requests.empty())
    {
        *m_out << kNoCommandsLine << std::endl << std::endl;
        return;
    }
    try
    {
        for (GCLIRawCommandRequest& request : m_requests)
        {
            // Whether this command failed, apart from those before it.
            const bool earlierFailed = m_anyCommandFailed;
            m_anyCommandFailed = false;
            SetDidLastCommandSucceed(true);
            CommandStarting(request);
            request.RunCommand(*this, GetCurrentOutputStream());
            // A command can fail in two ways: through ReportCommandFailure or by setting the
            // success flag to false. Neither stops the commands after it.
            const bool failed = m_anyCommandFailed || !DidLastCommandSucceed();
            CommandEnded(request, !failed);
            // Merges the earlier state back in, so a success after a failure still leaves the line
            // failed.
            m_anyCommandFailed = earlierFailed || failed;
        }
        m_outcome = m_anyCommandFailed ? kLineCommandFailed : kLineSucceeded;
    }
    catch (...)
    {
        // An exception skips the remaining commands and the CommandEnded call of the one that
        // threw. It goes no further, so the caller still destroys the requests.
        m_outcome = kLineCommandFailed;
        std::cerr << "Something threw an exception of an unknown type. Aborting..." << std::endl;
    }
}

void GCLICommandInterpreter::DestroyCommands()
{
    m_requests.clear();
}

std::ostream& GCLICommandInterpreter::PrintHelpMessage(std::ostream& out)
{
    out << "Type 'help command=<command name>' for help on a specific command." << std::endl
        << "Type 'commands' for a list of all the commands." << std::endl
        << "Commands are case-insensitive." << std::endl;
    return out;
}

std::string GCLICommandInterpreter::GetAppName()
{
    return "";
}
