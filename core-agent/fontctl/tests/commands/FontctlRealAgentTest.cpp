// The real fontctl with the real Typewarden in the test's sandbox: a library,
// the DejaVu fonts added to it, listed, one family activated (fc-list shows
// it from the test's own folders) and deactivated again; and input that the
// agent cannot act on, each answered with its reason and its exit status.
// They run once the agent serves every action they need.
#include <gtest/gtest.h>
#include <minizip/zip.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <regex>
#include <sstream>
#include <thread>

#include <sys/stat.h>

#include "FcAgentProcess.h"
#include "FmProcessFiles.h"
#include "FmScopedEnv.h"
#include "FmTestWait.h"
#include "FontctlTestSupport.h"
#include "GAgentMessageHandlerTable.h"
#include "GErrorInfo.h"
#include "GFileSystem.h"
#include "GFileVault.h"
#include "GFileSystemSpec.h"
#include "GNameServer.h"
#include "GOrchidraConfig.h"
#include "GSqliteDatabase.h"
#include "GZipDirectory.h"
#include "GKVTree.h"
#include "SfTestFonts.h"

namespace
{
// The actions of this build that have no handler yet, among those given.
std::string MissingActions(std::initializer_list<const char*> needed)
{
    size_t count = 0;
    const SAgentMessageAction* actions = GetAgentMessageActions(count);
    std::string missing;
    for (const char* action : needed)
    {
        bool served = false;
        for (size_t i = 0; i < count; ++i)
            served = served || (std::string(actions[i].action) == action && actions[i].buildPrototype != nullptr);
        if (!served)
            missing += std::string(missing.empty() ? "" : ", ") + action;
    }
    return missing;
}

TEST(FontctlRealAgentTest, LibraryAddListActivateDeactivate)
{
    const std::string missing = MissingActions({"getProductMode", "createWorkgroup", "addFontsMessage",
                                                "activateFonts", "deactivateFonts"});
    if (!missing.empty())
        GTEST_SKIP() << "the agent does not serve " << missing << " yet";
    FcAgentProcess agent;
    ASSERT_TRUE(agent.StartService());

    SRun run;
    const std::string library = FontctlCreateLibrary("Test Fonts", run);
    ASSERT_FALSE(library.empty()) << run.out;

    run = RunFontctl({"-addFonts", "paths=/usr/share/fonts/truetype/dejavu", "targetWorkgroupID=" + library});
    ASSERT_EQ(0, run.status) << run.out;
    EXPECT_NE(std::string::npos, run.out.find("<kv key=\"reply\">")) << run.out;

    run = RunFontctl({"-queryForFontData",
                      "xml=<font-query><workgroup-ids><id>" + library +
                          "</id></workgroup-ids><column-specs><column-spec id=\"FontFace__id\" "
                          "sort-option=\"Ascending\"/><column-spec id=\"FontFamily__value\" "
                          "sort-option=\"NoSorting\"/></column-specs></font-query>"});
    ASSERT_EQ(0, run.status) << run.out;
    EXPECT_EQ(std::string::npos, run.out.find("row-count=\"0\"")) << run.out;
    // The ids of the family "DejaVu Sans Mono": each row holds the id, then the family.
    std::string ids;
    const std::regex row("<column[^>]*>([0-9]+)</column>\\s*<column[^>]*>DejaVu Sans Mono</column>");
    for (std::sregex_iterator it(run.out.begin(), run.out.end(), row), end; it != end; ++it)
        ids += (ids.empty() ? "" : ",") + (*it)[1].str();
    ASSERT_FALSE(ids.empty()) << run.out;

    // The agent keeps the system's own DejaVu in its system library; the
    // library's copies override it.
    run = RunFontctl({"-activateFonts", "ids=" + ids, "system-override=yes"});
    EXPECT_EQ(0, run.status) << run.out;
    EXPECT_NE(std::string::npos, FontFilesUnderHome().find("DejaVu Sans Mono")) << FontFilesUnderHome();
    run = RunFontctl({"-deactivateFonts", "ids=" + ids});
    EXPECT_EQ(0, run.status) << run.out;
    EXPECT_EQ(std::string::npos, FontFilesUnderHome().find("DejaVu Sans Mono")) << FontFilesUnderHome();

    // Deleting the library ends the activations of its fonts.
    run = RunFontctl({"-activateFonts", "ids=" + ids, "mode=permanent", "system-override=yes"});
    EXPECT_EQ(0, run.status) << run.out;
    EXPECT_NE(std::string::npos, FontFilesUnderHome().find("DejaVu Sans Mono")) << FontFilesUnderHome();
    run = RunFontctl({"-deleteWorkgroup", "workgroupId=" + library});
    EXPECT_EQ(0, run.status) << run.out;
    EXPECT_EQ(std::string::npos, FontFilesUnderHome().find("DejaVu Sans Mono")) << FontFilesUnderHome();

    run = RunFontctl({"-shutdown"});
    EXPECT_EQ(0, run.status) << run.out;
    EXPECT_EQ(0, agent.WaitForExit());
}

// The ids in the "fontIDs" of an add's printed reply, comma-separated.
std::string AddedIDs(const std::string& out)
{
    std::string ids;
    const std::regex id("<integer>([0-9]+)</integer>");
    const size_t reply = out.find("<kv key=\"fontIDs\">");
    if (reply == std::string::npos)
        return ids;
    const std::string rest = out.substr(reply, out.find("</kv>", reply) - reply);
    for (std::sregex_iterator it(rest.begin(), rest.end(), id), end; it != end; ++it)
        ids += (ids.empty() ? "" : ",") + (*it)[1].str();
    return ids;
}

// A record as the activation printer writes it: a tree at the level given.
std::string RecordText(const std::string& errorCode, const std::string& description, const GKVTree& data,
                       short level)
{
    GErrorInfo record;
    record.SetErrorCode(errorCode);
    if (!description.empty())
        record.SetErrorDescription(description);
    record.SetErrorData(data);
    std::ostringstream text;
    record.WriteToXMLStream(text, "", true, level);
    return text.str();
}

GKVTree CodeData(const std::string& name, TUInt32 code)
{
    GKVTree data;
    data.SetValueForKey(GValue(name), "ErrorCodeName");
    data.SetValueForKey(GValue(static_cast<unsigned int>(code)), "TModuleErrorCode");
    return data;
}

// The activation printer's entry for a task error about one face.
std::string FaceErrorEntry(const std::string& id, const std::string& name, TUInt32 code,
                           const std::string& description)
{
    GKVTree data = CodeData(name, code);
    data.SetValueForKey(GValue(static_cast<unsigned int>(std::stoul(id))), "id");
    return "\t\t\t\t<kv key=\"" + id + "\">\n\t\t\t\t\t<value type=\"kvtree\" size=\"1\">\n" +
           RecordText(name, description, data, 4) + "\t\t\t\t\t</value>\n\t\t\t\t</kv>\n";
}

// The end of the activation printer's output: the reply of the task.
std::string ActivationReply(const std::string& action, const std::string& name, TUInt32 code,
                            const std::string& sentence = "")
{
    return "\t\t\t</kvtree>\n\t\t</value>\n\t</kv>\n\t<kv key=\"reply\">\n\t\t<value type=\"kvtree\" size=\"1\">\n" +
           RecordText(action, sentence, CodeData(name, code), 3) + "\t\t</value>\n\t</kv>\n</kvtree>\n";
}

// The add-fonts printer's entry for a file it was not given a face of.
std::string NotAFontEntry(int number, const std::string& path)
{
    const std::string item = "\t\t\t\t\t\t\t<kv key=\"";
    return "\t\t\t\t<kv key=\"Error " + std::to_string(number) +
           "\">\n\t\t\t\t\t<value type=\"kvtree\" size=\"1\">\n\t\t\t\t\t\t<kvtree>\n" + item +
           "errorCode\"><value type=\"string\" size=\"1\"><str>GShapeforgeResults::kNotAFontFile</str></value></kv>\n" +
           item + "TModuleErrorCode\"><value type=\"TUInt32\" size=\"1\"><integer>16793613</integer></value></kv>\n" +
           item + "originalFont\"><value type=\"string\" size=\"1\"><str>" + path +
           "</str></value></kv>\n\t\t\t\t\t\t</kvtree>\n\t\t\t\t\t</value>\n\t\t\t\t</kv>\n";
}

TEST(FontctlRealAgentTest, BadInputIsAnsweredWithItsReasonAndStatus)
{
    const std::string missing = MissingActions({"getProductMode", "createWorkgroup", "addFontsMessage",
                                                "activateFonts", "deactivateFonts"});
    if (!missing.empty())
        GTEST_SKIP() << "the agent does not serve " << missing << " yet";
    FcAgentProcess agent;
    // Run as root, the agent still meets a file's mode: unreadable files
    // and folders are refused as a user's would be.
    ASSERT_TRUE(agent.StartServiceAsItsOwner());

    // Files that are not fonts, and a twin of DejaVu Sans Mono: another
    // file with the same PostScript name and another version.
    const std::string folder = FmTestMakeTempFolder("bad-input");
    const std::string text = folder + "/notes.txt";
    const std::string noise = folder + "/noise.bin";
    const std::string twin = folder + "/DejaVuSansMonoTwin.ttf";
    std::ofstream(text) << "Not a font, only a line of text.\n";
    std::mt19937 bytes(43);
    std::vector<TByte> random(4096);
    for (TByte& byte : random)
        byte = static_cast<TByte>(bytes());
    SfWriteFile(noise, random);
    SfWriteFile(twin, SfWithNameTexts(SfReadFile(SfDejaVuFolder() + "DejaVuSansMono.ttf"), {{5, U"Version 1.00"}}));
    // A font nobody may read, and a folder nobody may list holding one.
    const std::string locked = folder + "/Locked.ttf";
    const std::string lockedFolder = folder + "/locked";
    SfWriteFile(locked, SfReadFile(SfDejaVuFolder() + "DejaVuSans-Bold.ttf"));
    ASSERT_EQ(0, ::mkdir(lockedFolder.c_str(), 0700));
    SfWriteFile(lockedFolder + "/Inside.ttf", SfReadFile(SfDejaVuFolder() + "DejaVuSerif.ttf"));
    // Not an archive, and a font whose name is not UTF-8 (Latin-1 "é").
    const std::string notArchive = folder + "/vault.zip";
    std::ofstream(notArchive) << "Not a zip archive.\n";
    const std::string latin1 = folder + "/Caf\xe9.ttf";
    SfWriteFile(latin1, SfReadFile(SfDejaVuFolder() + "DejaVuSans.ttf"));
    ASSERT_EQ(0, ::chmod(locked.c_str(), 0));
    ASSERT_EQ(0, ::chmod(lockedFolder.c_str(), 0));

    SRun run;
    const std::string libraryID = FontctlCreateLibrary("Test Fonts", run);
    ASSERT_FALSE(libraryID.empty()) << run.out;
    const std::string library = "targetWorkgroupID=" + libraryID;
    const std::string otherLibraryID = FontctlCreateLibrary("Other Fonts", run);
    ASSERT_FALSE(otherLibraryID.empty()) << run.out;
    run = RunFontctl({"-addFonts", "paths=" + SfDejaVuFolder() + "DejaVuSansMono.ttf," + twin, library});
    ASSERT_EQ(0, run.status) << run.out;
    const std::string ids = AddedIDs(run.out);
    ASSERT_TRUE(std::regex_match(ids, std::regex("[0-9]+,[0-9]+"))) << run.out;
    const std::string mono = ids.substr(0, ids.find(','));
    const std::string monoTwin = ids.substr(ids.find(',') + 1);

    const std::string usage =
        "Usage : -activateFonts ids=string [mode=system|server|permanent|temporary|global|plugin] "
        "[override=true-or-false] [system-override=true-or-false] \n";
    const std::string frame = "<kvtree>\n\t<kv key=\"results\">\n\t\t<value type=\"kvtree\" size=\"1\">\n\t\t\t<kvtree>\n";
    const std::string notFound = "CoreErrorCodes::kNotFound";
    // An id of no face is said in words, activating or deactivating.
    const std::string unknownFace = FaceErrorEntry("999999", notFound, 117440512, "no font with id 999999");
    const std::string unknownActivated = unknownFace;
    // The refused task's reply says why in its code's words; the face's own
    // refusal, which says more, ends the command.
    const std::string refusedReply = ActivationReply("fault.error." + notFound, notFound, 117440512,
                                                     "The request could not be carried out (" + notFound + ").");
    const std::string doneReply = ActivationReply("success.ok", "CoreErrorCodes::kSuccess", 0);
    // The requested face that the better twin left alone: another face of
    // the name, in the library, won.
    const std::string leftAlone =
        FaceErrorEntry(monoTwin, "GFontActivationManager::kCantActivateDueToNonSystemFontConflict", 83902465,
                       "Failed to activate font");
    // An add that finds no face still answers "success.ok" with an empty
    // "fontIDs"; the entries say why, and the exit status says it failed.
    const std::string okReply = "<str>success.ok</str>";
    // The face activated over the system's own copy is told so, as done.
    const std::string overSystemCopy =
        "<str>GFontActivationManager::kActivatedOverConflict</str>\n\t\t\t\t\t\t</value>\n\t\t\t\t\t</kv>\n"
        "\t\t\t\t\t<kv key=\"errorString\">\n\t\t\t\t\t\t<value type=\"string\" size=\"1\">\n"
        "\t\t\t\t\t\t\t<str>Activated over a conflicting font</str>";
    const std::string lockedEntry = "<str>GFileSystem::kFileIsLocked</str></value></kv>\n\t\t\t\t\t\t\t<kv "
                                    "key=\"description\"><value type=\"string\" size=\"1\"><str>Permission "
                                    "denied: the file or folder cannot be read.</str>";
    const auto unknown = [](const std::string& what, const std::string& ids, const std::string& where = "") {
        return "Error: CoreErrorCodes::kNotFound (117440512): no " + what + " with id " + ids + where + "\n";
    };
    // The add's fault keeps the text its clients know and goes on with why.
    const std::string rootRefused = "<str>An add does not walk the whole file system: &apos;/&apos; names the root "
                                    "folder; name the folders that hold the fonts.</str>";
    const std::string handlingFailed =
        "Error: CoreErrorCodes::kError (16777216): Error handling request: An add does not walk the whole file "
        "system: '/' names the root folder; name the folders that hold the fonts.\n";
    const auto deleted = [](const std::string& fontIDs, const std::string& libraryID) {
        return std::vector<std::string>{"-deleteFontsFromWorkgroup", "fontIds=" + fontIDs, "workgroupId=" + libraryID};
    };
    const std::string exportUsage = "Usage : -exportFonts path=string workgroupid=positive-integer [fontids=string] "
                                    "[ignoreunavailablefonts=true-or-false] [setids=string] [smartsetids=string] \n";
    // The closing line of a command that failed for its items.
    const auto failedFor = [](const std::string& command, const std::string& where, const std::string& what) {
        return "fontctl: -" + command + " failed for '" + where + "': " + what + ".\n";
    };
    const std::string notAFont = "not a font file the font manager reads (GShapeforgeResults::kNotAFontFile)";
    const std::string denied = "permission denied (GFileSystem::kFileIsLocked)";
    const auto failedFace = [](const std::string& command, const std::string& face, const std::string& what) {
        return "fontctl: -" + command + " failed: font " + face + ": " + what + ".\n";
    };
    const std::string noFace = "no font with id 999999 (CoreErrorCodes::kNotFound)";
    struct SCase
    {
        const char* what;
        std::vector<std::string> words;
        int status;
        std::string out;                  // the whole of stdout, when not empty
        std::vector<std::string> outParts; // else each found in stdout, in this order
        std::string err;
        bool asItsOwner = false; // fontctl too without root's override of file modes
    };
    const SCase cases[] = {
        {"a text file", {"-addFonts", "paths=" + text, library}, 1, "", {NotAFontEntry(1, text), okReply},
         failedFor("addFonts", text, notAFont)},
        {"random bytes", {"-addFonts", "paths=" + noise, library}, 1, "", {NotAFontEntry(1, noise), okReply},
         failedFor("addFonts", noise, notAFont)},
        {"/etc/passwd", {"-addFonts", "paths=/etc/passwd", library}, 1, "",
         {NotAFontEntry(1, "/etc/passwd"), okReply}, failedFor("addFonts", "/etc/passwd", notAFont)},
        // A font beside it was added (here: found in the library already);
        // the text file has its entry and fails the command.
        {"a font and a text file", {"-addFonts", "paths=" + SfDejaVuFolder() + "DejaVuSansMono.ttf," + text, library},
         1, "",
         {"<str>GShapeforgeResults::kNotAFontFile</str>",
          "<kv key=\"originalFont\"><value type=\"string\" size=\"1\"><str>" + text + "</str>", okReply},
         failedFor("addFonts", SfDejaVuFolder() + "DejaVuSansMono.ttf," + text, "'" + text + "': " + notAFont)},
        // The root, however written, is refused in words, and nothing walked
        // (fontctl sends "//" as "/").
        {"the root folder", {"-addFonts", "paths=/", library}, 1, "", {rootRefused}, handlingFailed},
        {"the root folder written twice", {"-addFonts", "paths=//", library}, 1, "", {rootRefused}, handlingFailed},
        {"a missing folder", {"-addFonts", "paths=" + folder + "/gone", library}, 1, "", {},
         "Error: GFileSystem::kFileNotFound (16781317): no file or folder at '" + folder + "/gone'\n"},
        {"a font named directly whose name is not UTF-8", {"-addFonts", "paths=" + latin1, library}, 1, "", {},
         "Error: GFileSystem::kInvalidCharacterForFileSystemRepresentation (" +
             std::to_string(GFileSystem::kInvalidCharacterForFileSystemRepresentation) + "): the path '" + folder +
             "/Caf%E9.ttf' is not valid UTF-8 text or holds a control character\n"},
        {"a missing archive restored", {"-unarchiveVault", "path=" + folder + "/gone.zip"}, 1, "", {},
         "Error: GFileSystem::kFileNotFound (16781317): no archive file at '" + folder + "/gone.zip'\n"},
        {"a text file restored", {"-unarchiveVault", "path=" + notArchive}, 1, "", {},
         "Error: CoreErrorCodes::kNullPointer (83886080): '" + notArchive +
             "' is not a vault archive: no zip archive could be read from it\n"},
        {"an unreadable file", {"-addFonts", "paths=" + locked, library}, 1, "",
         {lockedEntry, "<str>" + locked + "</str>", okReply}, failedFor("addFonts", locked, denied)},
        {"an unreadable folder", {"-addFonts", "paths=" + lockedFolder, library}, 1, "",
         {lockedEntry, "<str>" + lockedFolder + "</str>", okReply}, failedFor("addFonts", lockedFolder, denied)},
        {"a font and an unreadable file", {"-addFonts", "paths=" + SfDejaVuFolder() + "DejaVuSansMono.ttf," + locked,
         library}, 1, "", {lockedEntry, "<str>" + locked + "</str>", okReply},
         failedFor("addFonts", SfDejaVuFolder() + "DejaVuSansMono.ttf," + locked, "'" + locked + "': " + denied)},
        // Every face refused: the task ends well, the command does not.
        {"a face the system's own copy wins over", {"-activateFonts", "ids=" + mono}, 1, "",
         {frame, "<kv key=\"" + mono + "\">", "kCantActivateDueToSystemFontConflict", doneReply},
         failedFace("activateFonts", mono,
                    "not activated: a font of the same name is installed on the system and wins over it; "
                    "system-override=yes activates this one over it "
                    "(GFontActivationManager::kCantActivateDueToSystemFontConflict)")},
        {"an unknown id", {"-activateFonts", "ids=999999"}, 1, frame + unknownActivated + refusedReply, {},
         failedFace("activateFonts", "999999", noFace)},
        {"an unknown id deactivated", {"-deactivateFonts", "ids=999999"}, 1,
         frame + unknownFace + refusedReply, {}, failedFace("deactivateFonts", "999999", noFace)},
        // The known face is activated, and the unknown id fails the command.
        {"a known and an unknown id", {"-activateFonts", "ids=" + mono + ",999999", "system-override=yes"}, 1, "",
         {frame, unknownActivated, "<kv key=\"" + mono + "\">", overSystemCopy, doneReply},
         failedFace("activateFonts", "999999", noFace)},
        // One face of two left alone, its twin active: the command failed for
        // one of its faces.
        {"twins", {"-activateFonts", "ids=" + mono + "," + monoTwin, "system-override=yes"}, 1, "",
         {frame, "<kv key=\"" + mono + "\">", leftAlone, doneReply},
         failedFace("activateFonts", monoTwin,
                    "not activated: another font of the same name is active or chosen over it "
                    "(GFontActivationManager::kCantActivateDueToNonSystemFontConflict)")},
        {"a similar-font search for an unknown font",
         {"-kinseeker", "fontID=999999", "codepoints=Handgloves", "workgroupID=" + libraryID}, 1, "", {},
         unknown("font", "999999")},
        {"an unknown set deactivated", {"-deactivateStaticSets", "ids=999999"}, 1, "", {}, unknown("set", "999999")},
        {"unknown sets deleted", {"-deleteSets", "setIds=999998,999999"}, 1, "", {},
         unknown("set", "999998, 999999")},
        {"sets named by a word", {"-deleteSets", "setIds=abc"}, 2,
         "ERROR : The parameter 'setids' must be a comma-separated list of ids or ranges of ids (such as 4,7:9), not "
         "'abc'.\n"
         "Usage : -deleteSets setids=string [deepdelete=true-or-false] \n",
         {}, ""},
        {"an unknown keyword deleted", {"-deleteKeywords", "keywordIds=999999"}, 1, "", {},
         unknown("keyword", "999999")},
        {"a new set of unknown fonts",
         {"-createTopLevelSet", "name=Ghosts", "type=private", "workgroupId=" + libraryID, "fontIds=999999"}, 1,
         "", {}, unknown("font", "999999")},
        // The agent deletes nothing of these and answered success.
        {"an unknown font deleted from a library", deleted("999999", libraryID), 1, "", {},
         unknown("font", "999999", " in library " + libraryID)},
        {"a font deleted from a library that does not hold it", deleted(mono + ",999999", otherLibraryID), 1, "", {},
         unknown("font", mono + ", 999999", " in library " + otherLibraryID)},
        {"an unknown font deleted from every library", deleted("999999", "0"), 1, "", {},
         unknown("font", "999999", " in any library")},
        {"a font deleted from an unknown library", deleted(mono, "999999"), 1, "", {}, unknown("library", "999999")},
        {"an unknown font made a favourite", {"-setFavoriteFonts", "fontIds=999999", "isFavorite=yes"}, 1, "", {},
         unknown("font", "999999")},
        {"font id 0", {"-getFontWorkgroupMembershipInfo", "fontID=0"}, 2,
         "ERROR : The parameter 'fontid' must be a positive integer.\n"
         "Usage : -getFontWorkgroupMembershipInfo fontid=positive-integer \n",
         {}, ""},
        {"a font in a folder that cannot be entered", {"-addFonts", "paths=" + lockedFolder + "/Inside.ttf", library},
         1, "", {},
         "Error: GFileSystem::kFileIsLocked (" + std::to_string(GFileSystem::kFileIsLocked) +
             "): permission denied: a folder on the way to '" + lockedFolder + "/Inside.ttf' may not be entered\n",
         true},
        {"an export from a library that is not a number", {"-exportFonts", "path=" + folder, "workgroupId=abc"}, 2,
         "ERROR : The parameter 'workgroupid' must be a positive integer.\n" + exportUsage, {}, ""},
        {"an export of sets and smart sets", {"-exportFonts", "path=" + folder, "workgroupId=1", "setIds=1",
         "smartSetIds=1"}, 2,
         "ERROR : The parameters 'fontIds', 'smartSetIds' and 'setIds' exclude each other: one export takes fonts, "
         "smart sets or sets.\n" + exportUsage, {}, ""},
        {"an id that is not a number", {"-activateFonts", "ids=abc"}, 2,
         "ERROR : The parameter 'ids' must be a comma-separated list of ids or ranges of ids (such as 4,7:9), not "
         "'abc'.\n" +
             usage,
         {}, ""},
        {"a mode word outside the table", {"-activateFonts", "ids=" + mono, "mode=forever"}, 2,
         "ERROR : The parameter 'mode' must be one of system, server, permanent, temporary, global, plugin.\n" +
             usage,
         {}, ""},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        run = c.asItsOwner ? RunFontctlAsItsOwner(c.words) : RunFontctl(c.words);
        EXPECT_EQ(c.status, run.status);
        // A refused line says why on stderr only.
        if (c.status == 2)
        {
            EXPECT_EQ("", run.out);
            EXPECT_EQ(FontctlRefusal(c.out), run.err);
            continue;
        }
        if (!c.out.empty() || c.outParts.empty())
        {
            EXPECT_EQ(c.out, run.out);
        }
        size_t at = 0;
        for (const std::string& part : c.outParts)
        {
            at = run.out.find(part, at);
            EXPECT_NE(std::string::npos, at) << part << "\nin\n" << run.out;
        }
        EXPECT_EQ(c.err, run.err);
    }
    // A command that fails for some of its faces still does its work for
    // the others: the face activated stays active.
    ASSERT_EQ(0, RunFontctl({"-deactivateFonts", "ids=" + mono + "," + monoTwin}).status);
    EXPECT_EQ(std::string::npos, FontFilesUnderHome().find("DejaVu Sans Mono")) << FontFilesUnderHome();
    run = RunFontctl({"-activateFonts", "ids=" + mono + "," + monoTwin, "system-override=yes"});
    EXPECT_EQ(1, run.status) << run.out;
    EXPECT_NE(std::string::npos, FontFilesUnderHome().find("DejaVu Sans Mono")) << FontFilesUnderHome();
    (void)::chmod(locked.c_str(), 0600);
    (void)::chmod(lockedFolder.c_str(), 0700);
    // Nothing was made of the refused requests.
    run = RunFontctl({"-getTopLevelSets", "workgroupIds=" + libraryID});
    EXPECT_EQ(std::string::npos, run.out.find("Ghosts")) << run.out;

    run = RunFontctl({"-shutdown"});
    EXPECT_EQ(0, run.status) << run.out;
    EXPECT_EQ(0, agent.WaitForExit());
}
// Ids that name nothing, words where ids go, words a word-valued argument
// does not take, and archives the user may not read or write: each refused
// with a sentence that names what is wrong, before anything changes.
TEST(FontctlRealAgentTest, UnknownIdsWordsAndUnusableArchivesAreRefusedByName)
{
    const std::string missing = MissingActions({"getProductMode", "createWorkgroup", "addFontsMessage",
                                                "deactivateFonts"});
    if (!missing.empty())
        GTEST_SKIP() << "the agent does not serve " << missing << " yet";
    FontctlTestHome home;
    FcAgentProcess agent;
    ASSERT_TRUE(agent.StartServiceAsItsOwner());

    SRun run;
    const std::string library = FontctlCreateLibrary("Known Fonts", run);
    ASSERT_FALSE(library.empty()) << run.out;
    // URW's "Book" and "Demi" faces: one goes into a set, the other stays out.
    run = RunFontctl({"-addFonts",
                      "paths=/usr/share/fonts/opentype/urw-base35/URWBookman-Light.otf,"
                      "/usr/share/fonts/opentype/urw-base35/URWBookman-Demi.otf",
                      "targetWorkgroupID=" + library});
    ASSERT_EQ(0, run.status) << run.out << run.err;
    const std::string ids = AddedIDs(run.out);
    ASSERT_TRUE(std::regex_match(ids, std::regex("[0-9]+,[0-9]+"))) << run.out;
    const std::string inSet = ids.substr(0, ids.find(','));
    const std::string outOfSet = ids.substr(ids.find(',') + 1);
    run = RunFontctl({"-createTopLevelSet", "name=Bookman", "type=private", "workgroupId=" + library,
                      "fontIds=" + inSet});
    ASSERT_EQ(0, run.status) << run.out << run.err;
    run = RunFontctl({"-getTopLevelSets", "workgroupIds=" + library});
    std::smatch match;
    ASSERT_TRUE(std::regex_search(run.out, match, std::regex("<column[^>]*>([0-9]+)</column>"))) << run.out;
    const std::string set = match[1].str();

    // An archive nobody may read, another user's private one, one in a
    // folder that may not be entered, and a folder nobody may write into.
    const std::string folder = FmTestMakeTempFolder("refused");
    const std::string content = folder + "/content";
    std::filesystem::create_directories(content + "/Tressory Lumera.lumeravault");
    SfWriteFile(content + "/Tressory Lumera.lumeravault/notes.txt", {'n', 'o'});
    const std::string archive = folder + "/Backup.zip";
    GZipDirectory zipper;
    ASSERT_EQ(0u, zipper.Compress(GFileSystemSpec(content), GFileSystemSpec(archive)));
    // An archive a restore takes: the vault in use, its database copied
    // whole beside the running agent.
    const std::string dataFolder = std::string(std::getenv("XDG_DATA_HOME")) + "/corvanta";
    const std::string whole = folder + "/Whole.zip";
    {
        const std::string copied = folder + "/whole/Tressory Lumera.lumeravault";
        std::filesystem::create_directories(copied);
        GSqliteDatabase live;
        ASSERT_EQ(0u, live.Open(GFileSystemSpec(dataFolder + "/Tressory Lumera/Tressory Lumera.lumeravault/"
                                                              "TressoryLumera.db"),
                                false));
        ASSERT_EQ(0u, live.ExecNonQuery("VACUUM INTO '" + copied + "/TressoryLumera.db';"));
    }
    ASSERT_EQ(0u, zipper.Compress(GFileSystemSpec(folder + "/whole"), GFileSystemSpec(whole)));
    const std::string unreadable = folder + "/Unreadable.zip";
    const std::string othersArchive = folder + "/Others.zip";
    const std::string lockedFolder = folder + "/locked";
    const std::string readOnlyFolder = folder + "/read-only";
    for (const std::string& copy : {unreadable, othersArchive})
        std::filesystem::copy_file(archive, copy);
    std::filesystem::create_directories(lockedFolder);
    std::filesystem::copy_file(archive, lockedFolder + "/Inside.zip");
    std::filesystem::create_directories(readOnlyFolder);
    ASSERT_EQ(0, ::chmod(unreadable.c_str(), 0));
    ASSERT_EQ(0, ::chmod(othersArchive.c_str(), 0600));
    const bool othersFile = ::geteuid() == 0 && ::chown(othersArchive.c_str(), 65534, 65534) == 0;
    ASSERT_EQ(0, ::chmod(lockedFolder.c_str(), 0));
    ASSERT_EQ(0, ::chmod(readOnlyFolder.c_str(), 0555));

    const auto unknown = [](const std::string& what, const std::string& id) {
        return "Error: CoreErrorCodes::kNotFound (117440512): no " + what + " with id " + id + "\n";
    };
    const auto notAList = [](const std::string& name, const std::string& word) {
        return "ERROR : The parameter '" + name +
               "' must be a comma-separated list of ids or ranges of ids (such as 4,7:9), not '" + word + "'.\n";
    };
    const auto wrongWord = [](const std::string& name, const std::string& words) {
        return "ERROR : The parameter '" + name + "' must be one of " + words + ".\n";
    };
    std::string manyUnknown;
    for (int id = 800000; id < 800020; ++id)
        manyUnknown += (manyUnknown.empty() ? "" : ", ") + std::to_string(id);
    manyUnknown += " and 99980 more";
    const std::string locked = "Error: GFileSystem::kFileIsLocked (" + std::to_string(GFileSystem::kFileIsLocked) +
                               "): permission denied: ";
    const std::string fonts = "fontIds=" + inSet;
    const std::string inLibrary = "workgroupId=" + library;
    struct SCase
    {
        const char* what;
        std::vector<std::string> words;
        int status;
        std::vector<std::string> outParts; // each found in stdout, in this order
        std::string err;
        std::string tmpdir = std::string(); // TMPDIR for the run, when set
        std::string othersFolder = std::string(); // given to another user for the run
    };
    // An archive needs a work folder in the temporary folder: none there, or
    // one nobody may write into. Both are found before the agent is stopped.
    const std::string missingTemp = folder + "/no-temp";
    const std::string readOnlyTemp = folder + "/read-only-temp";
    std::filesystem::create_directories(readOnlyTemp);
    ASSERT_EQ(0, ::chmod(readOnlyTemp.c_str(), 0555));
    const auto archiveRefused = [](const std::string& code, TUInt32 value, const std::string& description) {
        return std::vector<std::string>{"Error code = fault.error." + code + "\nError description = " + description +
                                            "\n",
                                        "Error: " + code + " (" + std::to_string(value) + "): " + description + "\n"};
    };
    const std::vector<std::string> noTemp =
        archiveRefused("GFileSystem::kDirectoryNotFound", GFileSystem::kDirectoryNotFound,
                       "no folder at '" + missingTemp + "' (the temporary folder, TMPDIR) to make the archive's work "
                                                        "folder in");
    const std::vector<std::string> lockedTemp =
        archiveRefused("GVaultArchiver::kPermissionsIssue", FM_REGISTERED_ERROR_CODE(GVaultArchiver, kPermissionsIssue),
                       "permission denied: the archive's work folder may not be made in '" + readOnlyTemp +
                           "' (the temporary folder, TMPDIR)");
    const std::vector<SCase> cases = {
        // Requests that changed nothing and said success.
        {"an unknown font taken out of a set", {"-removeFontsFromSets", "fontIds=999999", "setIds=" + set}, 1, {},
         unknown("font", "999999")},
        {"an unknown font taken out of a set's ancestry",
         {"-removeFontsFromSetAncestries", "fontIds=999999", "setIds=" + set}, 1, {}, unknown("font", "999999")},
        {"an unknown keyword taken from fonts", {"-removeKeywordsFromFonts", fonts, "keywordIds=999", inLibrary}, 1,
         {}, unknown("keyword", "999")},
        {"an unknown style taken from fonts", {"-removeStylesFromFonts", fonts, "styleIds=999", inLibrary}, 1, {},
         unknown("style", "999")},
        {"an unknown library deactivated", {"-deactivateWorkgroups", "ids=999"}, 1, {}, unknown("library", "999")},
        {"an unknown font's styles reverted", {"-revertToScannedStyles", "fontIds=999999", inLibrary}, 1, {},
         unknown("font", "999999")},
        // Requests that failed with a bare code.
        {"an unknown library deleted", {"-deleteWorkgroup", "workgroupId=999"}, 1, {}, unknown("library", "999")},
        {"an unknown set renamed", {"-renameSet", "setId=999", "name=Other"}, 1, {}, unknown("set", "999")},
        {"an unknown keyword edited", {"-editKeyword", "keywordId=999", "value=x"}, 1, {}, unknown("keyword", "999")},
        {"an unknown foundry edited", {"-editCustomFoundry", "foundryId=999", "value=x"}, 1, {},
         unknown("foundry", "999")},
        {"an unknown style edited", {"-editCustomStyle", "styleId=999", "value=x"}, 1, {}, unknown("style", "999")},
        {"an unknown classification edited", {"-editCustomClassification", "classificationId=999", "value=x"}, 1,
         {}, unknown("classification", "999")},
        {"fonts added to an unknown set", {"-addFontsToSets", fonts, "setIds=999"}, 1, {}, unknown("set", "999")},
        {"fonts added to an unknown library", {"-addFontsToWorkgroup", fonts, "workgroupId=999"}, 1, {},
         unknown("library", "999")},
        {"an unknown keyword given to fonts", {"-addKeywordsToFonts", fonts, "keywordIds=999", inLibrary}, 1, {},
         unknown("keyword", "999")},
        {"a set moved into an unknown set", {"-moveSetsToSet", "srcSetIds=" + set, "destSetId=999"}, 1, {},
         unknown("set", "999")},
        {"an export from an unknown library", {"-exportFonts", "path=" + folder, "workgroupId=999"}, 1, {},
         unknown("library", "999")},
        {"fonts added into an unknown library",
         {"-addFonts", "paths=" + SfDejaVuFolder() + "DejaVuSansMono.ttf", "targetWorkgroupID=999"}, 1, {},
         unknown("library", "999")},
        // A range that names nothing is read in slices and named in part.
        {"a hundred thousand unknown fonts taken out of a set",
         {"-removeFontsFromSets", "fontIds=" + inSet + ",800000:899999", "setIds=" + set}, 1, {},
         unknown("font", manyUnknown)},
        // A face that exists but is not in the set is taken out as before.
        {"a font the set does not hold", {"-removeFontsFromSets", "fontIds=" + outOfSet, "setIds=" + set}, 0,
         {"success.ok"}, ""},
        // Words where ids go.
        {"fonts named by a word", {"-deleteFontsFromWorkgroup", "fontIds=abc", inLibrary}, 2,
         {notAList("fontids", "abc"), "Usage : -deleteFontsFromWorkgroup "}, ""},
        {"favourites named by a word", {"-setFavoriteFonts", "fontIds=" + inSet + ",abc", "isFavorite=yes"}, 2,
         {notAList("fontids", "abc")}, ""},
        {"a library named by a word", {"-addFontsToWorkgroup", fonts, "workgroupId=abc"}, 2,
         {"ERROR : The parameter 'workgroupid' must be a positive integer.\n"}, ""},
        {"keywords named by a negative number", {"-addKeywordsToFonts", fonts, "keywordIds=-1", inLibrary}, 2,
         {notAList("keywordids", "-1")}, ""},
        // Words a word-valued argument does not take, and no query at all.
        {"an add to a place that is no place",
         {"-addFonts", "paths=" + SfDejaVuFolder() + "DejaVuSansMono.ttf", "targetWorkgroupID=" + library,
          "location=inplace"},
         2,
         {"ERROR : The parameter 'location' must be one of vault, leftinplace, temporary, system, google.\n",
          "[location=vault|leftinplace|temporary|system|google]"},
         ""},
        {"a query without its document", {"-queryForFontData"}, 2,
         {"ERROR : The parameter 'file' or 'xml' is required for this command.\n"}, ""},
        // Words the remaining word-valued arguments do not take.
        {"a set of no known type", {"-createTopLevelSet", "name=Other", "type=bogus", inLibrary}, 2,
         {wrongWord("type", "private, shared"), "type=private|shared"}, ""},
        {"a set made of no known type", {"-setTopLevelSetType", "setIds=" + set, "type=bogus"}, 2,
         {wrongWord("type", "private, shared")}, ""},
        {"an attribute of no known type",
         {"-getFontAttributeRelationships", fonts, "attributeIds=1", "attributeType=bogus"}, 2,
         {wrongWord("attributetype", "keyword, style, foundry, classification")}, ""},
        {"a logging level of no known name", {"-setLoggingLevel", "level=bogus"}, 2,
         {wrongWord("level", "none, error, warning, warn, info, debug")}, ""},
        {"fonts moved into a container of no known type",
         {"-moveFonts", fonts, "srcContainerIds=" + set, "srcType=set", "destContainerId=" + library, "destType=bogus"},
         2, {wrongWord("desttype", "set, workgroup")}, ""},
        {"a similarity search in libraries of no known type",
         {"-kinseeker", "fontId=" + inSet, "codepoints=ab", "workgroupId=" + library, "workgroupType=bogus"}, 2,
         {wrongWord("workgrouptype", "allserverfonts, global, personal, localpersonal, system")}, ""},
        // Ids the agent names in its own words.
        {"a set under an unknown set", {"-createChildSet", "parentSetId=999", "name=Kid"}, 1, {},
         unknown("set", "999")},
        {"a set in an unknown library", {"-createTopLevelSet", "name=Other", "type=private", "workgroupId=999"}, 1,
         {}, unknown("library", "999")},
        {"a set in library 0", {"-createTopLevelSet", "name=Other", "type=private", "workgroupId=0"}, 1, {},
         unknown("library", "0")},
        {"a set moved into set 0", {"-moveSetsToSet", "srcSetIds=" + set, "destSetId=0"}, 1, {}, unknown("set", "0")},
        {"a set copied into set 0", {"-copySetsToSet", "srcSetIds=" + set, "destSetId=0"}, 1, {},
         unknown("set", "0")},
        {"a set copied into library 0", {"-copySetsToWorkgroup", "srcSetIds=" + set, "destWorkgroupId=0"}, 1, {},
         unknown("library", "0")},
        {"fonts moved into an unknown set",
         {"-moveFonts", fonts, "srcContainerIds=" + set, "srcType=set", "destContainerId=999", "destType=set"}, 1, {},
         unknown("set", "999")},
        {"an unknown set's type set", {"-setTopLevelSetType", "setIds=999", "type=shared"}, 1,
         {"Error: CoreErrorCodes::kNotFound (117440512)\n"}, unknown("set", "999")},
        {"an unknown set made server-permanent", {"-setIsServerPermActiveSet", "setIds=999", "serverPermActive=yes"},
         1, {"Error: CoreErrorCodes::kNotFound (117440512)\n"}, unknown("set", "999")},
        {"an unknown font's files acquired", {"-acquireFontFaceFiles", "id=999999", "hint=activate"}, 1, {},
         unknown("font", "999999")},
        {"an export of an unknown set", {"-exportFonts", "path=" + folder, "setIds=999", inLibrary}, 1,
         {"<str>no set with id 999</str>"}, unknown("set", "999")},
        {"an export of an unknown smart set", {"-exportFonts", "path=" + folder, "smartSetIds=999999", inLibrary}, 1,
         {"<str>no smart set with id 999999</str>"}, unknown("smart set", "999999")},
        {"an export of smart set 0", {"-exportFonts", "path=" + folder, "smartSetIds=0", inLibrary}, 1,
         {"<str>no smart set with id 0</str>"}, unknown("smart set", "0")},
        {"an export of an unknown font", {"-exportFonts", "path=" + folder, "fontIds=999999", inLibrary}, 1,
         {"<str>no font with id 999999</str>"}, unknown("font", "999999")},
        {"an unknown library activated", {"-activateWorkgroups", "ids=999"}, 1, {}, unknown("library", "999")},
        {"an unknown set activated", {"-activateStaticSets", "ids=999"}, 1, {}, unknown("set", "999")},
        {"a known and an unknown font activated", {"-activateFonts", "ids=" + inSet + ",999999"}, 1,
         {"<kv key=\"999999\">", "<str>no font with id 999999</str>"},
         "fontctl: -activateFonts failed: font 999999: no font with id 999999 (CoreErrorCodes::kNotFound); font " +
             inSet + ": not activated: a font of the same name is installed on the system and wins over it; "
                     "system-override=yes activates this one over it "
                     "(GFontActivationManager::kCantActivateDueToSystemFontConflict).\n"},
        // A failure is never followed by "Success".
        {"server-permanent sets in the standalone product",
         {"-setIsServerPermActiveSet", "setIds=" + set, "serverPermActive=yes"}, 1,
         {"Error: CoreErrorCodes::kNotSupported"},
         "Error: CoreErrorCodes::kNotSupported (268435456): The product mode in use does not offer it.\n"},
        // Archives.
        {"an archive nobody may read", {"-unarchiveVault", "path=" + unreadable}, 1, {},
         locked + "the archive '" + unreadable + "' may not be read\n"},
        {"an archive in a folder that may not be entered", {"-unarchiveVault", "path=" + lockedFolder + "/Inside.zip"},
         1, {}, locked + "a folder on the way to '" + lockedFolder + "/Inside.zip' may not be entered\n"},
        {"an archive into a folder nobody may write", {"-archiveVault", "path=" + readOnlyFolder + "/Backup.zip"}, 1,
         {"Error code = fault.error.GVaultArchiver::kPermissionsIssue\nError description = permission denied: the "
          "archive may not be written into '" +
          readOnlyFolder + "'\n"},
         "Error: GVaultArchiver::kPermissionsIssue (" +
             std::to_string(FM_REGISTERED_ERROR_CODE(GVaultArchiver, kPermissionsIssue)) +
             "): permission denied: the archive may not be written into '" + readOnlyFolder + "'\n"},
        {"an archive without a temporary folder", {"-archiveVault", "path=" + folder + "/Refused.zip"}, 1, {noTemp[0]},
         noTemp[1], missingTemp},
        {"an archive with a temporary folder nobody may write", {"-archiveVault", "path=" + folder + "/Refused.zip"}, 1,
         {lockedTemp[0]}, lockedTemp[1], readOnlyTemp},
    };
    std::vector<SCase> all = cases;
    // The agent an archive or a restore stops would not start again where
    // its active fonts folder is another user's: refused before it is
    // stopped.
    const std::string active = dataFolder + "/Tressory Lumera/active";
    const auto notBack = [&](const std::string& done) {
        return archiveRefused("GFileSystem::kInvalidPath", GFileSystem::kInvalidPath,
                              "nothing was " + done + ": the agent stops while the vault is " + done +
                                  " and would not start again: Typewarden cannot start: the active fonts folder " +
                                  active +
                                  " belongs to nobody, not to you; remove it or make it yours (chown), then start "
                                  "it again.");
    };
    const std::vector<std::string> archiveNotBack = notBack("archived");
    const std::vector<std::string> restoreNotBack = notBack("restored");
    if (othersFile)
        all.push_back({"an archive while the active fonts folder is another user's",
                       {"-archiveVault", "path=" + folder + "/Refused.zip"}, 1, {archiveNotBack[0]},
                       archiveNotBack[1], "", active});
    if (othersFile)
        all.push_back({"a restore while the active fonts folder is another user's",
                       {"-unarchiveVault", "path=" + whole}, 1, {restoreNotBack[0]}, restoreNotBack[1], "", active});
    if (othersFile)
        all.push_back({"another user's private archive", {"-unarchiveVault", "path=" + othersArchive}, 1, {},
                       locked + "the archive '" + othersArchive + "' may not be read\n"});
    // A restore makes its vault beside the one in use.
    const std::string vaults = dataFolder + "/Tressory Lumera";
    const std::vector<std::string> vaultsBefore = FmTestFolderNames(vaults);
    for (const SCase& c : all)
    {
        SCOPED_TRACE(c.what);
        FmScopedEnv tmpdir("TMPDIR");
        if (!c.tmpdir.empty())
            tmpdir.Set(c.tmpdir);
        if (!c.othersFolder.empty())
        {
            ASSERT_EQ(0, ::chown(c.othersFolder.c_str(), 65534, 65534));
        }
        run = RunFontctlAsItsOwner(c.words);
        if (!c.othersFolder.empty())
        {
            ASSERT_EQ(0, ::chown(c.othersFolder.c_str(), ::geteuid(), ::getegid()));
        }
        EXPECT_EQ(c.status, run.status) << run.out << run.err;
        // A refused line says why on stderr only, ending with the usage.
        const bool refused = c.status == 2;
        const std::string& said = refused ? run.err : run.out;
        size_t at = 0;
        for (const std::string& part : c.outParts)
        {
            at = said.find(part, at);
            EXPECT_NE(std::string::npos, at) << part << "\nin\n" << said;
        }
        if (refused)
        {
            EXPECT_EQ("", run.out);
            EXPECT_EQ(FontctlRefusal(""), run.err.substr(run.err.find("Usage: fontctl ")));
        }
        else
        {
            EXPECT_EQ(c.err, run.err);
        }
        if (c.status != 0)
        {
            EXPECT_FALSE(std::regex_search(run.out, std::regex("(^|\n)Success\n"))) << run.out;
        }
        // Nothing was stopped on the way to a refusal.
        EXPECT_FALSE(agent.HasExited());
    }
    (void)::chmod(lockedFolder.c_str(), 0700);
    (void)::chmod(readOnlyFolder.c_str(), 0700);
    (void)::chmod(readOnlyTemp.c_str(), 0700);
    EXPECT_FALSE(std::filesystem::exists(readOnlyFolder + "/Backup.zip"));
    EXPECT_FALSE(std::filesystem::exists(folder + "/Refused.zip"));
    EXPECT_EQ(std::vector<std::string>(), FmTestFolderNames(readOnlyTemp));
    EXPECT_EQ(vaultsBefore, FmTestFolderNames(vaults));
    // The usage text names the words too.
    run = RunFontctl({"-help"});
    EXPECT_NE(std::string::npos, run.out.find("[location=vault|leftinplace|temporary|system|google]")) << run.out;
    // The set still holds its font, under its name.
    run = RunFontctl({"-getTopLevelSets", "workgroupIds=" + library});
    EXPECT_NE(std::string::npos, run.out.find("Bookman")) << run.out;

    run = RunFontctl({"-shutdown"});
    EXPECT_EQ(0, run.status) << run.out;
    EXPECT_EQ(0, agent.WaitForExit());
}

// The font files of the vault folder, each with its size: not the
// databases, which a read may touch, nor the similarity index.
std::string VaultFolder()
{
    return std::string(std::getenv("XDG_DATA_HOME")) + "/corvanta/Tressory Lumera/Tressory Lumera.lumeravault";
}

std::string VaultFiles()
{
    const std::string vault = VaultFolder();
    const std::string workFolder = vault + "/" + GFileVaultBase::kTempFolderName + "/";
    std::string files;
    std::error_code error;
    for (auto it = std::filesystem::recursive_directory_iterator(vault, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error))
    {
        const std::string name = it->path().filename().string();
        // The similarity index fills in the background: its folder, and
        // the vault's work folder, where it and the analyses build what
        // they need while the rows run.
        if (!it->is_regular_file() || it->path().parent_path() == vault ||
            it->path().string().find("/Kinseeker/") != std::string::npos ||
            it->path().string().rfind(workFolder, 0) == 0 ||
            name.find(".sqlite") != std::string::npos || name.find("-wal") != std::string::npos ||
            name.find("-shm") != std::string::npos || name.find("-journal") != std::string::npos)
            continue;
        files += it->path().string() + " " + std::to_string(it->file_size()) + "\n";
    }
    return files;
}

// The ids of the library's faces, in order.
std::string LibraryFaces(const std::string& libraryID)
{
    const SRun run = RunFontctl({"-queryForFontData", "xml=<font-query><workgroup-ids><id>" + libraryID +
                                                          "</id></workgroup-ids><column-specs><column-spec "
                                                          "id=\"FontFace__id\" sort-option=\"Ascending\"/>"
                                                          "</column-specs></font-query>"});
    std::string ids;
    const std::regex id("<column[^>]*>([0-9]+)</column>");
    for (std::sregex_iterator it(run.out.begin(), run.out.end(), id), end; it != end; ++it)
        ids += (ids.empty() ? "" : ",") + (*it)[1].str();
    return run.status == 0 ? ids : "failed: " + run.err;
}

// The path of the font database inside the archive, as its entry is named.
std::string DatabaseEntryOf(const std::string& unpacked)
{
    for (const auto& entry : std::filesystem::recursive_directory_iterator(unpacked))
        if (entry.path().filename() == GOrchidraConfig::GetStandaloneDatabaseName())
            return std::filesystem::relative(entry.path(), unpacked).string();
    return std::string();
}

// A copy of the archive at from whose font database has had sql run on it.
void RepackWithDatabaseChange(const std::string& from, const std::string& to, const std::string& sql)
{
    const std::string unpacked = FmTestMakeTempFolder("unpacked");
    GZipDirectory zipper;
    ASSERT_EQ(0u, zipper.Extract(GFileSystemSpec(from), GFileSystemSpec(unpacked)));
    const std::string entry = DatabaseEntryOf(unpacked);
    ASSERT_FALSE(entry.empty()) << from;
    {
        GSqliteDatabase db;
        ASSERT_EQ(0u, db.Open(GFileSystemSpec(unpacked + "/" + entry), false));
        ASSERT_EQ(0u, db.ExecNonQuery(sql));
    }
    ASSERT_EQ(0u, zipper.Compress(GFileSystemSpec(unpacked), GFileSystemSpec(to)));
}

// A copy of the archive at from with a second entry of its font database's
// name after the first, that holds no database.
void CopyWithDoubledDatabaseEntry(const std::string& from, const std::string& to)
{
    const std::string unpacked = FmTestMakeTempFolder("unpacked");
    GZipDirectory zipper;
    ASSERT_EQ(0u, zipper.Extract(GFileSystemSpec(from), GFileSystemSpec(unpacked)));
    const std::string entry = DatabaseEntryOf(unpacked);
    ASSERT_FALSE(entry.empty()) << from;
    std::filesystem::copy_file(from, to);
    zipFile zf = zipOpen64(to.c_str(), APPEND_STATUS_ADDINZIP);
    ASSERT_NE(nullptr, zf);
    zip_fileinfo info{};
    const std::string bytes = "not a font database\n";
    ASSERT_EQ(ZIP_OK, zipOpenNewFileInZip64(zf, entry.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                            Z_DEFAULT_COMPRESSION, 0));
    ASSERT_EQ(ZIP_OK, zipWriteInFileInZip(zf, bytes.data(), static_cast<unsigned>(bytes.size())));
    ASSERT_EQ(ZIP_OK, zipCloseFileInZip(zf));
    ASSERT_EQ(ZIP_OK, zipClose(zf, nullptr));
}

// Every failure of a command says on stderr what failed and where, whatever
// the reply printed on stdout, and changes nothing: the faces of the library
// and the vault's files stay, and the agent still serves.
TEST(FontctlRealAgentTest, EveryFailureSaysWhatFailedOnStderrAndChangesNothing)
{
    const std::string missing = MissingActions({"getProductMode", "createWorkgroup", "addFontsMessage",
                                                "activateFonts", "deactivateFonts"});
    if (!missing.empty())
        GTEST_SKIP() << "the agent does not serve " << missing << " yet";
    FcAgentProcess agent;
    ASSERT_TRUE(agent.StartService());

    const std::string folder = FmTestMakeTempFolder("failures");
    const std::string text = folder + "/notes.txt";
    std::ofstream(text) << "Not a font.\n";
    // A FIFO with a font's name, and one with an archive's.
    const std::string fifoFolder = folder + "/fifo";
    ASSERT_EQ(0, ::mkdir(fifoFolder.c_str(), 0700));
    ASSERT_EQ(0, ::mkfifo((fifoFolder + "/font.ttf").c_str(), 0600));
    const std::string fifo = folder + "/archive.zip";
    ASSERT_EQ(0, ::mkfifo(fifo.c_str(), 0600));
    const std::string existing = folder + "/existing";
    ASSERT_EQ(0, ::mkdir(existing.c_str(), 0700));
    std::ofstream(existing + "/kept.txt") << "kept\n";

    SRun run;
    const std::string libraryID = FontctlCreateLibrary("Failing Fonts", run);
    ASSERT_FALSE(libraryID.empty()) << run.out;
    const std::string library = "targetWorkgroupID=" + libraryID;
    run = RunFontctl({"-addFonts", "paths=" + SfDejaVuFolder() + "DejaVuSansMono.ttf", library});
    ASSERT_EQ(0, run.status) << run.out << run.err;
    const std::string mono = AddedIDs(run.out);
    ASSERT_TRUE(std::regex_match(mono, std::regex("[0-9]+"))) << run.out;
    const std::string vault = VaultFolder();
    ASSERT_TRUE(std::filesystem::is_directory(vault)) << vault;
    const std::string inLibrary = "workgroupId=" + libraryID;

    struct SCase
    {
        const char* what;
        std::vector<std::string> words;
        std::string said; // the whole of stderr
    };
    const auto failed = [](const std::string& command, const std::string& where) {
        return "fontctl: -" + command + " failed for '" + where + "': ";
    };
    const std::string notWritable = "the destination is not a folder this user may write, or it lies in the vault's "
                                    "own folders (GOrchidraExportFonts::kCannotWriteToDestinationFolder).\n";
    const SCase cases[] = {
        {"an add of a text file", {"-addFonts", "paths=" + text, library},
         {failed("addFonts", text) + "not a font file the font manager reads (GShapeforgeResults::kNotAFontFile).\n"}},
        {"an add of a FIFO", {"-addFonts", "paths=" + fifoFolder + "/font.ttf", library},
         {failed("addFonts", fifoFolder + "/font.ttf") +
          "not a font file the font manager reads (GShapeforgeResults::kNotAFontFile).\n"}},
        {"an unknown id activated", {"-activateFonts", "ids=999999"},
         {"fontctl: -activateFonts failed: font 999999: no font with id 999999 (CoreErrorCodes::kNotFound).\n"}},
        {"an unknown id deactivated", {"-deactivateFonts", "ids=999999"},
         {"fontctl: -deactivateFonts failed: font 999999: no font with id 999999 (CoreErrorCodes::kNotFound).\n"}},
        {"an export to a relative path", {"-exportFonts", "path=exported", inLibrary, "fontIds=" + mono},
         {failed("exportFonts", "exported") +
          "a value given is not one the request takes (CoreErrorCodes::kInvalidParam).\n"}},
        {"an export into a FIFO", {"-exportFonts", "path=" + fifo, inLibrary, "fontIds=" + mono},
         {failed("exportFonts", fifo) + notWritable}},
        {"an export into the vault", {"-exportFonts", "path=" + vault, inLibrary, "fontIds=" + mono},
         {failed("exportFonts", vault) + notWritable}},
        // Quoted, so the shell left it: a folder named "~", not the home.
        {"an export to a path starting with '~'", {"-exportFonts", "path=~/x", inLibrary, "fontIds=" + mono},
         {failed("exportFonts", "~/x") +
          "a value given is not one the request takes (CoreErrorCodes::kInvalidParam).\n"}},
        // Refused before the agent is stopped, naming what is at the name.
        {"an archive onto an existing folder", {"-archiveVault", "path=" + existing},
         {"Error: GFileSystem::kInvalidPath (" + std::to_string(GFileSystem::kInvalidPath) +
          "): nothing was archived: '" + existing + "' is a folder\n"}},
        {"an archive into a FIFO", {"-archiveVault", "path=" + fifo},
         {"Error: GFileSystem::kInvalidPath (" + std::to_string(GFileSystem::kInvalidPath) +
          "): nothing was archived: '" + fifo + "' is no plain file (a pipe, a socket or a device)\n"}},
        // Read without waiting for a writer of the FIFO.
        {"a restore from a FIFO", {"-unarchiveVault", "path=" + fifo},
         {"Error: GFileSystem::kInvalidPath (" + std::to_string(GFileSystem::kInvalidPath) + "): '" + fifo +
          "' is not a vault archive: it is no regular file (a pipe, a socket or a device)\n"}},
    };
    // An agent that does not answer (stopped) is named as such, not by the
    // code of the wait.
    ASSERT_TRUE(FmStopProcessBetweenWrites(agent.GetPid())) << "the agent did not stop";
    const long long ranBefore = FmProcessRunNanoseconds(agent.GetPid());
    run = RunFontctl({"-activateFonts", "ids=" + mono, "system-override=yes"});
    // Whether the agent ran while fontctl waited, for a failure to say: a
    // stop ended from outside the test, or an answer from another process.
    const std::string meanwhile = "\nthe agent's threads ran " +
                                  std::to_string(FmProcessRunNanoseconds(agent.GetPid()) - ranBefore) +
                                  " ns while fontctl waited; their states now: " + FmThreadStates(agent.GetPid());
    agent.Signal(SIGCONT);
    EXPECT_EQ(255, run.status) << run.out << run.err << meanwhile;
    // The agent opens and closes links of its own to its helpers after an
    // add, each a write to the name-server file: stopped in the middle of
    // one it holds that file, and fontctl names the file and the same cure.
    const std::string notAnswering =
        "fontctl cannot start: Typewarden runs but did not answer in time: it is stopped (a stopped one goes on "
        "after 'kill -CONT' of its process) or too busy to answer (GTimedWaitable::kWaitTimedOutErr).\n";
    const std::string fileHeld = "fontctl cannot start: the name-server file " +
                                 FcAgentProcess::RuntimeFile(GNameServer::GetPreferredNameServerFileName()) +
                                 " is held by another process in the middle of a write (a stopped Typewarden or "
                                 "client holds it until it goes on after 'kill -CONT' or ends); let that process go "
                                 "on or end it, then start it again.\n";
    EXPECT_TRUE(run.err == notAnswering || run.err == fileHeld) << run.err;

    // Archives a restore refuses, made from one the archive wrote: its
    // database of a newer schema, or a second entry of the database's name.
    const std::string written = folder + "/written.zip";
    run = RunFontctl({"-archiveVault", "path=" + written});
    ASSERT_EQ(0, run.status) << run.out << run.err;
    const std::string newer = folder + "/newer.zip";
    RepackWithDatabaseChange(written, newer, "PRAGMA user_version=9999;");
    const std::string doubled = folder + "/doubled.zip";
    CopyWithDoubledDatabaseEntry(written, doubled);
    if (::testing::Test::HasFatalFailure())
        return;
    const SCase restores[] = {
        {"a restore of a database of a newer schema", {"-unarchiveVault", "path=" + newer},
         {failed("unarchiveVault", newer) + "the archive's font database is of a newer schema than this version of "
                                            "the font manager reads (GVaultArchiver::kIncompatibleDatabase).\n"}},
        {"a restore of a doubled database entry", {"-unarchiveVault", "path=" + doubled},
         {failed("unarchiveVault", doubled) + "the archive's font database is not one the font manager reads (it "
                                              "may hold an entry twice) (GVaultArchiver::kInvalidDatabase).\n"}},
    };

    const std::string faces = LibraryFaces(libraryID);
    ASSERT_EQ(mono, faces);
    const std::string files = VaultFiles();
    std::vector<SCase> all(std::begin(cases), std::end(cases));
    all.insert(all.end(), std::begin(restores), std::end(restores));
    for (const SCase& c : all)
    {
        SCOPED_TRACE(c.what);
        run = RunFontctl(c.words);
        EXPECT_EQ(1, run.status) << run.out << run.err;
        EXPECT_EQ(c.said, run.err) << run.out;
        EXPECT_EQ(0, RunFontctl({"-handshake"}).status);
        EXPECT_EQ(files, VaultFiles());
    }
    EXPECT_EQ("kept\n", Slurp(existing + "/kept.txt"));
    EXPECT_EQ(1, std::distance(std::filesystem::directory_iterator(existing), {}));
    EXPECT_EQ(faces, LibraryFaces(libraryID));
    // Nothing was exported into the home for the '~'.
    EXPECT_FALSE(std::filesystem::exists(std::string(std::getenv("HOME")) + "/x"));

    run = RunFontctl({"-shutdown"});
    EXPECT_EQ(0, run.status) << run.out;
}

// A command that reaches the agent while it stops is told so in words
// (refused by the agent, or its connection closed as the agent takes its
// receiver away), as one after its end is: none ends in a bare code.
TEST(FontctlRealAgentTest, ACommandWhileTheAgentStopsIsToldSoInWords)
{
    FontctlTestHome home;
    FcAgentProcess agent;
    ASSERT_TRUE(agent.StartService());
    std::thread stop([] { (void)RunFontctl({"-shutdown"}); });
    SRun refused;
    const bool seen = EventuallyTrue(
        [&]
        {
            refused = RunFontctl({"-getWorkgroups"});
            return refused.status != 0;
        },
        20000);
    stop.join();
    ASSERT_TRUE(seen);
    // Refused by the agent, or at fontctl's start, which asks the agent
    // for its mode.
    EXPECT_TRUE(refused.status == 1 || refused.status == 255) << refused.status;
    const bool stopping = refused.err.find("fontctl: -getWorkgroups failed: Typewarden is stopping and takes no "
                                           "new request (GAgentIF::kShutdown).\n") != std::string::npos;
    const bool closing = refused.err.find("the agent is stopping and closed the connection before it read the "
                                          "request; start it again once it has ended.\n") != std::string::npos;
    const bool ended = refused.err.find("Typewarden is not running; start it with") != std::string::npos;
    EXPECT_TRUE(stopping || closing || ended) << refused.err;
    EXPECT_EQ(0, agent.WaitForExit());
}

// The font files the desktop entry offers to open: a sample of each type it
// lists, from Debian's font packages, is added by fontctl. A type listed
// without a sample here fails, as it has no proof that it opens.
TEST(FontctlRealAgentTest, EachTypeTheDesktopEntryOffersIsAdded)
{
    const std::string missing = MissingActions({"getProductMode", "createWorkgroup", "addFontsMessage"});
    if (!missing.empty())
        GTEST_SKIP() << "the agent does not serve " << missing << " yet";
    const std::map<std::string, std::string> samples = {
        {"font/ttf", "/usr/share/fonts/truetype/liberation/LiberationSerif-Bold.ttf"},
        {"application/x-font-ttf", "/usr/share/fonts/truetype/noto/NotoKufiArabic-Bold.ttf"},
        {"font/otf", "/usr/share/fonts/opentype/urw-base35/URWBookman-Demi.otf"},
        {"application/x-font-otf", "/usr/share/fonts/opentype/inter/Inter-Regular.otf"},
        {"application/vnd.ms-opentype", "/usr/share/fonts/opentype/ebgaramond/EBGaramond08-Italic.otf"},
        {"font/collection", "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc"},
        {"application/x-font-type1", "/usr/share/fonts/type1/urw-base35/URWGothic-Book.t1"},
    };
    std::ifstream entry(FM_DESKTOP_ENTRY_PATH);
    std::vector<std::string> offered;
    for (std::string line; std::getline(entry, line);)
    {
        if (line.rfind("MimeType=", 0) != 0)
            continue;
        std::istringstream types(line.substr(line.find('=') + 1));
        for (std::string type; std::getline(types, type, ';');)
            if (!type.empty())
                offered.push_back(type);
    }
    ASSERT_FALSE(offered.empty()) << FM_DESKTOP_ENTRY_PATH;

    FcAgentProcess agent;
    ASSERT_TRUE(agent.StartService());
    SRun run;
    const std::string libraryID = FontctlCreateLibrary("Opened Fonts", run);
    ASSERT_FALSE(libraryID.empty()) << run.out;
    const std::string library = "targetWorkgroupID=" + libraryID;
    for (const std::string& type : offered)
    {
        SCOPED_TRACE(type);
        const auto sample = samples.find(type);
        ASSERT_NE(samples.end(), sample) << "no sample file of this type";
        run = RunFontctl({"-addFonts", "paths=" + sample->second, library});
        EXPECT_EQ(0, run.status) << run.out << run.err;
        EXPECT_TRUE(std::regex_match(AddedIDs(run.out), std::regex("[0-9]+(,[0-9]+)*"))) << run.out;
    }
    run = RunFontctl({"-shutdown"});
    EXPECT_EQ(0, run.status) << run.out;
    EXPECT_EQ(0, agent.WaitForExit());
}

// The agent indexes what it is given: DejaVu and a copy of DejaVu Sans under
// another name, drawn by the real Limnograph beside the agent; the copy and
// its original find each other at 100.00.
TEST(FontctlRealAgentTest, AddedFontsAreIndexedAndARenamedCopyMatchesItsOriginalFully)
{
    const std::string missing = MissingActions({"getProductMode", "createWorkgroup", "addFontsMessage"});
    if (!missing.empty())
        GTEST_SKIP() << "the agent does not serve " << missing << " yet";
    FcAgentProcess agent;
    ASSERT_TRUE(agent.StartService());
    const std::string copy = FmTestMakeTempFolder("renamed") + "/KinTwin.ttf";
    SfWriteFile(copy, SfWithNameTexts(SfReadFile(SfDejaVuFolder() + "DejaVuSans.ttf"),
                                      {{1, U"Kin Twin"}, {4, U"Kin Twin"}, {6, U"KinTwin"}}));

    SRun run;
    const std::string library = FontctlCreateLibrary("Similar Fonts", run);
    ASSERT_FALSE(library.empty()) << run.out;
    std::smatch match;
    run = RunFontctl({"-addFonts", "paths=/usr/share/fonts/truetype/dejavu", "targetWorkgroupID=" + library});
    ASSERT_EQ(0, run.status) << run.out;
    const std::string dejaVu = "," + AddedIDs(run.out) + ",";
    run = RunFontctl({"-addFonts", "paths=" + copy, "targetWorkgroupID=" + library});
    ASSERT_EQ(0, run.status) << run.out;
    const std::string twin = AddedIDs(run.out);
    ASSERT_TRUE(std::regex_match(twin, std::regex("[0-9]+"))) << run.out;

    // The index fills in the background: the best match of the copy, once
    // both are in, is its original.
    const std::regex best("-+\\n\\s+100\\.00 \\|\\s+([0-9]+)\\n");
    std::string original;
    const auto search = [&](const std::string& fontID) {
        return RunFontctl({"-kinseeker", "fontID=" + fontID, "codepoints=Handgloves", "workgroupID=" + library,
                           "minRelevance=100"});
    };
    EXPECT_TRUE(EventuallyTrue(
        [&] {
            run = search(twin);
            if (run.status != 0 || !std::regex_search(run.out, match, best))
            {
                std::this_thread::sleep_for(std::chrono::milliseconds(250));
                return false;
            }
            original = match[1];
            return true;
        },
        120000))
        << run.out << run.err;
    EXPECT_NE(std::string::npos, dejaVu.find("," + original + ",")) << original << " of " << dejaVu;
    run = search(original);
    EXPECT_EQ(0, run.status) << run.err;
    EXPECT_NE(std::string::npos, run.out.find("          100.00 |" + std::string(10 - twin.size(), ' ') + twin + "\n"))
        << run.out;

    run = RunFontctl({"-shutdown"});
    EXPECT_EQ(0, run.status) << run.out;
    EXPECT_EQ(0, agent.WaitForExit());
}

// The "[Error]" lines of every log of the standalone product in this home,
// each with its file's name.
std::string ErrorLogLines()
{
    GFileSystemSpec folder;
    if (GOrchidraConfig::OSGetLogDirectory(GOrchidraConfig::eStandalone, folder) != 0)
        return "no log folder";
    std::string lines;
    for (const std::string& name : FmTestFolderNames(folder.GetFullPath()))
    {
        std::ifstream in(folder.GetFullPath() + "/" + name);
        for (std::string line; std::getline(in, line);)
            if (line.find("[Error]") != std::string::npos)
                lines += name + ": " + line + "\n";
    }
    return lines;
}

// What a user does every day leaves no error in any log: the agent's start
// (clearing work folders that were never made), an add with its analysis
// helper, a set made of the added fonts, an activation, and the stop that
// fontctl asks for (its own leaving of the name server included).
TEST(FontctlRealAgentTest, ANormalDayLogsNoError)
{
    const std::string missing = MissingActions({"getProductMode", "createWorkgroup", "addFontsMessage",
                                                "activateFonts"});
    if (!missing.empty())
        GTEST_SKIP() << "the agent does not serve " << missing << " yet";
    FontctlTestHome home;
    FcAgentProcess agent;
    ASSERT_TRUE(agent.StartService());

    SRun run;
    const std::string library = FontctlCreateLibrary("Every Day", run);
    ASSERT_FALSE(library.empty()) << run.out;
    run = RunFontctl({"-addFonts", "paths=" + SfDejaVuFolder() + "DejaVuSansMono.ttf," + SfDejaVuFolder() +
                                       "DejaVuSansMono-Bold.ttf",
                      "targetWorkgroupID=" + library});
    ASSERT_EQ(0, run.status) << run.out;
    const std::string ids = AddedIDs(run.out);
    ASSERT_TRUE(std::regex_match(ids, std::regex("[0-9]+,[0-9]+"))) << run.out;
    run = RunFontctl({"-createTopLevelSet", "name=Mono", "type=private", "workgroupId=" + library, "fontIds=" + ids});
    EXPECT_EQ(0, run.status) << run.out << run.err;
    run = RunFontctl({"-activateFonts", "ids=" + ids, "system-override=yes"});
    EXPECT_EQ(0, run.status) << run.out;
    run = RunFontctl({"-shutdown"});
    EXPECT_EQ(0, run.status) << run.out;
    EXPECT_EQ(0, agent.WaitForExit());

    EXPECT_EQ("", ErrorLogLines());
}
} // namespace
