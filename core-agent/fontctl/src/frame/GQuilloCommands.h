#pragma once

// What fontctl's commands share: the tool's interpreter and version, failure
// reports, the facades and the printing of result sets and outcomes.
#include <iosfwd>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "GCLICommand.h"
#include "GCLICommandInterpreter.h"
#include "GOrchidraFacade.h"
#include "GOrchidraIDCheck.h"
#include "GScopedFacade.h"

class GFileSystemSpec;
class GOrchidraDataFacade;
class GTressoryServerFacade;
class GSqliteResultset;

// The tool's version text.
constexpr const char* kQuilloVersion = "4.2.1.500";
// The tool's command line in one line, as -help and a refused line show it.
constexpr const char* kQuilloUsageLine =
    "fontctl [-standalone | -clientserver | -thinclient] -<command> name=value ... [-<command> ...]";

// The tool's interpreter, one per process.
class GQuilloCommandInterpreter : public GCLICommandInterpreter
{
public:
    std::ostream& PrintHelpMessage(std::ostream& out) override;
    std::string GetAppName() override;
    // A command that failed says so on stderr (GQuilloFailureWords).
    void CommandStarting(const GCLIRawCommandRequest& request) override;
    void CommandEnded(const GCLIRawCommandRequest& request, bool succeeded) override;
};

// A failure that the command's own output does not show: the line
// "Error: <name> (<code>)" on stderr (with ": <sentence>" when the agent
// said which id named nothing), and the run's status says so.
void ReportQuilloFailure(GCLICommandInterpreter& interpreter, TUInt32 code);
// What went wrong, in words, where the code alone would not say it: for
// kNotFound the agent's sentence of the last request this thread sent ("no
// set with id 9"), for another code the agent's sentence of the reply that
// failed with it (a full disk and its folder), for a value no message can
// carry or a font server that cannot be reached its sentence; empty
// otherwise.
std::string GetQuilloAgentFault(TUInt32 code);
// The same line with what went wrong, naming the path or argument:
// "Error: <name> (<code>): <detail>" on stderr (no status change).
void WriteQuilloFailureLine(TUInt32 code, const std::string& detail);
// When the code says no agent answered: once per run, the line on stderr
// that says how to start one (the code alone does not), and the sentence
// naming what of the user's would stop that start, if anything does.
void WriteQuilloAgentHint(TUInt32 code);
// Why a start of the agent failed with code, in the sentence the refused
// start gives (naming the folder or file of the user's that stops it).
std::string DescribeQuilloAgentStartFailure(TUInt32 code);
// The line "Error: <name> (<code>)" on out, and the hint above.
void WriteQuilloErrorLine(std::ostream& out, TUInt32 code);

// Why nothing is seen at the path spec names (path, as the user gave it):
// a folder on the way that this user may not enter, where nothing can be
// seen, missing or not (GFileSystem::kFileIsLocked, "permission denied:
// ..."), or nothing there (GFileSystem::kFileNotFound, "no <what> at
// '<path>'"). The code, and the sentence for the failure line.
TUInt32 DescribeQuilloMissingPath(const GFileSystemSpec& spec, const std::string& path, const std::string& what,
                                  std::string& detail);

// A new facade, held by scope, and its data sub-facade; the failing step's
// code, logged.
TUInt32 GetQuilloDataFacade(GScopedOrchidraFacade& scope, boost::shared_ptr<GOrchidraDataFacade>& dataFacade);
// The same for the cloud-server sub-facade.
TUInt32 GetQuilloTressoryServerFacade(GScopedOrchidraFacade& scope, boost::shared_ptr<GTressoryServerFacade>& facade);
// The rows as XML, no line break after them; a cell holding a stored
// built-in name (GBuiltInNames) shows the name a user reads.
void WriteQuilloRows(std::ostream& out, const GSqliteResultset& resultset);
// A result set as the printing commands write it: its XML, then one more
// line break.
void WriteQuilloResultset(std::ostream& out, const GSqliteResultset& resultset);

// The closing line of the commands that report their outcome as one line:
// "Success", or "Error: <name> (<code>)" (and the command fails), with the
// failure line and its words (GetQuilloAgentFault) on stderr where there
// are any.
void WriteQuilloOutcomeLine(GCLICommandInterpreter& interpreter, std::ostream& out, TUInt32 code);

// Whether every id names a row of its kind, the lists checked in order.
// When some do not, the line "Error: CoreErrorCodes::kNotFound (<code>): no
// <kind> with id 4, 9" (of the first such list) goes to stderr and nothing
// is changed: kNotFound is returned, logged once. A failed read of the
// database gives its code.
TUInt32 CheckQuilloIDsExist(const std::vector<SOrchidraIDs>& lists);
// For the commands that report their own failures: true when every id
// names a row; else the command has failed, with the line above or, for a
// failed read, the code's line.
bool RequireQuilloIDs(GCLICommandInterpreter& interpreter, const std::vector<SOrchidraIDs>& lists);
// The same for fonts or sets of a library, or fonts of any library for 0:
// "no font with id 4, 9 in library 2" (or "in any library").
TUInt32 CheckQuilloIDsInLibrary(EOrchidraIDKind kind, TUInt32 workgroupID, const std::vector<TUInt32>& ids);
