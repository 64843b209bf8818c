#include "DataFacadeTestSupport.h"

#include <functional>

#include "CoreErrorCodes.h"
#include "GOrchidraDataFacadeConstants.h"
#include "GSmartSetQuery.h"
#include "GSqliteDatabase.h"

typedef GOrchidraDataFacadeConstants C;
typedef GOrchidraDataFacade F;

namespace
{
const TUInt32 kUniqueAttributeConflict = 0x08005001;
const TUInt32 kUnknownEntity = 0x09005001;

template <class T>
T Value(const GKVMessage& message, const std::string& key)
{
    T value{};
    EXPECT_EQ(0u, message.GetMessageDataValue(key, value)) << key;
    return value;
}

std::vector<unsigned int> List(const GKVMessage& message, const std::string& key)
{
    return Value<std::vector<unsigned int>>(message, key);
}
}  // namespace

TEST_F(DataFacadeTest, TopLevelSetsAreCreatedByRequestOrTask)
{
    GKVTree reply;
    reply.SetValueForKey(GValue(77u), C::GetOptionsKeyString_setID());
    Answer(C::GetMessageActionString_createTopLevelSet(), reply);

    TUInt32 setID = 5;
    ASSERT_EQ(0u, mData->CreateTopLevelSet(setID, 1, "Brand", kSetType_Shared, true, IdList({3, 1})));
    EXPECT_EQ(77u, setID);
    GKVMessage sent = Received(C::GetMessageActionString_createTopLevelSet());
    EXPECT_EQ(1u, Value<unsigned int>(sent, "WorkgroupID"));
    EXPECT_EQ("Brand", Value<std::string>(sent, "SetName"));
    EXPECT_EQ(1, Value<int>(sent, "SetType"));
    EXPECT_TRUE(Value<bool>(sent, "SetIsServerPermActiveFlag"));
    EXPECT_EQ("", Value<std::string>(sent, "appIdentifier"));
    EXPECT_EQ(IdList({3, 1}), List(sent, "fontIDs"));

    // An application set: private, not server-permanent, no fonts.
    ASSERT_EQ(0u, mData->CreateTopLevelAppSet(setID, 2, "App", "com.host.app"));
    sent = Received(C::GetMessageActionString_createTopLevelSet());
    EXPECT_EQ(0, Value<int>(sent, "SetType"));
    EXPECT_FALSE(Value<bool>(sent, "SetIsServerPermActiveFlag"));
    EXPECT_EQ("com.host.app", Value<std::string>(sent, "appIdentifier"));
    EXPECT_TRUE(List(sent, "fontIDs").empty());

    // The task form needs its proxy and leaves the id alone.
    mAgent.ClearReceived();
    EXPECT_EQ(CoreErrorCodes::kInvalidParam,
              mData->CreateTopLevelSet(1, "T", kSetType_Private, false, IdList({}), GTaskProxy::TProxyPtr()));
    mAgent.Hold(C::GetMessageActionString_createTopLevelSet());
    setID = 5;
    ASSERT_EQ(0u, mData->CreateTopLevelSet(setID, 1, "T", kSetType_Private, false, IdList({}), Proxy()));
    EXPECT_TRUE(mAgent.WaitForHeld(C::GetMessageActionString_createTopLevelSet(), 1, 5000));
    EXPECT_EQ(5u, setID);
    EXPECT_EQ(1u, CountReceived(C::GetMessageActionString_createTopLevelSet()));

    // A failed request: the synchronous form answers 0, the application form
    // keeps the caller's value.
    Answer(C::GetMessageActionString_createTopLevelSet(), GKVTree(), CoreErrorCodes::kNotFound);
    setID = 5;
    EXPECT_EQ(CoreErrorCodes::kNotFound, mData->CreateTopLevelSet(setID, 1, "X", kSetType_Private, false, IdList({})));
    EXPECT_EQ(0u, setID);
    setID = 5;
    EXPECT_EQ(CoreErrorCodes::kNotFound, mData->CreateTopLevelAppSet(setID, 1, "X", "a"));
    EXPECT_EQ(5u, setID);
}

TEST_F(DataFacadeTest, LibraryChangesSendTheirActionsAndKeys)
{
    GKVTree reply;
    reply.SetValueForKey(GValue(9u), C::GetOptionsKeyString_workgroupID());
    Answer(C::GetMessageActionString_createWorkgroup(), reply);
    TUInt32 id = 0;
    ASSERT_EQ(0u, mData->CreateWorkgroup("Studio", kWorkgroupType_Personal, id));
    EXPECT_EQ(9u, id);
    GKVMessage sent = Received(C::GetMessageActionString_createWorkgroup());
    EXPECT_EQ("Studio", Value<std::string>(sent, "name"));
    EXPECT_EQ(2, Value<int>(sent, "WorkgroupType"));

    Answer(C::GetMessageActionString_renameWorkgroup());
    ASSERT_EQ(0u, mData->RenameWorkgroup("Renamed", 9));
    sent = Received(C::GetMessageActionString_renameWorkgroup());
    EXPECT_EQ("Renamed", Value<std::string>(sent, "name"));
    EXPECT_EQ(9u, Value<unsigned int>(sent, "WorkgroupID"));

    // Delete needs its proxy; the move into the vault goes without one.
    EXPECT_EQ(CoreErrorCodes::kInvalidParam, mData->DeleteWorkgroup(9, GTaskProxy::TProxyPtr()));
    mAgent.Hold(C::GetMessageActionString_deleteWorkgroup());
    ASSERT_EQ(0u, mData->DeleteWorkgroup(9, Proxy()));
    EXPECT_EQ(9u, Value<unsigned int>(Received(C::GetMessageActionString_deleteWorkgroup()), "WorkgroupID"));
    EXPECT_EQ(1u, CountReceived(C::GetMessageActionString_deleteWorkgroup()));
    mAgent.Hold(C::GetMessageActionString_moveInPlaceFontsIntoVault());
    ASSERT_EQ(0u, mData->MoveLeftInPlaceFontsIntoTheVault(1, GTaskProxy::TProxyPtr()));
    EXPECT_EQ(1u, Value<unsigned int>(Received(C::GetMessageActionString_moveInPlaceFontsIntoVault()), "WorkgroupID"));

    // A failed send leaves the caller's id untouched.
    Answer(C::GetMessageActionString_createWorkgroup(), GKVTree(), kUniqueAttributeConflict);
    id = 4;
    EXPECT_EQ(kUniqueAttributeConflict, mData->CreateWorkgroup("Studio", kWorkgroupType_Personal, id));
    EXPECT_EQ(4u, id);
}

TEST_F(DataFacadeTest, SendsFailOnceTheOwningFacadeIsGone)
{
    ASSERT_EQ(0u, GOrchidraFacade::DeleteInstance(mFacade));
    mFacade.reset();
    TUInt32 id = 0;
    EXPECT_EQ(CoreErrorCodes::kNullPointer, mData->CreateWorkgroup("x", kWorkgroupType_Personal, id));
    EXPECT_EQ(CoreErrorCodes::kNullPointer, mData->DeleteSets(IdList({1}), Proxy(), false));
    EXPECT_EQ(CoreErrorCodes::kNullPointer, mData->SetTopLevelSetType(IdList({1}), kSetType_Shared, Proxy()));
    // Reads need no owner.
    GSqliteResultset rs;
    EXPECT_EQ(0u, mData->GetWorkgroupDataByIDs(rs, IdList({1}), {}));
    EXPECT_EQ(1u, rs.GetRowCount());
}

// Every task request with its proxy, the action it sends and the keys it
// carries; each is refused without a proxy and sends nothing.
TEST_F(DataFacadeTest, TaskRequestsCarryTheirKeysAndNeedAProxy)
{
    const std::vector<TUInt32> a = {4, 2, 4};
    const std::vector<TUInt32> b = {7};
    struct SCase
    {
        std::string action;
        std::function<TUInt32(const GTaskProxy::TProxyPtr&)> send;
        std::function<void(const GKVMessage&)> check;
    };
    auto libraryFonts = [&](const GKVMessage& m) {
        EXPECT_EQ(b, List(m, "fontIDs"));
        EXPECT_EQ(3u, Value<unsigned int>(m, "WorkgroupID"));
    };
    const SCase cases[] = {
        {C::GetMessageActionString_addKeywordsToFont(), [&](auto p) { return mData->AddKeywordsToFonts(a, b, 3, p); },
         [&](const GKVMessage& m) { EXPECT_EQ(a, List(m, "IDs")); libraryFonts(m); }},
        {C::GetMessageActionString_removeKeywordsFromFont(),
         [&](auto p) { return mData->RemoveKeywordsFromFonts(a, b, 3, p); },
         [&](const GKVMessage& m) { EXPECT_EQ(a, List(m, "IDs")); libraryFonts(m); }},
        {C::GetMessageActionString_deleteKeywords(), [&](auto p) { return mData->DeleteKeywords(a, p); },
         [&](const GKVMessage& m) { EXPECT_EQ(a, List(m, "IDs")); }},
        {C::GetMessageActionString_addStylesToFont(), [&](auto p) { return mData->AddStylesToFonts(a, b, 3, p); },
         [&](const GKVMessage& m) { EXPECT_EQ(a, List(m, "IDs")); libraryFonts(m); }},
        {C::GetMessageActionString_removeStylesFromFont(),
         [&](auto p) { return mData->RemoveStylesFromFonts(a, b, 3, p); },
         [&](const GKVMessage& m) { EXPECT_EQ(a, List(m, "IDs")); libraryFonts(m); }},
        {C::GetMessageActionString_revertToScannedStyles(), [&](auto p) { return mData->RevertToScannedStyles(b, 3, p); },
         libraryFonts},
        {C::GetMessageActionString_deleteCustomStyles(), [&](auto p) { return mData->DeleteCustomStyles(a, p); },
         [&](const GKVMessage& m) { EXPECT_EQ(a, List(m, "IDs")); }},
        {C::GetMessageActionString_assignFoundryToFont(), [&](auto p) { return mData->AssignFoundryToFonts(8, b, 3, p); },
         [&](const GKVMessage& m) { EXPECT_EQ(8u, Value<unsigned int>(m, "foundryID")); libraryFonts(m); }},
        {C::GetMessageActionString_revertToScannedFoundry(),
         [&](auto p) { return mData->RevertToScannedFoundry(b, 3, p); }, libraryFonts},
        {C::GetMessageActionString_deleteCustomFoundries(), [&](auto p) { return mData->DeleteCustomFoundries(a, p); },
         [&](const GKVMessage& m) { EXPECT_EQ(a, List(m, "IDs")); }},
        {C::GetMessageActionString_assignClassificationToFont(),
         [&](auto p) { return mData->AssignClassificationToFonts(6, b, 3, p); },
         [&](const GKVMessage& m) { EXPECT_EQ(6u, Value<unsigned int>(m, "classificationID")); libraryFonts(m); }},
        {C::GetMessageActionString_revertToScannedClassification(),
         [&](auto p) { return mData->RevertToScannedClassification(b, 3, p); }, libraryFonts},
        {C::GetMessageActionString_deleteCustomClassifications(),
         [&](auto p) { return mData->DeleteCustomClassifications(a, p); },
         [&](const GKVMessage& m) { EXPECT_EQ(a, List(m, "IDs")); }},
        {C::GetMessageActionString_deleteSets(), [&](auto p) { return mData->DeleteSets(a, p, true); },
         [&](const GKVMessage& m) { EXPECT_EQ(a, List(m, "setIDs")); EXPECT_TRUE(Value<bool>(m, "isDeepDelete")); }},
        {C::GetMessageActionString_removeFontsFromSetAncestries(),
         [&](auto p) { return mData->RemoveFontsFromSetAncestries(b, a, p, false); },
         [&](const GKVMessage& m) {
             EXPECT_EQ(b, List(m, "fontIDs"));
             EXPECT_EQ(a, List(m, "setIDs"));
             EXPECT_FALSE(Value<bool>(m, "isDeepDelete"));
         }},
        {C::GetMessageActionString_removeFontsFromSets(), [&](auto p) { return mData->RemoveFontsFromSets(b, a, p, true); },
         [&](const GKVMessage& m) { EXPECT_EQ(a, List(m, "setIDs")); EXPECT_TRUE(Value<bool>(m, "isDeepDelete")); }},
        {C::GetMessageActionString_moveSetToSet(), [&](auto p) { return mData->MoveSetsToSet(a, 12, p); },
         [&](const GKVMessage& m) { EXPECT_EQ(a, List(m, "srcID")); EXPECT_EQ(12u, Value<unsigned int>(m, "destID")); }},
        {C::GetMessageActionString_setTopLevelSetType(),
         [&](auto p) { return mData->SetTopLevelSetType(a, kSetType_Shared, p); },
         [&](const GKVMessage& m) { EXPECT_EQ(a, List(m, "setIDs")); EXPECT_EQ(1, Value<int>(m, "SetType")); }},
        {C::GetMessageActionString_setIsServerPermActive(),
         [&](auto p) { return mData->SetIsServerPermActiveSet(a, true, p); },
         [&](const GKVMessage& m) {
             EXPECT_EQ(a, List(m, "setIDs"));
             EXPECT_TRUE(Value<bool>(m, "SetIsServerPermActiveFlag"));
         }},
        {C::GetMessageActionString_deleteSmartSets(), [&](auto p) { return mData->DeleteSmartSets(a, p); },
         [&](const GKVMessage& m) { EXPECT_EQ(a, List(m, "setIDs")); }},
        {C::GetMessageActionString_moveSetToWorkgroup(), [&](auto p) { return mData->MoveSetsToWorkgroup(a, 2, p); },
         [&](const GKVMessage& m) { EXPECT_EQ(a, List(m, "setIDs")); EXPECT_EQ(2u, Value<unsigned int>(m, "WorkgroupID")); }},
        {C::GetMessageActionString_deleteFontsFromWorkgroup(),
         [&](auto p) { return mData->DeleteFontsFromWorkgroup(a, 3, p); },
         [&](const GKVMessage& m) { EXPECT_EQ(IdList({2, 4}), List(m, "fontIDs")); EXPECT_EQ(3u, Value<unsigned int>(m, "WorkgroupID")); }},
        {C::GetMessageActionString_moveFonts(),
         [&](auto p) { return mData->MoveFonts(b, a, kContainerType_set, 2, kContainerType_workgroup, p); },
         [&](const GKVMessage& m) {
             EXPECT_EQ(b, List(m, "fontIDs"));
             EXPECT_EQ(a, List(m, "srcContainerIDs"));
             EXPECT_EQ(0, Value<int>(m, "srcContainerType"));
             EXPECT_EQ(2u, Value<unsigned int>(m, "destContainerID"));
             EXPECT_EQ(1, Value<int>(m, "destContainerType"));
         }},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.action);
        mAgent.Hold(c.action);
        EXPECT_EQ(CoreErrorCodes::kInvalidParam, c.send(GTaskProxy::TProxyPtr()));
        ASSERT_EQ(0u, c.send(Proxy()));
        c.check(Received(c.action));
        EXPECT_EQ(1u, CountReceived(c.action));
    }
}

TEST_F(DataFacadeTest, RequestsWithRepliesCarryTheirKeys)
{
    GKVTree id;
    id.SetValueForKey(GValue(31u), C::GetOptionsKeyString_id());
    TUInt32 newID = 0;
    const std::pair<std::string, std::function<TUInt32()>> creates[] = {
        {C::GetMessageActionString_addKeyword(), [&] { return mData->AddKeyword(newID, "sans & co"); }},
        {C::GetMessageActionString_addCustomStyle(), [&] { return mData->AddCustomStyle(newID, "sans & co"); }},
        {C::GetMessageActionString_addCustomFoundry(), [&] { return mData->AddCustomFoundry(newID, "sans & co"); }},
        {C::GetMessageActionString_addCustomClassification(),
         [&] { return mData->AddCustomClassification(newID, "sans & co"); }},
    };
    for (const auto& c : creates)
    {
        SCOPED_TRACE(c.first);
        Answer(c.first, id);
        newID = 0;
        ASSERT_EQ(0u, c.second());
        EXPECT_EQ(31u, newID);
        EXPECT_EQ("sans & co", Value<std::string>(Received(c.first), "value"));
        // A name clash: kItemAlreadyExists, the id left alone.
        Answer(c.first, GKVTree(), kUniqueAttributeConflict);
        EXPECT_EQ(CoreErrorCodes::kItemAlreadyExists, c.second());
        EXPECT_EQ(31u, newID);
    }

    const std::pair<std::string, std::function<TUInt32()>> edits[] = {
        {C::GetMessageActionString_editKeyword(), [&] { return mData->EditKeyword(5, "new"); }},
        {C::GetMessageActionString_editCustomStyle(), [&] { return mData->EditCustomStyle(5, "new"); }},
        {C::GetMessageActionString_editCustomFoundry(), [&] { return mData->EditCustomFoundry(5, "new"); }},
        {C::GetMessageActionString_editCustomClassification(),
         [&] { return mData->EditCustomClassification(5, "new"); }},
    };
    for (const auto& c : edits)
    {
        SCOPED_TRACE(c.first);
        Answer(c.first);
        ASSERT_EQ(0u, c.second());
        const GKVMessage sent = Received(c.first);
        EXPECT_EQ("new", Value<std::string>(sent, "value"));
        EXPECT_EQ(5u, Value<unsigned int>(sent, "ID"));
        Answer(c.first, GKVTree(), GSqliteDatabase::kConstraintViolation);
        EXPECT_EQ(CoreErrorCodes::kItemAlreadyExists, c.second());
        // Only a keyword's unknown id is translated.
        Answer(c.first, GKVTree(), kUnknownEntity);
        EXPECT_EQ(c.first == C::GetMessageActionString_editKeyword() ? F::kOneOrMoreKeywordsNotFound : kUnknownEntity,
                  c.second());
    }

    GKVTree child;
    child.SetValueForKey(GValue(44u), C::GetOptionsKeyString_setID());
    Answer(C::GetMessageActionString_createChildSet(), child);
    TUInt32 childID = 0;
    ASSERT_EQ(0u, mData->CreateChildSet(childID, 10, "Print"));
    EXPECT_EQ(44u, childID);
    GKVMessage sent = Received(C::GetMessageActionString_createChildSet());
    EXPECT_EQ(10u, Value<unsigned int>(sent, "SetID"));
    EXPECT_EQ("Print", Value<std::string>(sent, "SetName"));

    Answer(C::GetMessageActionString_renameSet());
    ASSERT_EQ(0u, mData->RenameSet(10, "Brand"));
    sent = Received(C::GetMessageActionString_renameSet());
    EXPECT_EQ(10u, Value<unsigned int>(sent, "SetID"));
    EXPECT_EQ("Brand", Value<std::string>(sent, "SetName"));

    Answer(C::GetMessageActionString_renameSmartSet());
    ASSERT_EQ(0u, mData->RenameSmartSet(3, "Recent"));
    sent = Received(C::GetMessageActionString_renameSmartSet());
    EXPECT_EQ(3u, Value<unsigned int>(sent, "SetID"));
    EXPECT_EQ("Recent", Value<std::string>(sent, "SetName"));
}

TEST_F(DataFacadeTest, SmartSetQueriesTravelEscapedAndArriveAsTheirXml)
{
    GSmartSetQuery query(kFontMatchCriteria_All, true);
    ASSERT_EQ(0u, query.AddQueryTerm(kQueryTarget_FontLocation, kQueryOperator_Matches, "a<b & \"c\""));
    std::ostringstream xml;
    query.WriteToXMLStream(xml, "", false, 0);

    GKVTree reply;
    reply.SetValueForKey(GValue(12u), C::GetOptionsKeyString_setID());
    Answer(C::GetMessageActionString_createSmartSet(), reply);
    TUInt32 id = 0;
    ASSERT_EQ(0u, mData->CreateSmartSet(id, query, "Odd", 2));
    EXPECT_EQ(12u, id);
    GKVMessage sent = Received(C::GetMessageActionString_createSmartSet());
    EXPECT_EQ("Odd", Value<std::string>(sent, "SetName"));
    EXPECT_EQ(2u, Value<unsigned int>(sent, "WorkgroupID"));
    // The receiver reads the plain XML, which parses back to the same term.
    const std::string terms = Value<std::string>(sent, "QueryTerms");
    EXPECT_EQ(xml.str(), terms);
    GSmartSetQuery back;
    ASSERT_EQ(0u, back.SetFromXMLString(terms));
    ASSERT_EQ(1u, back.GetQueryTerms().size());
    EXPECT_EQ("a<b & \"c\"", back.GetQueryTerms()[0].valueText);

    EXPECT_EQ(CoreErrorCodes::kInvalidParam, mData->SetSmartSetQuery(12, query, GTaskProxy::TProxyPtr()));
    mAgent.Hold(C::GetMessageActionString_setSmartSetQuery());
    ASSERT_EQ(0u, mData->SetSmartSetQuery(12, query, Proxy()));
    sent = Received(C::GetMessageActionString_setSmartSetQuery());
    EXPECT_EQ(12u, Value<unsigned int>(sent, "SetID"));
    EXPECT_EQ(xml.str(), Value<std::string>(sent, "QueryTerms"));
}

TEST_F(DataFacadeTest, FireAndForgetRequestsGoWithoutAProxy)
{
    mAgent.Hold(C::GetMessageActionString_setFavoriteFonts());
    ASSERT_EQ(0u, mData->SetFavoriteFonts(IdList({}), true));
    GKVMessage sent = Received(C::GetMessageActionString_setFavoriteFonts());
    EXPECT_TRUE(List(sent, "IDs").empty());
    EXPECT_TRUE(Value<bool>(sent, "isFavorite"));

    mAgent.Hold(C::GetMessageActionString_enableGoogleWebFonts());
    ASSERT_EQ(0u, mData->SetGoogleWebFontsEnabled(true));
    EXPECT_TRUE(Value<bool>(Received(C::GetMessageActionString_enableGoogleWebFonts()), "enabled"));
    // The agent stores the setting, not the client.
    bool enabled = true;
    ASSERT_EQ(0u, mData->GetIsGoogleWebFontsEnabled(enabled));
    EXPECT_FALSE(enabled);

    mAgent.Hold(C::GetMessageActionString_trackFontPanelClick());
    ASSERT_EQ(0u, mData->TrackFontPanelClick(6, "2.1", GOrchidraSdk::kSDKHostType_InDesign));
    sent = Received(C::GetMessageActionString_trackFontPanelClick());
    EXPECT_EQ(6u, Value<unsigned int>(sent, "ID"));
    EXPECT_EQ("2.1", Value<std::string>(sent, "version"));
    EXPECT_EQ(4, Value<int>(sent, "ESDKHostType"));

    Answer(C::GetMessageActionString_manageSystemFonts());
    EXPECT_EQ(0u, mData->ManageSystemFonts());
    Answer(C::GetMessageActionString_restoreDisallowedFonts(), GKVTree(), CoreErrorCodes::kNotSupported);
    EXPECT_EQ(CoreErrorCodes::kNotSupported, mData->RestoreDisallowedFonts());
}
