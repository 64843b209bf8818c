/*
 * Checks the library and the fonts first, and only then starts the deletion as a task whose
 * progress goes to a printer. The flag known links the steps: each check can clear it, and a
 * cleared flag ends the command before the agent is asked to delete.
 */
#include "GQuilloSetTaskCommand.h"

// Takes fonts out of a library and its sets, as an agent task.
class GQuilloCommand_deleteFontsFromWorkgroup : public GQuilloRepeatableCommand
{
public:
    static constexpr const char* kCommandWord = "deleteFontsFromWorkgroup";
    static constexpr const char* kWorkgroupIdArg = "workgroupId";
    static constexpr const char* kFontIdsArg = "fontIds";

    explicit GQuilloCommand_deleteFontsFromWorkgroup(GCLIArgumentMap args) : GQuilloRepeatableCommand(std::move(args))
    {
        m_identifier = kCommandWord;
    }
    static GCLICommand* CreateInstance(GCLIArgumentMap args)
    {
        return new GQuilloCommand_deleteFontsFromWorkgroup(std::move(args));
    }
    GCLICommandValidator* CreateValidator() override
    {
        // Keeps the clauses of the base command and adds two required ones, so Execute can read
        // both arguments without testing that they exist.
        GCLICommandValidator* validator = GQuilloRepeatableCommand::CreateValidator();
        validator->AddClause(kWorkgroupIdArg, GCLICommandValidator::kPositiveNumber, GCLICommandValidator::kRequired);
        validator->AddClause(kFontIdsArg, GCLICommandValidator::kIdList, GCLICommandValidator::kRequired);
        return validator;
    }
    std::string GetDescription() override
    {
        return "Removes fonts from workgroups and their sets.\n"
               "If font does not exist in any other workgroups then font is\n"
               "removed from the vault and database.\n"
               "If any fonts are found to be system fonts then the operation will fail.\n"
               "If deleting fonts from the 'All Server Fonts' Workgroup, then the fonts\n"
               "are permanently deleted from the server, local DB and vault.\n";
    }

    TUInt32 Execute(std::ostream& out) override
    {
        const TUInt32 workgroupID = m_args.GetArgAsUInt32(kWorkgroupIdArg);
        const std::vector<TUInt32> fontIDs = m_args.GetArgAsTUInt32Vector(kFontIdsArg);
        // The agent deletes nothing for ids outside the library (0: every
        // library) and still answers success, so they fail here first.
        bool known = true;
        // 0 stands for no single library, so there is nothing to look up; the font check below
        // still runs with it.
        if (workgroupID != 0)
        {
            CHK_ERR(GLogger::kLoggingLevel_Error, "Quillo",
                    RequireKnownIDs({{kOrchidraID_Library, {workgroupID}}}, known));
        }
        // Fonts are looked up only once the library is known, as an unknown library could hold
        // none of them.
        if (known)
        {
            CHK_ERR(GLogger::kLoggingLevel_Error, "Quillo",
                    RequireFound(CheckQuilloIDsInLibrary(kOrchidraID_Font, workgroupID, fontIDs), known));
        }
        // An unknown ID is not an error code from a call, so 0 is returned; what matters is that
        // the task below is not started.
        if (!known)
            return 0;
        // The lambda borrows fontIDs and workgroupID by reference, so it must not be called after
        // Execute has returned.
        return RunQuilloDataTask(
            *this, out, "deleting fonts from workgroup",
            [&](GOrchidraDataFacade& facade, const GTaskProxy::TProxyPtr& printer) {
                return facade.DeleteFontsFromWorkgroup(fontIDs, workgroupID, printer);
            });
    }
};

void RegisterQuilloCommand_deleteFontsFromWorkgroup()
{
    GCLICommandRegistrar<GQuilloCommand_deleteFontsFromWorkgroup>();
}
