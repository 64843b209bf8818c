#include <iostream>
#include <ostream>

#include <boost/shared_ptr.hpp>

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GCLIRawCommandRequest.h"
#include "GErrorCodeRegistry.h"
#include "GFileSystem.h"
#include "GFileSystemSpec.h"
#include "GFontManagerFacade.h"
#include "GOrchidraFacade.h"
#include "GQuilloCommands.h"
#include "GQuilloFontAdderTaskProxy.h"
#include "GQuilloRepeatableCommand.h"
#include "GScopedFacade.h"
#include "GStringUtils.h"
#include "GXMLText.h"

namespace
{
const char* const kLogId = "Quillo";

const char* const kStrArg_paths = "paths";
const char* const kStrArg_targetSetIDs = "targetSetIDs";
const char* const kStrArg_targetWorkgroupID = "targetWorkgroupID";
const char* const kStrArg_location = "location";
const char* const kStrArg_addCorruptOnly = "addCorruptOnly";
const char* const kStrArg_autoCreateSets = "autoCreateSets";

struct SLocationWord
{
    const char* word;
    EAddFontLocation location;
    bool keepsAutoCreateSets;
};
// In the order they are matched and listed.
const SLocationWord kLocationWords[] = {
    {"vault", kAddFontLocation_Vault, true},         {"leftinplace", kAddFontLocation_InPlace, true},
    {"temporary", kAddFontLocation_InPlaceTemp, true}, {"system", kAddFontLocation_System, false},
    {"google", kAddFontLocation_Google, false},
};
// Where the splitting of paths= stops a path from being named.
const char* const kPathsNote = "paths: files and folders separated by commas; a path that holds a comma cannot be "
                               "named, and double quotes at either end of a path are dropped";

// Why paths= names no place of its own, or "". An empty or relative path
// would be found from the working folder, and add what the user never
// named (an unset variable of a script: the whole home).
std::string RefusedPaths(const GCLIArgumentMap& args)
{
    const std::string start = std::string("The parameter '") + kStrArg_paths + "' ";
    const std::vector<std::string> paths = args.GetArgAsStringVector(kStrArg_paths);
    if (paths.empty())
        return start + "names no file or folder: its list is empty.";
    for (const std::string& path : paths)
    {
        const std::string text = GFileSystemSpec::GetUnquotedPathText(path);
        if (text.empty())
            return start + "holds an empty path ('" + path +
                   "' once its quotes go): name each file or folder by its full path.";
        if (text[0] != '/')
            return start + "holds the relative path '" + path +
                   "': name each file or folder by its full path, starting at '/'.";
    }
    return std::string();
}

// The usage line says how paths= is split; a path that names no place of
// its own refuses the line.
class GAddFontsValidator : public GCLICommandValidator
{
public:
    bool Validate(const GCLIArgumentMap& args) const override
    {
        if (!GCLICommandValidator::Validate(args))
            return false;
        const std::string refused = RefusedPaths(args);
        if (!refused.empty())
            GCLIRawCommandRequest::SetParseError(refused);
        return refused.empty();
    }
    std::string GetUsageString() const override
    {
        return GCLICommandValidator::GetUsageString() + "(" + kPathsNote + ")";
    }
};
} // namespace

// Hands one add-fonts task to the agent and prints its reports.
class GQuilloCommand_addFonts : public GQuilloRepeatableCommand
{
public:
    static constexpr const char* kCommandWord = "addFonts";
    explicit GQuilloCommand_addFonts(GCLIArgumentMap args) : GQuilloRepeatableCommand(std::move(args))
    {
        m_identifier = kCommandWord;
    }
    static GCLICommand* CreateInstance(GCLIArgumentMap args) { return new GQuilloCommand_addFonts(std::move(args)); }

    GCLICommandValidator* CreateValidator() override
    {
        // Empty like the base's, with the usage line that explains paths=.
        GCLICommandValidator* validator = new GAddFontsValidator;
        validator->AddClause(kStrArg_paths, GCLICommandValidator::kString, GCLICommandValidator::kRequired);
        validator->AddClause(kStrArg_targetSetIDs, GCLICommandValidator::kIdList, GCLICommandValidator::kOptional);
        validator->AddClause(kStrArg_targetWorkgroupID, GCLICommandValidator::kPositiveNumber,
                             GCLICommandValidator::kRequired);
        std::vector<std::string> locationWords;
        for (const SLocationWord& entry : kLocationWords)
            locationWords.push_back(entry.word);
        validator->AddWordClause(kStrArg_location, locationWords, GCLICommandValidator::kOptional,
                                 GCLICommandValidator::kWordsInAnyCase);
        validator->AddClause(kStrArg_addCorruptOnly, GCLICommandValidator::kYesOrNo, GCLICommandValidator::kOptional);
        validator->AddClause(kStrArg_autoCreateSets, GCLICommandValidator::kYesOrNo, GCLICommandValidator::kOptional);
        return validator;
    }

    std::string GetDescription() override
    {
        std::string words;
        for (const SLocationWord& entry : kLocationWords)
            words += std::string(words.empty() ? "" : " | ") + entry.word;
        return std::string("Sends an addFonts message to Typewarden.\n") + "\t" + kStrArg_targetSetIDs +
               " default is an empty vector of sets\n" + "\t" + kStrArg_autoCreateSets +
               "auto create sets default is true (turned off for google and system fonts.)\n" + "\t" +
               kStrArg_targetWorkgroupID + " default is 0\n" + "\t" + kStrArg_location + " default is Vault\n" +
               "\t" + kStrArg_location + "=[" + words + "]\n" + "\t" + kPathsNote + "\n";
    }

    TUInt32 Execute(std::ostream& out) override
    {
        auto* printer = new GQuilloFontAdderTaskProxy(out);
        const GFontManagerFacade::TTaskProxyPtr taskProxyPtr(printer);
        GScopedOrchidraFacade facade;
        boost::shared_ptr<GOrchidraFacade> spOrchidraFacade;
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, facade.CreateInstance(spOrchidraFacade));
        boost::shared_ptr<GFontManagerFacade> spFacade;
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, spOrchidraFacade->GetFontManagerFacade(spFacade));

        std::vector<GFileSystemSpec> fileSpecs;
        for (const std::string& path : m_args.GetArgAsStringVector(kStrArg_paths))
        {
            // A folder goes in like a file: the agent walks it.
            GFileSystemSpec spec(path);
            if (!GFileSystem::OSDoesFileExist(spec) && !GFileSystem::OSDoesDirectoryExist(spec))
            {
                // The path as split from the argument: a comma in a folder's
                // name shows here as the piece before it.
                std::string detail;
                const TUInt32 code = DescribeQuilloMissingPath(spec, path, "file or folder", detail);
                GCheckReportFailure(GLogger::kLoggingLevel_Error, kLogId, code, __FILE__, __LINE__,
                                    "OSDoesFileExist(spec) || OSDoesDirectoryExist(spec)");
                WriteQuilloFailureLine(code, detail);
                SetOutcomeFailed();
                return 0;
            }
            if (!GXMLText::IsXMLText(path))
            {
                // No message could carry it; shown with its bytes escaped.
                const TUInt32 code = GFileSystem::kInvalidCharacterForFileSystemRepresentation;
                GCheckReportFailure(GLogger::kLoggingLevel_Error, kLogId, code, __FILE__, __LINE__,
                                    "IsXMLText(path)");
                WriteQuilloFailureLine(code, "the path '" + GStringUtils::EscapeURL(path, false) +
                                                 "' is not valid UTF-8 text or holds a control character");
                SetOutcomeFailed();
                return 0;
            }
            fileSpecs.push_back(spec);
        }
        CHK_COND(GLogger::kLoggingLevel_Error, kLogId, fileSpecs.empty(), CoreErrorCodes::kError);

        // The target library must exist, and every target set lie in it.
        const TUInt32 workgroupID = m_args.GetArgAsUInt32(kStrArg_targetWorkgroupID);
        std::vector<TUInt32> vSetIDs;
        if (m_args.DoesArgExist(kStrArg_targetSetIDs))
            vSetIDs = m_args.GetArgAsTUInt32Vector(kStrArg_targetSetIDs);
        bool known = false;
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, RequireKnownIDs({{kOrchidraID_Library, {workgroupID}}}, known));
        if (known)
        {
            CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
                    RequireFound(CheckQuilloIDsInLibrary(kOrchidraID_Set, workgroupID, vSetIDs), known));
        }
        if (!known)
            return 0;
        bool autoCreateSets = true;
        if (m_args.DoesArgExist(kStrArg_autoCreateSets))
            autoCreateSets = m_args.GetArgAsBool(kStrArg_autoCreateSets);
        EAddFontLocation addLocation = kAddFontLocation_Vault;
        if (m_args.DoesArgExist(kStrArg_location))
        {
            const std::string word = m_args.GetArgAsString(kStrArg_location);
            const SLocationWord* found = nullptr;
            for (const SLocationWord& entry : kLocationWords)
            {
                if (GStringUtils::CompareStringsNoCase(word, entry.word) == 0)
                {
                    found = &entry;
                    break;
                }
            }
            CHK_NULL(GLogger::kLoggingLevel_Error, kLogId, found, CoreErrorCodes::kInvalidParam);
            addLocation = found->location;
            autoCreateSets = autoCreateSets && found->keepsAutoCreateSets;
        }
        bool addCorruptOnly = false;
        if (m_args.DoesArgExist(kStrArg_addCorruptOnly))
            addCorruptOnly = m_args.GetArgAsBool(kStrArg_addCorruptOnly);

        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
                spFacade->AddFontFiles(fileSpecs, taskProxyPtr, vSetIDs, workgroupID, addLocation, addCorruptOnly,
                                       autoCreateSets));
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, printer->WaitUntilFinished());
        // The printed reply shows a failed task, and the error entries the
        // files that were refused; the command fails with the task, or when
        // any file was refused (the others stay added).
        if (printer->GetTaskResultCode() != 0 || printer->RefusedAnyFile())
            SetOutcomeFailed();
        // Why the task failed, where the user looks: a full disk, a folder
        // that may not be written.
        if (printer->GetTaskResultCode() != 0 && !printer->GetTaskFault().empty())
            WriteQuilloFailureLine(printer->GetTaskResultCode(), printer->GetTaskFault());
        return 0;
    }
};

void RegisterQuilloCommand_addFonts()
{
    GCLICommandRegistrar<GQuilloCommand_addFonts>();
}
