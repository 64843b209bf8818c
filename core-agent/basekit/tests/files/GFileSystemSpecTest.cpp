/*
 * Checks how GFileSystemSpec stores, splits, joins and compares path text, mostly through tables
 * of inputs and expected results. Two ways in behave differently: SetFullPath takes absolute or
 * empty text and refuses relative text, while the string constructor also strips quotes, expands a
 * tilde and resolves relative text against the current folder. Tables that need an empty path
 * therefore go through SetFullPath. Most cases work on text alone, but a few depend on the current
 * folder, HOME or files made in a temporary folder.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <unistd.h>

#include "CoreErrorCodes.h"
#include "GFileSystem.h"
#include "GFileSystemSpec.h"
#include "FmTestSandbox.h"

namespace {

// Gives an empty string when getcwd fails. The tests build expected paths from it because they do
// not choose the folder they are started in.
std::string Cwd()
{
    char buf[4096];
    return getcwd(buf, sizeof buf) ? std::string(buf) : std::string();
}

std::string Home()
{
    return std::getenv("HOME");
}

TEST(GFileSystemSpecTest, EmptyValuesAreEqualAndHaveNoComponents)
{
    // Empty text has to go through SetFullPath here; the constructor would turn it into the
    // current folder.
    GFileSystemSpec set;
    ASSERT_EQ(0u, set.SetFullPath(""));
    EXPECT_EQ(GFileSystemSpec(), GFileSystemSpec::GetEmptyFileSpec());
    EXPECT_EQ(GFileSystemSpec(), set);
    EXPECT_EQ("", set.GetFullPath());
    EXPECT_TRUE(set.GetPathComponents().empty());
    EXPECT_EQ("", set.GetLastPathComponent());
}

TEST(GFileSystemSpecTest, SetFullPathStoresNormalForm)
{
    // Only trailing separators are dropped, and the root keeps its one. Inner double separators
    // and dot parts stay as written: "/a//b/" is stored as "/a//b".
    const struct
    {
        const char* in;
        TUInt32 code;
        const char* stored;
    } cases[] = {
        {"/", 0, "/"},
        {"///", 0, "/"},
        {"/a//b/", 0, "/a//b"},
        {"/a/./b/../c", 0, "/a/./b/../c"},
        {"/Fonts/A.otf", 0, "/Fonts/A.otf"},
        {"", 0, ""},
        {"a/b", CoreErrorCodes::kInvalidParam, "/keep"},
        {"./a", CoreErrorCodes::kInvalidParam, "/keep"},
    };
    for (const auto& c : cases) {
        GFileSystemSpec spec;
        // The earlier path tells a refusal from an accepted empty text: "a/b" leaves "/keep" in
        // place, while "" replaces it.
        ASSERT_EQ(0u, spec.SetFullPath("/keep"));
        EXPECT_EQ(c.code, spec.SetFullPath(c.in)) << c.in;
        EXPECT_EQ(c.stored, spec.GetFullPath()) << c.in;
    }
}

TEST(GFileSystemSpecTest, ConstructorStripsQuotesExpandsTildeAndResolvesRelativeTexts)
{
    const std::string cwd = Cwd();
    // Quotes go from both ends even when doubled, and the trailing separator goes after them. A
    // tilde followed by a name means that user's home, so "~root/x" expects root's home to be
    // /root.
    const struct
    {
        std::string in;
        std::string expected;
    } cases[] = {
        {"\"/Users/ann/Fonts/\"", "/Users/ann/Fonts"},
        {"\"\"/x\"\"", "/x"},
        {"", cwd},
        {"a/b", cwd + "/a/b"},
        {"fonts/a.otf/", cwd + "/fonts/a.otf"},
        {"~/Library", Home() + "/Library"},
        {"~", Home()},
        {"~root/x", "/root/x"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, GFileSystemSpec(c.in).GetFullPath()) << c.in;
}

TEST(GFileSystemSpecTest, AssigningRelativeTextKeepsPreviousPath)
{
    // Assignment does not resolve against the current folder as the constructor does. Relative
    // text is refused without any sign to the caller, so "/x" stays.
    GFileSystemSpec spec("/x");
    spec = "a/b";
    EXPECT_EQ("/x", spec.GetFullPath());
    spec = std::string("/y/");
    EXPECT_EQ("/y", spec.GetFullPath());
}

TEST(GFileSystemSpecTest, NamesOutsideUtf8KeepTheirBytes)
{
    // Read as Mac OS Roman, 0x8A would become a-diaeresis: another file.
    for (const char* path : {"/x/\x8A.otf", "/x/\xFF\xFE.ttf", "/x/\x01.ttf", "/x/\xC3\xA4.otf"})
    {
        // The paths hold bytes that are not UTF-8, a control character and one valid UTF-8 name.
        // Each must survive the setter, the constructor and the walk below unchanged.
        GFileSystemSpec spec;
        ASSERT_EQ(0u, spec.SetFullPath(path)) << path;
        EXPECT_EQ(path, spec.GetFullPath());
        EXPECT_EQ(path, GFileSystemSpec(std::string(path)).GetFullPath());
        // Appending a part and removing it again must lead back to the very same bytes.
        GFileSystemSpec walked(path);
        EXPECT_EQ(path, walked.AppendPathComponent("a").RemoveLastPathComponent().GetFullPath());
    }
}

TEST(GFileSystemSpecTest, FolderContentsNameFilesOutsideUtf8)
{
    const std::string folder = FmTestMakeTempFolder("names");
    for (const char* name : {"\xFF\xFE.ttf", "\x8A.otf"})
        std::ofstream(folder + "/" + name) << "x";
    // Checking that each returned path exists catches a name altered on its way from the directory
    // entry into the spec, since the altered name would lead to no file.
    std::vector<GFileSystemSpec> contents;
    ASSERT_EQ(0u, GFileSystem::GetFolderContents(GFileSystemSpec(folder), false, contents));
    ASSERT_EQ(2u, contents.size());
    for (const GFileSystemSpec& file : contents)
        EXPECT_TRUE(GFileSystem::OSDoesFileExist(file)) << file.GetFullPath();
}

TEST(GFileSystemSpecTest, AppendPathComponentJoinsWithOneSeparator)
{
    // Separators at either end of the component are dropped, so "/x" and "//a" give "/x/a". Those
    // inside it stay, and ".." is appended as plain text without being resolved. An empty base
    // acts like the root.
    const struct
    {
        const char* base;
        const char* component;
        const char* expected;
    } cases[] = {
        {"/x", "", "/x"},          {"/x", "/", "/x"},         {"/", "a", "/a"},
        {"", "a", "/a"},           {"/x", "a", "/x/a"},       {"/x", "b/c/", "/x/b/c"},
        {"/x", "//a", "/x/a"},     {"/x", "..", "/x/.."},     {"/x", "a//b", "/x/a//b"},
    };
    for (const auto& c : cases) {
        GFileSystemSpec spec;
        ASSERT_EQ(0u, spec.SetFullPath(c.base));
        EXPECT_EQ(c.expected, spec.AppendPathComponent(c.component).GetFullPath()) << c.base << " + " << c.component;
    }
}

TEST(GFileSystemSpecTest, RemoveLastPathComponentWalksUpToEmpty)
{
    // Every call changes the spec in place, so the steps build on each other. The root still
    // counts as a step before empty, and an empty path stays empty.
    GFileSystemSpec spec("/Users/ann/a.otf");
    EXPECT_EQ("/Users/ann", spec.RemoveLastPathComponent().GetFullPath());
    EXPECT_EQ("/Users", spec.RemoveLastPathComponent().GetFullPath());
    EXPECT_EQ("/", spec.RemoveLastPathComponent().GetFullPath());
    EXPECT_EQ("", spec.RemoveLastPathComponent().GetFullPath());
    EXPECT_EQ("", spec.RemoveLastPathComponent().GetFullPath());
}

TEST(GFileSystemSpecTest, LastComponentAndExtension)
{
    // The static form takes any text, relative included, and ignores trailing separators. Text
    // made of separators alone has no last component.
    const struct
    {
        const char* path;
        const char* last;
    } lasts[] = {{"/a/b", "b"}, {"/a/b/", "b"}, {"b/", "b"}, {"b", "b"}, {"/", ""}, {"", ""}, {"//", ""}};
    for (const auto& c : lasts)
        EXPECT_EQ(c.last, GFileSystemSpec::GetLastPathComponent(c.path)) << c.path;

    // The extension follows the last dot of the last component, so the dot in "/x.d/a" does not
    // count. A name that starts with its only dot is all extension: removing it from
    // "/x/.DS_Store" leaves "/x". A final dot gives no extension and is kept.
    const struct
    {
        const char* path;
        const char* extension;
        const char* withoutExtension;
    } exts[] = {
        {"/x/.DS_Store", "DS_Store", "/x"},
        {"/x/archive.tar.gz", "gz", "/x/archive.tar"},
        {"/x/a.", "", "/x/a."},
        {"/x/a", "", "/x/a"},
        {"/x.d/a", "", "/x.d/a"},
    };
    for (const auto& c : exts) {
        GFileSystemSpec spec(c.path);
        EXPECT_EQ(c.extension, spec.GetPathExtension()) << c.path;
        EXPECT_EQ(c.withoutExtension, spec.RemovePathExtension().GetFullPath()) << c.path;
    }
}

TEST(GFileSystemSpecTest, AppendPathExtension)
{
    // The calls add up on one spec. A dot is put before the extension even if it brings its own,
    // hence "..gz", while an empty extension adds nothing.
    GFileSystemSpec spec("/x/a");
    EXPECT_EQ("/x/a.otf", spec.AppendPathExtension("otf").GetFullPath());
    EXPECT_EQ("/x/a.otf", spec.AppendPathExtension("").GetFullPath());
    EXPECT_EQ("/x/a.otf..gz", spec.AppendPathExtension(".gz").GetFullPath());
    GFileSystemSpec empty;
    EXPECT_EQ("", empty.AppendPathExtension("otf").GetFullPath());
}

TEST(GFileSystemSpecTest, PathComponentsDropEmptyParts)
{
    // The stored path keeps its double separator; the empty part between the two is dropped only
    // when the path is split.
    EXPECT_EQ((std::vector<std::string>{"Users", "ann", "a.otf"}), GFileSystemSpec("/Users/ann/a.otf").GetPathComponents());
    EXPECT_EQ((std::vector<std::string>{"a", "b"}), GFileSystemSpec("/a//b").GetPathComponents());
    EXPECT_TRUE(GFileSystemSpec("/").GetPathComponents().empty());
}

TEST(GFileSystemSpecTest, NormalizedComponentsResolveDotsLexically)
{
    typedef std::vector<std::string> V;
    // A ".." takes away the component before it and does nothing when none is left, so "/../../a"
    // gives just "a". Relative text is accepted too.
    const struct
    {
        const char* path;
        V components;
    } rows[] = {
        {"/a/./b//c/", V{"a", "b", "c"}},
        {"/a/b/../c", V{"a", "c"}},
        {"/../../a", V{"a"}},
        {"/a/..", V{}},
        {"", V{}},
        {"a/b/..", V{"a"}},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.path);
        EXPECT_EQ(row.components, GFileSystemSpec::GetNormalizedComponents(row.path));
    }
}

TEST(GFileSystemSpecTest, ComparisonIsByteExact)
{
    EXPECT_NE(GFileSystemSpec("/A"), GFileSystemSpec("/a"));
    EXPECT_EQ(GFileSystemSpec("/a/"), GFileSystemSpec("/a"));
    EXPECT_TRUE(GFileSystemSpec("/A") < GFileSystemSpec("/a"));
    // Holds only if bytes compare as unsigned: 0xC3 is above 'a' (0x61), but as a signed char it
    // would be negative and sort first.
    EXPECT_TRUE(GFileSystemSpec("/a") < GFileSystemSpec("/\xC3\xA4"));
}

TEST(GFileSystemSpecTest, SubpathComparesNormalisedComponents)
{
    // Both paths are normalised before their components are compared. "/vault/../etc/passwd"
    // becomes etc, passwd and so lies outside, and "/ab" is not inside "/a" because whole names
    // are compared. A folder is not inside itself. An empty folder has no components and acts like
    // the root, while an empty candidate is inside nothing.
    const struct
    {
        const char* folder;
        const char* candidate;
        bool inside;
        const char* subPath;
    } cases[] = {
        {"/a", "/a", false, ""},
        {"/a", "/ab", false, ""},
        {"/a", "/a/b", true, "b"},
        {"/a", "/a/b/c.otf", true, "b/c.otf"},
        {"/A", "/a/b", false, ""},
        {"/vault", "/vault/../etc/passwd", false, ""},
        {"/vault", "/vault/x/../../etc", false, ""},
        {"/vault", "/vault/./x//y", true, "x/y"},
        {"/vault", "/vault/x/..", false, ""},
        {"/a/b/..", "/a/c", true, "c"},
        {"/", "/x", true, "x"},
        {"", "/x/y", true, "x/y"},
        {"/a", "", false, ""},
        {"/a/b", "/a", false, ""},
        {"/a/b", "/a/bc/d", false, ""},
        {"/a//b", "/a/b/c", true, "c"},
        {"/a/b", "//a/b//c/d", true, "c/d"},
        {"/a/b", "/a/b/c./..d", true, "c./..d"},
    };
    for (const auto& c : cases) {
        GFileSystemSpec folder;
        GFileSystemSpec candidate;
        ASSERT_EQ(0u, folder.SetFullPath(c.folder));
        ASSERT_EQ(0u, candidate.SetFullPath(c.candidate));
        // The old text shows that the output is emptied when the candidate is not inside.
        std::string sub = "junk";
        EXPECT_EQ(c.inside ? 0u : CoreErrorCodes::kNotFound, folder.GetSubPathFromSpec(candidate, sub))
            << c.folder << " / " << c.candidate;
        EXPECT_EQ(c.subPath, sub) << c.folder << " / " << c.candidate;
        EXPECT_EQ(c.inside, folder.IsSubpath(candidate)) << c.folder << " / " << c.candidate;
    }
}

TEST(GFileSystemSpecTest, SubpathRefusesTheSameObject)
{
    // Folder and candidate are one object here; the table above covers equal paths held in two
    // objects.
    GFileSystemSpec root("/");
    EXPECT_FALSE(root.IsSubpath(root));
}

TEST(GFileSystemSpecTest, PathTextHelpers)
{
    EXPECT_EQ("/", GFileSystem::OSGetPathSeparator());
    EXPECT_TRUE(GFileSystem::OSIsPartialPath(""));
    EXPECT_TRUE(GFileSystem::OSIsPartialPath("a/b"));
    EXPECT_FALSE(GFileSystem::OSIsPartialPath("/a"));
    // The check takes its text by reference and trims trailing separators, but only when it
    // accepts the path: "/a///" becomes "/a", and "a/" is left alone.
    std::string text = "a/";
    EXPECT_FALSE(GFileSystem::OSIsValidFullPath(text));
    EXPECT_EQ("a/", text);
    text = "/a///";
    EXPECT_TRUE(GFileSystem::OSIsValidFullPath(text));
    EXPECT_EQ("/a", text);
    EXPECT_EQ(Cwd(), GFileSystem::OSGetCWD().GetFullPath());
}

} // namespace
