// The set and library handlers: for each action, the keys it reads, what it
// answers and the id its reply carries, over one table of requests.

#include "../sets/FcSetsTestSupport.h"

#include <functional>
#include <memory>

#include "CoreErrorCodes.h"
#include "GErrorCodeRegistry.h"
#include "GKVMessageHandlerFactory.h"
#include "GKVMessageTaskHandler.h"
#include "GOrchidraSetManager.h"
#include "GAgentMessageHandlerTable.h"

namespace
{
class GSetLibraryHandlersTest : public FcManagerTest
{
protected:
    void SetUp() override
    {
        FcManagerTest::SetUp();
        AddLibrary(1, kWorkgroupType_LocalPersonal);
        AddFaceAt(1, kLocationType_Vault);
        AddFaceAt(2, kLocationType_Vault);
        AddToLibrary(1, 1);
        AddSet(10, 1);
        AddToSet(1, 10);
        AddSet(11, 1);
        RegisterAgentMessageHandlers();
    }

    // Handles the request as the agent would, with the client as sender,
    // and gives back the reply.
    bool Handle(const std::string& action, const std::function<void(GKVMessage&)>& fill, GKVMessage& reply)
    {
        GKVMessage msg;
        msg.SetMessageAction(action);
        msg.SetMessageID(GUuid().GetString());
        msg.SetMessageSender(mClient.GetName());
        if (fill)
            fill(msg);
        std::unique_ptr<GKVMessageHandler> handler(
            GKVMessageHandlerFactory::GetSharedInstance().CloneMessageHandler(action));
        if (!handler)
            return false;
        GKVMessageTaskHandler::RunHandler(*handler, msg);
        return mClient.WaitForReply(msg.GetMessageID(), reply);
    }

    FcTestClient mClient;
};

typedef std::function<void(GKVMessage&)> TFill;

TFill Data(std::vector<std::pair<std::string, GValue> > values)
{
    return [values](GKVMessage& msg) {
        for (const auto& value : values)
            msg.SetMessageDataValue(value.first, value.second);
    };
}

std::string ReplyCode(const GKVMessage& reply)
{
    return reply.GetMessageAction() == "success.ok" ? "ok" : DataText(reply, "ErrorCodeName");
}

std::string Name(TUInt32 code)
{
    return GetNameForErrorCode(code);
}
}  // namespace

TEST_F(GSetLibraryHandlersTest, EachActionReadsItsKeysAndAnswersWithTheManagersCode)
{
    const TUInt32Vector none;
    const TUInt32Vector one{1};
    struct SCase
    {
        const char* action;
        TFill fill;
        std::string code;       // "ok" or the registered name
        const char* idKey;      // the id the reply carries, or null
        long long id;
    };
    const SCase cases[] = {
        {"createTopLevelSet",
         Data({{"SetName", GValue("Top")}, {"SetType", GValue(0)}, {"SetIsServerPermActiveFlag", GValue(false)},
               {"WorkgroupID", GValue(1u)}, {"appIdentifier", GValue("")}, {"fontIDs", GValue(none)}}),
         "ok", "SetID", 12},
        // The first missing key is the answer; the later ones are not read.
        {"createTopLevelSet", Data({{"SetName", GValue("Top")}}), Name(CoreErrorCodes::kNullPointer), "SetID", 0},
        {"createTopLevelSet",
         Data({{"SetName", GValue("Shared")}, {"SetType", GValue(1)}, {"SetIsServerPermActiveFlag", GValue(false)},
               {"WorkgroupID", GValue(1u)}, {"appIdentifier", GValue("")}, {"fontIDs", GValue(none)}}),
         Name(GOrchidraSetManager::kIncompatibleSetType), "SetID", 0},
        {"createChildSet", Data({{"SetName", GValue("Child")}, {"SetID", GValue("10")}}),
         Name(GValue::kValueTypeError), "SetID", 0},
        {"createChildSet", Data({{"SetName", GValue("Child")}, {"SetID", GValue(10u)}}), "ok", "SetID", 13},
        {"renameSet", TFill(), Name(CoreErrorCodes::kNullPointer), nullptr, 0},
        // A list where one id goes is refused, not read as its first id.
        {"renameSet", Data({{"SetID", GValue(TUInt32Vector{10, 11})}, {"SetName", GValue("Second")}}),
         Name(GValue::kValueTypeError), nullptr, 0},
        {"renameSet", Data({{"SetID", GValue(10u)}, {"SetName", GValue("First")}}), "ok", nullptr, 0},
        {"renameSet", Data({{"SetID", GValue(99u)}, {"SetName", GValue("x")}}), Name(CoreErrorCodes::kNotFound),
         nullptr, 0},
        {"addFontsToSets", Data({{"fontIDs", GValue(TUInt32Vector{2})}, {"setIDs", GValue(TUInt32Vector{11})}}), "ok",
         nullptr, 0},
        {"removeFontsFromSets", Data({{"setIDs", GValue(TUInt32Vector{11})}, {"fontIDs", GValue(TUInt32Vector{2})}}),
         Name(CoreErrorCodes::kNullPointer), nullptr, 0},
        {"removeFontsFromSets",
         Data({{"setIDs", GValue(TUInt32Vector{11})}, {"fontIDs", GValue(TUInt32Vector{2})},
               {"isDeepDelete", GValue(false)}}),
         "ok", nullptr, 0},
        {"removeFontsFromSetAncestries",
         Data({{"setIDs", GValue(TUInt32Vector{10})}, {"fontIDs", GValue(one)}, {"isDeepDelete", GValue(false)}}),
         "ok", nullptr, 0},
        {"setTopLevelSetType", Data({{"setIDs", GValue(TUInt32Vector{11})}, {"SetType", GValue(1)}}),
         Name(CoreErrorCodes::kNotSupported), nullptr, 0},
        {"moveSetToSet", Data({{"srcID", GValue(TUInt32Vector{10})}, {"destID", GValue(10u)}}),
         Name(CoreErrorCodes::kInvalidParam), nullptr, 0},
        {"moveSetToWorkgroup", Data({{"setIDs", GValue(TUInt32Vector{10})}, {"WorkgroupID", GValue(1u)}}), "ok",
         nullptr, 0},
        {"copySetToSet", Data({{"srcID", GValue(TUInt32Vector{10})}, {"destID", GValue(11u)}}), "ok", nullptr, 0},
        // The copy to a library names it "destID"; "WorkgroupID" is not read.
        {"copySetToWorkgroup", Data({{"srcID", GValue(TUInt32Vector{10})}, {"WorkgroupID", GValue(1u)}}),
         Name(CoreErrorCodes::kNullPointer), nullptr, 0},
        // An id that names nothing is answered before the manager is asked.
        {"copySetToWorkgroup", Data({{"srcID", GValue(TUInt32Vector{10})}, {"destID", GValue(99u)}}),
         Name(CoreErrorCodes::kNotFound), nullptr, 0},
        // A single number where a list is expected is a list of one.
        {"deleteSets", Data({{"setIDs", GValue(11u)}, {"isDeepDelete", GValue(false)}}), "ok", nullptr, 0},
        {"deleteSets", Data({{"setIDs", GValue(TUInt32Vector{77})}, {"isDeepDelete", GValue(false)}}),
         Name(CoreErrorCodes::kNotFound), nullptr, 0},
        {"createSmartSet",
         Data({{"SetName", GValue("Favs")},
               {"QueryTerms", GValue("<custom-find criteria=\"Any\"><query-term target=\"favorite\" "
                                     "operator=\"Matches\" value=\"1\" /></custom-find>")},
               {"WorkgroupID", GValue(0u)}}),
         "ok", "SetID", 1},
        {"createSmartSet", Data({{"SetName", GValue("Favs")}, {"QueryTerms", GValue("x")}}),
         Name(CoreErrorCodes::kNullPointer), "SetID", 0},
        {"renameSmartSet", Data({{"SetID", GValue(1u)}, {"SetName", GValue("Renamed")}}), "ok", nullptr, 0},
        {"setSmartSetQuery", Data({{"SetID", GValue(1u)}, {"QueryTerms", GValue("")}}),
         Name(CoreErrorCodes::kInvalidParam), nullptr, 0},
        {"deleteSmartSets", Data({{"setIDs", GValue(TUInt32Vector{1})}}), "ok", nullptr, 0},
        {"createSmartList",
         Data({{"name", GValue("List")}, {"WorkgroupIDs", GValue(one)}, {"setIDs", GValue(TUInt32Vector{10})},
               {"smartSetIDs", GValue(none)}}),
         "ok", "SmartListID", 1},
        {"createSmartList", Data({{"name", GValue("List")}, {"WorkgroupIDs", GValue("1")}}),
         Name(CoreErrorCodes::kMissingParam), "SmartListID", 0},
        {"renameSmartList", Data({{"name", GValue("Renamed")}, {"SmartListID", GValue(1u)}}), "ok", nullptr, 0},
        {"setSmartListQuery",
         Data({{"SmartListID", GValue(1u)}, {"WorkgroupIDs", GValue(none)}, {"setIDs", GValue(none)},
               {"smartSetIDs", GValue(none)}}),
         "ok", nullptr, 0},
        {"deleteSmartList", Data({{"SmartListID", GValue(1u)}}), "ok", nullptr, 0},
        {"deleteSmartList", TFill(), Name(CoreErrorCodes::kMissingParam), nullptr, 0},
        {"createWorkgroup", Data({{"name", GValue("Mine")}, {"WorkgroupType", GValue(2)}}), "ok", "WorkgroupID", 2},
        {"createWorkgroup", Data({{"name", GValue("System")}, {"WorkgroupType", GValue(4)}}),
         Name(CoreErrorCodes::kNotSupported), "WorkgroupID", 0},
        {"createWorkgroup", Data({{"name", GValue("x")}, {"WorkgroupType", GValue(2u)}}),
         Name(GValue::kValueTypeError), "WorkgroupID", 0},
        {"renameWorkgroup", Data({{"WorkgroupID", GValue(99u)}, {"name", GValue("x")}}),
         Name(CoreErrorCodes::kNotFound), nullptr, 0},
        {"renameWorkgroup", Data({{"WorkgroupID", GValue(1u)}, {"name", GValue("Renamed")}}), "ok", nullptr, 0},
        {"deleteWorkgroup", Data({{"WorkgroupID", GValue(99u)}}), Name(CoreErrorCodes::kNotFound), nullptr, 0},
        {"addFontsToWorkgroup", Data({{"fontIDs", GValue(none)}, {"WorkgroupID", GValue(1u)}}),
         Name(CoreErrorCodes::kInvalidParam), nullptr, 0},
        {"addFontsToWorkgroup", Data({{"fontIDs", GValue(TUInt32Vector{2})}, {"WorkgroupID", GValue(2u)}}), "ok",
         nullptr, 0},
        // An empty list: the library is not read and the manager refuses.
        {"deleteFontsFromWorkgroup", Data({{"fontIDs", GValue(none)}}), Name(CoreErrorCodes::kInvalidParam), nullptr,
         0},
        {"deleteFontsFromWorkgroup", Data({{"fontIDs", GValue(TUInt32Vector{2})}}), Name(CoreErrorCodes::kNullPointer),
         nullptr, 0},
        {"deleteFontsFromWorkgroup", Data({{"fontIDs", GValue(TUInt32Vector{2})}, {"WorkgroupID", GValue(0u)}}), "ok",
         nullptr, 0},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(std::string(c.action) + " answering " + c.code);
        GKVMessage reply;
        ASSERT_TRUE(Handle(c.action, c.fill, reply));
        EXPECT_EQ(c.code, ReplyCode(reply));
        if (c.idKey != nullptr)
            EXPECT_EQ(std::to_string(c.id), DataText(reply, c.idKey));
        else if (c.code == "ok" && reply.GetMessageData() != nullptr)
        {
            std::vector<std::string> keys;
            reply.GetMessageData()->GetKeys(keys);
            EXPECT_EQ((std::vector<std::string>{"ErrorCodeName", "TModuleErrorCode"}), keys)
                << "no data beyond the reply's own";
        }
    }
    // What the successful requests did.
    EXPECT_EQ("First", Text("SELECT name FROM FontSet WHERE id = 10"));
    EXPECT_EQ(0, Count("FontSet WHERE id = 11"));
    EXPECT_EQ(1, Count("FontSet WHERE id = 13 AND parentSet_id = 10"));
    EXPECT_EQ("Renamed", Text("SELECT name FROM FontWorkgroup WHERE id = 1"));
    EXPECT_EQ(0, Count("FontFace WHERE id = 2"));
    EXPECT_EQ(0, Count("FontSmartSet"));
    EXPECT_EQ(0, Count("FontSmartList"));
}
