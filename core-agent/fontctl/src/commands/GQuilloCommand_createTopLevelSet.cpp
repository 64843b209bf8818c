/*
 * Creates a top-level static set in a workgroup, by one of two routes that depend on the font
 * list. Without fonts, a direct call returns the new id, which is printed. With fonts, the other
 * overload of CreateTopLevelSet runs as a task whose progress goes through a printer, and Execute
 * waits for it and takes the command's outcome from its result. The set type and the font ids are
 * checked before either route, so a bad one leaves no set behind.
 */
#include <ostream>

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GOrchidraDataFacade.h"
#include "GQuilloCommands.h"
#include "GQuilloMetadataToFontAdderTaskProxy.h"
#include "GQuilloRepeatableCommand.h"
#include "GQuilloSetTypeWords.h"

// A top-level static set of a library, Private or Shared, made empty (its id
// printed) or filled with fonts as an agent task.
class GQuilloCommand_createTopLevelSet : public GQuilloRepeatableCommand
{
public:
    static constexpr const char* kCommandWord = "createTopLevelSet";
    static constexpr const char* kWorkgroupIdArg = "workgroupId";
    static constexpr const char* kNameArg = "name";
    static constexpr const char* kTypeArg = "type";
    static constexpr const char* kIsServerPermActiveArg = "serverPermActive";
    static constexpr const char* kFontIDsArg = "fontIDs";

    explicit GQuilloCommand_createTopLevelSet(GCLIArgumentMap args) : GQuilloRepeatableCommand(std::move(args))
    {
        m_identifier = kCommandWord;
    }
    static GCLICommand* CreateInstance(GCLIArgumentMap args)
    {
        return new GQuilloCommand_createTopLevelSet(std::move(args));
    }
    GCLICommandValidator* CreateValidator() override
    {
        GCLICommandValidator* validator = GQuilloRepeatableCommand::CreateValidator();
        validator->AddClause(kWorkgroupIdArg, GCLICommandValidator::kPositiveNumber, GCLICommandValidator::kRequired);
        validator->AddClause(kNameArg, GCLICommandValidator::kString, GCLICommandValidator::kRequired);
        // The accepted words come from QuilloSetTypeWords and may be typed in any case;
        // ReadQuilloSetType later turns the word into an ESetType, so the two must agree on the
        // words.
        validator->AddWordClause(kTypeArg, QuilloSetTypeWords(), GCLICommandValidator::kRequired,
                                 GCLICommandValidator::kWordsInAnyCase);
        validator->AddClause(kIsServerPermActiveArg, GCLICommandValidator::kYesOrNo, GCLICommandValidator::kOptional);
        validator->AddClause(kFontIDsArg, GCLICommandValidator::kIdList, GCLICommandValidator::kOptional);
        return validator;
    }
    std::string GetDescription() override
    {
        return "Creates a top level static set in an existing workgroup. Types are: 'private' or 'shared'.";
    }

    TUInt32 Execute(std::ostream& out) override
    {
        const TUInt32 workgroupID = m_args.GetArgAsUInt32(kWorkgroupIdArg);
        const std::string name = m_args.GetArgAsString(kNameArg);
        const std::string typeWord = m_args.GetArgAsString(kTypeArg);
        // The argument is optional and is read without a DoesArgExist test; an empty list is what
        // selects the direct route below.
        const std::vector<TUInt32> fontIDs = m_args.GetArgAsTUInt32Vector(kFontIDsArg);
        GScopedOrchidraFacade scope;
        boost::shared_ptr<GOrchidraDataFacade> spFacade;
        CHK_ERR(GLogger::kLoggingLevel_Error, "Quillo", GetQuilloDataFacade(scope, spFacade));
        // False when the argument is left out, since && then stops before the value is read. Only
        // serverPermActive given with a yes value makes it true.
        const bool serverPermActive =
            m_args.DoesArgExist(kIsServerPermActiveArg) && m_args.GetArgAsBool(kIsServerPermActiveArg);
        ESetType type = kSetType_Private;
        // The starting value of type is not a fallback: a word that cannot be read ends the
        // command here. The failure is told through the outcome, while the 0 returned says that
        // Execute itself met no error.
        if (!ReadQuilloSetType(typeWord, type, out))
        {
            SetOutcomeFailed();
            return 0;
        }
        // A font that does not exist fails the command before the set is made.
        bool known = false;
        // Runs for an empty list too, so known must come back true before an empty set can be
        // made.
        CHK_ERR(GLogger::kLoggingLevel_Error, "Quillo",
                RequireKnownIDs({{kOrchidraID_Font, fontIDs}}, known));
        if (!known)
            return 0;
        if (fontIDs.empty())
        {
            TUInt32 setID = 0;
            // This overload has setID as its first argument and takes no printer; fontIDs is empty
            // here and only fills its place in the call.
            CHK_ERR(GLogger::kLoggingLevel_Error, "Quillo",
                    spFacade->CreateTopLevelSet(setID, workgroupID, name, type, serverPermActive, fontIDs));
            out << "setId = " << setID << std::endl;
            return 0;
        }
        // The raw pointer is kept because the waiting and result methods are called on the proxy
        // class itself, while printerPtr holds the object. printerPtr must therefore stay in scope
        // until the last use of printer below.
        auto* printer = new GQuilloMetadataToFontAdderTaskProxy(out, "Adding fonts to sets");
        const GOrchidraDataFacade::TProxyPtr printerPtr(printer);
        // This overload has no setID to fill, so Execute prints no id line of its own on this
        // route.
        CHK_ERR(GLogger::kLoggingLevel_Error, "Quillo",
                spFacade->CreateTopLevelSet(workgroupID, name, type, serverPermActive, fontIDs, printerPtr));
        // Must come before the result code and fault are read, as the task may still be running
        // when CreateTopLevelSet returns. A zero from the call above says only that the request
        // was accepted, not that the fonts were added.
        CHK_ERR(GLogger::kLoggingLevel_Error, "Quillo", printer->WaitUntilFinished());
        // A full vault is said with its folder, where the user looks.
        SetTaskOutcome(printer->GetTaskResultCode(), printer->GetTaskFault());
        return 0;
    }
};

void RegisterQuilloCommand_createTopLevelSet()
{
    GCLICommandRegistrar<GQuilloCommand_createTopLevelSet>();
}
