// The attribute actions through the agent's own message path: keys read in
// order, the first failing read answered without calling anything, the
// manager's code in the reply and "ID" in the replies of adds.

#include <gtest/gtest.h>

#include <sstream>

#include "CoreErrorCodes.h"
#include "FcAgentHandlersTest.h"
#include "GAgentIPCManager.h"
#include "GAgentMessageHandlerTable.h"
#include "GErrorCodeRegistry.h"
#include "GKVMessageHandlerFactory.h"
#include "GOrchidraAttributeManager.h"
#include "GSqliteDatabaseConnMgr.h"
#include "GValue.h"

namespace
{
// The element type matters: ids are read as unsigned, and the editKeyword case that gives its ID
// as the signed GValue(1) is answered with kValueTypeError.
typedef std::vector<unsigned int> TIds;
}  // namespace

TEST_F(FcAgentHandlersTest, EveryAttributeActionReadsItsKeysAndRepliesTheManagersCode)
{
    // The cases below use the faces with ids 1 and 2.
    AddLibraryFaces(2);
    // The ids decide what the adds must answer: with keyword 1 present the next is 2, and with
    // styles 1 and 2 the next is 3. The foundries and styles each have one locked and one open
    // row, for the refusals of edits and deletes.
    Exec("INSERT INTO FontKeyword (id, keyword) VALUES (1, 'k1');"
         "INSERT INTO FontFoundry (id, value, isLocked) VALUES (5, 'Locked', 1), (6, 'Open', 0);"
         "INSERT INTO FontClassification (id, value, isLocked) VALUES (2, 'Serif', 0);"
         "INSERT INTO FontStyle (id, style, isLocked) VALUES (1, 'Bold', 1), (2, 'Wide', 0);");
    // The cases run in order on one database, and later ones build on earlier ones: keyword 1 is
    // renamed before it is put on the faces, and style 2 is added before the revert. A case
    // inserted among them can shift the expected ids.
    const struct
    {
        const char* action;
        // Keys the action does not read, such as the WorkgroupID given to editKeyword, do no harm.
        // An empty fontIDs list is refused by addKeywordsToFont and the reverts, but is a success
        // that changes nothing for the removes and assignFoundryToFont.
        TRequestData data;
        TUInt32 code;
        // Adds answer an id even when they fail: the existing row's for a duplicate, so "k1" gives
        // 1, and 0 when the value is missing or blank.
        int id;  // the reply's "ID"; -1: must be absent
    } kCases[] = {
        {"addKeyword", {{"value", GValue("new")}}, 0, 2},
        {"addKeyword", {{"value", GValue("k1")}}, CoreErrorCodes::kItemAlreadyExists, 1},
        {"addKeyword", {}, CoreErrorCodes::kNullPointer, 0},
        {"addKeyword", {{"value", GValue(" \t\n")}}, CoreErrorCodes::kInvalidParam, 0},
        {"editKeyword", {{"ID", GValue(1u)}}, CoreErrorCodes::kNullPointer, -1},
        {"editKeyword", {{"value", GValue("x")}, {"ID", GValue(1)}}, GValue::kValueTypeError, -1},
        {"editKeyword", {{"value", GValue("k1b")}, {"ID", GValue(1u)}, {"WorkgroupID", GValue(9u)}}, 0, -1},
        {"deleteKeywords", {{"IDs", GValue(TIds{404})}}, CoreErrorCodes::kNotFound, -1},
        {"deleteKeywords", {{"IDs", GValue(TIds{})}}, CoreErrorCodes::kInvalidParam, -1},
        {"addKeywordsToFont", {{"IDs", GValue(TIds{1})}, {"fontIDs", GValue(TIds{})}},
         CoreErrorCodes::kInvalidParam, -1},
        {"addKeywordsToFont", {{"IDs", GValue(TIds{1})}, {"fontIDs", GValue(TIds{1, 2})}}, 0, -1},
        {"removeKeywordsFromFont", {{"IDs", GValue(TIds{1})}, {"fontIDs", GValue(TIds{})}}, 0, -1},
        {"addCustomFoundry", {{"value", GValue("Foundry")}}, CoreErrorCodes::kItemAlreadyExists, 1},
        {"editCustomFoundry", {{"value", GValue("x")}, {"ID", GValue(5u)}},
         GOrchidraAttributeManager::kCannotEditLockedAttribute, -1},
        {"editCustomFoundry", {{"value", GValue("x")}, {"ID", GValue(404u)}}, CoreErrorCodes::kNotFound, -1},
        {"deleteCustomFoundries", {{"IDs", GValue(TIds{6, 5})}},
         GOrchidraAttributeManager::kCannotDeleteLockedAttribute, -1},
        {"assignFoundryToFont", {{"fontIDs", GValue(TIds{1})}}, CoreErrorCodes::kNullPointer, -1},
        {"assignFoundryToFont", {{"fontIDs", GValue(TIds{1})}, {"foundryID", GValue(404u)}},
         CoreErrorCodes::kNotFound, -1},
        {"assignFoundryToFont", {{"fontIDs", GValue(TIds{})}, {"foundryID", GValue(6u)}}, 0, -1},
        {"revertToScannedFoundry", {{"fontIDs", GValue(TIds{})}}, CoreErrorCodes::kInvalidParam, -1},
        {"addCustomClassification", {}, CoreErrorCodes::kNullPointer, 0},
        {"editCustomClassification", {{"value", GValue("Mono")}, {"ID", GValue(2u)}}, 0, -1},
        {"deleteCustomClassifications", {{"IDs", GValue(TIds{404})}}, CoreErrorCodes::kNotFound, -1},
        {"assignClassificationToFont", {{"fontIDs", GValue(TIds{1})}, {"classificationID", GValue(2u)}}, 0, -1},
        {"revertToScannedClassification", {{"fontIDs", GValue(TIds{1})}}, 0, -1},
        {"addCustomStyle", {{"value", GValue("Condensed")}}, 0, 3},
        {"editCustomStyle", {{"value", GValue("x")}, {"ID", GValue(1u)}},
         GOrchidraAttributeManager::kCannotEditLockedAttribute, -1},
        {"editCustomStyle", {{"value", GValue("x")}, {"ID", GValue(404u)}}, CoreErrorCodes::kNotFound, -1},
        {"deleteCustomStyles", {{"IDs", GValue(TIds{2, 1})}}, GOrchidraAttributeManager::kCannotDeleteLockedAttribute,
         -1},
        {"addStylesToFont", {{"fontIDs", GValue(TIds{1})}}, CoreErrorCodes::kNullPointer, -1},
        // A single id where a list is expected is a list of one.
        {"addStylesToFont", {{"IDs", GValue(2u)}, {"fontIDs", GValue(TIds{1, 2})}}, 0, -1},
        {"removeStylesFromFont", {{"IDs", GValue(TIds{2})}, {"fontIDs", GValue(TIds{})}}, 0, -1},
        {"revertToScannedStyles", {{"fontIDs", GValue(TIds{})}}, CoreErrorCodes::kInvalidParam, -1},
        {"revertToScannedStyles", {{"fontIDs", GValue(TIds{1, 2})}}, 0, -1},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.action);
        GKVMessage reply;
        ExpectReply(c.action, c.data, c.code, reply);
        // The code is in the data of every reply, success included, where it reads "0".
        EXPECT_EQ(std::to_string(c.code), DataText(reply, "TModuleErrorCode"));
        // An absent key reads as empty text, which differs from the "0" of a refused add.
        if (c.id < 0)
            EXPECT_EQ("", DataText(reply, "ID"));
        else
            EXPECT_EQ(std::to_string(c.id), DataText(reply, "ID"));
    }
    // What the successful requests changed.
    EXPECT_EQ("k1b", Text("SELECT keyword FROM FontKeyword WHERE id = 1"));
    // One row for each of faces 1 and 2; the later remove with an empty fontIDs list took neither
    // away.
    EXPECT_EQ(2, Count("FontFaceKeyword WHERE FontKeyword_id = 1"));
    EXPECT_EQ("Mono", Text("SELECT value FROM FontClassification WHERE id = 2"));
    // The delete named 6, which is open, before 5, which is locked. Both remain, so the order of
    // the ids does not let the open one go first.
    EXPECT_EQ(2, Count("FontFoundry WHERE id IN (5, 6)")) << "nothing of a list with a locked value goes";
    // The single id 2 put the style on faces 1 and 2, the remove with no faces left them, and the
    // last revert cleared both.
    EXPECT_EQ(0, Count("FontFaceStyle WHERE FontStyle_id = 2")) << "added to both faces, then reverted away";
}
