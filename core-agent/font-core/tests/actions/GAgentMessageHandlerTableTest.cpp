/*
 * Checks the table of agent actions and the factory that turns an action name into a handler. The
 * first test compares the table's rows with a list of action families kept here, then registers
 * the table into the shared factory and reads the registered names back. The second uses a factory
 * of its own and a handler that counts its live objects, so that who frees a prototype or a copy
 * shows up as a number.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <vector>

#include "GAgentMessageHandlerTable.h"
#include "GKVMessageHandlerFactory.h"

namespace
{
// The constructor and destructor keep the count, so a prototype the factory leaks or keeps too
// long leaves sAlive too high.
class GCountedHandler : public GKVMessageHandlerImpl<GCountedHandler>
{
public:
    GCountedHandler() { ++sAlive; }
    ~GCountedHandler() override { --sAlive; }
    TUInt32 HandleMessage(const GKVMessage&) override { return 0; }
    static int sAlive;
};
int GCountedHandler::sAlive = 0;
}  // namespace

TEST(GAgentMessageHandlerTableTest, TableHoldsEveryActionOnceAndRegistersOnlyLandedHandlers)
{
    size_t count = 0;
    const SAgentMessageAction* actions = GetAgentMessageActions(count);
    // Stops the test here, since the loop below trusts count as the length of the table. A new
    // action changes this number and the one after the loop.
    ASSERT_EQ(90u, count);
    std::set<std::string> names;
    std::set<std::string> withBuilder;
    for (size_t i = 0; i < count; ++i)
    {
        names.insert(actions[i].action);
        // rfind with start position 0 can match only at the front, so 0 means the class name
        // begins with the prefix; anything else gives npos.
        EXPECT_EQ(0u, std::string(actions[i].handlerClass).rfind("GKVMessageHandler_", 0)) << actions[i].action;
        if (actions[i].buildPrototype != nullptr)
            withBuilder.insert(actions[i].action);
    }
    // The set drops repeated names, so 90 rows with one name used twice would give 89 here.
    EXPECT_EQ(90u, names.size());
    const std::set<std::string> shell = {"handshake", "set-logging-level", "shutdown", "TressoryIsOnline",
                                         "postNotification", "registerForNotifications",
                                         "unregisterForNotifications", "stopTask"};
    // The families that have landed; together they are exactly the actions
    // with a builder.
    const std::vector<std::set<std::string>> landedFamilies = {
        shell,
        // Intake.
        {"addFontsMessage"},
        // Attributes, fonts, the vault move and maintenance.
        {"moveInPlaceFontsIntoVault", "getDatabaseSchemaVersion", "getFontConflicts", "moveFonts",
         "setFavoriteFonts", "trackFontPanelClick", "addKeyword", "addKeywordsToFont", "deleteKeywords",
         "editKeyword", "removeKeywordsFromFont", "addCustomClassification", "addCustomFoundry",
         "assignClassificationToFont", "assignFoundryToFont", "deleteCustomClassifications",
         "deleteCustomFoundries", "editCustomClassification", "editCustomFoundry",
         "revertToScannedClassification", "revertToScannedFoundry", "addCustomStyle", "addStylesToFont",
         "deleteCustomStyles", "editCustomStyle", "removeStylesFromFont", "revertToScannedStyles",
         "broadcastMissingFontIDs", "deleteAllTemporaryFonts", "getCorruptFontsByIDs", "getFontNameFromPath",
         "getProductMode", "manageSystemFonts", "recycleAssets", "repairAllMissingFonts", "repairMissingFonts",
         "top"},
        // Activation.
        {"activateFonts", "deactivateFonts", "refreshActivatedFonts"},
        // The asset store.
        {"acquireFontFaceAssets", "exportFonts"},
        // Sets, libraries, smart sets and smart lists.
        {"createTopLevelSet", "createChildSet", "moveSetToSet", "moveSetToWorkgroup", "copySetToSet",
         "copySetToWorkgroup", "renameSet", "deleteSets", "addFontsToSets", "removeFontsFromSets",
         "removeFontsFromSetAncestries", "setTopLevelSetType", "createWorkgroup", "renameWorkgroup",
         "deleteWorkgroup", "addFontsToWorkgroup", "deleteFontsFromWorkgroup", "createSmartSet", "deleteSmartSets",
         "renameSmartSet", "setSmartSetQuery", "createSmartList", "deleteSmartList", "renameSmartList",
         "setSmartListQuery"},
        // The account's session, sharing and permissions.
        {"TressoryLogin", "TressoryLogout", "TressoryForceLogout", "TressoryGetLoggedInUsername",
         "TressoryGetLoginState", "ShareLibrary", "UnshareLibrary", "GetLibraryPermissions",
         "setIsServerPermActiveSet"},
        // Replication.
        {"replicateFontsFromTressoryServer", "getIsReplicationRunning", "getCurrentReplicationMode",
         "replicateWebFontData", "enableGoogleWebFonts"},
    };
    // The families add up to 8 + 1 + 37 + 3 + 2 + 25 + 9 + 5 = 90, so every row of the table is
    // expected to have a builder.
    std::set<std::string> landed;
    for (const std::set<std::string>& family : landedFamilies)
        landed.insert(family.begin(), family.end());
    // Fails in both directions: for a builder whose action is in no family, and for a listed
    // action whose row has no builder.
    EXPECT_EQ(landed, withBuilder);

    GKVMessageHandlerFactory& factory = GKVMessageHandlerFactory::GetSharedInstance();
    // The shared factory outlives a test, so it is emptied first; otherwise earlier registrations
    // could add to the identifiers read back.
    factory.UnregisterAll();
    EXPECT_EQ(landed.size(), RegisterAgentMessageHandlers());
    const std::vector<std::string> registered = factory.GetAllMessageHandlerIdentifiers();
    EXPECT_EQ(landed.size(), registered.size());
    EXPECT_TRUE(std::is_sorted(registered.begin(), registered.end()));
    for (const std::string& action : registered)
        EXPECT_EQ(1u, names.count(action)) << action << " is not in the table";
    // Byte order: capitals come before small letters.
    EXPECT_EQ("GetLibraryPermissions", registered.front());
}

TEST(GAgentMessageHandlerTableTest, FactoryReplacesPrototypesAndClonesPerMessage)
{
    GKVMessageHandlerFactory factory;
    // A refused handler is still the factory's to free: the count of 0 below holds only if this
    // object was deleted.
    EXPECT_FALSE(factory.RegisterMessageHandler("", new GCountedHandler()));
    EXPECT_FALSE(factory.RegisterMessageHandler("x", nullptr));
    EXPECT_EQ(0, GCountedHandler::sAlive);
    EXPECT_TRUE(factory.RegisterMessageHandler("act", new GCountedHandler()));
    // The second registration under a name wins and the first prototype is deleted: 1 + 1 - 1 = 1
    // alive.
    EXPECT_TRUE(factory.RegisterMessageHandler("act", new GCountedHandler()));
    EXPECT_EQ(1, GCountedHandler::sAlive);
    EXPECT_TRUE(factory.IsMessageHandlerRegistered("act"));
    EXPECT_FALSE(factory.IsMessageHandlerRegistered("ACT"));
    // Action names match by exact case, unlike notification names.
    EXPECT_EQ(nullptr, factory.CloneMessageHandler("Act"));
    {
        // The caller owns the copy. Prototype and copy make 2, and the end of this block takes the
        // count back to 1.
        std::unique_ptr<GKVMessageHandler> copy(factory.CloneMessageHandler("act"));
        ASSERT_NE(nullptr, copy);
        EXPECT_EQ(2, GCountedHandler::sAlive);
    }
    EXPECT_TRUE(factory.DoesActionReply("act"));
    // An action without a handler counts as one that replies.
    EXPECT_TRUE(factory.DoesActionReply("unknown"));
    factory.UnregisterAll();
    EXPECT_EQ(0, GCountedHandler::sAlive);
    EXPECT_TRUE(factory.GetAllMessageHandlerIdentifiers().empty());
}
