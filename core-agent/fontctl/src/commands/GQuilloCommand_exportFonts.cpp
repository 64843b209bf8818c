/*
 * Exports fonts, smart sets or sets of one library to a folder and waits for the agent to finish.
 * A validator of its own refuses a command line that mixes the lists; Execute then reads the
 * arguments, checks the library, opens the font manager facade and starts the task. The printer
 * follows the task and afterwards supplies the result code and fault text for the command's
 * outcome.
 */
#include <iterator>
#include <ostream>
#include <string>

#include <boost/make_shared.hpp>

#include "GCheck.h"
#include "GCLIArgumentMap.h"
#include "GCLIRawCommandRequest.h"
#include "GErrorCodeRegistry.h"
#include "GFontManagerFacade.h"
#include "GQuilloCommands.h"
#include "GQuilloExportFontsTaskProxy.h"
#include "GQuilloRepeatableCommand.h"

namespace
{
// These names must match the kFontIdsArg, kSmartSetIdsArg and kSetIdsArg values of the command
// below; a list missing here would escape the exclusion rule.
const char* const kListArgs[] = {"fontIds", "smartSetIds", "setIds"};

// The agent exports one kind of list at a time: fonts, smart sets or sets.
class GExportFontsValidator : public GCLICommandValidator
{
public:
    // Runs the ordinary clause checks first, so the rule about the lists is applied only to
    // arguments that are valid one by one.
    bool Validate(const GCLIArgumentMap& args) const override
    {
        if (!GCLICommandValidator::Validate(args))
            return false;
        // Counts how many lists are present, not how many ids they hold. With fontIds and setIds
        // given, the sum is 1 + 0 + 1 = 2 and the command is refused.
        int lists = 0;
        for (const char* name : kListArgs)
            lists += args.DoesArgExist(name) ? 1 : 0;
        // No list at all passes as well; Execute then sends three empty vectors and leaves the
        // decision to the agent.
        if (lists <= 1)
            return true;
        // The clause checks know nothing of this rule, so the reason is set by hand before
        // returning false.
        GCLIRawCommandRequest::SetParseError("The parameters 'fontIds', 'smartSetIds' and 'setIds' exclude each "
                                             "other: one export takes fonts, smart sets or sets.");
        return false;
    }
};
} // namespace

// Hands fonts, smart sets and sets of one library to the agent's export; the
// agent decides what the lists add up to.
class GQuilloCommand_exportFonts : public GQuilloRepeatableCommand
{
public:
    static constexpr const char* kCommandWord = "exportFonts";
    static constexpr const char* kPathArg = "path";
    static constexpr const char* kWorkgroupIdArg = "workgroupId";
    static constexpr const char* kFontIdsArg = "fontIds";
    static constexpr const char* kSmartSetIdsArg = "smartSetIds";
    static constexpr const char* kSetIdsArg = "setIds";
    static constexpr const char* kIgnoreUnavailableFontsArg = "ignoreUnavailableFonts";

    explicit GQuilloCommand_exportFonts(GCLIArgumentMap args) : GQuilloRepeatableCommand(std::move(args))
    {
        m_identifier = kCommandWord;
    }
    static GCLICommand* CreateInstance(GCLIArgumentMap args) { return new GQuilloCommand_exportFonts(std::move(args)); }

    GCLICommandValidator* CreateValidator() override
    {
        // Built directly instead of through the base CreateValidator, because the exclusion rule
        // needs the derived Validate. Clauses added to the base method later will not appear here
        // unless they are added too.
        GCLICommandValidator* validator = new GExportFontsValidator;
        validator->AddClause(kPathArg, GCLICommandValidator::kString, GCLICommandValidator::kRequired);
        validator->AddClause(kWorkgroupIdArg, GCLICommandValidator::kPositiveNumber, GCLICommandValidator::kRequired);
        validator->AddClause(kFontIdsArg, GCLICommandValidator::kIdList, GCLICommandValidator::kOptional);
        validator->AddClause(kSmartSetIdsArg, GCLICommandValidator::kIdList, GCLICommandValidator::kOptional);
        validator->AddClause(kSetIdsArg, GCLICommandValidator::kIdList, GCLICommandValidator::kOptional);
        validator->AddClause(kIgnoreUnavailableFontsArg, GCLICommandValidator::kYesOrNo,
                             GCLICommandValidator::kOptional);
        return validator;
    }
    std::string GetDescription() override { return "Exports fonts, smart sets and sets to a destination folder on disk."; }

    TUInt32 Execute(std::ostream& out) override
    {
        // The text as given: the SDK refuses an empty or relative one.
        const std::string destinationFolder = m_args.GetArgAsString(kPathArg);
        const TUInt32 nWorkgroupId = m_args.GetArgAsUInt32(kWorkgroupIdArg);
        // Held by its concrete type because the wait, the result code and the fault text are asked
        // of it at the end; taskProxyPtr is the same object in the form the facade takes.
        const boost::shared_ptr<GQuilloExportFontsTaskProxy> printer =
            boost::make_shared<GQuilloExportFontsTaskProxy>(out);
        const GFontManagerFacade::TTaskProxyPtr taskProxyPtr(printer);
        // Each list stays empty unless its argument was given, so after validation at most one of
        // the three is filled.
        std::vector<TUInt32> vFontIds;
        std::vector<TUInt32> vSmartSetIds;
        std::vector<TUInt32> vSetIds;
        // Without the argument, unavailable fonts are not ignored.
        bool ignoreUnavailableFonts = false;
        if (m_args.DoesArgExist(kFontIdsArg))
            vFontIds = m_args.GetArgAsTUInt32Vector(kFontIdsArg);
        if (m_args.DoesArgExist(kSmartSetIdsArg))
            vSmartSetIds = m_args.GetArgAsTUInt32Vector(kSmartSetIdsArg);
        if (m_args.DoesArgExist(kSetIdsArg))
            vSetIds = m_args.GetArgAsTUInt32Vector(kSetIdsArg);
        if (m_args.DoesArgExist(kIgnoreUnavailableFontsArg))
            ignoreUnavailableFonts = m_args.GetArgAsBool(kIgnoreUnavailableFontsArg);

        // The agent refuses an unknown library with a bare code; 0 is left to it.
        bool known = false;
        // The flag known is read only inside this block, so its starting value of false does not
        // block an export with library 0.
        if (nWorkgroupId != 0)
        {
            CHK_ERR(GLogger::kLoggingLevel_Error, "Quillo",
                    RequireKnownIDs({{kOrchidraID_Library, {nWorkgroupId}}}, known));
            if (!known)
                return 0;
        }
        // The font manager facade is reached in two steps: the scope creates the general facade,
        // which then hands out the font manager one.
        GScopedOrchidraFacade facade;
        boost::shared_ptr<GOrchidraFacade> spOrchidraFacade;
        CHK_ERR(GLogger::kLoggingLevel_Error, "Quillo", facade.CreateInstance(spOrchidraFacade));
        boost::shared_ptr<GFontManagerFacade> spFacade;
        CHK_ERR(GLogger::kLoggingLevel_Error, "Quillo", spOrchidraFacade->GetFontManagerFacade(spFacade));
        CHK_ERR(GLogger::kLoggingLevel_Error, "Quillo",
                spFacade->ExportFonts(vFontIds, vSmartSetIds, vSetIds, destinationFolder, nWorkgroupId, taskProxyPtr,
                                      ignoreUnavailableFonts));
        // The outcome below is taken from the finished task, so this wait must come before it.
        CHK_ERR(GLogger::kLoggingLevel_Error, "Quillo", printer->WaitUntilFinished());
        // The printer has shown the failed task; its words (a full disk and
        // the folder) go where the user looks.
        SetTaskOutcome(printer->GetTaskResultCode(), printer->GetTaskFault());
        return 0;
    }
};

void RegisterQuilloCommand_exportFonts()
{
    GCLICommandRegistrar<GQuilloCommand_exportFonts>();
}
