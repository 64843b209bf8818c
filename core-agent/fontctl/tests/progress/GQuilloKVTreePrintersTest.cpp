/*
 * Drives four task printers with hand-made progress and error records and compares what they write
 * into a string stream. Three of them write one XML kvtree document with a results part and a
 * reply part; the metadata printer writes plain lines. Each test sends its events from a second
 * thread, ends them with HandleTaskFinished, calls WaitUntilFinished and only then reads the
 * stream. Expected XML is put together from the frame constants and entries spelled out to the
 * tab, so a change in layout fails here as a change in content does.
 */
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <thread>

#include "GErrorInfo.h"
#include "GKVTree.h"
#include "GLibXML.h"
#include "GProgressInfo.h"
#include "GQuilloExportFontsTaskProxy.h"
#include "GQuilloFontActivationTaskProxy.h"
#include "GQuilloFontAdderTaskProxy.h"
#include "GQuilloMetadataToFontAdderTaskProxy.h"

namespace
{
// Events come from another thread, as the link's handler thread sends them.
void Report(const std::function<void()>& events)
{
    // Returns only after the events have run, so a caller's WaitUntilFinished starts when
    // HandleTaskFinished is already over; the printer has to remember the finish, not just signal
    // it.
    std::thread reporter(events);
    reporter.join();
}

// Takes the key first in each pair, to read like the printed entry.
GKVTree Tree(std::initializer_list<std::pair<const char*, GValue>> entries)
{
    GKVTree tree;
    // SetValueForKey wants the value before the key, the reverse of the pair.
    for (const auto& entry : entries)
        tree.SetValueForKey(entry.second, entry.first);
    return tree;
}

// Carries a code and no data, unlike the bare GErrorInfo() other tests send, which has neither.
GErrorInfo Finished(const std::string& code)
{
    GErrorInfo finished;
    finished.SetErrorCode(code);
    return finished;
}

// Shows only that the text parses as XML (0 is success); the content has to be compared
// separately.
bool ReadsBack(const std::string& xml)
{
    GLibXMLDoc doc;
    return GLibXML::ParseString(xml, doc) == 0;
}

// The tree writer's own forms, as the printers embed them.
std::string SummaryValue(const GValue& value)
{
    std::ostringstream text;
    // Level 8 is one deeper than the seven tabs before the "added" key that encloses this value in
    // the expected text.
    value.WriteToXMLStream(text, "", true, 8);
    return text.str();
}

// Also accepts a GErrorInfo, which is how the reply part of the first test is made.
std::string FinishedTree(const GKVTree& tree, short level)
{
    std::ostringstream text;
    tree.WriteToXMLStream(text, "", true, level);
    return text.str();
}

// The document is kFrameOpen, the numbered entries at four tabs, kFrameReply, the finished
// record's tree and kFrameClose. With no entries and an empty record the three constants simply
// join up.
const char* const kFrameOpen = "<kvtree>\n\t<kv key=\"results\">\n\t\t<value type=\"kvtree\" size=\"1\">\n\t\t\t<kvtree>\n";
const char* const kFrameReply =
    "\t\t\t</kvtree>\n\t\t</value>\n\t</kv>\n\t<kv key=\"reply\">\n\t\t<value type=\"kvtree\" size=\"1\">\n";
// Ends the reply's value and key, then the outermost kvtree that kFrameOpen began.
const char* const kFrameClose = "\t\t</value>\n\t</kv>\n</kvtree>\n";

// Progress and errors draw on one counter from 0, giving "Progress 0", "Error 1", "Progress 2";
// the started and finished events take no number.
TEST(GQuilloFontAdderTaskProxyTest, NumbersProgressAndErrorsTogetherAndPrintsTheSummary)
{
    std::ostringstream out;
    GQuilloFontAdderTaskProxy printer(out);
    Report([&] {
        printer.HandleTaskStarted();
        GProgressInfo progress;
        // The markup characters must come out as &lt;, &gt; and &amp;, or the document would not
        // parse.
        progress.SetTitle("Adding <fonts> & more");
        progress.SetMessage("DejaVuSans.ttf");
        // Value 1 and maximum 3 are printed together as the "processing" entry "1 of 3".
        progress.SetValue(1);
        progress.SetMaximum(3);
        // OriginalFont is printed under the key originalFont and fontID under its own, while
        // SeparatedFont is left out of the entry.
        progress.SetData(Tree({{"OriginalFont", GValue(std::string("/f/DejaVuSans.ttf"))},
                               {"fontID", GValue(7u)},
                               {"SeparatedFont", GValue(std::string("DejaVuSans.ttf"))}}));
        printer.HandleProgressNotification(progress);
        GErrorInfo error;
        error.SetErrorCode("fault.error.GFile::kOpenFailed");
        // TModuleErrorCode is printed even though it is 0. ErrorCodeName is not, as the code
        // already stands under errorCode.
        error.SetErrorData(Tree({{"TModuleErrorCode", GValue(0u)},
                                 {"ErrorCodeName", GValue(std::string("fault.error.GFile::kOpenFailed"))},
                                 {"OriginalFont", GValue(std::string("/f/bad.ttf"))}}));
        printer.HandleError(error);
        GProgressInfo summary;
        // This title turns the record into the summary: the message is dropped and the data is
        // printed under its own keys, here "added", in the tree writer's multi-line form.
        summary.SetTitle(GQuilloFontAdderTaskProxy::kProgressTitle_AddFontsFinished);
        summary.SetMessage("not printed");
        summary.SetData(Tree({{"added", GValue(1u)}}));
        printer.HandleProgressNotification(summary);
        printer.HandleTaskFinished(Finished("success.ok"));
    });
    EXPECT_EQ(0u, printer.WaitUntilFinished());
    // The printer's own entries are literal, each on one line. The summary value and the reply
    // come from the tree writer, so its layout can change without touching this text.
    const std::string expected =
        std::string(kFrameOpen) +
        "\t\t\t\t<kv key=\"Progress 0\">\n\t\t\t\t\t<value type=\"kvtree\" size=\"1\">\n\t\t\t\t\t\t<kvtree>\n"
        "\t\t\t\t\t\t\t<kv key=\"title\"><value type=\"string\" size=\"1\"><str>Adding &lt;fonts&gt; &amp; "
        "more</str></value></kv>\n"
        "\t\t\t\t\t\t\t<kv key=\"message\"><value type=\"string\" size=\"1\"><str>DejaVuSans.ttf</str></value></kv>\n"
        "\t\t\t\t\t\t\t<kv key=\"processing\"><value type=\"string\" size=\"1\"><str>1 of 3</str></value></kv>\n"
        "\t\t\t\t\t\t\t<kv key=\"originalFont\"><value type=\"string\" size=\"1\"><str>/f/DejaVuSans.ttf</str>"
        "</value></kv>\n"
        "\t\t\t\t\t\t\t<kv key=\"fontID\"><value type=\"TUInt32\" size=\"1\"><integer>7</integer></value></kv>\n"
        "\t\t\t\t\t\t</kvtree>\n\t\t\t\t\t</value>\n\t\t\t\t</kv>\n"
        "\t\t\t\t<kv key=\"Error 1\">\n\t\t\t\t\t<value type=\"kvtree\" size=\"1\">\n\t\t\t\t\t\t<kvtree>\n"
        "\t\t\t\t\t\t\t<kv key=\"errorCode\"><value type=\"string\" size=\"1\"><str>fault.error.GFile::kOpenFailed"
        "</str></value></kv>\n"
        "\t\t\t\t\t\t\t<kv key=\"TModuleErrorCode\"><value type=\"TUInt32\" size=\"1\"><integer>0</integer></value>"
        "</kv>\n"
        "\t\t\t\t\t\t\t<kv key=\"originalFont\"><value type=\"string\" size=\"1\"><str>/f/bad.ttf</str></value></kv>\n"
        "\t\t\t\t\t\t</kvtree>\n\t\t\t\t\t</value>\n\t\t\t\t</kv>\n"
        "\t\t\t\t<kv key=\"Progress 2\">\n\t\t\t\t\t<value type=\"kvtree\" size=\"1\">\n\t\t\t\t\t\t<kvtree>\n"
        "\t\t\t\t\t\t\t<kv key=\"title\"><value type=\"string\" size=\"1\"><str>ProgressTitle_AddFontsFinished</str>"
        "</value></kv>\n"
        "\t\t\t\t\t\t\t<kv key=\"added\">\n" +
        SummaryValue(GValue(1u)) + "\t\t\t\t\t\t\t</kv>\n" +
        "\t\t\t\t\t\t</kvtree>\n\t\t\t\t\t</value>\n\t\t\t\t</kv>\n" + kFrameReply +
        FinishedTree(Finished("success.ok"), 2) + kFrameClose;
    EXPECT_EQ(expected, out.str());
    // The expected reply was made by the same tree writer, so the comparison above would pass even
    // if the writer lost the code; this looks for the literal.
    EXPECT_NE(std::string::npos, out.str().find("success.ok"));
    EXPECT_TRUE(ReadsBack(out.str())) << out.str();
}

TEST(GQuilloFontAdderTaskProxyTest, ReportWithoutStartedEventStillFramesTheOutput)
{
    // A link that loses the agent reports only a synthesised finished event.
    std::ostringstream out;
    GQuilloFontAdderTaskProxy printer(out);
    Report([&] { printer.HandleTaskFinished(GErrorInfo()); });
    EXPECT_EQ(0u, printer.WaitUntilFinished());
    // The bare record adds nothing between the reply's value tags, and the frame is opened
    // although HandleTaskStarted never ran.
    EXPECT_EQ(std::string(kFrameOpen) + kFrameReply + kFrameClose, out.str());
    EXPECT_TRUE(ReadsBack(out.str()));
}

// This printer counts from 1, and the value of an error entry has no size attribute, unlike that
// of a progress entry.
TEST(GQuilloExportFontsTaskProxyTest, StartsAtOneAndWritesErrorsWithoutSize)
{
    std::ostringstream out;
    GQuilloExportFontsTaskProxy printer(out);
    Report([&] {
        GProgressInfo progress;
        progress.SetTitle("Export");
        // An indeterminate record gets an "indeterminate" entry in place of "processing".
        progress.SetIndeterminate(true);
        progress.SetData(Tree({{"fontID", GValue(3u)}}));
        printer.HandleProgressNotification(progress);
        GErrorInfo error;
        error.SetErrorCode("fault.error.x");
        // A fontID of 0 is left out of the error entry, whereas the 3 above is printed.
        error.SetErrorData(Tree({{"fontID", GValue(0u)}}));
        printer.HandleError(error);
        printer.HandleTaskFinished(GErrorInfo());
    });
    EXPECT_EQ(0u, printer.WaitUntilFinished());
    EXPECT_EQ(std::string(kFrameOpen) +
                  "\t\t\t\t<kv key=\"Progress 1\">\n\t\t\t\t\t<value type=\"kvtree\" size=\"1\">\n\t\t\t\t\t\t<kvtree>\n"
                  "\t\t\t\t\t\t\t<kv key=\"title\"><value type=\"string\" size=\"1\"><str>Export</str></value></kv>\n"
                  "\t\t\t\t\t\t\t<kv key=\"indeterminate\"><value type=\"bool\" size=\"1\"><integer>true</integer>"
                  "</value></kv>\n"
                  "\t\t\t\t\t\t\t<kv key=\"fontID\"><value type=\"TUInt32\" size=\"1\"><integer>3</integer></value>"
                  "</kv>\n"
                  "\t\t\t\t\t\t</kvtree>\n\t\t\t\t\t</value>\n\t\t\t\t</kv>\n"
                  "\t\t\t\t<kv key=\"Error 2\">\n\t\t\t\t\t<value type=\"kvtree\">\n\t\t\t\t\t\t<kvtree>\n"
                  "\t\t\t\t\t\t\t<kv key=\"errorCode\"><value type=\"string\" size=\"1\"><str>fault.error.x</str>"
                  "</value></kv>\n"
                  "\t\t\t\t\t\t</kvtree>\n\t\t\t\t\t</value>\n\t\t\t\t</kv>\n" +
                  kFrameReply + kFrameClose,
              out.str());
    // The ID is the next number to be given out: 1 went to the progress and 2 to the error, which
    // leaves 3.
    EXPECT_EQ(3u, printer.GetUniqueID());
}

// Entries are keyed by the record's "id" value, here "12", instead of by a running number.
TEST(GQuilloFontActivationTaskProxyTest, OneEntryPerFontIdAndALineForARecordWithout)
{
    std::ostringstream out;
    GQuilloFontActivationTaskProxy printer(out);
    // Started without Report, so that WaitUntilFinished can begin while events are still arriving
    // and may really have to block.
    std::thread reporter([&] {
        printer.HandleTaskStarted();
        GProgressInfo progress;
        progress.SetData(Tree({{"id", GValue(12u)}}));
        printer.HandleProgressNotification(progress);
        // Without an id there is no key to print under, so this record and the error below each
        // yield an ERROR line in the same stream.
        printer.HandleProgressNotification(GProgressInfo());
        GErrorInfo error;
        error.SetErrorCode("Name & <code>");
        printer.HandleError(error);
        printer.HandleTaskFinished(Finished("success.ok"));
    });
    printer.WaitUntilFinished();
    // The join must come before the stream is read, and before the thread object is destroyed,
    // since destroying a joinable thread ends the process.
    reporter.join();
    const std::string text = out.str();
    EXPECT_EQ(0u, text.find(kFrameOpen));
    EXPECT_NE(std::string::npos, text.find("\t\t\t\t<kv key=\"12\">\n\t\t\t\t\t<value type=\"kvtree\" size=\"1\">\n"
                                           "\t\t\t\t\t\t<kvtree>\n"));
    EXPECT_NE(std::string::npos,
              text.find("\nERROR: Task GQuilloFontActivationTaskProxy::HandleProgressNotification: progressInfo did "
                        "not contain font ID.\n"));
    EXPECT_NE(std::string::npos,
              text.find("\nERROR: GQuilloFontActivationTaskProxy::HandleError: errorInfo did not contain font ID.\n"));
    // The last kFrameClose must start exactly its own length before the end, so nothing follows
    // it.
    EXPECT_EQ(text.size() - std::string(kFrameClose).size(), text.rfind(kFrameClose));
}

TEST(GQuilloMetadataToFontAdderTaskProxyTest, PlainLinesAndReadFailures)
{
    std::ostringstream out;
    GQuilloMetadataToFontAdderTaskProxy printer(out, "adding fonts to sets");
    Report([&] {
        printer.HandleTaskStarted();
        GProgressInfo progress;
        progress.SetTitle("Sets");
        progress.SetMessage("font 3");
        progress.SetIndeterminate(false);
        progress.SetValue(1);
        progress.SetMaximum(2);
        printer.HandleProgressNotification(progress);
        // A title without a message prints no line: the expected text goes from "1 of 2" straight
        // to "Finished".
        GProgressInfo noMessage;
        noMessage.SetTitle("Sets");
        printer.HandleProgressNotification(noMessage);
        GErrorInfo finished = Finished("success.ok");
        // Of these three only setID gets a line of its own; the code is shown once, in the "Error
        // code" line.
        finished.SetErrorData(Tree({{"TModuleErrorCode", GValue(0u)},
                                    {"ErrorCodeName", GValue(std::string("success.ok"))},
                                    {"setID", GValue(9u)}}));
        printer.HandleTaskFinished(finished);
    });
    EXPECT_EQ(0u, printer.WaitUntilFinished());
    const std::string text = out.str();
    // The match stops after "setID = ", so the printed form of the value 9 is left open.
    EXPECT_EQ(0u, text.find("Started adding fonts to sets\n\tSets - font 3 - 1 of 2\nFinished adding fonts to sets\n"
                            "Error code = success.ok\nsetID = "))
        << text;
    EXPECT_EQ(std::string::npos, text.find("TModuleErrorCode"));
    EXPECT_EQ(std::string::npos, text.find("ErrorCodeName"));
}
} // namespace
