/*
 * Checks the wrapper around libxml2: GLibXML parses a string, buffer or file into a GLibXMLDoc,
 * and GLibXMLNode cursors walk from its root element. Calls return 0 or an error code and put
 * their result in an out parameter, so the tests often fill that parameter first to see whether a
 * call sets, clears or keeps it. A failed parse keeps the document of the parse before. Other
 * tests check where parser messages go, that external entities stay unread, and that threads can
 * parse side by side.
 */
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "FmStderrCapture.h"
#include "FmTestSandbox.h"
#include "GFileSystemSpec.h"
#include "GLibXML.h"
#include "GKVTree.h"
#include "GLogCapture.h"
#include "GLogger.h"

namespace
{
// EXPECT is used because ASSERT can only return from a void function; if it fails, the caller goes
// on with an empty node.
GLibXMLNode Root(const GLibXMLDoc& doc)
{
    GLibXMLNode root;
    EXPECT_EQ(0u, doc.GetRootElement(root));
    return root;
}

std::string NameOf(const GLibXMLNode& node)
{
    // The question mark stays when GetName sets nothing, which tells that case from the empty name
    // of a document node.
    std::string name = "?";
    node.GetName(name);
    return name;
}
} // namespace

TEST(GLibXMLTest, EmptyAndMalformedTextAreParseFailures)
{
    GLibXMLDoc doc;
    EXPECT_EQ(GLibXML::kParseFailed, GLibXML::ParseString("", doc));
    // The pointer leads to valid XML, but the length of 0 decides, so this counts as empty text.
    EXPECT_EQ(GLibXML::kParseFailed, GLibXML::ParseXMLBuffer("<a/>", 0, doc));
    GLibXMLNode root;
    EXPECT_EQ(GLibXMLDoc::kNullObject, doc.GetRootElement(root));
    // Type 0 is that of a node that points to nothing.
    EXPECT_EQ(0, root.GetNodeType());

    ASSERT_EQ(0u, GLibXML::ParseString("<first/>", doc));
    EXPECT_EQ(GLibXML::kParseFailed, GLibXML::ParseString("<a><b></a>", doc));
    EXPECT_EQ(GLibXML::kParseFailed, GLibXML::ParseString("<a/><b/>", doc));
    // Both failed parses above were given the same doc, and it still holds the earlier tree.
    EXPECT_EQ("first", NameOf(Root(doc)));

    // Nine bytes are exactly <second/>. With the text behind it the document would be malformed,
    // so success shows that nothing past the length is read.
    ASSERT_EQ(0u, GLibXML::ParseXMLBuffer("<second/>trailing", 9, doc));
    EXPECT_EQ("second", NameOf(Root(doc)));
}

// A failed parse says why in words: libxml2's first error with its line,
// or that there was nothing to read; a parse that works says nothing.
TEST(GLibXMLTest, AFailedParseSaysItsFirstErrorWithItsLine)
{
    const struct
    {
        std::string text;
        std::string problemStart;
    } cases[] = {
        {"<query><oops", "line 1: "},
        {"<a>\n<b>\n</a>", "line 3: "},
        {"not xml", "line 1: Start tag expected"},
        {"", "there is no text to read"},
        {"<fine/>", ""},
    };
    for (const auto& c : cases)
    {
        GLibXMLDoc doc;
        // Filled beforehand, so the last case shows that a successful parse clears the text.
        std::string problem = "left from before";
        const TUInt32 err = GLibXML::ParseString(c.text, doc, problem);
        EXPECT_EQ(c.problemStart.empty() ? 0u : GLibXML::kParseFailed, err) << c.text;
        // Position 0 means that the problem starts with the expected words. An empty start fits
        // any text, so the next check compares emptiness as well.
        EXPECT_EQ(0u, problem.find(c.problemStart)) << c.text << ": " << problem;
        EXPECT_EQ(c.problemStart.empty(), problem.empty()) << c.text << ": " << problem;
    }
}

TEST(GLibXMLTest, ParserDiagnosticsDoNotReachStderr)
{
    FmStderrCapture capture;
    // If the capture did not work, the empty result below would prove nothing.
    ASSERT_TRUE(capture.Capturing());
    GLibXMLDoc doc;
    const TUInt32 nErr = GLibXML::ParseString("<a><b></a>", doc);
    const std::string written = capture.Stop();
    EXPECT_EQ(GLibXML::kParseFailed, nErr);
    EXPECT_EQ("", written);
}

TEST(GLibXMLTest, ParserDiagnosticsGoToTheLogger)
{
    class CapturingAppender : public GLogAppender
    {
    public:
        // The lines belong to the test and not to the appender, so they can still be read after
        // the appender has been taken out of the logger.
        explicit CapturingAppender(std::vector<std::string>& lines) : mLines(lines) {}
        void Log(const std::string& line) override { mLines.push_back(line); }

    private:
        std::vector<std::string>& mLines;
    };
    std::vector<std::string> lines;
    GLogger& logger = GLogger::GetSharedInstance();
    logger.SetAppender("libxml-test", new CapturingAppender(lines));
    GLibXMLDoc doc;
    const TUInt32 nErr = GLibXML::ParseString("<a>\n<b></a>", doc);
    // The logger is shared by the whole process and the appender writes through a reference to the
    // local lines. It is taken out before the checks, since a failing ASSERT leaves the test at
    // once.
    logger.SetAppender("libxml-test", nullptr);

    EXPECT_EQ(GLibXML::kParseFailed, nErr);
    ASSERT_GE(lines.size(), 2u);
    // libxml2's own message first, then the check line of the parse.
    EXPECT_NE(std::string::npos, lines.front().find("[LibXML]")) << lines.front();
    EXPECT_NE(std::string::npos, lines.front().find("libxml2 line 2")) << lines.front();
    EXPECT_NE(std::string::npos, lines.back().find("Expression='(pDoc) == NULL'")) << lines.back();
    EXPECT_NE(std::string::npos, lines.back().find("Error='GLibXML::kParseFailed'")) << lines.back();
}

TEST(GLibXMLTest, WalkingBlankTextAndSiblings)
{
    GLibXMLDoc doc;
    // The line breaks around e are kept as text nodes, so r has three children: text, e, text.
    ASSERT_EQ(0u, GLibXML::ParseString("<r>\n<e/>\n</r>", doc));
    GLibXMLNode node = Root(doc);
    ASSERT_EQ(0u, node.ToFirstChild());
    EXPECT_EQ(GLibXMLNode::kNodeType_TEXT, node.GetNodeType());
    EXPECT_TRUE(node.IsNodeBlank());
    EXPECT_TRUE(node.IsNodeText());
    // libxml2 gives text nodes this fixed name, so a name alone does not tell one from an element
    // called text.
    EXPECT_EQ("text", NameOf(node));

    ASSERT_EQ(0u, node.ToNextSibling());
    EXPECT_TRUE(node.VerifyName("e"));
    EXPECT_FALSE(node.VerifyName("E"));
    ASSERT_EQ(0u, node.ToNextSibling());
    EXPECT_EQ(GLibXMLNode::kNullObject, node.ToNextSibling());
    // A step that fails leaves the cursor on the node where it was, here the last text.
    EXPECT_TRUE(node.IsNodeText());
    GLibXMLNode next;
    EXPECT_EQ(GLibXMLNode::kNullObject, node.GetNextSibling(next));
    EXPECT_EQ(0, next.GetNodeType());
    GLibXMLNode previous;
    // The Get forms write to another node and leave this cursor in place, whereas the To forms
    // move it.
    EXPECT_EQ(0u, node.GetPreviousSibling(previous));
    EXPECT_TRUE(previous.VerifyName("e"));
}

TEST(GLibXMLTest, DocumentNodeIsTheParentOfTheRoot)
{
    GLibXMLDoc doc;
    ASSERT_EQ(0u, GLibXML::ParseString("<r a=\"1\">t</r>", doc));
    GLibXMLNode parent;
    ASSERT_EQ(0u, Root(doc).GetParent(parent));
    EXPECT_EQ(GLibXMLNode::kNodeType_DOCUMENT, parent.GetNodeType());
    EXPECT_EQ("", NameOf(parent));
    // Filled so that the empty result shows the call clears it. A document node has neither
    // attributes nor content, and that reads as empty with code 0, not as an error.
    std::string value = "x";
    EXPECT_EQ(0u, parent.GetAttributeValue("a", value));
    EXPECT_EQ("", value);
    EXPECT_EQ(0u, parent.GetContent(value));
    EXPECT_EQ("", value);
    GLibXMLNode above;
    EXPECT_EQ(GLibXMLNode::kNullObject, parent.GetParent(above));
    GLibXMLNode cursor = parent;
    EXPECT_EQ(GLibXMLNode::kNullObject, cursor.ToParent());
    EXPECT_EQ(GLibXMLNode::kNodeType_DOCUMENT, cursor.GetNodeType());
}

TEST(GLibXMLTest, AttributesAndContent)
{
    GLibXMLDoc doc;
    ASSERT_EQ(0u, GLibXML::ParseString("<r key=\"a&amp;b\" Key=\"up\" empty=\"\">x &amp; y</r>", doc));
    const GLibXMLNode root = Root(doc);
    std::string value = "old";
    // A missing attribute gives 0 and an empty string, just like empty="" further down.
    // GetAttributeMap tells the two apart, since it lists only attributes that are present.
    EXPECT_EQ(0u, root.GetAttributeValue("missing", value));
    EXPECT_EQ("", value);
    EXPECT_EQ(0u, root.GetAttributeValue("key", value));
    EXPECT_EQ("a&b", value);
    EXPECT_EQ(0u, root.GetAttributeValue("Key", value));
    EXPECT_EQ("up", value);
    EXPECT_EQ(0u, root.GetAttributeValue("empty", value));
    EXPECT_EQ("", value);
    // The stale entry must be gone afterwards: the map is replaced, not added to.
    std::map<std::string, std::string> attributes{{"stale", "1"}};
    EXPECT_EQ(0u, root.GetAttributeMap(attributes));
    EXPECT_EQ((std::map<std::string, std::string>{{"key", "a&b"}, {"Key", "up"}, {"empty", ""}}), attributes);

    // For an element this is empty even though it holds text, because the text belongs to a child
    // node, which has to be fetched first.
    EXPECT_EQ(0u, root.GetContent(value));
    EXPECT_EQ("", value);
    GLibXMLNode text;
    ASSERT_EQ(0u, root.GetSoleChildTextNode(text));
    EXPECT_EQ(0u, text.GetContent(value));
    EXPECT_EQ("x & y", value);

    // A node that points to nothing gives an error code from the getters, but plain false from the
    // yes-or-no questions.
    const GLibXMLNode empty;
    EXPECT_EQ(GLibXMLNode::kNullObject, empty.GetAttributeValue("key", value));
    EXPECT_EQ(GLibXMLNode::kNullObject, empty.GetContent(value));
    EXPECT_EQ(GLibXMLNode::kNullObject, empty.GetName(value));
    EXPECT_FALSE(empty.IsNodeBlank());
}

TEST(GLibXMLTest, SoleChildTextNode)
{
    struct Case
    {
        std::string xml;
        TUInt32 code;
    };
    // No child, a child that is not text, and text with a sibling each have their own code. CDATA
    // counts as the wrong type although it holds characters, since libxml2 gives it a node type of
    // its own.
    const Case cases[] = {
        {"<r/>", GLibXMLNode::kNullObject},
        {"<r><e/></r>", GLibXMLNode::kWrongNodeType},
        {"<r><!--c--></r>", GLibXMLNode::kWrongNodeType},
        {"<r><![CDATA[x]]></r>", GLibXMLNode::kWrongNodeType},
        {"<r>t<!--c--></r>", GLibXMLNode::kUnexpectedNodes},
        {"<r>t<e/></r>", GLibXMLNode::kUnexpectedNodes},
        {"<r>t</r>", 0},
    };
    for (const Case& c : cases)
    {
        GLibXMLDoc doc;
        ASSERT_EQ(0u, GLibXML::ParseString(c.xml, doc));
        // Starts at the root element, so type 0 after a failure shows that the call resets it.
        GLibXMLNode out = Root(doc);
        EXPECT_EQ(c.code, Root(doc).GetSoleChildTextNode(out)) << c.xml;
        EXPECT_EQ(c.code == 0 ? GLibXMLNode::kNodeType_TEXT : 0, out.GetNodeType()) << c.xml;
    }
}

TEST(GLibXMLTest, ExternalEntitiesAreNotLoaded)
{
    GLibXMLDoc doc;
    ASSERT_EQ(0u, GLibXML::ParseString(
                      "<!DOCTYPE r [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><r>&e;</r>", doc));
    // The reference stays a reference node (libxml2 type 5) whose entity
    // declaration holds nothing: the file was not read.
    GLibXMLNode child;
    ASSERT_EQ(0u, Root(doc).GetFirstChild(child));
    EXPECT_EQ(5, child.GetNodeType());
    GLibXMLNode declaration;
    // The child of a reference node is the entity's declaration; text read from the file would
    // hang below that as its child.
    ASSERT_EQ(0u, child.GetFirstChild(declaration));
    GLibXMLNode loaded;
    EXPECT_EQ(GLibXMLNode::kNullObject, declaration.GetFirstChild(loaded));

    // An external DTD is not fetched either, so parsing does not wait on it.
    EXPECT_EQ(0u, GLibXML::ParseString("<!DOCTYPE r SYSTEM \"http://192.0.2.1/x.dtd\"><r/>", doc));
}

TEST(GLibXMLTest, ParseFile)
{
    const std::string folder = FmTestMakeTempFolder("xml");
    GLibXMLDoc doc;
    ASSERT_EQ(0u, GLibXML::ParseString("<kept/>", doc));
    EXPECT_NE(0u, GLibXML::ParseFile(GFileSystemSpec(folder + "/missing.xml"), doc));
    // The failed read leaves the document parsed before in place.
    EXPECT_EQ("kept", NameOf(Root(doc)));

    const std::string emptyPath = folder + "/empty.xml";
    std::ofstream(emptyPath).close();
    EXPECT_EQ(GLibXML::kParseFailed, GLibXML::ParseFile(GFileSystemSpec(emptyPath), doc));

    const std::string nulPath = folder + "/nul.xml";
    {
        std::ofstream out(nulPath, std::ios::binary);
        // The length is given because the text holds a NUL: four bytes of <a/>, the NUL and three
        // bytes of <b> make 8.
        out.write("<a/>\0<b>", 8);
    }
    ASSERT_EQ(0u, GLibXML::ParseFile(GFileSystemSpec(nulPath), doc));
    // Parsing ends at the NUL; had the unclosed b been read, the parse would have failed.
    EXPECT_EQ("a", NameOf(Root(doc)));
}

TEST(GLibXMLTest, ParsesFromManyThreadsAtOnce)
{
    GKVTree source;
    // Five hundred numbers make the text long enough to give the threads some work in each parse.
    source.SetValueForKey(GValue(std::vector<unsigned int>(500, 7u)), "ids");
    std::ostringstream stream;
    source.WriteToXMLStream(stream, "", false, 0);
    const std::string good = stream.str();
    // The first half lacks the closing tag of the root, so it must fail each time, and error
    // handling runs beside good parses.
    const std::string bad = good.substr(0, good.size() / 2);

    // One counter per thread: each thread writes only its own element, the vector keeps its size,
    // and the counts are read after the joins, so no lock is needed.
    std::vector<int> failures(8, 0);
    std::vector<std::thread> threads;
    for (size_t t = 0; t < failures.size(); ++t)
    {
        // t is captured by value because the loop goes on changing it while the threads run.
        threads.emplace_back([&, t] {
            for (int i = 0; i < 50; ++i)
            {
                GKVTree tree;
                if (tree.SetFromXMLBuffer(good.data(), good.size()) != 0 || !(tree == source))
                    ++failures[t];
                if (tree.SetFromXMLBuffer(bad.data(), bad.size()) != GLibXML::kParseFailed)
                    ++failures[t];
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(std::vector<int>(failures.size(), 0), failures);
}

TEST(GLibXMLTest, ASlowParseHoldsNoOtherThreadsParse)
{
    // Many distinct element names make libxml2 take seconds over a
    // document; a small one parsed beside it must not wait for that.
    std::string slow = "<r>";
    for (int i = 0; i < 400000; ++i)
        slow += "<e" + std::to_string(i) + "/>";
    slow += "</r>";
    std::atomic<bool> slowDone{false};
    std::atomic<bool> slowStarted{false};
    std::thread slowThread([&] {
        GLibXMLDoc doc;
        slowStarted = true;
        EXPECT_EQ(0u, GLibXML::ParseString(slow, doc));
        slowDone = true;
    });
    while (!slowStarted)
        std::this_thread::yield();
    // The flag is set just before the parse begins, so this pause gives the slow thread time to
    // get into libxml2.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const auto start = std::chrono::steady_clock::now();
    GLibXMLDoc doc;
    EXPECT_EQ(0u, GLibXML::ParseString("<r><a/></r>", doc));
    const auto waited = std::chrono::steady_clock::now() - start;
    // Read after the small parse: if the slow one is still running, the two did overlap. Otherwise
    // a short wait would say nothing about blocking.
    const bool besideTheSlowOne = !slowDone;
    // Joined before the ASSERT, because leaving the test with a joinable std::thread would end the
    // process.
    slowThread.join();
    ASSERT_TRUE(besideTheSlowOne) << "the slow parse ended before the small one began";
    EXPECT_LT(waited, std::chrono::milliseconds(500));
}

TEST(GLibXMLTest, ADocumentOfManyFaultsWritesAFewOfLibxml2sMessagesAndCountsTheRest)
{
    GSharedLogCapture capture;
    // libxml2 says each undeclared entity of the document.
    std::string text = "<a>";
    for (int i = 0; i < 1000; ++i)
        text += "&e" + std::to_string(i) + ";";
    text += "</a>";
    GLibXMLDoc doc;
    (void)GLibXML::ParseString(text, doc);

    // A thousand undeclared entities would give a flood of lines without a cap. At most five may
    // be written, and one closing line stands for the rest.
    const size_t messages = capture.CountContaining("libxml2 line");
    EXPECT_GE(messages, 1u);
    EXPECT_LE(messages, 5u);
    EXPECT_EQ(1u, capture.CountContaining("more messages of the same document not written")) << capture.All();
}
