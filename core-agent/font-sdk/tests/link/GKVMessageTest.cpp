#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "CoreErrorCodes.h"
#include "GKVMessage.h"
#include "GLogCapture.h"

namespace
{
std::string WireText(const GKVTree& tree)
{
    std::ostringstream xml;
    tree.WriteToXMLStream(xml, "", true, 0);
    return xml.str();
}

GKVMessage MessageWithData(const std::string& key, const GValue& value)
{
    GKVMessage message;
    message.SetMessageDataValue(key, value);
    return message;
}
}  // namespace

TEST(GKVMessageTest, HeaderGettersReadOnlyStringValues)
{
    GKVMessage empty;
    EXPECT_EQ("", empty.GetMessageAction());
    EXPECT_EQ("", empty.GetMessageID());
    EXPECT_EQ("", empty.GetMessageSender());
    EXPECT_EQ("", empty.GetMessageFault());
    EXPECT_TRUE(empty.IsMessageFaultEmpty());
    EXPECT_EQ(nullptr, empty.GetMessageData());
    EXPECT_EQ(nullptr, empty.GetWritableMessageData());

    struct SCase
    {
        const char* what;
        GValue stored;
        std::string expected;
    };
    const SCase cases[] = {
        {"a string", GValue("activate"), "activate"},
        {"a number", GValue(7u), ""},
        {"a string list", GValue(std::vector<std::string>{"first", "second"}), "first"},
        {"an empty string list", GValue(std::vector<std::string>()), ""},
        {"a tree", GValue(GKVTree()), ""},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        GKVMessage message;
        for (const char* key : {GKVMessage::kStrKey_msg_action, GKVMessage::kStrKey_msg_id,
                                GKVMessage::kStrKey_msg_sender, GKVMessage::kStrKey_msg_fault})
            message.SetValueForKey(c.stored, key);
        EXPECT_EQ(c.expected, message.GetMessageAction());
        EXPECT_EQ(c.expected, message.GetMessageID());
        EXPECT_EQ(c.expected, message.GetMessageSender());
        EXPECT_EQ(c.expected, message.GetMessageFault());
        EXPECT_EQ(c.expected.empty(), message.IsMessageFaultEmpty());
    }

    GKVMessage emptyFault;
    emptyFault.SetMessageFault("");
    EXPECT_TRUE(emptyFault.IsMessageFaultEmpty());
}

TEST(GKVMessageTest, SetMessageDataValueKeepsOrReplacesTheDataTree)
{
    GKVMessage message;
    message.SetValueForKey(GValue("not a tree"), GKVMessage::kStrKey_msg_data);
    EXPECT_EQ(nullptr, message.GetMessageData());
    message.SetMessageDataValue("first", GValue(1u));
    ASSERT_NE(nullptr, message.GetMessageData());
    std::vector<std::string> keys;
    message.GetMessageData()->GetKeys(keys);
    EXPECT_EQ(std::vector<std::string>{"first"}, keys);

    message.SetMessageDataValue("second", GValue(true));
    message.SetMessageDataValue("first", GValue(9u));
    unsigned int first = 0;
    bool second = false;
    EXPECT_EQ(0u, message.GetMessageDataValue("first", first));
    EXPECT_EQ(0u, message.GetMessageDataValue("second", second));
    EXPECT_EQ(9u, first);
    EXPECT_TRUE(second);

    // The data tree is shared with copies: one write is seen by both.
    GKVMessage copy(message);
    copy.SetMessageDataValue("third", GValue("shared"));
    std::string third;
    EXPECT_EQ(0u, message.GetMessageDataValue("third", third));
    EXPECT_EQ("shared", third);

    // A stored tree holds the caller's keys, not the caller's tree.
    GKVTree data;
    data.SetValueForKey(GValue(1u), "kept");
    GKVMessage withData;
    withData.SetMessageData(data);
    data.SetValueForKey(GValue(2u), "added later");
    EXPECT_EQ(nullptr, withData.GetMessageData()->GetValuePtrForKey("added later"));
}

TEST(GKVMessageTest, TypedReadersNeverConvertNumbers)
{
    GSharedLogCapture capture;
    struct SCase
    {
        const char* what;
        GValue stored;
        TUInt32 expectedCode;
        std::string expectedResult;  // the read value as text, when expectedCode is 0
        const char* loggedExpression;
        std::function<TUInt32(const GKVMessage&, std::string&)> read;
    };
    const auto asUnsigned = [](const GKVMessage& m, std::string& out) {
        unsigned int v = 1234;
        const TUInt32 err = m.GetMessageDataValue("k", v);
        out = std::to_string(v);
        return err;
    };
    const auto asInt = [](const GKVMessage& m, std::string& out) {
        int v = 1234;
        const TUInt32 err = m.GetMessageDataValue("k", v);
        out = std::to_string(v);
        return err;
    };
    const auto asBool = [](const GKVMessage& m, std::string& out) {
        bool v = false;
        const TUInt32 err = m.GetMessageDataValue("k", v);
        out = v ? "true" : "false";
        return err;
    };
    const auto asText = [](const GKVMessage& m, std::string& out) {
        out = "untouched";
        return m.GetMessageDataValue("k", out);
    };
    const auto asUnsignedList = [](const GKVMessage& m, std::string& out) {
        std::vector<unsigned int> v{99};
        const TUInt32 err = m.GetMessageDataValue("k", v);
        for (unsigned int n : v)
            out += std::to_string(n) + ",";
        return err;
    };
    const auto asUnsignedSet = [](const GKVMessage& m, std::string& out) {
        std::set<unsigned int> v;
        const TUInt32 err = m.GetMessageDataValue("k", v);
        for (unsigned int n : v)
            out += std::to_string(n) + ",";
        return err;
    };
    const auto asIntList = [](const GKVMessage& m, std::string& out) {
        std::vector<int> v{99};
        const TUInt32 err = m.GetMessageDataValue("k", v);
        for (int n : v)
            out += std::to_string(n) + ",";
        return err;
    };
    const auto asTextList = [](const GKVMessage& m, std::string& out) {
        std::vector<std::string> v{"untouched"};
        const TUInt32 err = m.GetMessageDataValue("k", v);
        for (const std::string& s : v)
            out += s + ",";
        return err;
    };
    const SCase cases[] = {
        {"unsigned list read as unsigned", GValue(std::vector<unsigned int>{7, 8, 9}), 0, "7", nullptr, asUnsigned},
        {"signed read as unsigned", GValue(-3), GValue::kValueTypeError, "1234", "value.GetULongValue(nValue)",
         asUnsigned},
        {"empty list read as unsigned", GValue(std::vector<unsigned int>()), GValue::kArrayIndexError, "1234",
         "value.GetULongValue(nValue)", asUnsigned},
        {"unsigned read as int", GValue(5u), GValue::kValueTypeError, "1234", "value.GetLongValue(nValue)", asInt},
        {"signed read as int", GValue(-5), 0, "-5", nullptr, asInt},
        {"unsigned read as bool", GValue(1u), GValue::kValueTypeError, "false", "value.GetBooleanValue(bValue)",
         asBool},
        {"bool read as bool", GValue(true), 0, "true", nullptr, asBool},
        {"number read as text", GValue(42u), 0, "42", nullptr, asText},
        {"bool read as text", GValue(false), 0, "false", nullptr, asText},
        {"tree read as text", GValue(GKVTree()), GValue::kValueConversionError, "untouched",
         "value.GetValueAsUTF8String(strValue)", asText},
        {"one unsigned read as a list", GValue(4u), 0, "4,", nullptr, asUnsignedList},
        {"signed read as unsigned list", GValue(4), GValue::kValueTypeError, "99,",
         "value.GetULongVectorValue(vValues)", asUnsignedList},
        {"duplicates read as a set", GValue(std::vector<unsigned int>{5, 3, 5}), 0, "3,5,", nullptr, asUnsignedSet},
        {"text read as a set", GValue("5"), GValue::kValueTypeError, "", "value.GetULongSetValue(values)",
         asUnsignedSet},
        {"signed list", GValue(std::vector<int>{-1, 2}), 0, "-1,2,", nullptr, asIntList},
        {"text list", GValue(std::vector<std::string>{"a", "b"}), 0, "a,b,", nullptr, asTextList},
        {"number read as text list", GValue(1u), GValue::kValueTypeError, "untouched,",
         "value.GetUTF8StringVectorValue(vValues)", asTextList},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        capture.Clear();
        std::string result;
        EXPECT_EQ(c.expectedCode, c.read(MessageWithData("k", c.stored), result));
        EXPECT_EQ(c.expectedResult, result);
        if (c.loggedExpression == nullptr)
        {
            EXPECT_EQ(0u, capture.CountContaining("[KVMessage]"));
            continue;
        }
        const std::string expression = std::string("Expression='") + c.loggedExpression + "'";
        EXPECT_EQ(1u, capture.CountContaining(expression)) << capture.All();
        for (const std::string& line : capture.Lines())
        {
            if (line.find(expression) != std::string::npos)
            {
                EXPECT_NE(std::string::npos, line.find("[KVMessage]\t[Error]")) << line;
            }
        }
    }
}

TEST(GKVMessageTest, MissingDataIsAnAnswerNotAFault)
{
    GSharedLogCapture capture(GLogger::kLoggingLevel_Debug);
    GKVMessage noData;
    unsigned int value = 77;
    EXPECT_EQ(CoreErrorCodes::kNullPointer, noData.GetMessageDataValue("k", value));
    GKVMessage otherKey = MessageWithData("other", GValue(1u));
    EXPECT_EQ(CoreErrorCodes::kNullPointer, otherKey.GetMessageDataValue("k", value));
    std::string text = "untouched";
    EXPECT_EQ(CoreErrorCodes::kNullPointer, otherKey.GetMessageDataValue("k", text));
    EXPECT_EQ(77u, value);
    EXPECT_EQ("untouched", text);
    EXPECT_EQ(0u, capture.CountContaining("KVMessage")) << capture.All();
}

TEST(GKVMessageTest, WireFormKeepsHeadersTypesAndKeyOrder)
{
    GKVMessage request;
    request.SetMessageAction("addFonts");
    request.SetMessageID("ID-1");
    request.SetMessageSender("TWClient.1000.1.2.0");
    request.SetMessageDataValue("ids", GValue(std::vector<unsigned int>{3, 4}));
    request.SetMessageDataValue("flag", GValue(true));
    request.SetMessageDataValue("name", GValue("50% <grey> & \"bold\""));
    request.SetMessageDataValue("offset", GValue(-2));

    const std::string xml = WireText(request);
    const size_t action = xml.find("\"msg.action\"");
    const size_t data = xml.find("\"msg.data\"");
    const size_t id = xml.find("\"msg.id\"");
    const size_t sender = xml.find("\"msg.sender\"");
    ASSERT_NE(std::string::npos, sender);
    EXPECT_LT(action, data);
    EXPECT_LT(data, id);
    EXPECT_LT(id, sender);

    GKVMessage parsed;
    ASSERT_EQ(0u, parsed.SetFromXMLBuffer(xml.data(), xml.size()));
    EXPECT_EQ("addFonts", parsed.GetMessageAction());
    EXPECT_EQ("ID-1", parsed.GetMessageID());
    EXPECT_EQ("TWClient.1000.1.2.0", parsed.GetMessageSender());
    ASSERT_NE(nullptr, parsed.GetMessageData());
    EXPECT_EQ(*request.GetMessageData(), *parsed.GetMessageData());
    std::vector<unsigned int> ids;
    EXPECT_EQ(0u, parsed.GetMessageDataValue("ids", ids));
    EXPECT_EQ((std::vector<unsigned int>{3, 4}), ids);
    int offset = 0;
    EXPECT_EQ(0u, parsed.GetMessageDataValue("offset", offset));
    EXPECT_EQ(-2, offset);
}
