// The system's font folders and the kind of folder a file lies in, and the
// exclusion list's package folders, inside the test's own home.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "FmTestSandbox.h"
#include "GFileSystem.h"
#include "GKVMessageHandler_FontAdder.h"
#include "GLogCapture.h"
#include "GOrchidraConfig.h"
#include "GOrchidraExclusionList.h"

#include <tuple>

// Checks how paths are sorted into kinds of location: system font folders, the Typekit folder,
// places chosen by the user and excluded package folders. The folder list from
// OSGetSystemFontPaths supplies the prefixes for the location cases that follow, so both calls are
// tested against the same spelling of a path. The classifiers report through an output argument
// and return 0 even when the location is unknown or invalid. Tests therefore preset the output to
// a value that no case expects.
typedef GKVMessageHandler_FontAdder A;

TEST(SystemFontLocations, FoldersAndLocations)
{
    const std::string home = std::getenv("HOME");
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    ASSERT_NE(dataHome, nullptr);
    const std::string userFonts = std::string(dataHome) + "/fonts";
    ASSERT_EQ(GFileSystem::OSCreateDirectory(GFileSystemSpec(userFonts), true), 0u);
    ASSERT_EQ(GFileSystem::OSCreateDirectory(GFileSystemSpec(home + "/.fonts"), true), 0u);

    // The old entry shows that the call replaces the contents of the vector instead of appending
    // to them.
    std::vector<std::string> paths{"stale"};
    ASSERT_EQ(A::OSGetSystemFontPaths(paths), 0u);
    ASSERT_GE(paths.size(), 2u);
    // Both sides go through GFileSystemSpec, so a difference in how the path is written does not
    // fail the test.
    EXPECT_EQ(GFileSystemSpec(paths[0]).GetFullPath(), GFileSystemSpec(userFonts).GetFullPath());
    EXPECT_EQ(paths[1], home + "/.fonts");
    for (const std::string& p : paths)
        EXPECT_NE(p, "stale");

    // The cases use the path as the call returned it, since the user's data folder may be spelled
    // differently in the environment.
    const std::string resolvedUser = paths[0];
    // Most of these files are never created, so the path alone decides. A file counts at any depth
    // below a font folder, but the folder itself does not. The match must end at a path separator:
    // "/usr/share/fontsOld/x.ttf" begins with "/usr/share/fonts" and is still unknown.
    const std::vector<std::pair<std::string, EFontLocationType>> cases = {
        {resolvedUser + "/a.ttf", kLocationType_SystemUser},
        {resolvedUser + "/sub/b.otf", kLocationType_SystemUser},
        {home + "/.fonts/c.pfb", kLocationType_SystemUser},
        {resolvedUser, kLocationType_SystemUnknown},
        // A sibling whose name only starts with the folder's is not in it.
        {resolvedUser + "Old/d.ttf", kLocationType_SystemUnknown},
        {"/usr/local/share/fonts/e.ttf", kLocationType_SystemLocal},
        {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", kLocationType_System},
        {"/usr/share/fontsOld/x.ttf", kLocationType_SystemUnknown},
        {"/opt/elsewhere/f.ttf", kLocationType_SystemUnknown},
    };
    // A machine without the local font folder cannot give the local answer, so that one case is
    // skipped there.
    const bool haveLocal = GFileSystem::OSDoesDirectoryExist(GFileSystemSpec("/usr/local/share/fonts"));
    for (const auto& c : cases)
    {
        if (c.second == kLocationType_SystemLocal && !haveLocal)
            continue;
        // No case expects Cloud, so a call that returns 0 without setting the output is caught.
        EFontLocationType location = kLocationType_Cloud;
        ASSERT_EQ(A::OSGetSystemFontLocation(c.first, location), 0u);
        EXPECT_EQ(location, c.second) << c.first;
    }
    // Never a network folder here.
    for (const std::string& p : paths)
    {
        EFontLocationType location = kLocationType_Invalid;
        ASSERT_EQ(A::OSGetSystemFontLocation(p + "/x.ttf", location), 0u);
        EXPECT_NE(location, kLocationType_SystemNetwork);
    }
}

TEST(SystemFontLocations, AdderPathsRefuseTheRoot)
{
    // An empty list is accepted and so is a top-level folder such as "/usr". A single "/" refuses
    // the whole list, even beside a valid path.
    EXPECT_TRUE(A::OSAreValidFontAdderPaths({}));
    EXPECT_TRUE(A::OSAreValidFontAdderPaths({"/home/u/fonts", "/usr"}));
    EXPECT_FALSE(A::OSAreValidFontAdderPaths({"/home/u/fonts", "/"}));
}

TEST(OrchidraExclusionList, PackagesFilesAndMissingPaths)
{
    GSharedLogCapture log;
    const std::string root = FmTestMakeTempFolder("excl");
    for (const char* folder : {"Tool.app", "Kit.framework", "Plug.bundle", "Plain", "Plain.fonts"})
        ASSERT_EQ(GFileSystem::OSCreateDirectory(GFileSystemSpec(root + "/" + folder), true), 0u);
    // Has a package extension but is a regular file. Its expected result of 0 shows that the rule
    // needs a folder as well as the name.
    std::ofstream(root + "/Looks.app") << "a file named like a package";

    GOrchidraExclusionList list{GFileSystemSpec(), GFileSystemSpec()};
    const std::vector<std::pair<std::string, TUInt32>> cases = {
        {"Tool.app", GExclusionList::kExcluded},     {"Kit.framework", GExclusionList::kExcluded},
        {"Plug.bundle", GExclusionList::kExcluded},  {"Plain", 0},
        {"Plain.fonts", 0},                          {"Looks.app", 0},
    };
    // Drops whatever was logged during setup, so the two counts below cover just the path checks.
    log.Clear();
    for (const auto& c : cases)
        EXPECT_EQ(list.OSCheckPath(GFileSystemSpec(root + "/" + c.first)), c.second) << c.first;
    // Passing true still returns the exclusion, but like the OSCheckPath calls above it leaves no
    // trace in the log.
    EXPECT_EQ(list.CheckPath(root + "/Tool.app", true), GExclusionList::kExcluded);
    EXPECT_EQ(log.CountContaining("Tool.app"), 0u);
    EXPECT_EQ(log.CountContaining("kExcluded"), 0u);
    // A missing path gets its own error code, so callers can tell it from both an allowed and an
    // excluded one.
    EXPECT_EQ(list.OSCheckPath(GFileSystemSpec(root + "/gone")), GFileSystem::kFileNotFound);
}

TEST(FontAdderClassifiers, LocationsTypekitAndSetNames)
{
    GFileSystemSpec typekit;
    ASSERT_EQ(GOrchidraConfig::OSGetTypekitFontsFolderSpec(typekit), 0u);
    const std::string typekitFile = typekit.GetFullPath() + "/12345.otf";
    EXPECT_TRUE(A::IsTypekitFont(typekitFile));
    // The folder itself is not a font in it; only a path below it qualifies.
    EXPECT_FALSE(A::IsTypekitFont(typekit.GetFullPath()));
    EXPECT_FALSE(A::IsTypekitFont("/opt/f.otf"));

    // For a System add the path decides: the Typekit file gives Typekit, the DejaVu font gives
    // System and "/opt/f.otf" gives SystemUnknown. The other choices map straight to their own
    // location for the same "/opt" path. The value 42 is outside the named choices and yields
    // Invalid, still with a return of 0.
    const std::vector<std::tuple<EAddFontLocation, std::string, EFontLocationType>> cases = {
        {kAddFontLocation_InPlace, "/opt/f.otf", kLocationType_LeftInPlace},
        {kAddFontLocation_InPlaceTemp, "/opt/f.otf", kLocationType_LeftInPlaceTemporary},
        {kAddFontLocation_Vault, "/opt/f.otf", kLocationType_Vault},
        {kAddFontLocation_Google, "/opt/f.otf", kLocationType_Google},
        {kAddFontLocation_Typekit, "/opt/f.otf", kLocationType_Typekit},
        {kAddFontLocation_InPlaceCorrupt, "/opt/f.otf", kLocationType_LeftInPlaceCorrupt},
        {kAddFontLocation_System, "/opt/f.otf", kLocationType_SystemUnknown},
        {kAddFontLocation_System, typekitFile, kLocationType_Typekit},
        {kAddFontLocation_System, "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", kLocationType_System},
        {static_cast<EAddFontLocation>(42), "/opt/f.otf", kLocationType_Invalid},
    };
    for (const auto& c : cases)
    {
        EFontLocationType location = kLocationType_Cloud;
        ASSERT_EQ(A::GetFontLocation(std::get<0>(c), std::get<1>(c), location), 0u);
        EXPECT_EQ(location, std::get<2>(c)) << std::get<1>(c);
    }

    std::string name;
    // The set takes the last part of the path as its name, spaces included.
    ASSERT_EQ(A::GetSetNameFromPath("/home/u/Dropped Fonts", name), 0u);
    EXPECT_EQ(name, "Dropped Fonts");
    GSharedLogCapture log(GLogger::kLoggingLevel_None);
    EXPECT_NE(A::GetSetNameFromPath("", name), 0u);
}
