// A collection analysed into a work folder: each face becomes a file of its
// own, with exactly the bytes of the single-face sfnt our reader writes for it
// (tables, padding, checksums and head's adjustment), whatever the order the
// faces' files were written in.

#include <gtest/gtest.h>

#include "FmTestSandbox.h"
#include "GSfntFont.h"
#include "SfAnalysis.h"
#include "SfTestFonts.h"

namespace
{
typedef GShapeforgeKeys K;

// The files the reply names, in its order.
std::vector<std::string> ReportedFiles(const GKVTree& reply)
{
    std::vector<std::string> paths;
    const GValue* files = reply.GetValuePtrForKey(K::GetResultsKVTreeVector());
    for (unsigned int f = 0; files && f < files->GetCount(); ++f)
    {
        GValue::TreePtr file;
        EXPECT_EQ(0u, files->GetKVTreeValuePtr(file, f));
        paths.push_back(SfText(*file, K::GetFontFileName()));
    }
    return paths;
}
}  // namespace

TEST(GCollectionSplitTest, EachFaceIsWrittenAsTheSingleFaceSfntOfItsTables)
{
    const std::vector<TByte> sans = SfReadFile(SfDejaVuFolder() + "DejaVuSans.ttf");
    const std::vector<TByte> serif = SfReadFile(SfDejaVuFolder() + "DejaVuSerif.ttf");
    const std::vector<TByte> mono = SfReadFile(SfDejaVuFolder() + "DejaVuSansMono.ttf");
    const struct
    {
        const char* name;
        std::vector<TByte> bytes;
    } kCases[] = {
        {"Own.ttc", SfMakeCollection({sans, serif, mono, sans, serif})},
        {"Shared.ttc", SfMakeSharedTablesCollection(sans)},
    };
    const std::string folder = FmTestMakeTempFolder("split");
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        const std::string path = folder + "/" + c.name;
        SfWriteFile(path, c.bytes);
        const std::string work = FmTestMakeTempFolder("splitwork");
        GKVTree reply;
        ASSERT_EQ(0u, SfAnalyse(path, work, reply));

        std::vector<TUInt32> offsets;
        bool bCollection = false;
        ASSERT_EQ(0u, GSfntReader::GetFaceOffsets(c.bytes.data(), c.bytes.size(), offsets, bCollection));
        const std::vector<std::string> files = ReportedFiles(reply);
        ASSERT_EQ(offsets.size(), files.size());
        const std::string base = std::string(c.name).substr(0, std::string(c.name).rfind('.'));
        for (TUInt32 i = 0; i < offsets.size(); ++i)
        {
            EXPECT_EQ(0u, files[i].find(work + "/" + base + "-" + std::to_string(i) + ".")) << files[i];
            SSfntFace face;
            ASSERT_EQ(0u, GSfntReader::ReadFace(c.bytes.data(), c.bytes.size(), offsets[i], face));
            std::vector<TByte> single;
            ASSERT_EQ(0u, GSfntReader::WriteFace(c.bytes.data(), c.bytes.size(), face, single));
            EXPECT_TRUE(single == SfReadFile(files[i])) << files[i];
        }
    }
}
