/*
 * Tells, for a selection of fonts and a list of attribute values, how far the fonts share each
 * value. Execute tidies the font ids, turns the type word into the enum value the facade expects,
 * runs the query and prints the result set. The validator and the word table both hold the four
 * type words and have to stay in step.
 */
#include <algorithm>
#include <ostream>

#include "GCheck.h"
#include "GOrchidraAttributeType.h"
#include "GOrchidraDataFacade.h"
#include "GQuilloCommands.h"
#include "GQuilloRepeatableCommand.h"
#include "GSqliteResultset.h"
#include "GStringUtils.h"

// For each attribute value of one kind: whether all, none or some of the
// given fonts carry it.
class GQuilloCommand_getFontAttributeRelationships : public GQuilloRepeatableCommand
{
public:
    static constexpr const char* kCommandWord = "getFontAttributeRelationships";
    static constexpr const char* kFontIDsArg = "fontIDs";
    static constexpr const char* kAttributeIDsArg = "attributeIDs";
    static constexpr const char* kAttributeTypeArg = "attributeType";

    explicit GQuilloCommand_getFontAttributeRelationships(GCLIArgumentMap args)
        : GQuilloRepeatableCommand(std::move(args))
    {
        m_identifier = kCommandWord;
    }
    static GCLICommand* CreateInstance(GCLIArgumentMap args)
    {
        return new GQuilloCommand_getFontAttributeRelationships(std::move(args));
    }
    GCLICommandValidator* CreateValidator() override
    {
        GCLICommandValidator* validator = GQuilloRepeatableCommand::CreateValidator();
        validator->AddClause(kFontIDsArg, GCLICommandValidator::kIdList, GCLICommandValidator::kRequired);
        validator->AddClause(kAttributeIDsArg, GCLICommandValidator::kIdList, GCLICommandValidator::kRequired);
        // Letter case is ignored here and again in the lookup in Execute, so Keyword and keyword
        // are treated alike. A new type needs a word here and a row in kWords.
        validator->AddWordClause(kAttributeTypeArg, {"keyword", "style", "foundry", "classification"},
                                 GCLICommandValidator::kRequired, GCLICommandValidator::kWordsInAnyCase);
        return validator;
    }
    std::string GetDescription() override
    {
        return "Queries for font attritube relationships. The resulting attribute state will be None = 0, All = 1, "
               "Mixed = 2";
    }

    TUInt32 Execute(std::ostream& out) override
    {
        // Pairs a type word with its enum value; being local, it is visible to Execute alone.
        struct SWord
        {
            const char* word;
            EAttributeType type;
        };
        static const SWord kWords[] = {{"Keyword", kAttributeType_Keyword},
                                       {"Style", kAttributeType_Style},
                                       {"Foundry", kAttributeType_Foundry},
                                       {"Classification", kAttributeType_Classification}};
        GSqliteResultset rs;
        // A font named twice is still one font of the selection.
        std::vector<TUInt32> fontIDs = m_args.GetArgAsTUInt32Vector(kFontIDsArg);
        // Sorting has to come first, because std::unique drops only neighbouring repeats. The ids
        // 7, 3, 7 become 3, 7, 7 and then 3, 7.
        std::sort(fontIDs.begin(), fontIDs.end());
        // std::unique only moves the kept ids to the front and returns their end; erase then cuts
        // off the rest.
        fontIDs.erase(std::unique(fontIDs.begin(), fontIDs.end()), fontIDs.end());
        const std::vector<TUInt32> attributeIDs = m_args.GetArgAsTUInt32Vector(kAttributeIDsArg);
        const std::string typeWord = m_args.GetArgAsString(kAttributeTypeArg);
        // Stays null when no row matches, which is what the test further down relies on. Otherwise
        // it points into the static table, so it remains valid after the loop.
        const SWord* found = nullptr;
        for (const SWord& entry : kWords)
        {
            if (GStringUtils::CompareStringsNoCase(typeWord, entry.word) == 0)
            {
                found = &entry;
                break;
            }
        }
        GScopedOrchidraFacade scope;
        boost::shared_ptr<GOrchidraDataFacade> spFacade;
        CHK_ERR(GLogger::kLoggingLevel_Error, "Quillo", GetQuilloDataFacade(scope, spFacade));
        // This stands after the facade is opened, so a facade failure is reported in preference to
        // a bad type word. It also keeps the query below from reading through a null pointer.
        if (found == nullptr)
        {
            out << std::endl
                << "Error: Attribute type must be 'Keyword' or 'Style' or 'Foundry' or 'Classification" << std::endl;
            // The message is already written, so the command is marked as failed and 0 is returned
            // instead of an error code.
            SetOutcomeFailed();
            return 0;
        }
        CHK_ERR(GLogger::kLoggingLevel_Error, "Quillo",
                spFacade->GetFontAttributeRelationships(fontIDs, attributeIDs, found->type, rs));
        WriteQuilloResultset(out, rs);
        return 0;
    }
};

void RegisterQuilloCommand_getFontAttributeRelationships()
{
    GCLICommandRegistrar<GQuilloCommand_getFontAttributeRelationships>();
}
