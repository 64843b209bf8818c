// The font and maintenance actions through the agent's message path.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "CoreErrorCodes.h"
#include "FcAgentHandlersTest.h"
#include "GKVMessageHandlerFactory.h"
#include "GOrchidraFontManager.h"

namespace
{
// Lists of ids are unsigned; the container types of moveFonts, by contrast, are signed, and the
// cases below depend on that difference.
typedef std::vector<unsigned int> TIds;

// The "fontIDs" list of a reply.
TIds ReplyIDs(const GKVMessage& reply)
{
    // Starts empty and is returned whatever the read answers, so a refused request can be compared
    // with an empty list.
    TIds ids;
    (void)reply.GetMessageDataValue("fontIDs", ids);
    return ids;
}
}  // namespace

// Covers in one table the refusals for missing, mistyped and unusable keys together with the plain
// successes, then looks at the rows the successes left in the database.
TEST_F(FcAgentHandlersTest, FontAndMaintenanceActionsReadTheirKeysAndReply)
{
    AddLibrary(1, kWorkgroupType_LocalPersonal);
    AddSet(1, 1);
    AddSet(2, 1);
    AddFaceAt(1, kLocationType_Vault, "Same-Name");
    AddFaceAt(2, kLocationType_Vault, "Same-Name");
    AddToLibrary(1, 1);
    AddToLibrary(2, 1);
    // Only face 1 is in a set, so the moves below have one row to work on and face 2 must stay out
    // of FontFaceSet.
    AddToSet(1, 1);
    // The order counts for moveFonts: the refused moves come first and must leave face 1 in set 1,
    // or the last one would not find it in its source.
    const struct
    {
        const char* action;
        // A missing list, id or path is answered with kNullPointer, a missing flag such as
        // isFavorite with kMissingParam. Types are strict as well: destContainerType given as 0u
        // instead of 0 is a kValueTypeError, even though the number is the same.
        TRequestData data;
        // A move whose destination is also its source, 1 to 1, gives kInvalidMove; the same
        // request with destination 2 gives 0.
        TUInt32 code;
    } kCases[] = {
        {"moveInPlaceFontsIntoVault", {}, CoreErrorCodes::kNullPointer},
        // No font adder is installed here: the move cannot run.
        {"moveInPlaceFontsIntoVault", {{"WorkgroupID", GValue(1u)}}, CoreErrorCodes::kNotSupported},
        {"moveFonts", {{"srcContainerIDs", GValue(TIds{1})}}, CoreErrorCodes::kNullPointer},
        {"moveFonts",
         {{"fontIDs", GValue(TIds{1})}, {"srcContainerIDs", GValue(TIds{1})}, {"srcContainerType", GValue(0)},
          {"destContainerType", GValue(0u)}, {"destContainerID", GValue(2u)}},
         GValue::kValueTypeError},
        {"moveFonts",
         {{"fontIDs", GValue(TIds{1})}, {"srcContainerIDs", GValue(TIds{1})}, {"srcContainerType", GValue(0)},
          {"destContainerType", GValue(0)}, {"destContainerID", GValue(1u)}},
         GOrchidraFontManager::kInvalidMove},
        {"moveFonts",
         {{"fontIDs", GValue(TIds{1})}, {"srcContainerIDs", GValue(TIds{1})}, {"srcContainerType", GValue(0)},
          {"destContainerType", GValue(0)}, {"destContainerID", GValue(2u)}},
         0},
        {"setFavoriteFonts", {{"IDs", GValue(TIds{1})}}, CoreErrorCodes::kMissingParam},
        {"setFavoriteFonts", {{"IDs", GValue(TIds{})}, {"isFavorite", GValue(true)}}, 0},
        {"setFavoriteFonts", {{"IDs", GValue(TIds{2})}, {"isFavorite", GValue(true)}}, 0},
        {"getFontConflicts", {{"fontIDs", GValue(TIds{1})}}, CoreErrorCodes::kMissingParam},
        {"getFontConflicts", {{"fontIDs", GValue(TIds{})}, {"include-display-conflict", GValue(false)}},
         CoreErrorCodes::kInvalidParam},
        {"deleteAllTemporaryFonts", {}, 0},
        {"broadcastMissingFontIDs", {}, CoreErrorCodes::kNullPointer},
        {"broadcastMissingFontIDs", {{"fontIDs", GValue(TIds{1})}}, 0},
        {"manageSystemFonts", {}, 0},
        {"getDatabaseSchemaVersion", {{"anything", GValue(1u)}}, 0},
        {"getProductMode", {}, 0},
        {"top", {}, 0},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.action);
        GKVMessage reply;
        // Fills reply as well as checking it, so the blocks below can look at keys that only some
        // actions answer.
        ExpectReply(c.action, c.data, c.code, reply);
        const std::string action = c.action;
        if (action == "getFontConflicts")
        {
            // Both conflict requests in the table are refused, so there are no ids to report.
            EXPECT_EQ(TIds{}, ReplyIDs(reply)) << "always present";
        }
        if (action == "getDatabaseSchemaVersion")
        {
            // The request carries a key the action does not know and is answered all the same. A
            // new schema version has to be entered here too.
            EXPECT_EQ("1011", DataText(reply, "DatabaseSchemaVersion"));
        }
        if (action == "getProductMode")
        {
            EXPECT_EQ("standalone", DataText(reply, "productMode"));
        }
        if (action == "top")
        {
            // The number depends on the running process, so only its presence is checked.
            EXPECT_NE("", DataText(reply, "taskmgr_thread_count"));
        }
    }
    // Face 1 began with the row (1, 1); the successful move replaced it with (1, 2), and a copy
    // would have left two rows. The extra parentheses keep the commas inside the braces from
    // splitting the macro's arguments.
    EXPECT_EQ((TestRows{{"1", "2"}}), Rows("SELECT FontFace_id, FontSet_id FROM FontFaceSet"));
    // Set by the request with IDs {2}, the only one that names face 2.
    EXPECT_EQ(1, Count("Favorite WHERE FontFace_id = 2 AND is_favorite = 1"));
}

TEST_F(FcAgentHandlersTest, ConflictsAnswerOneIdPerRequestedFont)
{
    AddLibrary(1, kWorkgroupType_LocalPersonal);
    // The odd name out sits between two equal ones: an answer merged by name would have two
    // entries instead of three.
    AddFaceAt(1, kLocationType_Vault, "B-Name");
    AddFaceAt(2, kLocationType_Vault, "A-Name");
    AddFaceAt(3, kLocationType_Vault, "B-Name");
    GKVMessage msg;
    msg.SetMessageAction("getFontConflicts");
    msg.SetMessageDataValue("fontIDs", GValue(TIds{1, 2, 3}));
    msg.SetMessageDataValue("include-display-conflict", GValue(false));
    GKVMessage reply;
    ASSERT_TRUE(Ask(msg, reply));
    // Two requested fonts of one name: still one entry per font, in request order.
    EXPECT_EQ("success.ok", reply.GetMessageAction());
    // Callers pair the entries with their request by position, so the length must equal the number
    // of ids sent, even when every entry is 0.
    EXPECT_EQ((TIds{0, 0, 0}), ReplyIDs(reply));
}

// The action answers nothing, whichever host type is sent, so a client must not wait for a reply
// to it.
TEST_F(FcAgentHandlersTest, FontPanelClicksAreRecordedWithoutAReply)
{
    for (int host : {-1, 8, 7})
    {
        SCOPED_TRACE(host);
        GKVMessage msg;
        msg.SetMessageAction("trackFontPanelClick");
        msg.SetMessageDataValue("ID", GValue(4u));
        msg.SetMessageDataValue("version", GValue("1.0"));
        msg.SetMessageDataValue("ESDKHostType", GValue(host));
        GKVMessage reply;
        // Ask is false when no reply has come. Each of the three rounds therefore waits out its
        // limit of 300, which keeps this test slow when it passes.
        EXPECT_FALSE(Ask(msg, reply, 300));
    }
}

TEST_F(FcAgentHandlersTest, PathsFromClientsMustBeAbsoluteCanonicalAndOfTheirKind)
{
    AddLibrary(1, kWorkgroupType_LocalPersonal);
    // The face the repairs name: only their paths are at fault.
    AddFaceAt(1, kLocationType_Vault);
    AddToLibrary(1, 1);
    // The folder's own path must be canonical, or the last getFontNameFromPath case would stop at
    // kInvalidParam and never reach the check for a font.
    const std::string folder = FmTestMakeTempFolder("paths");
    const std::string text = folder + "/notes.txt";
    // The temporary stream is destroyed at the end of the statement, which writes the text out and
    // closes the file before an action opens it.
    std::ofstream(text) << "no font";
    // The link leads to the same file that is accepted as a path below, so its refusal is about
    // the link and not about what it points to.
    std::filesystem::create_symlink(text, folder + "/link.txt");
    const struct
    {
        const char* action;
        // The path with ".." names the existing file: for a folder /tmp/p it is
        // /tmp/p/../p/notes.txt. It is refused for its form alone. The kind wanted depends on the
        // action: getFontNameFromPath refuses the folder and repairAllMissingFonts refuses the
        // file.
        TRequestData data;
        // kNotAFontFile appears only for the plain absolute path of the file; the relative, dotted
        // and linked ones are turned down earlier with kInvalidParam.
        TUInt32 code;
    } kCases[] = {
        {"getFontNameFromPath", {}, CoreErrorCodes::kNullPointer},
        {"getFontNameFromPath", {{"path", GValue("relative/notes.txt")}}, CoreErrorCodes::kInvalidParam},
        {"getFontNameFromPath", {{"path", GValue(folder + "/../" + folder.substr(folder.rfind('/') + 1) + "/notes.txt")}},
         CoreErrorCodes::kInvalidParam},
        {"getFontNameFromPath", {{"path", GValue(folder + "/link.txt")}}, CoreErrorCodes::kInvalidParam},
        {"getFontNameFromPath", {{"path", GValue(folder)}}, CoreErrorCodes::kInvalidParam},
        {"getFontNameFromPath", {{"path", GValue(text)}}, GOrchidraFontManager::kNotAFontFile},
        {"repairMissingFonts", {{"fontIDs", GValue(TIds{1})}}, CoreErrorCodes::kNullPointer},
        {"repairMissingFonts", {{"fontIDs", GValue(TIds{1})}, {"paths", GValue(std::vector<std::string>{text, "x"})}},
         CoreErrorCodes::kInvalidParam},
        {"repairAllMissingFonts", {{"path", GValue(text)}, {"workgroupID", GValue(1u)}}, CoreErrorCodes::kInvalidParam},
        {"repairAllMissingFonts", {{"path", GValue(folder)}}, CoreErrorCodes::kNullPointer},
        {"repairAllMissingFonts", {{"path", GValue(folder)}, {"workgroupID", GValue(1u)}}, 0},
        {"recycleAssets", {}, CoreErrorCodes::kNullPointer},
        {"getCorruptFontsByIDs", {{"fontIDs", GValue(TIds{})}}, GOrchidraFontManager::kNoFontsToScanForCorruption},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.action);
        GKVMessage reply;
        ExpectReply(c.action, c.data, c.code, reply);
    }
    // A file that is no font: the fault, with the file's own name.
    GKVMessage msg;
    // Repeats a request from the table, which checked only its code, to read the data that comes
    // with the refusal.
    msg.SetMessageAction("getFontNameFromPath");
    msg.SetMessageDataValue("path", GValue(text));
    GKVMessage reply;
    ASSERT_TRUE(Ask(msg, reply));
    // The last part of the path, without the folder.
    EXPECT_EQ("notes.txt", DataText(reply, "name"));
}

TEST_F(FcAgentHandlersTest, EveryActionOfTheAttributesLayerIsRegisteredWithItsHandler)
{
    // Pairs of action and handler class. The class cannot be derived from the action:
    // setFavoriteFonts goes to setFontsFavorite, getCorruptFontsByIDs to getCorruptFontsFromIDs,
    // and editCustomFoundry gets a capital E while editCustomStyle does not.
    const std::vector<std::pair<std::string, std::string>> kActions = {
        {"moveInPlaceFontsIntoVault", "GKVMessageHandler_moveInPlaceFontsIntoVault"},
        {"moveFonts", "GKVMessageHandler_moveFonts"},
        {"setFavoriteFonts", "GKVMessageHandler_setFontsFavorite"},
        {"getFontConflicts", "GKVMessageHandler_getFontConflicts"},
        {"getDatabaseSchemaVersion", "GKVMessageHandler_getDatabaseSchemaVersion"},
        {"trackFontPanelClick", "GKVMessageHandler_trackFontPanelClick"},
        {"addKeyword", "GKVMessageHandler_addKeyword"},
        {"editKeyword", "GKVMessageHandler_editKeyword"},
        {"deleteKeywords", "GKVMessageHandler_deleteKeywords"},
        {"addKeywordsToFont", "GKVMessageHandler_addKeywordsToFont"},
        {"removeKeywordsFromFont", "GKVMessageHandler_removeKeywordsFromFont"},
        {"addCustomFoundry", "GKVMessageHandler_addCustomFoundry"},
        {"editCustomFoundry", "GKVMessageHandler_EditCustomFoundry"},
        {"deleteCustomFoundries", "GKVMessageHandler_deleteCustomFoundries"},
        {"assignFoundryToFont", "GKVMessageHandler_assignFoundryToFont"},
        {"revertToScannedFoundry", "GKVMessageHandler_revertToScannedFoundry"},
        {"addCustomClassification", "GKVMessageHandler_addCustomClassification"},
        {"editCustomClassification", "GKVMessageHandler_EditCustomClassification"},
        {"deleteCustomClassifications", "GKVMessageHandler_deleteCustomClassifications"},
        {"assignClassificationToFont", "GKVMessageHandler_assignClassificationToFont"},
        {"revertToScannedClassification", "GKVMessageHandler_revertToScannedClassification"},
        {"addCustomStyle", "GKVMessageHandler_addCustomStyle"},
        {"editCustomStyle", "GKVMessageHandler_editCustomStyle"},
        {"deleteCustomStyles", "GKVMessageHandler_deleteCustomStyles"},
        {"addStylesToFont", "GKVMessageHandler_addStylesToFont"},
        {"removeStylesFromFont", "GKVMessageHandler_removeStylesFromFont"},
        {"revertToScannedStyles", "GKVMessageHandler_revertToScannedStyles"},
        {"manageSystemFonts", "GKVMessageHandler_manageSystemFonts"},
        {"top", "GKVMessageHandler_Top"},
        {"getFontNameFromPath", "GKVMessageHandler_getFontNameFromPath"},
        {"deleteAllTemporaryFonts", "GKVMessageHandler_deleteAllTemporaryFonts"},
        {"repairMissingFonts", "GKVMessageHandler_repairMissingFonts"},
        {"repairAllMissingFonts", "GKVMessageHandler_repairAllMissingFonts"},
        {"getCorruptFontsByIDs", "GKVMessageHandler_getCorruptFontsFromIDs"},
        {"broadcastMissingFontIDs", "GKVMessageHandler_broadcastMissingFontIDs"},
        {"getProductMode", "GKVMessageHandler_GetProductMode"},
        {"recycleAssets", "GKVMessageHandler_recycleAssets"},
    };
    // Keeps a pair from being dropped unnoticed. The number matches the family of attributes,
    // fonts and maintenance in the handler table's test, so an action added there belongs here as
    // well.
    ASSERT_EQ(37u, kActions.size());
    size_t count = 0;
    const SAgentMessageAction* table = GetAgentMessageActions(count);
    for (const auto& action : kActions)
    {
        SCOPED_TRACE(action.first);
        // Nothing is registered in this test, so the shared factory must have been filled before
        // its body runs.
        EXPECT_TRUE(GKVMessageHandlerFactory::GetSharedInstance().IsMessageHandlerRegistered(action.first));
        // action.first is a std::string, so this compares the text of the names and not pointers.
        // The search gives table + count when no row matches.
        const SAgentMessageAction* row = std::find_if(
            table, table + count, [&](const SAgentMessageAction& r) { return action.first == r.action; });
        // Must stop the test on a miss, because the lines below read through row, which would then
        // point past the last entry.
        ASSERT_NE(table + count, row);
        EXPECT_EQ(action.second, row->handlerClass);
        // A row can name its handler class and still have no builder, so the class name alone does
        // not show that a handler can be made.
        EXPECT_NE(nullptr, row->buildPrototype);
    }
}
