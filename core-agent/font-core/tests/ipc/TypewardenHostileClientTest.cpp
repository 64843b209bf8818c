// The real agent against a client that writes its own frames: messages a
// well-behaved client never sends must not stall or swell the agent.

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "FcAgentProcess.h"
#include "FmProcessFiles.h"
#include "FcTestClient.h"
#include "FmRawFrame.h"
#include "FmTestSandbox.h"
#include "FmTestWait.h"
#include "GAgentIPCManager.h"
#include "GKVControlMessages.h"
#include "GKVMessageDataHandler.h"
#include "GNameServer.h"
#include "GOrchidraConfig.h"
#include "GSqliteDatabase.h"
#include "GTextEncoding.h"

namespace
{
class TypewardenHostileClientTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(mAgent.StartService()) << "the agent did not start"; }

    // A raw connection to the agent's receiver, or -1.
    static int ConnectToAgent()
    {
        TUInt16 port = 0;
        if (GNameServer::GetSharedInstance().GetPortByKey(FcAgentProcess::AgentReceiverName(), port) != 0)
            return -1;
        return ConnectRawLoopback(port);
    }
    static std::string WireText(const GKVMessage& msg)
    {
        std::ostringstream stream;
        msg.WriteToXMLStream(stream, "", true, 0);
        return stream.str();
    }
    // Sends one frame on a connection of its own; the byte the agent sends back.
    static int SendRawFrame(const std::string& frame)
    {
        const int fd = ConnectToAgent();
        if (fd < 0)
            return -3;
        const int answer = WriteAll(fd, frame) ? ReadOneByte(fd, 5000) : -3;
        ::close(fd);
        return answer;
    }
    // Handshakes in a row, each answered within a second: the intake is free.
    static void ExpectHandshakesAnswerAtOnce(FcTestClient& client)
    {
        for (int i = 0; i < 5; ++i)
        {
            GKVMessage_Handshake handshake;
            GKVMessage reply;
            const auto start = std::chrono::steady_clock::now();
            ASSERT_TRUE(client.Request(handshake, reply, 1000)) << "handshake " << i;
            EXPECT_EQ("success.ok", reply.GetMessageAction());
            EXPECT_LT(MsSince(start), 1000);
        }
    }

    // The agent's processor time so far. A refusal "at once" is told by it,
    // not by the clock: beside other work the clock also counts the agent's
    // waits for a processor.
    long long AgentRanNs() const { return FmProcessRunNanoseconds(mAgent.GetPid()); }
    static constexpr long long kAtOnceNs = 2000LL * 1000 * 1000;

    FcAgentProcess mAgent;
};
}  // namespace

TEST_F(TypewardenHostileClientTest, MessagesNamingTheAgentAsSenderOrAnsweringNothingGetNoAnswerAndStallNothing)
{
    FcTestClient client;
    // The agent's own receiver as sender, and replies or faults that answer
    // nothing: answering any of them would answer an answer.
    struct SCase
    {
        const char* action;
        const char* id;
        bool fromAgent;
    };
    const SCase cases[] = {
        {"noSuchAction", "loop-1", true},
        {"handshake", "loop-2", true},
        {"fault.unknownMessage", "stray-1", false},
        {"success.ok", "stray-2", false},
    };
    for (const SCase& c : cases)
    {
        GKVMessage msg;
        msg.SetMessageAction(c.action);
        msg.SetMessageID(c.id);
        msg.SetMessageSender(c.fromAgent ? FcAgentProcess::AgentReceiverName() : client.GetName());
        EXPECT_EQ(GIPCReceiver::kOSAckByte, SendRawFrame(Frame(WireText(msg)))) << c.action;
    }
    ExpectHandshakesAnswerAtOnce(client);
    for (const GKVMessage& received : client.Received())
        ADD_FAILURE() << "answered: " << received.GetMessageAction() << " " << received.GetMessageID();
    EXPECT_FALSE(mAgent.HasExited());
}

TEST_F(TypewardenHostileClientTest, RequestsOverTheBudgetAreRefusedAndTheAgentStaysResponsive)
{
    FcTestClient client;
    // A frame above the agent's limit: the connection goes before any of its
    // payload is read, so no answer can be given.
    const TUInt32 oversized = GAgentIPCManager::kMaxRequestFrameBytes + 1;
    const std::string header{static_cast<char>(oversized >> 24), static_cast<char>(oversized >> 16),
                             static_cast<char>(oversized >> 8), static_cast<char>(oversized)};
    EXPECT_EQ(-1, SendRawFrame(header + "<kvtree>"));

    // A list one longer than the budget, in a frame within the limit: refused
    // with its id, nothing of it carried out.
    GKVMessage tooLong;
    tooLong.SetMessageAction("deactivateFonts");
    tooLong.SetMessageID("too-long-1");
    tooLong.SetMessageSender(client.GetName());
    tooLong.SetMessageDataValue(
        "ids", GValue(std::vector<unsigned int>(GKVMessageDataHandler::kMaxRequestListItems + 1, 7u)));
    const std::string frame = Frame(WireText(tooLong));
    ASSERT_LT(frame.size(), GAgentIPCManager::kMaxRequestFrameBytes);
    EXPECT_EQ(GIPCReceiver::kOSAckByte, SendRawFrame(frame));
    GKVMessage reply;
    ASSERT_TRUE(client.WaitForReply("too-long-1", reply, 10000));
    EXPECT_EQ("fault.invalidData", reply.GetMessageAction());
    EXPECT_EQ("The request holds a list longer than the agent accepts.", reply.GetMessageFault());

    ExpectHandshakesAnswerAtOnce(client);
    EXPECT_FALSE(mAgent.HasExited());
}

namespace
{
// A handshake from the client, as its wire text, with one data string "x".
std::string HandshakeText(FcTestClient& client, const std::string& id)
{
    GKVMessage msg;
    msg.SetMessageAction("handshake");
    msg.SetMessageID(id);
    msg.SetMessageSender(client.GetName());
    msg.SetMessageDataValue("x", GValue(std::string("placeholder")));
    std::ostringstream stream;
    msg.WriteToXMLStream(stream, "", false, 0);
    return stream.str();
}

std::string Replaced(std::string text, const std::string& what, const std::string& by)
{
    const size_t at = text.find(what);
    if (at == std::string::npos)
        return "the fixture's text lacks " + what;
    return text.replace(at, what.size(), by);
}

// The text in another encoding (iconv's name; UTF-16 with its byte order
// mark), or a note that the fixture could not be made.
std::string Converted(const char* encoding, const std::string& utf8)
{
    std::string out;
    if (!GTextEncoding::OSConvert(encoding, "UTF-8", utf8, utf8.size() * 4 + 8, out))
        return std::string("not converted to ") + encoding;
    return out;
}

// Trees nested levels deep around one string, as a value's XML.
std::string NestedValue(int levels)
{
    std::string open;
    std::string close;
    for (int i = 0; i < levels; ++i)
    {
        open += "<value type=\"kvtree\" size=\"1\"><kvtree><kv key=\"n\">";
        close = "</kv></kvtree></value>" + close;
    }
    return open + "<value type=\"string\" size=\"1\"><str>deep</str></value>" + close;
}
}  // namespace

TEST_F(TypewardenHostileClientTest, AnElementWithMoreAttributesThanAMessageHasIsRefusedAtOnceAndHoldsNoOtherClient)
{
    FcTestClient client;
    // 200,000 attributes (2.3 MB, well within the frame limit): libxml2
    // would check them pairwise for minutes while every other request waited.
    std::string attributes;
    for (int i = 0; i < 200000; ++i)
        attributes += " a" + std::to_string(i) + "=\"1\"";
    const std::string text = Replaced(HandshakeText(client, "attrs-1"), "<str>placeholder", "<str" + attributes + ">placeholder");
    const int fd = ConnectToAgent();
    ASSERT_GE(fd, 0);
    ASSERT_TRUE(WriteAll(fd, Frame(text)));
    EXPECT_EQ(GIPCReceiver::kOSAckByte, ReadOneByte(fd, 5000));

    ExpectHandshakesAnswerAtOnce(client);
    GKVMessage reply;
    ASSERT_TRUE(client.WaitForReply("attrs-1", reply, 5000));
    EXPECT_EQ("fault.invalid.message", reply.GetMessageAction());
    EXPECT_EQ("The request could not be read: an element has more than 8 attributes.", reply.GetMessageFault());
    ::close(fd);
    EXPECT_FALSE(mAgent.HasExited());
}

TEST_F(TypewardenHostileClientTest, RequestsThatNameTheirIdButCannotBeReadAreAnsweredWithTheReason)
{
    FcTestClient client;
    struct SCase
    {
        const char* id;
        std::string text;
        const char* reason;
    };
    const std::string dataString = "<value type=\"string\" size=\"1\"><str>placeholder</str></value>";
    // The whole of "msg.data".
    const std::string dataTree =
        "<value type=\"kvtree\" size=\"1\"><kvtree><kv key=\"x\">" + dataString + "</kv></kvtree></value>";
    std::vector<SCase> cases = {
        {"dup-key", "", "it holds one key twice in a tree"},
        {"data-string", "", "its \"msg.data\" is not a tree"},
        {"data-number", "", "its \"msg.data\" is not a tree"},
        {"unknown-element", "", "it holds an element whose name the reader does not know"},
        {"unknown-attribute", "", "it holds an attribute whose name the reader does not know"},
        {"instruction", "", "it holds a processing instruction"},
        {"cdata", "", "it holds a CDATA section, which the reader does not take"},
        {"bad-type", "", "an attribute holds a value the reader does not take"},
        {"number-text", "", "a value's text does not read as its type"},
        {"deep", "", "its elements nest more than 256 deep"},
        {"doctype", "", "it declares a document type"},
        {"cut-after-header", "", "it is not well-formed XML"},
        {"unknown-in-action", "", "it holds an element whose name the reader does not know"},
        {"unknown-end-tag", "", "it holds an element whose name the reader does not know"},
        {"other-end-tag", "", "it is not well-formed XML"},
        {"latin-1", "", "it is not in UTF-8, the one encoding the reader takes"},
        {"utf-16", "", "it is not in UTF-8, the one encoding the reader takes"},
        {"utf-32", "", "it is not in UTF-8, the one encoding the reader takes"},
        {"ebcdic", "", "it is not in UTF-8, the one encoding the reader takes"},
        {"two-boms", "", "it is not well-formed XML"},
        {"entity", "", "it refers to an entity the reader does not know"},
        {"huge-key", "", "an attribute's value is longer than 65536 bytes"},
    };
    for (SCase& c : cases)
    {
        const std::string plain = HandshakeText(client, c.id);
        const std::string id(c.id);
        if (id == "dup-key")
            c.text = Replaced(plain, "<kv key=\"x\">", "<kv key=\"x\">" + dataString + "</kv><kv key=\"x\">");
        else if (id == "data-string")
            c.text = Replaced(plain, dataTree, "<value type=\"string\" size=\"1\"><str>x</str></value>");
        else if (id == "data-number")
            c.text = Replaced(plain, dataTree, "<value type=\"TUInt32\" size=\"1\"><integer>5</integer></value>");
        else if (id == "unknown-element")
            c.text = Replaced(plain, "<str>placeholder</str>", "<str>placeholder</str><e1/>");
        else if (id == "unknown-attribute")
            c.text = Replaced(plain, "<str>placeholder", "<str a=\"1\">placeholder");
        else if (id == "instruction")
            c.text = Replaced(plain, "<str>placeholder</str>", "<?e1 x?><str>placeholder</str>");
        else if (id == "cdata")
            c.text = Replaced(plain, "<str>placeholder</str>", "<str><![CDATA[placeholder]]></str>");
        else if (id == "bad-type")
            c.text = Replaced(plain, "type=\"string\" size=\"1\"><str>placeholder", "type=\"bogus\" size=\"1\"><str>placeholder");
        else if (id == "number-text")
            c.text = Replaced(plain, dataString, "<value type=\"TUInt32\" size=\"1\"><integer>5abc</integer></value>");
        else if (id == "deep")
            c.text = Replaced(plain, dataString, NestedValue(90));
        else if (id == "doctype")
            c.text = "<!DOCTYPE kvtree>" + plain;
        else if (id == "unknown-in-action")
            c.text = Replaced(plain, "<str>handshake</str>", "<str>handshake</str><e1/>");
        else if (id == "unknown-end-tag")
            c.text = Replaced(plain, "<str>placeholder</str>", "<str>placeholder</e1>");
        else if (id == "other-end-tag")
            c.text = Replaced(plain, "<str>placeholder</str>", "<str>placeholder</kv>");
        else if (id == "latin-1")
            c.text = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>" + plain;
        else if (id == "utf-16")
            c.text = Converted("UTF-16", plain);
        else if (id == "utf-32")
            c.text = Converted("UTF-32BE", plain);
        else if (id == "ebcdic")
            c.text = Converted("IBM037", "<?xml version=\"1.0\" encoding=\"IBM037\"?>" + plain);
        else if (id == "two-boms")
            c.text = "\xEF\xBB\xBF\xEF\xBB\xBF" + plain;
        else if (id == "entity")
            c.text = Replaced(plain, "<str>placeholder", "<str>place&undeclared;holder");
        else if (id == "huge-key")
            c.text = Replaced(plain, "<kv key=\"x\">", "<kv key=\"" + std::string(4u * 1024 * 1024, 'k') + "\">");
        else
            c.text = plain.substr(0, plain.size() - 4);
        EXPECT_EQ(GIPCReceiver::kOSAckByte, SendRawFrame(Frame(c.text))) << c.id;
    }
    for (const SCase& c : cases)
    {
        GKVMessage reply;
        ASSERT_TRUE(client.WaitForReply(c.id, reply, 5000)) << c.id << ": no answer to\n" << c.text.substr(0, 600);
        EXPECT_EQ("fault.invalid.message", reply.GetMessageAction()) << c.id;
        EXPECT_EQ(std::string("The request could not be read: ") + c.reason + ".", reply.GetMessageFault()) << c.id;
    }
    ExpectHandshakesAnswerAtOnce(client);
    EXPECT_FALSE(mAgent.HasExited());
}

TEST_F(TypewardenHostileClientTest, ARequestOfManyDistinctElementNamesIsRefusedAtOnceAndHoldsNoOtherClient)
{
    FcTestClient client;
    // 700,000 distinct empty elements (7.7 MB): libxml2's dictionary of
    // names took 7.5 s over them while every other client's request waited.
    std::string elements;
    for (int i = 0; i < 700000; ++i)
        elements += "<e" + std::to_string(i) + "/>";
    const std::string text = Replaced(HandshakeText(client, "names-1"), "<str>placeholder</str>",
                                      "<str>placeholder</str>" + elements);
    const int fd = ConnectToAgent();
    ASSERT_GE(fd, 0);
    const long long ranBefore = AgentRanNs();
    ASSERT_GE(ranBefore, 0);
    ASSERT_TRUE(WriteAll(fd, Frame(text)));
    EXPECT_EQ(GIPCReceiver::kOSAckByte, ReadOneByte(fd, 5000));

    ExpectHandshakesAnswerAtOnce(client);
    GKVMessage reply;
    ASSERT_TRUE(client.WaitForReply("names-1", reply, 5000));
    EXPECT_LT(AgentRanNs() - ranBefore, kAtOnceNs);
    EXPECT_EQ("fault.invalid.message", reply.GetMessageAction());
    EXPECT_EQ("The request could not be read: it holds an element whose name the reader does not know.",
              reply.GetMessageFault());
    ::close(fd);
    EXPECT_FALSE(mAgent.HasExited());
}

TEST_F(TypewardenHostileClientTest, PathsAClientNamesAreNeverTheAgentsDatabaseFilesUnderAnyName)
{
    // The live database and second names of its -shm and -wal, named to the
    // requests that read a client's file in the agent itself: closing a
    // descriptor on them would drop SQLite's locks, and the next client
    // that opens the database would truncate the -shm under the agent.
    // The agent runs standalone; its vault is the home vault of that mode.
    ASSERT_EQ(0u, GOrchidraConfig::SetProductMode(GOrchidraConfig::eStandalone, true));
    GFileSystemSpec vaultFolder;
    ASSERT_EQ(0u, GOrchidraConfig::OSGetHomeVaultDirectory(vaultFolder));
    const std::string database = vaultFolder.GetFullPath() + "/" + GOrchidraConfig::GetStandaloneDatabaseName();
    const std::string links = FmTestMakeTempFolder("second-names");
    ASSERT_EQ(0, ::link((database + "-shm").c_str(), (links + "/shm.ttf").c_str()));
    ASSERT_EQ(0, ::link((database + "-wal").c_str(), (links + "/wal.otf").c_str()));

    FcTestClient client;
    int round = 0;
    for (const std::string& path : {links + "/shm.ttf", links + "/wal.otf", database, database + "-shm"})
    {
        SCOPED_TRACE(path);
        GKVMessage msg;
        msg.SetMessageAction("getFontNameFromPath");
        msg.SetMessageID("own-" + std::to_string(round++));
        msg.SetMessageSender(client.GetName());
        msg.SetMessageDataValue("path", GValue(path));
        GKVMessage reply;
        ASSERT_TRUE(client.Request(msg, reply, 5000));
        EXPECT_EQ("fault.error.CoreErrorCodes::kInvalidParam", reply.GetMessageAction());
    }
    // Another connection to the database, as the next client's would be,
    // then the agent writes: all its files are in place and it runs on.
    GSqliteDatabase other;
    ASSERT_EQ(0u, other.Open(GFileSystemSpec(database), false, GSqliteDatabase::kOpenMode_Normal));
    other.Close();
    GKVMessage keyword;
    keyword.SetMessageAction("addKeyword");
    keyword.SetMessageID("own-write");
    keyword.SetMessageSender(client.GetName());
    keyword.SetMessageDataValue("value", GValue("after the second names"));
    GKVMessage reply;
    ASSERT_TRUE(client.Request(keyword, reply, 5000));
    EXPECT_EQ("success.ok", reply.GetMessageAction());
    struct stat st;
    EXPECT_EQ(0, ::stat((database + "-wal").c_str(), &st));
    EXPECT_EQ(0, ::stat((database + "-shm").c_str(), &st));
    ExpectHandshakesAnswerAtOnce(client);
    EXPECT_FALSE(mAgent.HasExited());
}

TEST_F(TypewardenHostileClientTest, ManyUndeclaredEntityReferencesAreRefusedAtOnceAndFillNoLog)
{
    FcTestClient client;
    // 700,000 references to an entity nothing declares (7 MB): libxml2
    // took 8-10 s over them, with a log line for each.
    std::string references;
    for (int i = 0; i < 700000; ++i)
        references += "&e;";
    const std::string text = Replaced(HandshakeText(client, "entities-1"), "<str>placeholder", "<str>" + references);
    const int fd = ConnectToAgent();
    ASSERT_GE(fd, 0);
    const long long ranBefore = AgentRanNs();
    ASSERT_GE(ranBefore, 0);
    ASSERT_TRUE(WriteAll(fd, Frame(text)));
    EXPECT_EQ(GIPCReceiver::kOSAckByte, ReadOneByte(fd, 5000));
    GKVMessage reply;
    ASSERT_TRUE(client.WaitForReply("entities-1", reply, 5000));
    EXPECT_LT(AgentRanNs() - ranBefore, kAtOnceNs);
    EXPECT_EQ("The request could not be read: it refers to an entity the reader does not know.",
              reply.GetMessageFault());
    ::close(fd);
    ExpectHandshakesAnswerAtOnce(client);
    const char* state = std::getenv("XDG_STATE_HOME");
    std::ifstream in(std::string(state == nullptr ? "" : state) + "/corvanta/logs/Tressory Lumera Logs/Typewarden.log");
    const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    size_t lines = 0;
    for (size_t at = log.find("libxml2"); at != std::string::npos; at = log.find("libxml2", at + 1))
        ++lines;
    EXPECT_LT(lines, 20u);
}

TEST_F(TypewardenHostileClientTest, ARequestWhoseSenderShutsItsWritingHalfBeforeTheAcknowledgementIsAnswered)
{
    FcTestClient client;
    for (int i = 0; i < 20; ++i)
    {
        const std::string id = "half-closed-" + std::to_string(i);
        const int fd = ConnectToAgent();
        ASSERT_GE(fd, 0);
        ASSERT_TRUE(WriteAll(fd, Frame(HandshakeText(client, id))));
        ASSERT_EQ(0, ::shutdown(fd, SHUT_WR));
        EXPECT_EQ(GIPCReceiver::kOSAckByte, ReadOneByte(fd, 5000)) << id;
        GKVMessage reply;
        EXPECT_TRUE(client.WaitForReply(id, reply, 5000)) << id << " not answered";
        EXPECT_EQ("success.ok", reply.GetMessageAction()) << id;
        ::close(fd);
    }
    EXPECT_FALSE(mAgent.HasExited());
}
