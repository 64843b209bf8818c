// The analysis of fonts in classic Mac resource forks: a .dfont and a
// suitcase whose fork lies in its sidecar, whole and split into a work
// folder.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include "FmTestSandbox.h"
#include "GAppleDoubleStore.h"
#include "GShapeforgeAnalyzer.h"
#include "GShapeforgeKeys.h"
#include "SfAnalysis.h"
#include "SfMacFonts.h"
#include "SfTestFonts.h"

namespace
{
typedef GShapeforgeKeys K;

// Flattens the answer's two levels, files and then their faces, into one list in the answer's
// order, so that a test compares file, name, platform and order at once. An empty work asks for no
// split. A failed check is recorded and the walk goes on.
std::vector<std::pair<std::string, std::string>> Analyse(const std::string& path, const std::string& work)
{
    GKVTree reply;
    EXPECT_EQ(0u, SfAnalyse(path, work, reply));
    // (file, PostScript name and platform) of every face.
    std::vector<std::pair<std::string, std::string>> faces;
    const GValue* files = reply.GetValuePtrForKey(K::GetResultsKVTreeVector());
    // An answer without the results key gives an empty list, so the caller's comparison fails
    // instead of the test crashing on a null pointer.
    for (unsigned int f = 0; files && f < files->GetCount(); ++f)
    {
        GValue::TreePtr file;
        EXPECT_EQ(0u, files->GetKVTreeValuePtr(file, f));
        std::string name;
        (void)file->GetValuePtrForKey(K::GetFontFileName())->GetUTF8StringValue(name, 0);
        const GValue* list = file->GetValuePtrForKey(K::GetMetaDataName());
        for (unsigned int i = 0; list && i < list->GetCount(); ++i)
        {
            GValue::TreePtr face;
            EXPECT_EQ(0u, list->GetKVTreeValuePtr(face, i));
            std::string ps, platform;
            (void)face->GetValuePtrForKey(K::GetPostscriptName())->GetUTF8StringValue(ps, 0);
            (void)face->GetValuePtrForKey(K::GetPlatformName())->GetUTF8StringValue(platform, 0);
            faces.emplace_back(name, ps + "@" + platform);
        }
    }
    return faces;
}
}  // namespace

TEST(GSuitcaseReaderTest, DfontAndSidecarSuitcaseWholeAndSplit)
{
    // One fork serves both halves of the test, so the same two faces must come back in the same
    // order however the fork is stored.
    const std::vector<TByte> fork = SfMakeSfntFork(
        {SfReadFile(SfDejaVuFolder() + "DejaVuSans.ttf"), SfReadFile(SfDejaVuFolder() + "DejaVuSerif.ttf")});
    const std::string folder = FmTestMakeTempFolder("suitcase");
    const std::string dfont = folder + "/Pair.dfont";
    SfWriteFile(dfont, fork);
    // With no work folder both faces carry the path of the .dfont itself.
    EXPECT_EQ((std::vector<std::pair<std::string, std::string>>{{dfont, "DejaVuSans@mac"},
                                                                 {dfont, "DejaVuSerif@mac"}}),
              Analyse(dfont, ""));

    // A suitcase: no data, the fork in the sidecar.
    const std::string suitcase = folder + "/Pair";
    // The data file is empty, so any face found can only have come from the fork.
    SfWriteFile(suitcase, {});
    ASSERT_EQ(0u, GAppleDoubleStore::WriteResourceFork(GFileSystemSpec(suitcase), fork));
    const std::string work = FmTestMakeTempFolder("work");
    // Split files take the suitcase's name and an index from 0: the second face of Pair becomes
    // Pair-1.otf. The platform stays mac although the path is now that of a separate file.
    EXPECT_EQ((std::vector<std::pair<std::string, std::string>>{{work + "/Pair-0.otf", "DejaVuSans@mac"},
                                                                 {work + "/Pair-1.otf", "DejaVuSerif@mac"}}),
              Analyse(suitcase, work));
    // The answer only names the file; this shows that it was written.
    struct stat st = {};
    EXPECT_EQ(0, ::stat((work + "/Pair-1.otf").c_str(), &st));
}
