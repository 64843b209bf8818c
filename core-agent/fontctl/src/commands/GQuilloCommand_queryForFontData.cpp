#include <ostream>

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GCLIArgumentMap.h"
#include "GCLIUtils.h"
#include "GFamilyGroupQuery.h"
#include "GFontQuery.h"
#include "GLibXML.h"
#include "GOrchidraDataFacade.h"
#include "GQuilloCommands.h"
#include "GQuilloEnvironment.h"
#include "GQuilloRepeatableCommand.h"
#include "GSqliteResultset.h"
#include "GSystem.h"

namespace
{
const char* const kLogId = "Quillo";

// Prints what a font-query document selects; the document is read once,
// before the repetitions.
template <class TQuery>
class GQuilloQueryCommand : public GQuilloRepeatableCommand
{
public:
    typedef TUInt32 (GOrchidraDataFacade::*TRun)(GSqliteResultset&, TQuery&);

    GQuilloQueryCommand(GCLIArgumentMap args, const char* commandWord, TRun run)
        : GQuilloRepeatableCommand(std::move(args)), m_run(run)
    {
        m_identifier = commandWord;
    }

    GCLICommandValidator* CreateValidator() override
    {
        GCLICommandValidator* validator = new GCLICommandValidator;
        validator->AddClause(GCLICommand::kStrArgName_file, GCLICommandValidator::kString,
                             GCLICommandValidator::kOptional);
        validator->AddClause(GCLICommand::kStrArgName_xml, GCLICommandValidator::kString,
                             GCLICommandValidator::kOptional);
        // The query comes from file= or xml=: a line with neither is refused
        // before any of its commands runs.
        validator->RequireOneOf({GCLICommand::kStrArgName_file, GCLICommand::kStrArgName_xml});
        SetCustomLogProfileHandling(true);
        return validator;
    }

    TUInt32 Startup(std::ostream&) override
    {
        std::string xml;
        std::string problem;
        const TUInt32 err = GCLIUtils::GetXMLTextFromFileOrXMLArg(m_args, xml, GCLICommand::kStrArgName_file,
                                                                  GCLICommand::kStrArgName_xml, problem);
        if (err != 0)
        {
            WriteQuilloFailureLine(err, problem);
            CHK_FAIL(GLogger::kLoggingLevel_Error, kLogId, err);
        }
        GLibXMLDoc doc;
        const TUInt32 parseErr = GLibXML::ParseString(xml, doc, problem);
        if (parseErr != 0)
        {
            WriteQuilloFailureLine(parseErr, QuerySource() + " is not well-formed XML: " + problem);
            CHK_FAIL(GLogger::kLoggingLevel_Error, kLogId, parseErr);
        }
        GLibXMLNode root;
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, doc.GetRootElement(root));
        const TUInt32 queryErr = m_query.SetFromXMLNode(root);
        if (queryErr != 0)
        {
            std::string name;
            (void)root.GetName(name);
            WriteQuilloFailureLine(queryErr, QuerySource() + " is XML, but not a query this command reads (its root "
                                                             "element is <" + name + ">)");
            CHK_FAIL(GLogger::kLoggingLevel_Error, kLogId, queryErr);
        }
        return 0;
    }

    TUInt32 Execute(std::ostream& out) override
    {
        GSqliteResultset rs;
        GScopedOrchidraFacade scope;
        boost::shared_ptr<GOrchidraDataFacade> spFacade;
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GetQuilloDataFacade(scope, spFacade));
        const double t0 = GSystem::OSTimeStamp();
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, ((*spFacade).*m_run)(rs, m_query));
        GQuilloEnvironment::Get().LogProfileMessage(m_identifier + " invocation", t0);
        WriteQuilloResultset(out, rs);
        out << std::endl;
        return 0;
    }

private:
    // Where the query came from, for the sentence of a query refused.
    std::string QuerySource() const
    {
        if (m_args.DoesArgExist(GCLICommand::kStrArgName_file))
            return "the query in '" + m_args.GetArgAsString(GCLICommand::kStrArgName_file) + "'";
        return std::string("the query given as ") + GCLICommand::kStrArgName_xml + "=";
    }

    TRun m_run;
    TQuery m_query;
};

class GQuilloCommand_queryForFontData : public GQuilloQueryCommand<GFontQuery>
{
public:
    static constexpr const char* kCommandWord = "queryForFontData";
    explicit GQuilloCommand_queryForFontData(GCLIArgumentMap args)
        : GQuilloQueryCommand(std::move(args), kCommandWord, &GOrchidraDataFacade::QueryForFontData)
    {
    }
    static GCLICommand* CreateInstance(GCLIArgumentMap args)
    {
        return new GQuilloCommand_queryForFontData(std::move(args));
    }
    std::string GetDescription() override
    {
        return "Queries the metdata cache database for fonts described by the query provided. The font query can "
               "include zero or more workgroups, zero or more smart sets and empty or non-empty quick-search text.";
    }
};

class GQuilloCommand_queryForFamilyGroupData : public GQuilloQueryCommand<GFamilyGroupQuery>
{
public:
    static constexpr const char* kCommandWord = "queryForFamilyGroupData";
    explicit GQuilloCommand_queryForFamilyGroupData(GCLIArgumentMap args)
        : GQuilloQueryCommand(std::move(args), kCommandWord, &GOrchidraDataFacade::QueryForFamilyGroupData)
    {
    }
    static GCLICommand* CreateInstance(GCLIArgumentMap args)
    {
        return new GQuilloCommand_queryForFamilyGroupData(std::move(args));
    }
    std::string GetDescription() override
    {
        return "Queries for family groups containing the fonts described by the font query provided.";
    }
};
} // namespace

void RegisterQuilloCommand_queryForFontData()
{
    GCLICommandRegistrar<GQuilloCommand_queryForFontData>();
}

void RegisterQuilloCommand_queryForFamilyGroupData()
{
    GCLICommandRegistrar<GQuilloCommand_queryForFamilyGroupData>();
}
