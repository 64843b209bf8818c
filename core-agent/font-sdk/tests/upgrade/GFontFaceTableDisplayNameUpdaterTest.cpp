/*
 * Runs the display name updater on real font files in a temporary vault and on matching face rows,
 * and checks which names the scan finds and which of them the update stores. A test writes its
 * files, adds a face with one linked file for each, then scans. The scan hands back two parallel
 * lists, ids and names, and stored names change once these lists go to
 * UpdateDatabaseWithNewDisplayNames. The fonts are copies of DejaVu Sans with replaced name texts,
 * so its folder has to be present.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "CoreErrorCodes.h"
#include "FmTestSandbox.h"
#include "GFileSystem.h"
#include "GFontFaceTableDisplayNameUpdater.h"
#include "OrchidraSqlTestSupport.h"
#include "SfMacFonts.h"
#include "SfTestFonts.h"

namespace
{
// Widens byte by byte, so the text has to be ASCII: a multi-byte UTF-8 character would come out as
// several wrong ones.
std::u32string U32(const std::string& text)
{
    return std::u32string(text.begin(), text.end());
}

// DejaVu Sans under another full name and PostScript name.
std::vector<TByte> NamedFont(const std::string& fullName, const std::string& postScriptName)
{
    // In an sfnt name table, id 4 is the full name, which the scan reports, and id 6 the
    // PostScript name, by which it picks a face out of a collection.
    return SfWithNameTexts(SfReadFile(SfDejaVuFolder() + "DejaVuSans.ttf"),
                           {{4, U32(fullName)}, {6, U32(postScriptName)}});
}

class DisplayNameUpdaterTest : public OrchidraSqlFaceTest
{
protected:
    void SetUp() override
    {
        OrchidraSqlFaceTest::SetUp();
        m_vault = FmTestMakeTempFolder("vault");
        // Must share its parent with the vault: the climbing path further down reaches it as "../"
        // plus its last component.
        m_outside = FmTestMakeTempFolder("outside");
    }

    // Face id with its one file at path (relative to the vault for a vault
    // face).
    void AddFaceWithFile(int id, int location, const std::string& ps, const std::string& type,
                         const std::string& path)
    {
        // The asset file takes the face's id, so one number stands for both ends of the link.
        AddFaceAt(id, location, ps, type);
        AddAssetFile(id, path);
        LinkFile(id, id);
    }

    // A face without a new name is absent from the result. The map also makes comparisons
    // independent of the order in which the scan lists the faces.
    std::map<TUInt32, std::string> Scan(bool vaultOnly, std::ostream* out = nullptr)
    {
        GFontFaceTableDisplayNameUpdater updater(m_spDb, out, GFileSystemSpec(m_vault), vaultOnly);
        std::vector<TUInt32> ids;
        std::vector<std::string> names;
        EXPECT_EQ(0u, updater.ScanFontsForNewDisplayNames(ids, names));
        EXPECT_EQ(ids.size(), names.size());
        std::map<TUInt32, std::string> found;
        for (size_t i = 0; i < ids.size(); ++i)
            found[ids[i]] = names[i];
        return found;
    }

    std::string m_vault;
    std::string m_outside;
};

// Each face as one row of the table: what its file is and which name the
// scan finds (none: the face keeps its name).
TEST_F(DisplayNameUpdaterTest, ScanFindsNamesAsEachKindOfFileGivesThem)
{
    // Shared by rows 3 and 4, which differ in the stored PostScript name: CollB selects the second
    // face, while CollC matches neither and yields no name.
    const std::vector<TByte> collection =
        SfMakeCollection({NamedFont("Coll A", "CollA"), NamedFont("Coll B", "CollB")});
    struct SCase
    {
        int id;
        const char* what;
        int location;
        const char* ps;
        const char* type;
        std::string file;  // relative to the vault for location 1
        // Gets the full path, its folder already made. An ASSERT inside ends this function alone,
        // not the test.
        std::function<void(const std::string&)> make;
        const char* expected;  // nullptr: no new name
    };
    // Row 2 expects nothing because "Face" is the display name the added rows start with. Opening
    // a FIFO for reading normally waits for a writer, so in row 7 a plain open would hang the
    // test. Row 10 holds a readable font with a different name, so its absence shows that the type
    // kept it from being read.
    const std::vector<SCase> cases = {
        {1, "an sfnt file", 1, "Fresh", "TrueType", "SA/l/TT/fresh.ttf",
         [](const std::string& p) { SfWriteFile(p, NamedFont("Fresh Sans", "Fresh")); }, "Fresh Sans"},
        {2, "a file whose name is the stored one", 1, "Same", "OpenType - TT", "SA/l/TT/same.ttf",
         [](const std::string& p) { SfWriteFile(p, NamedFont("Face", "Same")); }, nullptr},
        {3, "the collection face of the stored PostScript name", 1, "CollB", "TrueType Collection",
         "SA/l/TT/two.ttc", [&](const std::string& p) { SfWriteFile(p, collection); }, "Coll B"},
        {4, "a collection without the stored PostScript name", 1, "CollC", "TrueType Collection",
         "SA/l/TT/two-again.ttc", [&](const std::string& p) { SfWriteFile(p, collection); }, nullptr},
        {5, "a one-face collection whatever its PostScript name", 1, "Lonely", "TrueType Collection",
         "SA/l/TT/one.ttc",
         [](const std::string& p) { SfWriteFile(p, SfMakeCollection({NamedFont("Only Face", "Elsewise")})); },
         "Only Face"},
        {6, "an empty data fork with sfnt resources in its sidecar", 1, "ForkPS", "TrueType", "SA/l/TT/Fork Suitcase",
         [](const std::string& p) {
             ASSERT_EQ(0u, SfWriteMacFile(p, SfMakeResourceFork({{"sfnt", 128, NamedFont("Fork Face", "ForkPS"), ""}})));
         },
         "Fork Face"},
        {7, "a FIFO", 1, "Fifo", "TrueType", "SA/l/TT/fifo.ttf",
         [](const std::string& p) { ASSERT_EQ(0, ::mkfifo(p.c_str(), 0600)); }, nullptr},
        {8, "a full name of blanks only", 1, "Blank", "TrueType", "SA/l/TT/blank.ttf",
         [](const std::string& p) { SfWriteFile(p, NamedFont("   ", "Blank")); }, nullptr},
        {9, "a missing file", 1, "Missing", "TrueType", "SA/l/TT/missing.ttf", [](const std::string&) {}, nullptr},
        {10, "a PostScript face, never read", 1, "Type1", "PostScript", "SA/l/PS/type1.ttf",
         [](const std::string& p) { SfWriteFile(p, NamedFont("Not Read", "Type1")); }, nullptr},
        {11, "bytes that are no font", 1, "Junk", "TrueType", "SA/l/TT/junk.ttf",
         [](const std::string& p) { SfWriteFile(p, std::vector<TByte>(64, 'x')); }, nullptr},
    };
    for (const SCase& c : cases)
    {
        const std::string full = m_vault + "/" + c.file;
        GFileSystemSpec folder(full);
        folder.RemoveLastPathComponent();
        // Several rows share a folder, so only the first of them creates it.
        if (!GFileSystem::OSDoesDirectoryExist(folder))
        {
            ASSERT_EQ(0u, GFileSystem::OSCreateDirectory(folder, true));
        }
        c.make(full);
        AddFaceWithFile(c.id, c.location, c.ps, c.type, c.file);
    }

    // One scan covers all rows, so a missing or unreadable file must not cost the other faces
    // their names.
    const std::map<TUInt32, std::string> found = Scan(false);
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        const auto it = found.find(static_cast<TUInt32>(c.id));
        // The streamed it->second is evaluated only on failure, when the iterator does point at an
        // entry.
        if (c.expected == nullptr)
            EXPECT_TRUE(it == found.end()) << it->second;
        else
            EXPECT_TRUE(it != found.end() && it->second == c.expected);
    }
}

// A face of a font server is never read; a left-in-place file is read
// unless the scan is held to the vault (a restore's).
TEST_F(DisplayNameUpdaterTest, ServerFacesAndInVaultOnlyScansSkipTheirFiles)
{
    const std::string outside = m_outside + "/placed.ttf";
    SfWriteFile(outside, NamedFont("Placed Face", "Placed"));
    AddFaceWithFile(1, kLocationType_LeftInPlace, "Placed", "TrueType", outside);
    SfWriteFile(m_vault + "/server.ttf", NamedFont("Server Face", "Served"));
    AddFaceWithFile(2, kLocationType_Vault, "Served", "TrueType", "server.ttf");
    // The file exists and its name differs from the stored one, so the server mark alone explains
    // why face 2 is not found.
    Exec("UPDATE FontFace SET serverAssignedUuid = " + Quoted(TestUuid(5).GetString()) + " WHERE id = 2;");
    // A vault path that climbs out of the vault.
    AddFaceWithFile(3, kLocationType_Vault, "Climb", "TrueType", "../" + GFileSystemSpec(m_outside).GetLastPathComponent() +
                                                                      "/placed.ttf");

    // Face 3 has a vault location, yet its path leads to face 1's file. The full scan reads it,
    // and the vault-only scan leaves it out, so the location type alone does not decide.
    EXPECT_EQ((std::map<TUInt32, std::string>{{1, "Placed Face"}, {3, "Placed Face"}}), Scan(false));
    EXPECT_TRUE(Scan(true).empty());
}

TEST_F(DisplayNameUpdaterTest, UpdateWritesThePairsOrNoneAndReportsProgress)
{
    SfWriteFile(m_vault + "/a.ttf", NamedFont("New A", "PSA"));
    AddFaceWithFile(1, kLocationType_Vault, "PSA", "TrueType", "a.ttf");
    // b.ttf is never written: face 2 counts in the progress, "( 2, 2 )", but not among the updated
    // fonts, and keeps "Face".
    AddFaceWithFile(2, kLocationType_Vault, "PSB", "TrueType", "b.ttf");
    std::ostringstream out;
    GFontFaceTableDisplayNameUpdater updater(m_spDb, &out, GFileSystemSpec(m_vault), false);
    std::vector<TUInt32> ids;
    std::vector<std::string> names;
    ASSERT_EQ(0u, updater.ScanFontsForNewDisplayNames(ids, names));
    ASSERT_EQ(0u, updater.UpdateDatabaseWithNewDisplayNames(ids, names));
    EXPECT_EQ("New A", Text("SELECT display_name FROM FontFace WHERE id = 1"));
    EXPECT_EQ("Face", Text("SELECT display_name FROM FontFace WHERE id = 2"));
    EXPECT_NE(std::string::npos, out.str().find("new = \"New A\""));
    EXPECT_NE(std::string::npos, out.str().find("( 2, 2 ) \n"));
    EXPECT_NE(std::string::npos, out.str().find("Number of fonts Updated = 1"));

    // A refused name rolls every name of the update back.
    EXPECT_NE(0u, updater.UpdateDatabaseWithNewDisplayNames({1, 2}, {"Other A", " "}));
    // "Other A" came first and was acceptable by itself, so the old name shows that the blank
    // second name undid it too.
    EXPECT_EQ("New A", Text("SELECT display_name FROM FontFace WHERE id = 1"));
    // Lists of unequal length are refused, as no name could be paired with id 1.
    EXPECT_EQ(CoreErrorCodes::kInvalidParam, updater.UpdateDatabaseWithNewDisplayNames({1}, {}));
}
}  // namespace
