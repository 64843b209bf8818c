/*
 * Looks up rows by id and prints them, for fonts and for family groups. One base class does all
 * the work; the two commands differ only in what they pass to its constructor: the command word,
 * the argument name, the default columns, the facade method and when to log the time. Execute
 * settles the columns, reads through the stored method pointer, logs the time and then prints.
 */
#include <ostream>

#include "GCheck.h"
#include "GOrchidraDataFacade.h"
#include "GQuilloCommands.h"
#include "GQuilloEnvironment.h"
#include "GQuilloRepeatableCommand.h"
#include "GResultSpecVectorXMLParser.h"
#include "GSqliteResultset.h"
#include "GSystem.h"

namespace
{
const char* const kLogId = "Quillo";
const char* const kstrResultSpecFileArg = "result-spec-file";

// Prints rows of the font database chosen by id, in the default columns of
// their kind or those of a result-spec file.
class GQuilloByIDsCommand : public GQuilloRepeatableCommand
{
public:
    typedef GResultSpecVectorXMLParser::TColumnSpecs (*TDefaultColumns)();
    // Any facade read used here must have exactly this signature, since Execute calls it without
    // knowing which one it is.
    typedef TUInt32 (GOrchidraDataFacade::*TRead)(GSqliteResultset&, const GOrchidraDataFacade::TIdVector&,
                                                 const GOrchidraDataFacade::TColumnSpecs&);

    // Keeps the differences between the commands as data, so a further lookup by id needs only a
    // small subclass and its registration.
    GQuilloByIDsCommand(GCLIArgumentMap args, const char* commandWord, const char* idsArg,
                        TDefaultColumns defaultColumns, TRead read, bool profileFailures)
        : GQuilloRepeatableCommand(std::move(args)), m_idsArg(idsArg), m_defaultColumns(defaultColumns),
          m_read(read), m_profileFailures(profileFailures)
    {
        m_identifier = commandWord;
    }

    GCLICommandValidator* CreateValidator() override
    {
        GCLICommandValidator* validator = GQuilloRepeatableCommand::CreateValidator();
        validator->AddClause(m_idsArg, GCLICommandValidator::kIdList, GCLICommandValidator::kRequired);
        validator->AddClause(kstrResultSpecFileArg, GCLICommandValidator::kString, GCLICommandValidator::kOptional);
        // Set while the validator is built, before Execute runs, because Execute logs its own
        // profile message.
        SetCustomLogProfileHandling(true);
        return validator;
    }

    TUInt32 Execute(std::ostream& out) override
    {
        const GOrchidraDataFacade::TIdVector ids = m_args.GetArgAsTUInt32Vector(m_idsArg);
        // The default columns are loaded first and handed to ReadQuilloResultSpecArg, so they
        // stand when no result-spec file is given.
        GResultSpecVectorXMLParser::TColumnSpecs columns = m_defaultColumns();
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, ReadQuilloResultSpecArg(m_args, columns));
        // The clock starts after the column choice and stops before printing, so the logged time
        // covers opening the facade and the read itself.
        const double t0 = GSystem::OSTimeStamp();
        GSqliteResultset rs;
        GScopedOrchidraFacade scope;
        boost::shared_ptr<GOrchidraDataFacade> spFacade;
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GetQuilloDataFacade(scope, spFacade));
        // Calls the stored member function on the facade. The code is kept in err instead of being
        // checked at once, so that the profile message can still be logged for a failed read.
        const TUInt32 err = ((*spFacade).*m_read)(rs, ids, columns);
        // A successful read is logged for both commands; a failed one only for getFontDataByIDs,
        // which passes true. A failure to open the facade returns earlier and logs no time.
        if (err == 0 || m_profileFailures)
            GQuilloEnvironment::Get().LogProfileMessage(m_identifier + " invocation", t0);
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, err);
        WriteQuilloResultset(out, rs);
        return 0;
    }

private:
    // Not owned: the pointer must outlive the command, which holds for the string literals passed
    // below.
    const char* m_idsArg;
    TDefaultColumns m_defaultColumns;
    TRead m_read;
    bool m_profileFailures;
};

class GQuilloCommand_getFontDataByIDs : public GQuilloByIDsCommand
{
public:
    static constexpr const char* kCommandWord = "getFontDataByIDs";
    explicit GQuilloCommand_getFontDataByIDs(GCLIArgumentMap args)
        : GQuilloByIDsCommand(std::move(args), kCommandWord, "font-IDs",
                              &GResultSpecVectorXMLParser::GetDefaultFontColumnSpecs,
                              &GOrchidraDataFacade::GetFontDataByIDs, true)
    {
    }
    static GCLICommand* CreateInstance(GCLIArgumentMap args)
    {
        return new GQuilloCommand_getFontDataByIDs(std::move(args));
    }
    std::string GetDescription() override { return "Prints information about the requested fonts."; }
};

class GQuilloCommand_getFamilyGroupDataByIDs : public GQuilloByIDsCommand
{
public:
    static constexpr const char* kCommandWord = "getFamilyGroupDataByIDs";
    // The final false limits the profile message to successful reads, unlike the font command
    // above.
    explicit GQuilloCommand_getFamilyGroupDataByIDs(GCLIArgumentMap args)
        : GQuilloByIDsCommand(std::move(args), kCommandWord, "familyGroupIDs",
                              &GResultSpecVectorXMLParser::GetDefaultFamilyGroupColumnSpecs,
                              &GOrchidraDataFacade::GetFamilyGroupDataByIDs, false)
    {
    }
    static GCLICommand* CreateInstance(GCLIArgumentMap args)
    {
        return new GQuilloCommand_getFamilyGroupDataByIDs(std::move(args));
    }
    std::string GetDescription() override { return "Prints information about the requested family groups."; }
};
} // namespace

void RegisterQuilloCommand_getFontDataByIDs()
{
    GCLICommandRegistrar<GQuilloCommand_getFontDataByIDs>();
}

// The second command of this pair needs its own registration, as each function registers just one
// class.
void RegisterQuilloCommand_getFamilyGroupDataByIDs()
{
    GCLICommandRegistrar<GQuilloCommand_getFamilyGroupDataByIDs>();
}
