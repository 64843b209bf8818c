/*
 * Moves fonts between containers, each of which is a set or a workgroup. Execute reads the
 * arguments into locals and hands RunQuilloDataTask a function that, given a facade and a printer,
 * turns the two type words into enum values with ReadType and calls MoveFonts. One srcType covers
 * the whole list of source ids, so a single command cannot mix sets and workgroups as sources.
 */
#include <ostream>

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GStringUtils.h"
#include "GQuilloSetTaskCommand.h"

// Moves fonts from source sets or libraries into one set or library.
class GQuilloCommand_moveFonts : public GQuilloRepeatableCommand
{
public:
    static constexpr const char* kCommandWord = "moveFonts";
    static constexpr const char* kFontIdsArg = "fontIds";
    static constexpr const char* kSrcContainerIdsArg = "srcContainerIds";
    static constexpr const char* kSrcTypeArg = "srcType";
    static constexpr const char* kDestContainerIdArg = "destContainerId";
    static constexpr const char* kDestTypeArg = "destType";
    static constexpr const char* kSetWord = "Set";
    static constexpr const char* kWorkgroupWord = "Workgroup";

    explicit GQuilloCommand_moveFonts(GCLIArgumentMap args) : GQuilloRepeatableCommand(std::move(args))
    {
        m_identifier = kCommandWord;
    }
    static GCLICommand* CreateInstance(GCLIArgumentMap args) { return new GQuilloCommand_moveFonts(std::move(args)); }
    GCLICommandValidator* CreateValidator() override
    {
        GCLICommandValidator* validator = GQuilloRepeatableCommand::CreateValidator();
        validator->AddClause(kFontIdsArg, GCLICommandValidator::kIdList, GCLICommandValidator::kRequired);
        validator->AddClause(kSrcContainerIdsArg, GCLICommandValidator::kIdList, GCLICommandValidator::kRequired);
        // ReadType has its own list of accepted words; a word added only here would pass the
        // validator and then fail there with kInvalidParam.
        validator->AddWordClause(kSrcTypeArg, {"set", "workgroup"}, GCLICommandValidator::kRequired,
                                 GCLICommandValidator::kWordsInAnyCase);
        validator->AddClause(kDestContainerIdArg, GCLICommandValidator::kPositiveNumber,
                             GCLICommandValidator::kRequired);
        validator->AddWordClause(kDestTypeArg, {"set", "workgroup"}, GCLICommandValidator::kRequired,
                                 GCLICommandValidator::kWordsInAnyCase);
        return validator;
    }
    std::string GetDescription() override { return "Moves fonts between static sets and workgroups"; }

    TUInt32 Execute(std::ostream& out) override
    {
        const std::vector<TUInt32> fontIDs = m_args.GetArgAsTUInt32Vector(kFontIdsArg);
        const std::vector<TUInt32> srcIDs = m_args.GetArgAsTUInt32Vector(kSrcContainerIdsArg);
        const std::string srcWord = m_args.GetArgAsString(kSrcTypeArg);
        // The clause asks for a positive number, so the value read as signed is not negative when
        // it is cast.
        const TUInt32 destID = static_cast<TUInt32>(m_args.GetArgAsSInt32(kDestContainerIdArg));
        const std::string destWord = m_args.GetArgAsString(kDestTypeArg);
        // The function captures locals by reference, so it must have finished before Execute
        // returns. CHK_ERR inside it leaves that function, not Execute, and hands the code to its
        // caller.
        return RunQuilloDataTask(
            *this, out, "Move fonts",
            [&](GOrchidraDataFacade& facade, const GTaskProxy::TProxyPtr& printer) -> TUInt32 {
                EContainerType srcType = kContainerType_set;
                EContainerType destType = kContainerType_set;
                // Source is read first, so if both words are wrong only the source is named.
                // Either failure returns before MoveFonts is called.
                CHK_ERR(GLogger::kLoggingLevel_Error, "Quillo", ReadType(out, srcWord, "Source", srcType));
                CHK_ERR(GLogger::kLoggingLevel_Error, "Quillo", ReadType(out, destWord, "Destination", destType));
                return facade.MoveFonts(fontIDs, srcIDs, srcType, destID, destType, printer);
            });
    }

private:
    static TUInt32 ReadType(std::ostream& out, const std::string& word, const char* which, EContainerType& type)
    {
        // Case is ignored, so SET, set and Set all give kContainerType_set. The type is written
        // only on a match.
        if (GStringUtils::CompareStringsNoCase(word, kSetWord) == 0)
        {
            type = kContainerType_set;
            return 0;
        }
        if (GStringUtils::CompareStringsNoCase(word, kWorkgroupWord) == 0)
        {
            type = kContainerType_workgroup;
            return 0;
        }
        // The message names the side that was wrong, which the returned code alone could not tell,
        // as both sides fail with the same one.
        out << std::endl
            << "Error: " << which << " container type must be '" << kSetWord << "' or '" << kWorkgroupWord << "'"
            << std::endl
            << std::endl;
        return CoreErrorCodes::kInvalidParam;
    }
};

void RegisterQuilloCommand_moveFonts()
{
    GCLICommandRegistrar<GQuilloCommand_moveFonts>();
}
