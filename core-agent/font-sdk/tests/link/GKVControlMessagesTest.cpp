#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "GKVControlMessages.h"

namespace
{
// What a control message carries: its action and each data key with its
// value's type name and text form.
struct SExpected
{
    const char* what;
    std::shared_ptr<GKVMessage> message;
    std::string action;
    bool hasData;
    std::vector<std::vector<std::string>> data;  // key, type, text
};

std::string TextOf(const GValue& value)
{
    std::string text;
    if (value.GetValueType() == GValue::kValueType_string)
    {
        std::vector<std::string> items;
        (void)value.GetUTF8StringVectorValue(items);
        for (size_t i = 0; i < items.size(); ++i)
            text += (i ? "|" : "") + items[i];
        return text;
    }
    (void)value.GetValueAsUTF8String(text);
    return text;
}
}  // namespace

TEST(GKVControlMessagesTest, EachMessageCarriesItsActionAndTypedData)
{
    GKVTree postData;
    postData.SetValueForKey(GValue(1u), "x");
    const SExpected cases[] = {
        {"handshake", std::make_shared<GKVMessage_Handshake>(), "handshake", false, {}},
        {"shutdown", std::make_shared<GKVMessage_Shutdown>(), "shutdown", true, {{"changingVault", "bool", "false"}}},
        {"logging level", std::make_shared<GKVMessage_SetLoggingLevel>(GLogger::kLoggingLevel_Warning, "default"),
         "set-logging-level", true, {{"logging-id", "string", "default"}, {"logging-level", "string", "Warning"}}},
        {"unnamed logging level", std::make_shared<GKVMessage_SetLoggingLevel>(static_cast<GLogger::LoggingLevel>(7), ""),
         "set-logging-level", true, {{"logging-id", "string", ""}, {"logging-level", "string", ""}}},
        {"register one", std::make_shared<GKVMessage_RegisterForNotifications>("notification.Shutdown"),
         "registerForNotifications", true, {{"notification.names", "string", "notification.Shutdown"}}},
        {"register none", std::make_shared<GKVMessage_RegisterForNotifications>(std::vector<std::string>()),
         "registerForNotifications", true, {{"notification.names", "string", ""}}},
        {"unregister two",
         std::make_shared<GKVMessage_UnregisterForNotifications>(std::vector<std::string>{"a", "b"}),
         "unregisterForNotifications", true, {{"notification.names", "string", "a|b"}}},
        {"unregister none", std::make_shared<GKVMessage_UnregisterForNotifications>(std::vector<std::string>()),
         "unregisterForNotifications", false, {}},
        {"post nothing", std::make_shared<GKVMessage_PostNotification>("", nullptr), "postNotification", false, {}},
        {"post a name", std::make_shared<GKVMessage_PostNotification>("n", nullptr), "postNotification", true,
         {{"notification.name", "string", "n"}}},
        {"post data only", std::make_shared<GKVMessage_PostNotification>("", &postData), "postNotification", true,
         {{"notification.data", "kvtree", ""}}},
        {"stop", std::make_shared<GKVMessage_StopTask>("TASK-1"), "stopTask", true, {{"task.id", "string", "TASK-1"}}},
        {"acquire", std::make_shared<GKVMessage_AcquireFontFaceFiles>(12, kAcquireAssetHint_Preview),
         "acquireFontFaceAssets", true, {{"fontFaceID", "TUInt32", "12"}, {"hint", "TUInt32", "3"}}},
    };
    for (const SExpected& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::vector<std::string> keys;
        c.message->GetKeys(keys);
        const std::vector<std::string> expectedKeys =
            c.hasData ? std::vector<std::string>{"msg.action", "msg.data"} : std::vector<std::string>{"msg.action"};
        EXPECT_EQ(expectedKeys, keys);
        EXPECT_EQ(c.action, c.message->GetMessageAction());
        const GKVTree* data = c.message->GetMessageData();
        if (!c.hasData)
            continue;
        ASSERT_NE(nullptr, data);
        std::vector<std::vector<std::string>> actual;
        for (const auto& entry : *data)
            actual.push_back({entry.first, entry.second.GetTypeString(), TextOf(entry.second)});
        EXPECT_EQ(c.data, actual);
    }

    // A list of one name travels as a "string" value of one element.
    GKVMessage_RegisterForNotifications one("x");
    const GValue* names = one.GetMessageData()->GetValuePtrForKey("notification.names");
    ASSERT_NE(nullptr, names);
    EXPECT_EQ(1u, names->GetCount());
}
