/*
 * Sends crash reports to a local HTTP server and checks both the bytes that arrive and the result
 * the caller gets. A report passes through two steps that are also tested directly: ExtractHeaders
 * pulls the header values out of the text, and WrapCrashReport puts them with the whole report
 * into an XML document. SendCrashReport then posts that document as a single multipart form part.
 * The uploader and GHTTP keep their settings for the whole process, so the fixture saves them,
 * points the uploader at its own server and restores them afterwards.
 */
#include "GCrashReportUploader.h"

#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <fstream>
#include <regex>

#include "CoreErrorCodes.h"
#include "FmTestHttpServer.h"
#include "FmTestSandbox.h"
#include "GFile.h"
#include "GHTTP.h"

namespace {

const char* const kAppID = "0123456789abcdef0123456789abcdef";

// The upload test expects its Version line to be split into version string 7.2 and build 7200. The
// other header values travel unchanged.
const std::string kReport =
    "Process:         Typewarden [4711]\n"
    "Identifier:      com.corvanta.Typewarden\n"
    "Version:         7.2 (7200)\n"
    "OS Version:      Mac OS X 10.15.7 (19H15)\n"
    "Date/Time:       2026-12-01 10:00:00.000 +0000\n"
    "\n"
    "Thread 0 Crashed:\n"
    "0   libsystem_kernel.dylib  0x00007fff __pthread_kill + 10\n";

std::string WriteReport(const std::string& name, const std::string& text)
{
    const std::string path = FmTestMakeTempFolder("crash") + "/" + name;
    // The temporary stream is closed at the end of this statement, so the report is on disk before
    // the path is returned.
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

// The content of the first element of that name, or "<none>".
std::string ElementText(const std::string& xml, const char* name)
{
    // XML_PARSE_NONET keeps the parser from fetching anything over the network. A null document
    // means the text is not well-formed, which the caller sees as a marker text that matches no
    // expected value.
    xmlDocPtr doc = xmlReadMemory(xml.data(), static_cast<int>(xml.size()), "crash.xml", nullptr, XML_PARSE_NONET);
    if (doc == nullptr)
        return "<not well-formed>";
    std::string result = "<none>";
    // Looks only at direct children of the root, so an element nested deeper is not found.
    for (xmlNodePtr n = xmlDocGetRootElement(doc)->children; n; n = n->next)
        if (n->type == XML_ELEMENT_NODE && std::string(reinterpret_cast<const char*>(n->name)) == name)
        {
            // Returns the text with entities decoded and CDATA sections joined, in memory the
            // caller must release. It is copied into result before xmlFree.
            xmlChar* content = xmlNodeGetContent(n);
            result = reinterpret_cast<const char*>(content);
            xmlFree(content);
            break;
        }
    xmlFreeDoc(doc);
    return result;
}

// Gives each test a server of its own and settings with uploading switched on. Tests that need
// other settings change a copy from GetSettings and set it again; TearDown undoes that as well.
class GCrashReportUploaderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mSaved = GCrashReportUploader::GetSettings();
        GCrashReportUploader::SSettings s;
        s.appsBaseURL = mServer.Url("/api/2/apps/");
        s.uploadAllowed = true;
        GCrashReportUploader::SetSettings(s);
        mSavedHTTP = GHTTP::GetSettings();
        GHTTP::SSettings h;
        // Short limits, so a server that does not answer fails the test soon instead of holding it
        // up.
        h.connectTimeoutMs = 2000;
        h.totalTimeoutMs = 5000;
        GHTTP::SetSettings(h);
    }
    void TearDown() override
    {
        GCrashReportUploader::SetSettings(mSaved);
        GHTTP::SetSettings(mSavedHTTP);
    }

    // The server's handler reads this through this on each request, so a test can change the
    // answer between two uploads. It is declared before mServer, so it is initialised first and
    // destroyed last.
    int mStatus = 201;
    FmTestHttpServer mServer{[this](const FmTestHttpRequest&) {
        FmTestHttpResponse r;
        r.status = mStatus;
        return r;
    }};
    GCrashReportUploader::SSettings mSaved;
    GHTTP::SSettings mSavedHTTP;
};

} // namespace

TEST_F(GCrashReportUploaderTest, AcceptedUploadPostsOneXmlFormPart)
{
    const std::string path = WriteReport("Typewarden_2026-12-01.crash", kReport);
    ASSERT_EQ(GCrashReportUploader::SendCrashReport(path, "Typewarden", kAppID), 0u);
    // The second upload of the same report exists only so that two boundaries can be compared.
    ASSERT_EQ(GCrashReportUploader::SendCrashReport(path, "Typewarden", kAppID), 0u);

    const std::vector<FmTestHttpRequest> seen = mServer.Requests();
    ASSERT_EQ(seen.size(), 2u);
    const FmTestHttpRequest& r = seen[0];
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.target, std::string("/api/2/apps/") + kAppID + "/crashes");
    EXPECT_EQ(r.headers.at("accept"), "*/*");
    EXPECT_EQ(r.headers.at("expect"), "100-continue");
    std::smatch m;
    // A named copy is needed because the match results point into this string when the boundary is
    // read from m[1].
    const std::string contentType = r.headers.at("content-type");
    // The boundary has the form of an upper-case UUID. regex_match covers the whole value, so
    // further parameters after it would fail.
    ASSERT_TRUE(std::regex_match(contentType, m,
                                 std::regex("multipart/form-data; boundary=([0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-"
                                            "[0-9A-F]{4}-[0-9A-F]{12})")))
        << contentType;
    const std::string boundary = m[1];
    EXPECT_NE(seen[1].headers.at("content-type"), contentType) << "every upload has its own boundary";

    const std::string model = GCrashReportUploader::OSGetMachineModel();
    // The element order is part of the expectation. The build 7200 appears as both senderversion
    // and version, while 7.2 goes into versionstring. The platform depends on the machine running
    // the test and is therefore asked for, not written out. The date has no element of its own and
    // is found only inside the log.
    const std::string document = "<crash><applicationname>Typewarden</applicationname>"
                                 "<bundleidentifier>com.corvanta.Typewarden</bundleidentifier>"
                                 "<systemversion>Mac OS X 10.15.7 (19H15)</systemversion>"
                                 "<platform>" + model + "</platform>"
                                 "<senderversion>7200</senderversion><version>7200</version>"
                                 "<log><![CDATA[" + kReport + "]]></log>"
                                 "<contact>Manual Upload</contact><userid></userid><description></description>"
                                 "<versionstring>7.2</versionstring></crash>";
    // Compares the body byte for byte. Lines end in CR LF, an empty line separates the part's
    // fields from the document, and the closing boundary carries two extra hyphens.
    EXPECT_EQ(r.body, "--" + boundary + "\r\n" +
                          "Content-Disposition: form-data; name=\"xml\"; filename=\"Typewarden_2026-12-01.crash\"\r\n"
                          "Content-Type: application/octet-stream\r\n\r\n" +
                          document + "\r\n--" + boundary + "--\r\n");
}

TEST_F(GCrashReportUploaderTest, RejectedOrUnansweredUploadIsAFailure)
{
    const std::string path = WriteReport("a.crash", kReport);
    // The 302 comes without a Location field, so there is nothing to follow and it counts as a
    // refusal like the others.
    for (int status : {500, 404, 413, 302})
    {
        mStatus = status;
        EXPECT_EQ(GCrashReportUploader::SendCrashReport(path, "Typewarden", kAppID), CoreErrorCodes::kError)
            << status;
    }
    // The earlier test was accepted with 201, the fixture's default; 200 has to count as accepted
    // too.
    mStatus = 200;
    EXPECT_EQ(GCrashReportUploader::SendCrashReport(path, "Typewarden", kAppID), 0u);

    GCrashReportUploader::SSettings s = GCrashReportUploader::GetSettings();
    {
        // This server lives only until the end of the block. Its URL then names a port where it no
        // longer listens, which must give the connection error and not the general one used for a
        // refused upload.
        FmTestHttpServer gone([](const FmTestHttpRequest&) { return FmTestHttpResponse(); });
        s.appsBaseURL = gone.Url("/api/2/apps/");
    }
    GCrashReportUploader::SetSettings(s);
    EXPECT_EQ(GCrashReportUploader::SendCrashReport(path, "Typewarden", kAppID), GHTTP::kFailedToConnectToHost);
}

TEST_F(GCrashReportUploaderTest, NothingIsSentWithoutConsentOrWithoutAUsableReport)
{
    const std::string path = WriteReport("a.crash", kReport);
    GCrashReportUploader::SSettings s = GCrashReportUploader::GetSettings();
    s.uploadAllowed = false;
    GCrashReportUploader::SetSettings(s);
    // A missing consent has its own result, so a caller can tell it from a failed upload.
    EXPECT_EQ(GCrashReportUploader::SendCrashReport(path, "Typewarden", kAppID), CoreErrorCodes::kItemNotHandled);
    // Tests a freshly constructed settings object, since the fixture has changed the current ones.
    EXPECT_FALSE(GCrashReportUploader::SSettings().uploadAllowed) << "off until the user allows it";

    s.uploadAllowed = true;
    GCrashReportUploader::SetSettings(s);
    // Has an identifier, a version and a system version but no Date/Time line, which is enough to
    // make the report unusable.
    const std::string undated = WriteReport("b.crash", "Identifier: x\nVersion: 1 (2)\nOS Version: 10\n");
    EXPECT_EQ(GCrashReportUploader::SendCrashReport(undated, "Typewarden", kAppID), CoreErrorCodes::kNotFound);
    EXPECT_NE(GCrashReportUploader::SendCrashReport(path + ".gone", "Typewarden", kAppID), 0u);
    // Checked once at the end for all three calls: without consent, without a date and without a
    // file.
    EXPECT_TRUE(mServer.Requests().empty());
}

TEST_F(GCrashReportUploaderTest, DocumentStaysWellFormedWhateverTheReportHolds)
{
    // Header values hold characters that XML reserves. The body holds the mark that ends a CDATA
    // section, a forged closing tag with a contact element, and two control characters that XML
    // 1.0 does not allow.
    const std::string hostile = "Identifier: com.evil<app>&\"co\"\n"
                                "Version: 1.0'<b>\n"
                                "OS Version: 10 & up\n"
                                "Date/Time: now\n"
                                "text with ]]> inside, a tag </log><contact>x</contact> and a \x01 bell \x07\n";
    std::string package, versionString, buildVersion, os, manufacturer, model, date;
    // Neither the missing build number nor a date that is only a word is an error. The values come
    // back as they stand in the report; escaping is left to WrapCrashReport.
    ASSERT_EQ(GCrashReportUploader::ExtractHeaders(hostile, package, versionString, buildVersion, os, manufacturer,
                                                   model, date),
              0u);
    std::string xml;
    GCrashReportUploader::WrapCrashReport(hostile, "Font <Manager>", package, versionString, buildVersion, os,
                                          manufacturer, model, date, xml);
    EXPECT_EQ(ElementText(xml, "applicationname"), "Font <Manager>");
    EXPECT_EQ(ElementText(xml, "bundleidentifier"), "com.evil<app>&\"co\"");
    EXPECT_EQ(ElementText(xml, "versionstring"), "1.0'<b>");
    EXPECT_EQ(ElementText(xml, "systemversion"), "10 & up");
    // The log comes before the contact in the document. Had the forged contact escaped from the
    // log, it would be found first and give x.
    EXPECT_EQ(ElementText(xml, "contact"), "Manual Upload");
    std::string expectedLog = hostile;
    // Only the two control characters may be missing from the log. The CDATA end mark has to read
    // back unchanged, however it was split up in the document.
    expectedLog.erase(std::remove_if(expectedLog.begin(), expectedLog.end(), [](char c) { return c == 1 || c == 7; }),
                      expectedLog.end());
    EXPECT_EQ(ElementText(xml, "log"), expectedLog);

    // A file name cannot break out of its quoted field.
    const std::string path = WriteReport("x\"y\r\nz.crash", kReport);
    ASSERT_EQ(GCrashReportUploader::SendCrashReport(path, "Typewarden", kAppID), 0u);
    // The quote, the CR and the LF each become one underscore, which gives two in a row before the
    // z.
    EXPECT_NE(mServer.Requests().at(0).body.find("filename=\"x_y__z.crash\"\r\n"), std::string::npos);
}

TEST(GCrashReportUploaderHeadersTest, VersionsComeFromTheReportOrFromOurPlugin)
{
    // One report with the result and the two version values expected from it; what names the row
    // in failure messages.
    struct Case
    {
        const char* what;
        std::string report;
        TUInt32 result;
        const char* versionString;
        const char* buildVersion;
    };
    // Has the required lines except Version, so a row only adds its own version lines.
    const std::string head = "Identifier: com.host.App\nOS Version: 13.1\nDate/Time: 2026-01-02\n";
    // When an image line names the plug-in, its version 4.1.2 becomes the version string and the
    // host's whole value, 18.0 (1800), moves to the build. Reading ends at that line: the later
    // Version: 99 has no effect, and a Date/Time after it comes too late. The last row makes sure
    // that OS Version is not taken for Version although it contains the word.
    const Case cases[] = {
        {"version and build", head + "Version:  7.2 (7200)\n", 0, "7.2", "7200"},
        {"version only", head + "Version: 7.2\n", 0, "7.2", ""},
        {"pieces after the second are dropped", head + "Version: 7.2 ((7200)) beta\n", 0, "7.2", "7200"},
        {"our plug-in among the images",
         head + "Version: 18.0 (1800)\n"
                "0x1 - 0x2 +com.corvanta.AutoActivationPlugin.Host (4.1.2 - 412) <uuid> /path\n"
                "Version: 99\n",
         0, "4.1.2", "18.0 (1800)"},
        {"no date before the plug-in line",
         "Identifier: a\nVersion: 1\nOS Version: 2\n+com.corvanta.AutoActivationPlugin (3 - 3)\nDate/Time: x\n",
         CoreErrorCodes::kNotFound, "3", "1"},
        {"OS Version is not Version", "Identifier: a\nOS Version: 2\nDate/Time: x\n", CoreErrorCodes::kNotFound, "", ""},
    };
    for (const Case& c : cases)
    {
        std::string package, versionString, buildVersion, os, manufacturer, model, date;
        EXPECT_EQ(GCrashReportUploader::ExtractHeaders(c.report, package, versionString, buildVersion, os,
                                                       manufacturer, model, date),
                  c.result)
            << c.what;
        // Compared for failing rows too, because values found before the failure stay in the
        // output: the undated row still gives 3 and 1.
        EXPECT_EQ(versionString, c.versionString) << c.what;
        EXPECT_EQ(buildVersion, c.buildVersion) << c.what;
        // No row's report mentions a model, so this value cannot come from the text, and it is set
        // even when the result is an error.
        EXPECT_FALSE(model.empty());
    }
}
