/*
 * Turns the command's arguments into a GKinseekerQuery, checks them, runs the query and prints a
 * table. Search does this in order: it fills the query, makes sure that the ids exist and that the
 * font is in the index, and only then searches and calls PrintResults. A failure comes back as an
 * error code plus a flag that tells whether the user has already seen a message, and Execute uses
 * the flag to avoid a second one. One table of workgroup type words serves both the validator and
 * the parser.
 */
#include <iomanip>
#include <set>
#include <map>
#include <ostream>

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GCLICommandInterpreter.h"
#include "GFileSystemSpec.h"
#include "GFontWorkgroupTableDef.h"
#include "GKSBucket.h"
#include "GKSDiskManager.h"
#include "GKinseekerQuery.h"
#include "GOrchidraDataFacade.h"
#include "GQuilloCommands.h"
#include "GStringUtils.h"

namespace
{
const char* const kLogId = "Quillo";

struct SWorkgroupTypeWord
{
    const char* word;
    EWorkgroupType type;
};
// Words must be in lower case, since StringToWorkgroupType lowers its input and then compares
// exactly; an entry with a capital letter would not match. CreateValidator builds its list from
// the same table, so a new row is both accepted and understood.
const SWorkgroupTypeWord kWorkgroupTypeWords[] = {{"allserverfonts", kWorkgroupType_AllServerFonts},
                                                  {"global", kWorkgroupType_Global},
                                                  {"personal", kWorkgroupType_Personal},
                                                  {"localpersonal", kWorkgroupType_LocalPersonal},
                                                  {"system", kWorkgroupType_System}};

// LocalPersonal becomes localpersonal and gives kWorkgroupType_LocalPersonal. An unlisted word
// fails with kInvalidParam and leaves type as the caller set it.
TUInt32 StringToWorkgroupType(const std::string& text, EWorkgroupType& type)
{
    const std::string lower = GStringUtils::OSToLowerCase(text);
    for (const SWorkgroupTypeWord& entry : kWorkgroupTypeWords)
    {
        if (lower == entry.word)
        {
            type = entry.type;
            return 0;
        }
    }
    CHK_FAIL(GLogger::kLoggingLevel_Error, kLogId, CoreErrorCodes::kInvalidParam);
}
} // namespace

// Searches one library, or the libraries of one type, for fonts whose glyphs
// of the given characters look like the search font's, in this process, and
// prints the matches from the most relevant down.
class GQuilloCommand_kinseeker : public GCLICommand
{
public:
    static constexpr const char* kCommandWord = "kinseeker";
    static constexpr const char* kSearchFontIDArg = "fontID";
    static constexpr const char* kSearchWorkgroupIDArg = "workgroupID";
    static constexpr const char* kSearchWorkgroupTypeArg = "workgroupType";
    static constexpr const char* kCodepointsArg = "codepoints";
    static constexpr const char* kMinRelevancyPercentArg = "minRelevance";

    explicit GQuilloCommand_kinseeker(GCLIArgumentMap args) : GCLICommand(std::move(args))
    {
        m_identifier = kCommandWord;
    }
    static GCLICommand* CreateInstance(GCLIArgumentMap args) { return new GQuilloCommand_kinseeker(std::move(args)); }

    void Execute(GCLICommandInterpreter& interpreter, std::ostream& out) override
    {
        bool reported = false;
        const TUInt32 err = Search(out, reported);
        if (err == 0)
            return;
        // With reported set, the user has been given the reason, so only the failure itself is
        // passed on; otherwise ReportQuilloFailure gets the code as well.
        if (reported)
            interpreter.ReportCommandFailure();
        else
            ReportQuilloFailure(interpreter, err);
    }
    std::string GetDescription() override
    {
        return "Perform a Kinseeker search for fonts similar to the candidate font.";
    }
    GCLICommandValidator* CreateValidator() override
    {
        GCLICommandValidator* validator = new GCLICommandValidator;
        validator->AddClause(kSearchFontIDArg, GCLICommandValidator::kIdNumber, GCLICommandValidator::kRequired);
        validator->AddClause(kSearchWorkgroupIDArg, GCLICommandValidator::kPositiveNumber,
                             GCLICommandValidator::kOptional);
        std::vector<std::string> typeWords;
        for (const SWorkgroupTypeWord& entry : kWorkgroupTypeWords)
            typeWords.push_back(entry.word);
        validator->AddWordClause(kSearchWorkgroupTypeArg, typeWords, GCLICommandValidator::kOptional,
                                 GCLICommandValidator::kWordsInAnyCase);
        validator->AddClause(kCodepointsArg, GCLICommandValidator::kString, GCLICommandValidator::kRequired);
        validator->AddClause(kMinRelevancyPercentArg, GCLICommandValidator::kPositiveNumber,
                             GCLICommandValidator::kOptional);
        // The search needs the libraries it looks in, checked with the line.
        validator->RequireOneOf({kSearchWorkgroupIDArg, kSearchWorkgroupTypeArg});
        return validator;
    }

private:
    // reported: the failure is already on the output.
    TUInt32 Search(std::ostream& out, bool& reported)
    {
        GKinseekerQuery query;
        GKinseekerQuery::TResults results;
        GScopedOrchidraFacade scope;
        boost::shared_ptr<GOrchidraDataFacade> spFacade;
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GetQuilloDataFacade(scope, spFacade));
        // The query is filled first because the checks below read the ids back from it.
        query.SetSearchFontID(m_args.GetArgAsUInt32(kSearchFontIDArg));
        query.SetCodepointString(m_args.GetArgAsString(kCodepointsArg));
        // A workgroup id takes precedence: when it is given, the type argument is not read.
        if (m_args.DoesArgExist(kSearchWorkgroupIDArg))
        {
            query.SetSearchWorkgroupID(m_args.GetArgAsUInt32(kSearchWorkgroupIDArg));
        }
        else
        {
            EWorkgroupType type = kWorkgroupType_Unknown;
            CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
                    StringToWorkgroupType(m_args.GetArgAsString(kSearchWorkgroupTypeArg), type));
            query.SetSearchWorkgroupType(type);
        }
        // An unknown font, or one the agent has not drawn yet, would compare
        // as blank glyphs and "match" every font of the library.
        std::vector<SOrchidraIDs> asked = {{kOrchidraID_Font, {query.GetSearchFontID()}}};
        // A search by type names no library id, so only the font is checked then.
        if (m_args.DoesArgExist(kSearchWorkgroupIDArg))
            asked.push_back({kOrchidraID_Library, {query.GetSearchWorkgroupID()}});
        const TUInt32 known = CheckQuilloIDsExist(asked);
        // Set before CHK_ERR can return. Not found counts as already told to the user, while other
        // codes still need a message from Execute.
        reported = known == CoreErrorCodes::kNotFound;
        CHK_ERR(GLogger::kLoggingLevel_Info, kLogId, known);
        bool indexed = false;
        // Existing is not enough: a font can be in the database and not yet in the index.
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, IsIndexed(query.GetSearchFontID(), indexed));
        if (!indexed)
        {
            WriteQuilloFailureLine(CoreErrorCodes::kNotFound,
                                   "the font with id " + std::to_string(query.GetSearchFontID()) +
                                       " is not indexed yet; the agent indexes added fonts in the background");
            reported = true;
            CHK_FAIL(GLogger::kLoggingLevel_Info, kLogId, CoreErrorCodes::kNotFound);
        }
        // Without the argument the query keeps the minimum it was made with; 75 is passed on as
        // 75.0.
        if (m_args.DoesArgExist(kMinRelevancyPercentArg))
            query.SetMinRelevancyPercent(static_cast<double>(m_args.GetArgAsUInt32(kMinRelevancyPercentArg)));
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, spFacade->FindKinseekerResults(query, results));
        PrintResults(results, out);
        return CoreErrorCodes::kSuccess;
    }

    // Whether the index holds the font: its bucket lists every font drawn.
    static TUInt32 IsIndexed(TUInt32 fontID, bool& indexed)
    {
        // The font id gives a bucket number, the number a folder, and the folder a set of font
        // ids, so one bucket is read and not the whole index. The result is written only if both
        // calls succeed.
        GKSDiskManager& disk = GKSDiskManager::GetSharedInstance();
        GFileSystemSpec folder;
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
                disk.GetBucketFolderSpec(disk.GetBucketNumberForFont(fontID), folder));
        std::set<TUInt32> fontIDs;
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GKSBucket::FastGetBucketFontIDs(folder, fontIDs));
        indexed = fontIDs.count(fontID) != 0;
        return 0;
    }

    static void PrintResults(const GKinseekerQuery::TResults& results, std::ostream& out)
    {
        if (results.empty())
        {
            out << "No results" << std::endl;
            return;
        }
        // One flush at the end: a large library's matches are thousands of lines.
        out << "    Relevance    |  Font ID  \n";
        out << "-----------------------------\n";
        out << std::fixed << std::setprecision(2);
        // The walk goes backwards because the highest relevance stands last. A result of 97.5 for
        // font 42 prints as 97.50 and 42, right-aligned in 15 and 9 places; with the blank on each
        // side, the first field fills the 17 places the heading has before its bar. setw holds for
        // one value only and is repeated, while fixed and setprecision stay in force.
        for (auto it = results.rbegin(); it != results.rend(); ++it)
            out << " " << std::setw(15) << it->first << " | " << std::setw(9) << it->second << '\n';
        out << std::flush;
    }
};

void RegisterQuilloCommand_kinseeker()
{
    GCLICommandRegistrar<GQuilloCommand_kinseeker>();
}
