#pragma once

// One command of a line as typed: its word and its arguments, cut from the
// front of a token list; later given its command object, validated and run.
// Parsing and validation report faults through one process-wide text.
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "GCLIArgumentMap.h"

class GCLICommand;
class GCLICommandInterpreter;

class GCLIRawCommandRequest
{
public:
    GCLIRawCommandRequest(std::string commandName, GCLIArgumentMap args);
    // Copied only before its command exists; the copy has none.
    GCLIRawCommandRequest(const GCLIRawCommandRequest& other);
    GCLIRawCommandRequest& operator=(const GCLIRawCommandRequest&) = delete;
    virtual ~GCLIRawCommandRequest();

    // The first command at the front of the tokens, which are removed; null
    // for an empty list (no error) or a malformed front (error set, list kept).
    static GCLIRawCommandRequest* ParseCommand(std::vector<std::string>& tokens);
    static std::string GetParseError();
    static void SetParseError(const std::string& text);

    bool ValidateCommand();
    std::string GetValidationErrorString() const;
    // Validates first when the command has no object yet; the interpreter
    // hands in the stream its commands write to.
    void RunCommand(GCLICommandInterpreter& interpreter, std::ostream& out);

    const std::string& GetCommandName() const { return m_commandName; }
    const GCLIArgumentMap& GetArgs() const { return m_args; }
    GCLICommand* GetCommand() const { return m_command.get(); }

private:
    static std::string g_strParseError;

    std::string m_commandName;
    GCLIArgumentMap m_args;
    std::unique_ptr<GCLICommand> m_command;
};
