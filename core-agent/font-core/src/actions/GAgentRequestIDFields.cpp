/*
 * Describes which keys of each request carry IDs, of what kind and in what shape, and gives that
 * description to the message handler factory. MakeFields writes it as a flat list of rows,
 * GetAgentRequestIDFields builds that list once and keeps it, and RegisterAgentRequestIDFields
 * regroups a copy of it by action. The order of an action's rows survives all these steps, so
 * moving a row within its action changes what the factory receives.
 */
#include "GAgentRequestIDFields.h"

#include <map>

#include "GFontAdderTexts.h"
#include "GFontManagerConstants.h"
#include "GFontServerConstants.h"
#include "GKVMessageHandlerFactory.h"
#include "GOrchidraDataFacadeConstants.h"

namespace
{
// Picks the text of the add-fonts action out of the SDK's table, so that it is spelled as in the
// handler table. The table has to use this macro on exactly one row: a second would define
// kAddFontsAction twice, and none would leave it undeclared.
#define FM_ADD_FONTS_ACTION(constant, text, handler, handlerClass) constexpr const char* kAddFontsAction = text;
#include "GAgentMessageActions.def"

// A row takes its action and its keys from the same one of K, M and S, even where two of them
// offer a key of the same name, such as workgroupID. The rows of kAddFontsAction are the
// exception: their keys come from T.
typedef GOrchidraDataFacadeConstants K;
typedef GFontManagerConstants M;
typedef GFontServerConstants S;
namespace T = GFontAdderTexts;

constexpr EOrchidraIDKind kFont = kOrchidraID_Font;
constexpr EOrchidraIDKind kLibrary = kOrchidraID_Library;
// Also stands in the container rows of moveFonts, where it does not settle the kind: the type key
// named at the end of those rows does.
constexpr EOrchidraIDKind kSet = kOrchidraID_Set;
constexpr ERequestIDShape kOne = kRequestID_One;
// Every use is a library ID for which 0 is a value with its own outcome: every library for an
// export, no library named for an attribute task, a refusal by the add itself for an intake. With
// kOne in such a row, 0 would no longer be declared as acceptable.
constexpr ERequestIDShape kOneOrZero = kRequestID_OneOrZero;
// The shape for several IDs under one key. Activation and deactivation use
// kRequestID_ListEachReported instead, because their answers also cover the faces that are not
// there.
constexpr ERequestIDShape kList = kRequestID_List;

// Each row holds an action and one of its ID fields, given as key, kind and shape, so an action
// has as many rows as it has ID fields: createSmartList has three, for libraries, sets and smart
// sets. A fourth value in the field, used by the two container rows of moveFonts, names the key
// that holds the container's type.
std::vector<SAgentRequestIDField> MakeFields()
{
    const std::string libraryKey = K::GetOptionsKeyString_workgroupID();
    // The fonts of an attribute task, and the library the client had them
    // in (0 when it named none).
    const auto fontsOfLibrary = [&](const std::string& action) {
        // Gives two rows for one action, the fonts first and then the library. The lambda captures
        // libraryKey by reference, so it must not be kept beyond this call of MakeFields.
        return std::vector<SAgentRequestIDField>{{action, {K::GetOptionsKeyString_fontIDs(), kFont, kList}},
                                                 {action, {libraryKey, kLibrary, kOneOrZero}}};
    };
    // Order counts only among the rows of one action, as the factory gets them grouped; the
    // sections are there for the reader. The order differs between actions: addFontsToSets lists
    // its fonts before its sets, removeFontsFromSets its sets before its fonts.
    std::vector<SAgentRequestIDField> rows = {
        // Sets.
        {K::GetMessageActionString_addFontsToSets(), {K::GetOptionsKeyString_fontIDs(), kFont, kList}},
        {K::GetMessageActionString_addFontsToSets(), {K::GetOptionsKeyString_setIDs(), kSet, kList}},
        {K::GetMessageActionString_copySetToSet(), {K::GetOptionsKeyString_srcID(), kSet, kList}},
        {K::GetMessageActionString_copySetToSet(), {K::GetOptionsKeyString_destID(), kSet, kOne}},
        {K::GetMessageActionString_copySetToWorkgroup(), {K::GetOptionsKeyString_srcID(), kSet, kList}},
        {K::GetMessageActionString_copySetToWorkgroup(), {K::GetOptionsKeyString_destID(), kLibrary, kOne}},
        {K::GetMessageActionString_createChildSet(), {K::GetOptionsKeyString_setID(), kSet, kOne}},
        {K::GetMessageActionString_createTopLevelSet(), {libraryKey, kLibrary, kOne}},
        {K::GetMessageActionString_createTopLevelSet(), {K::GetOptionsKeyString_fontIDs(), kFont, kList}},
        {K::GetMessageActionString_deleteSets(), {K::GetOptionsKeyString_setIDs(), kSet, kList}},
        {K::GetMessageActionString_moveSetToSet(), {K::GetOptionsKeyString_srcID(), kSet, kList}},
        {K::GetMessageActionString_moveSetToSet(), {K::GetOptionsKeyString_destID(), kSet, kOne}},
        {K::GetMessageActionString_moveSetToWorkgroup(), {K::GetOptionsKeyString_setIDs(), kSet, kList}},
        {K::GetMessageActionString_moveSetToWorkgroup(), {libraryKey, kLibrary, kOne}},
        {K::GetMessageActionString_removeFontsFromSetAncestries(), {K::GetOptionsKeyString_setIDs(), kSet, kList}},
        {K::GetMessageActionString_removeFontsFromSetAncestries(), {K::GetOptionsKeyString_fontIDs(), kFont, kList}},
        {K::GetMessageActionString_removeFontsFromSets(), {K::GetOptionsKeyString_setIDs(), kSet, kList}},
        {K::GetMessageActionString_removeFontsFromSets(), {K::GetOptionsKeyString_fontIDs(), kFont, kList}},
        {K::GetMessageActionString_renameSet(), {K::GetOptionsKeyString_setID(), kSet, kOne}},
        {K::GetMessageActionString_setTopLevelSetType(), {K::GetOptionsKeyString_setIDs(), kSet, kList}},
        {K::GetMessageActionString_setIsServerPermActive(), {K::GetOptionsKeyString_setIDs(), kSet, kList}},

        // Smart sets; a smart set of library 0 searches every library.
        {K::GetMessageActionString_createSmartSet(), {libraryKey, kLibrary, kOneOrZero}},
        {K::GetMessageActionString_deleteSmartSets(), {K::GetOptionsKeyString_setIDs(), kOrchidraID_SmartSet, kList}},
        {K::GetMessageActionString_renameSmartSet(), {K::GetOptionsKeyString_setID(), kOrchidraID_SmartSet, kOne}},
        {K::GetMessageActionString_setSmartSetQuery(), {K::GetOptionsKeyString_setID(), kOrchidraID_SmartSet, kOne}},

        // Smart lists and what they name.
        {K::GetMessageActionString_createSmartList(), {K::GetOptionsKeyString_workgroupIDs(), kLibrary, kList}},
        {K::GetMessageActionString_createSmartList(), {K::GetOptionsKeyString_setIDs(), kSet, kList}},
        {K::GetMessageActionString_createSmartList(),
         {K::GetOptionsKeyString_smartSetIDs(), kOrchidraID_SmartSet, kList}},
        {K::GetMessageActionString_deleteSmartList(),
         {K::GetOptionsKeyString_smartListID(), kOrchidraID_SmartList, kOne}},
        {K::GetMessageActionString_renameSmartList(),
         {K::GetOptionsKeyString_smartListID(), kOrchidraID_SmartList, kOne}},
        {K::GetMessageActionString_setSmartListQuery(),
         {K::GetOptionsKeyString_smartListID(), kOrchidraID_SmartList, kOne}},
        {K::GetMessageActionString_setSmartListQuery(), {K::GetOptionsKeyString_workgroupIDs(), kLibrary, kList}},
        {K::GetMessageActionString_setSmartListQuery(), {K::GetOptionsKeyString_setIDs(), kSet, kList}},
        {K::GetMessageActionString_setSmartListQuery(),
         {K::GetOptionsKeyString_smartSetIDs(), kOrchidraID_SmartSet, kList}},

        // Libraries; deleting fonts from library 0 deletes them from every one.
        {K::GetMessageActionString_addFontsToWorkgroup(), {K::GetOptionsKeyString_fontIDs(), kFont, kList}},
        {K::GetMessageActionString_addFontsToWorkgroup(), {libraryKey, kLibrary, kOne}},
        {K::GetMessageActionString_deleteFontsFromWorkgroup(), {libraryKey, kLibrary, kOneOrZero}},
        {K::GetMessageActionString_deleteFontsFromWorkgroup(), {K::GetOptionsKeyString_fontIDs(), kFont, kList}},
        {K::GetMessageActionString_deleteWorkgroup(), {libraryKey, kLibrary, kOne}},
        {K::GetMessageActionString_renameWorkgroup(), {libraryKey, kLibrary, kOne}},
        {K::GetMessageActionString_moveInPlaceFontsIntoVault(), {libraryKey, kLibrary, kOne}},

        // Fonts; a move's containers are sets or libraries as its types say.
        {K::GetMessageActionString_getFontConflicts(), {K::GetOptionsKeyString_fontIDs(), kFont, kList}},
        {K::GetMessageActionString_moveFonts(), {K::GetOptionsKeyString_fontIDs(), kFont, kList}},
        {K::GetMessageActionString_moveFonts(),
         {K::GetOptionsKeyString_srcContainerIDs(), kSet, kList, K::GetOptionsKeyString_srcContainerType()}},
        {K::GetMessageActionString_moveFonts(),
         {K::GetOptionsKeyString_destContainerID(), kSet, kOne, K::GetOptionsKeyString_destContainerType()}},
        {K::GetMessageActionString_setFavoriteFonts(), {K::GetOptionsKeyString_ids(), kFont, kList}},
        {K::GetMessageActionString_trackFontPanelClick(), {K::GetOptionsKeyString_id(), kFont, kOne}},

        // Keywords, styles, foundries and classifications.
        {K::GetMessageActionString_addKeywordsToFont(), {K::GetOptionsKeyString_ids(), kOrchidraID_Keyword, kList}},
        {K::GetMessageActionString_deleteKeywords(), {K::GetOptionsKeyString_ids(), kOrchidraID_Keyword, kList}},
        {K::GetMessageActionString_editKeyword(), {K::GetOptionsKeyString_id(), kOrchidraID_Keyword, kOne}},
        {K::GetMessageActionString_removeKeywordsFromFont(),
         {K::GetOptionsKeyString_ids(), kOrchidraID_Keyword, kList}},
        {K::GetMessageActionString_addStylesToFont(), {K::GetOptionsKeyString_ids(), kOrchidraID_Style, kList}},
        {K::GetMessageActionString_deleteCustomStyles(), {K::GetOptionsKeyString_ids(), kOrchidraID_Style, kList}},
        {K::GetMessageActionString_editCustomStyle(), {K::GetOptionsKeyString_id(), kOrchidraID_Style, kOne}},
        {K::GetMessageActionString_removeStylesFromFont(), {K::GetOptionsKeyString_ids(), kOrchidraID_Style, kList}},
        {K::GetMessageActionString_assignFoundryToFont(),
         {K::GetOptionsKeyString_foundryID(), kOrchidraID_Foundry, kOne}},
        {K::GetMessageActionString_deleteCustomFoundries(),
         {K::GetOptionsKeyString_ids(), kOrchidraID_Foundry, kList}},
        {K::GetMessageActionString_editCustomFoundry(), {K::GetOptionsKeyString_id(), kOrchidraID_Foundry, kOne}},
        {K::GetMessageActionString_assignClassificationToFont(),
         {K::GetOptionsKeyString_classificationID(), kOrchidraID_Classification, kOne}},
        {K::GetMessageActionString_deleteCustomClassifications(),
         {K::GetOptionsKeyString_ids(), kOrchidraID_Classification, kList}},
        {K::GetMessageActionString_editCustomClassification(),
         {K::GetOptionsKeyString_id(), kOrchidraID_Classification, kOne}},

        // The font server's requests about a library.
        {S::GetMessageActionString_getLibraryPermissions(), {S::GetOptionsKeyString_workgroupID(), kLibrary, kOne}},
        {S::GetMessageActionString_shareLibrary(), {S::GetOptionsKeyString_workgroupID(), kLibrary, kOne}},
        {S::GetMessageActionString_unshareLibrary(), {S::GetOptionsKeyString_workgroupID(), kLibrary, kOne}},

        // Maintenance; repairing in library 0 repairs in every library.
        {M::GetMessageActionString_broadcastMissingFontIDs(), {M::GetOptionsKeyString_fontIDs(), kFont, kList}},
        {M::GetMessageActionString_getCorruptFontsByIDs(), {M::GetOptionsKeyString_fontIDs(), kFont, kList}},
        {M::GetMessageActionString_repairAllMissingFonts(), {M::GetOptionsKeyString_workgroupID(), kLibrary, kOneOrZero}},
        {M::GetMessageActionString_repairMissingFonts(), {M::GetOptionsKeyString_fontIDs(), kFont, kList}},

        // Activation answers each face that is not there beside those it changed.
        {M::GetMessageActionString_activateFonts(), {M::GetMessageDataKeyString_ids(), kFont, kRequestID_ListEachReported}},
        {M::GetMessageActionString_deactivateFonts(),
         {M::GetMessageDataKeyString_ids(), kFont, kRequestID_ListEachReported}},

        // Intake: library 0 is refused by the add itself.
        {kAddFontsAction, {T::kTargetWorkgroupID, kLibrary, kOneOrZero}},
        {kAddFontsAction, {T::kTargetSetIDs, kSet, kList}},
        {kAddFontsAction, {T::kFontIds, kFont, kList}},

        // Assets; an export from library 0 exports from every library.
        {M::GetMessageActionString_acquireFontFaceAssets(),
         {M::GetMessageDataKeyString_acquireFontFaceAssets_fontFaceID(), kFont, kOne}},
        {M::GetMessageActionString_exportFonts(), {M::GetOptionsKeyString_fontIDs(), kFont, kList}},
        {M::GetMessageActionString_exportFonts(), {M::GetOptionsKeyString_setIDs(), kSet, kList}},
        {M::GetMessageActionString_exportFonts(), {M::GetOptionsKeyString_smartSetIDs(), kOrchidraID_SmartSet, kList}},
        {M::GetMessageActionString_exportFonts(), {M::GetOptionsKeyString_workgroupID(), kLibrary, kOneOrZero}},
    };
    // The attribute tasks name their fonts after the attribute ids.
    for (const std::string& action :
         {K::GetMessageActionString_addKeywordsToFont(), K::GetMessageActionString_removeKeywordsFromFont(),
          K::GetMessageActionString_addStylesToFont(), K::GetMessageActionString_removeStylesFromFont(),
          K::GetMessageActionString_revertToScannedStyles(), K::GetMessageActionString_assignFoundryToFont(),
          K::GetMessageActionString_revertToScannedFoundry(), K::GetMessageActionString_assignClassificationToFont(),
          K::GetMessageActionString_revertToScannedClassification()})
        for (const SAgentRequestIDField& row : fontsOfLibrary(action))
            rows.push_back(row);
    // The loop has added two rows for each of nine attribute actions, 18 in all. Six of these
    // actions already had a row for their attribute IDs, so addKeywordsToFont ends up with
    // keywords, fonts, library in that order. The three revert actions name no attribute and have
    // just the fonts and the library.
    return rows;
}
}  // namespace

const std::vector<SAgentRequestIDField>& GetAgentRequestIDFields()
{
    // Built by the first call; C++ makes other threads that arrive meanwhile wait for it, and if
    // MakeFields throws, the next call tries again. The returned reference stays good for the rest
    // of the run, and later calls cost no rebuild.
    static const std::vector<SAgentRequestIDField> sFields = MakeFields();
    return sFields;
}

// Does not look at the handler table, so an action's fields are registered whether or not its
// handler is built. An action without rows gets no call at all.
void RegisterAgentRequestIDFields()
{
    // Grouped per action, each group in the order of its rows.
    std::map<std::string, std::vector<SRequestIDField>> byAction;
    // The first row of an action creates its empty vector and later rows append to it: the three
    // rows of createSmartList become one entry with workgroupIDs, setIDs and smartSetIDs. The
    // fields are copied, because the list is shared and constant.
    for (const SAgentRequestIDField& row : GetAgentRequestIDFields())
        byAction[row.action].push_back(row.field);
    GKVMessageHandlerFactory& factory = GKVMessageHandlerFactory::GetSharedInstance();
    // One call per action carries its complete list, so no call has to add to an earlier one. The
    // vectors can be moved out because byAction is a local that is not read again. The map hands
    // the actions over sorted by their text, not in the order of the rows.
    for (auto& entry : byAction)
        factory.SetRequestIDFields(entry.first, std::move(entry.second));
}
