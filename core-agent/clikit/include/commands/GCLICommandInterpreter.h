#pragma once

// Parses one command line into requests, validates every one, and only then
// runs them in order, all output to one stream.
#include <iosfwd>
#include <sstream>
#include <string>
#include <vector>

#include "GCLIRawCommandRequest.h"

class GCLICommandInterpreter
{
public:
    GCLICommandInterpreter();
    GCLICommandInterpreter(const GCLICommandInterpreter&) = delete;
    GCLICommandInterpreter& operator=(const GCLICommandInterpreter&) = delete;
    virtual ~GCLICommandInterpreter();

    void InterpretCommands(const std::vector<std::string>& tokens, std::ostream& out);
    void InterpretCommands(const std::vector<std::string>& tokens, std::string& output);
    void InterpretCommands(const std::string& commandLine, std::string& output);
    // Parses and validates the line without running any of it: true when it
    // names at least one command and every command is well formed; else the
    // reason (the lines a run would print) on err. Needs nothing but the
    // registry, so a program can refuse a bad line before it touches a file.
    bool CheckCommands(const std::vector<std::string>& tokens, std::ostream& err);

    bool ParseCommands(const std::vector<std::string>& tokens);
    bool ValidateCommands();
    void RunAllCommands();
    void DestroyCommands();

    void SetDidLastCommandSucceed(bool succeeded) { m_succeeded = succeeded; }
    bool DidLastCommandSucceed() const { return m_succeeded; }

    // How the last line ended, for a program's exit status.
    enum ELineOutcome
    {
        kLineSucceeded,
        kLineRejected,     // a parse or validation error, or no command
        kLineCommandFailed // a command reported failure
    };
    ELineOutcome GetLastLineOutcome() const { return m_outcome; }
    // Commands report their failures here; the line's outcome says so.
    void ReportCommandFailure() { m_anyCommandFailed = true; }

    virtual std::ostream& PrintHelpMessage(std::ostream& out);
    virtual std::string GetAppName();

    // Around each command of a run: a program's interpreter adds what every
    // command's start or end owes the user (fontctl: a failure's words).
    virtual void CommandStarting(const GCLIRawCommandRequest& /*request*/) {}
    virtual void CommandEnded(const GCLIRawCommandRequest& /*request*/, bool /*succeeded*/) {}

    std::ostream& GetCurrentOutputStream() { return *m_out; }

private:
    void InterpretOnCurrentStream(const std::vector<std::string>& tokens);

    bool m_succeeded = true;
    bool m_anyCommandFailed = false;
    ELineOutcome m_outcome = kLineSucceeded;
    std::vector<GCLIRawCommandRequest> m_requests;
    std::ostringstream m_buffer;
    std::ostream* m_out;
};
