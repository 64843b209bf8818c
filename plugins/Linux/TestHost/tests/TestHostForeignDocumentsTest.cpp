// Documents through the JSON C API of libPluginKernel.so, end to end: the
// foreign host drives the document calls against the real agent, with a
// library face made from DejaVu. A document whose identification record
// names the face with another checksum needs the user's choice; the chosen
// face is activated, saved into the record and released at close. Whether
// the record is written at close follows from the document's history.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "FmTestSandbox.h"
#include "FmTestWait.h"
#include "TestHostForeignHost.h"

using namespace TestHostAgentLayout;
using namespace TestHostForeignHost;

namespace
{
const char* const kFace = "CorvantaStateSans";
// A whole second, long past: the date a save keeps.
const time_t kFileDate = 1600000000;

time_t ModificationDate(const std::string& path)
{
    struct stat st = {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_mtim.tv_sec : 0;
}

void SetModificationDate(const std::string& path, time_t date)
{
    const struct timespec times[2] = {{0, UTIME_OMIT}, {date, 0}};
    EXPECT_EQ(0, utimensat(AT_FDCWD, path.c_str(), times, 0)) << path;
}

// The PostScript names of the file's identification records, in order.
std::vector<std::string> SluggedNames(const std::string& path)
{
    std::vector<std::string> names;
    for (const TRecord& record : ReadSlug(path, {"PostScriptName"}))
        names.push_back(record.count("PostScriptName") != 0 ? record.at("PostScriptName") : std::string("?"));
    return names;
}

// The real agent with one library holding the face, made current in the
// plug-in's preferences: no best match picked for the user, fonts closed
// with their documents.
class ForeignDocumentsEndToEnd : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const std::string folder = MakeAgentFolder();
        mDialogScript = folder + "/script";
        mDialogRequests = folder + "/requests";
        mAgent = StartAgent(folder);
        ASSERT_GT(mAgent, 0);
        ASSERT_TRUE(WaitForSystemFonts());
        mLibrary = CreateLibrary("Documents");
        const std::vector<std::string> ids =
            AddFonts(MakeFace("DejaVuSans.ttf", kFace, U"Corvanta State Sans", U"Corvanta State Sans"), mLibrary);
        ASSERT_EQ(1u, ids.size());
        mFaceID = ids[0];
        ASSERT_EQ(0, CountFacesNamed(kFace)) << "added, not active";
        WritePreferences();
        mDocuments = FmTestMakeTempFolder("documents");
    }

    void TearDown() override
    {
        if (mAgent > 0)
            StopAgent(mAgent);
    }

    void WritePreferences()
    {
        const std::string folder = std::string(getenv("XDG_CONFIG_HOME")) + "/corvanta/plugins";
        ASSERT_EQ(0, system(("mkdir -p '" + folder + "'").c_str()));
        std::string plist = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>";
        for (const auto& [key, value] :
             std::vector<std::pair<std::string, std::string>>{{"EnablePlugin", "1"},
                                                              {"EnableGlyphSeal", "1"},
                                                              {"DialogSuppression", "1"},
                                                              {"PickBestMatch", "0"},
                                                              {"SupportEmbeddedObjects", "1"},
                                                              {"CloseFontsOnHostAppQuit", "0"},
                                                              {"CloseFontsOnDocClose", "1"},
                                                              {"ActivateEntireFamilies", "0"},
                                                              {"CurrentWorkgroup", mLibrary}})
            plist += "<key>" + key + "</key><integer>" + value + "</integer>";
        WriteFile(folder + "/com.corvanta.FontManagement.plugins.AfterEffects.plist", plist + "</dict></plist>\n");
    }

    // A JPEG whose paged-text list names the face, dated kFileDate.
    std::string Document(const std::string& name, const std::vector<TRecord>& slug = std::vector<TRecord>())
    {
        const std::string path = mDocuments + "/" + name;
        EXPECT_TRUE(WriteJpeg(path, slug.empty() ? std::vector<std::string>{kFace} : std::vector<std::string>(), slug));
        SetModificationDate(path, kFileDate);
        return path;
    }

    // Runs the foreign host on steps, a call a line; a step starting with
    // "!" is the test's own, taken once every earlier call has answered:
    // "!touch" dates the document a minute later, "!rewrite" makes it again
    // a JPEG without a record, its date kept. A record names active fonts
    // only: another open document keeps the face active meanwhile. The
    // transcript.
    std::string Run(const std::vector<std::string>& steps, const std::string& document)
    {
        HostSession host(FM_FOREIGN_HOST_PATH, MakeBundle());
        EXPECT_TRUE(host.Started());
        host.Send("init com.corvanta.AutoActivationPlugin.AE137");
        host.Send("open " + Document("keeper.jpg") + " 65536");
        size_t calls = 2;
        for (const std::string& step : steps)
        {
            if (step[0] != '!')
            {
                host.Send(step);
                ++calls;
                continue;
            }
            EXPECT_TRUE(EventuallyTrue([&] { return CountOf(host.Transcript(), " = 0x") >= calls; }, 60000))
                << host.Transcript();
            const time_t date = ModificationDate(document);
            if (step == "!touch")
                SetModificationDate(document, date + 60);
            else if (step == "!rewrite")
            {
                EXPECT_TRUE(WriteJpeg(document, {kFace}));
                SetModificationDate(document, date);
            }
            else
                ADD_FAILURE() << "no step " << step;
        }
        const std::string transcript = host.Finish();
        EXPECT_NE(transcript.find("foreign: init = 0x00000000\n"), std::string::npos) << transcript;
        EXPECT_NE(transcript.find("foreign: done"), std::string::npos) << transcript;
        return transcript;
    }

    std::string mDialogScript;
    std::string mDialogRequests;
    std::string mDocuments;
    std::string mLibrary;
    std::string mFaceID;
    pid_t mAgent = -1;
};
}  // namespace

TEST_F(ForeignDocumentsEndToEnd, ASluggedDocumentsFaceIsChosenActivatedSavedAndReleased)
{
    // Made elsewhere, with another build of the face: the record's checksum
    // matches no library face, so the face is only a possible replacement.
    const std::string document = Document(
        "slugged.jpg", {{{"PostScriptName", kFace}, {"Family", "Corvanta State Sans"}, {"Checksum", "12345"}}});
    const std::string answer = mDocuments + "/answer";
    WriteFile(answer,
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict><key>Matches</key>"
              "<array><integer>0</integer></array></dict></plist>\n");
    WriteFile(mDialogScript, "ResolveFonts answer " + answer + "\n");

    HostSession host(FM_FOREIGN_HOST_PATH, MakeBundle());
    ASSERT_TRUE(host.Started());
    host.Send("init com.corvanta.AutoActivationPlugin.AE137");
    host.Send("open " + document + " 65536");
    host.Send("getid " + document + " 4096");
    ASSERT_TRUE(host.WaitFor("foreign: getid = ")) << host.Transcript();
    const std::string unresolved = Field(host.Transcript(), "foreign: open = 0x00000000 size=65536 text=(\\[.*\\])\n");
    ASSERT_FALSE(unresolved.empty()) << host.Transcript();
    EXPECT_NE(unresolved.find("\"Checksum\":\"12345\""), std::string::npos) << unresolved;
    EXPECT_NE(unresolved.find("\"PossibleReplacements\":[{"), std::string::npos) << unresolved;
    EXPECT_NE(unresolved.find("\"DatabaseID\":\"" + mFaceID + "\""), std::string::npos) << unresolved;
    EXPECT_EQ(unresolved.find("\"MatchedFont\""), std::string::npos) << unresolved;
    EXPECT_EQ(0, CountFacesNamed(kFace)) << "nothing is activated without the user";
    const std::string id = Field(host.Transcript(), "foreign: getid = 0x00000000 size=4096 text=(\\S+)\n");
    ASSERT_FALSE(id.empty()) << host.Transcript();

    // The user picks the one replacement.
    host.Send("resolve 65536 " + unresolved);
    ASSERT_TRUE(host.WaitFor("foreign: resolve = ")) << host.Transcript();
    const std::string resolved = Field(host.Transcript(), "foreign: resolve = 0x00000000 size=65536 text=(\\[.*\\])\n");
    ASSERT_FALSE(resolved.empty()) << host.Transcript();
    EXPECT_NE(resolved.find("\"MatchedFont\":{"), std::string::npos) << resolved;
    EXPECT_NE(ReadFile(mDialogRequests).find("ResolveFonts"), std::string::npos);
    host.Send("activate " + document + " 65536 " + resolved);
    ASSERT_TRUE(host.WaitFor("foreign: activate = ")) << host.Transcript();
    EXPECT_NE(host.Transcript().find("foreign: activate = 0x00000000"), std::string::npos) << host.Transcript();
    EXPECT_EQ(1, CountFacesNamed(kFace));

    // The save writes the library face's own record, the file's date kept.
    host.Send("update " + id + " [{\"PostScriptName\":\"" + kFace + "\"}]");
    host.Send("save " + document);
    ASSERT_TRUE(host.WaitFor("foreign: save = ")) << host.Transcript();
    EXPECT_NE(host.Transcript().find("foreign: save = 0x00000000"), std::string::npos) << host.Transcript();
    EXPECT_EQ(kFileDate, ModificationDate(document));
    const std::vector<TRecord> slug = ReadSlug(document, {"PostScriptName", "Checksum", "Family"});
    ASSERT_EQ(1u, slug.size());
    EXPECT_EQ(kFace, slug[0].at("PostScriptName"));
    EXPECT_EQ("Corvanta State Sans", slug[0].at("Family"));
    ASSERT_EQ(1u, slug[0].count("Checksum"));
    EXPECT_NE("12345", slug[0].at("Checksum"));

    // The close releases the face and forgets the document.
    host.Send("close " + document);
    host.Send("getid " + document + " 4096");
    host.Send("close " + document);
    const std::string transcript = host.Finish();
    EXPECT_NE(transcript.find("foreign: close = 0x00000000\nforeign: getid = 0x07000000 size=4096 text=\n"
                              "foreign: close = 0x15000000\n"),
              std::string::npos)
        << transcript;
    EXPECT_TRUE(EventuallyTrue([] { return CountFacesNamed(kFace) == 0; }, 30000));
}

TEST_F(ForeignDocumentsEndToEnd, TheCloseWritesTheRecordOnlyWhenTheDocumentsHistoryNeedsIt)
{
    // "!rewrite" takes away a save's record without changing the date, so a
    // record in the file after the close is the close's.
    const struct
    {
        const char* name;
        bool text;  // the document starts as a plain text file, where no record can be written
        std::vector<std::string> steps;
        const char* saved;  // the save's result line, or null
        bool writtenAtClose;
    } cases[] = {
        {"an untitled document given a path", false, {"new 4096", "setpath @doc -", "close @doc"}, nullptr, true},
        {"an opened document unchanged", false, {"open @doc 65536", "close @doc"}, nullptr, false},
        {"an opened document changed on disk", false, {"open @doc 65536", "!touch", "close @doc"}, nullptr, true},
        {"a saved document", false, {"open @doc 65536", "save @doc", "!rewrite", "close @doc"}, "0x00000000", false},
        {"a document changed after its save",
         false,
         {"open @doc 65536", "save @doc", "!rewrite", "!touch", "close @doc"},
         "0x00000000",
         true},
        {"a save that could not write",
         true,
         {"open @doc 65536", "save @doc", "!rewrite", "close @doc"},
         "0x15000000",
         true},
        {"a save of a document never tracked",
         false,
         {"save @doc", "getid @doc 4096", "!rewrite", "close @doc"},
         "0x00000000",
         false},
    };
    int number = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string document = mDocuments + "/case" + std::to_string(++number) + (c.text ? ".txt" : ".jpg");
        if (c.text)
        {
            WriteFile(document, "no fonts here\n");
            SetModificationDate(document, kFileDate);
        }
        else
            EXPECT_TRUE(WriteJpeg(document, {kFace}));
        std::vector<std::string> steps;
        for (std::string step : c.steps)
        {
            for (size_t at; (at = step.find("@doc")) != std::string::npos;)
                step.replace(at, 4, document);
            steps.push_back(step);
        }
        const std::string transcript = Run(steps, document);
        if (c.saved != nullptr)
        {
            EXPECT_NE(transcript.find(std::string("foreign: save = ") + c.saved + "\n"), std::string::npos)
                << transcript;
        }
        if (c.steps[0] == "save @doc")
        {
            EXPECT_NE(transcript.find("foreign: getid = 0x00000000"), std::string::npos) << "the save tracks it";
        }
        EXPECT_NE(transcript.find("foreign: close = 0x00000000\n"), std::string::npos) << transcript;
        EXPECT_EQ(c.writtenAtClose ? std::vector<std::string>{kFace} : std::vector<std::string>(),
                  SluggedNames(document));
    }
}

TEST_F(ForeignDocumentsEndToEnd, TheKnownFontUsageIsReadAsAnArrayOrUnderDocumentFonts)
{
    const std::string listed = std::string("[{\"PostScriptName\":\"") + kFace + "\"}]";
    const struct
    {
        const char* name;
        std::string usage;
        const char* saved;
        std::vector<std::string> slug;
    } cases[] = {
        {"a bare array", listed, "0x00000000", {kFace}},
        {"an object holding it", "{\"DocumentFonts\":" + listed + "}", "0x00000000", {kFace}},
        // No fonts: an empty record puts nothing, which the save reports.
        {"an object without the key", "{\"Fonts\":" + listed + "}", "0x15000000", {}},
        {"a number", "7", "0x15000000", {}},
    };
    int number = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string document = mDocuments + "/usage" + std::to_string(++number) + ".jpg";
        ASSERT_TRUE(WriteJpeg(document, {}));
        const std::string transcript =
            Run({"new 4096", "setpath " + document + " -", "update @ " + c.usage, "save " + document}, document);
        EXPECT_NE(transcript.find("foreign: update = 0x00000000\n"), std::string::npos) << transcript;
        EXPECT_NE(transcript.find(std::string("foreign: save = ") + c.saved + "\n"), std::string::npos) << transcript;
        EXPECT_EQ(c.slug, SluggedNames(document));
    }
}

TEST_F(ForeignDocumentsEndToEnd, AFontListTooLongForTheBufferGivesTheLengthItNeeds)
{
    // Two documents of the same record need the same list.
    const std::vector<TRecord> slug = {
        {{"PostScriptName", kFace}, {"Family", "Corvanta State Sans"}, {"Checksum", "12345"}}};
    const std::string first = Document("first.jpg", slug);
    const std::string second = Document("second.jpg", slug);
    const std::string one = "[{\"PostScriptName\":\"A\"}]";
    const std::string transcript =
        Run({"open " + first + " 16", "open " + second + " 65536", "resolve " + std::to_string(one.size()) + " " + one,
             "resolve " + std::to_string(one.size() + 1) + " " + one},
            first);
    const std::string list = Field(transcript, "foreign: open = 0x00000000 size=65536 text=(\\[.*\\])\n");
    ASSERT_FALSE(list.empty()) << transcript;
    EXPECT_NE(transcript.find("foreign: open = 0x0c000000 size=" + std::to_string(list.size()) + " text=\n"),
              std::string::npos)
        << transcript;
    EXPECT_NE(transcript.find("foreign: resolve = 0x0c000000 size=" + std::to_string(one.size()) + " text=\n"),
              std::string::npos)
        << transcript;
    EXPECT_NE(transcript.find("foreign: resolve = 0x0a000000 size=" + std::to_string(one.size() + 1) + " text=" + one),
              std::string::npos)
        << transcript;
}

TEST_F(ForeignDocumentsEndToEnd, ResolveAndActivateAnswerForTheRecordsTheyAreGiven)
{
    const std::string document = Document("plain.jpg");
    const std::string matched =
        "\"MatchedFont\":{\"DatabaseID\":\"" + mFaceID + "\",\"IsActive\":\"1\",\"PostScriptName\":\"" + kFace + "\"}";
    const std::string active = std::string("[{") + matched + ",\"PostScriptName\":\"" + kFace + "\"}]";
    // Read as inactive: the agent is asked for it (the keeper document
    // holds it active meanwhile, so the agent's answer is success).
    const std::string face = "{\"MatchedFont\":{\"DatabaseID\":\"" + mFaceID +
                             "\",\"IsActive\":\"0\",\"PostScriptName\":\"" + kFace + "\"},\"PostScriptName\":\"" +
                             kFace + "\"}";
    const std::string noFace =
        "{\"MatchedFont\":{\"DatabaseID\":\"987654321\",\"IsActive\":\"0\","
        "\"PostScriptName\":\"NoSuchFace\"},\"PostScriptName\":\"NoSuchFace\"}";
    const struct
    {
        const char* name;
        std::string path;
        std::string records;
        const char* result;
    } activations[] = {
        {"already active", document, active, "0x00000000"},
        {"a matched font without an id", document,
         "[{\"MatchedFont\":{\"PostScriptName\":\"NoSuchFace\"},\"PostScriptName\":\"NoSuchFace\"}]", "0x07000000"},
        {"a face the agent activates", document, "[" + face + "]", "0x00000000"},
        {"an id that names no face", document, "[" + noFace + "]", "0x07000000"},
        {"a face and an id that names no face", document, "[" + face + "," + noFace + "]", "0x07000000"},
        {"not an array", document, "{}", "0x15000000"},
        {"not JSON", document, "[", "0x04000000"},
        {"no tracked document", "/nowhere.jpg", "[]", "0x07000000"},
    };
    std::vector<std::string> steps = {
        "open " + document + " 65536",
        // No record has replacements: no dialog, the order kept, and
        // resolved only when every record has its font.
        "resolve 65536 [{\"PostScriptName\":\"B\"," + matched + "},{\"PostScriptName\":\"A\"}]",
        "resolve 65536 [{\"PostScriptName\":\"B\"," + matched + "}]", "resolve 65536 {\"PostScriptName\":\"A\"}",
        "resolve 65536 [{"};
    for (const auto& c : activations)
        steps.push_back("activate " + c.path + " 65536 " + c.records);
    const std::string transcript = Run(steps, document);
    const std::string order = "[{" + matched + ",\"PostScriptName\":\"B\"},{\"PostScriptName\":\"A\"}]";
    EXPECT_NE(transcript.find("foreign: resolve = 0x0a000000 size=65536 text=" + order + "\n"), std::string::npos)
        << transcript;
    EXPECT_NE(
        transcript.find("foreign: resolve = 0x00000000 size=65536 text=[{" + matched + ",\"PostScriptName\":\"B\"}]\n"),
        std::string::npos)
        << transcript;
    EXPECT_NE(transcript.find("foreign: resolve = 0x15000000"), std::string::npos) << transcript;
    EXPECT_NE(transcript.find("foreign: resolve = 0x04000000"), std::string::npos) << transcript;
    EXPECT_EQ(ReadFile(mDialogRequests).find("ResolveFonts"), std::string::npos) << "no dialog without replacements";
    // The answers in the order of the calls, one each.
    std::vector<std::string> answers;
    const std::regex answer("foreign: activate = (0x[0-9a-f]{8})");
    for (auto it = std::sregex_iterator(transcript.begin(), transcript.end(), answer); it != std::sregex_iterator();
         ++it)
        answers.push_back((*it)[1]);
    ASSERT_EQ(std::size(activations), answers.size()) << transcript;
    for (size_t i = 0; i < answers.size(); ++i)
        EXPECT_EQ(activations[i].result, answers[i]) << activations[i].name << "\n" << transcript;
}
