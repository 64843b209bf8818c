#pragma once

// The base of the commands that work in-process: per-run options, an optional
// start-up and clean-up, the work repeated as the environment asks, and one
// failure report when the work fails.
#include <iosfwd>
#include <string>
#include <vector>

#include "GCLICommand.h"
#include "GQuilloCommands.h"

class GQuilloRepeatableCommand : public GCLICommand
{
public:
    explicit GQuilloRepeatableCommand(GCLIArgumentMap args);

    void Execute(GCLICommandInterpreter& interpreter, std::ostream& out) override;
    GCLICommandValidator* CreateValidator() override;

    virtual TUInt32 Startup(std::ostream& out);
    virtual void Cleanup(std::ostream& out);
    virtual TUInt32 Execute(std::ostream& out) = 0;

    void SetCustomLogProfileHandling(bool custom) { m_customProfile = custom; }
    // The work ended and printed its outcome, but that outcome is a failure
    // (a task the agent failed): the command fails without the error block.
    void SetOutcomeFailed() { m_outcomeFailed = true; }
    // The same for a task that failed with code (0: it did not): its words
    // (a full disk and the folder), where the agent gave more than the
    // code's name, go to stderr as the failure line.
    void SetTaskOutcome(TUInt32 code, const std::string& fault);
    // CheckQuilloIDsExist: known tells whether every id names a row; when
    // one does not, its line is on stderr and the command's outcome failed,
    // so the caller returns 0 without doing anything. A failed read gives
    // its code.
    TUInt32 RequireKnownIDs(const std::vector<SOrchidraIDs>& lists, bool& known);
    // The same for the code of another such check (CheckQuilloIDsInLibrary).
    TUInt32 RequireFound(TUInt32 checked, bool& known);

    // The block both command bases print for a failed command.
    static void WriteFailureReport(std::ostream& out, const std::string& identifier, TUInt32 code);

private:
    bool m_customProfile = false;
    bool m_outcomeFailed = false;
};
