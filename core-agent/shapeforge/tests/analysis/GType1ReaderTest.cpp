// The analysis of a Type 1 program the test makes: alone, as a Windows pair
// (PFM beside its PFB) and with its outline file missing.

#include <gtest/gtest.h>

#include "CoreErrorCodes.h"
#include "FmTestSandbox.h"
#include "GShapeforgeAnalyzer.h"
#include "GShapeforgeKeys.h"
#include "SfAnalysis.h"
#include "SfTestFonts.h"
#include "SfType1Fonts.h"

namespace
{
typedef GShapeforgeKeys K;

// The first file tree of the analysis of path, and its first face.
void Analyse(const std::string& path, GKVTree& file, GKVTree& face)
{
    GKVTree reply;
    ASSERT_EQ(0u, SfAnalyse(path, "", reply));
    GValue::TreePtr tree;
    ASSERT_EQ(0u, reply.GetValuePtrForKey(K::GetResultsKVTreeVector())->GetKVTreeValuePtr(tree, 0));
    file = *tree;
    face = GKVTree();
    if (const GValue* faces = file.GetValuePtrForKey(K::GetMetaDataName()))
    {
        GValue::TreePtr first;
        ASSERT_EQ(0u, faces->GetKVTreeValuePtr(first, 0));
        face = *first;
    }
}
}  // namespace

TEST(GType1ReaderTest, AnalysisOfAProgramAPairAndAMissingOutline)
{
    const std::string folder = FmTestMakeTempFolder("type1");
    const std::string pfb = folder + "/TESTSB.pfb";
    SfWriteFile(pfb, SfMakeType1(SSfType1Spec()));
    GKVTree file, face;
    Analyse(pfb, file, face);
    EXPECT_EQ("", SfText(file, K::GetError()));
    EXPECT_EQ("PostScript", SfText(face, K::GetFontType()));
    EXPECT_EQ("TestSans-Bold", SfText(face, K::GetPostscriptName()));
    EXPECT_EQ("Test Sans", SfText(face, K::GetFamilyName()));
    EXPECT_EQ("win", SfText(face, K::GetPlatformName()));
    EXPECT_EQ("", SfText(face, K::GetError()));  // good: every glyph loads
    EXPECT_EQ("", SfText(face, K::GetPrinterName()));
    unsigned int seal = 0;
    ASSERT_EQ(0u, face.GetValuePtrForKey(K::GetGlyphSealChecksum())->GetULongValue(seal, 0));
    EXPECT_NE(0u, seal);

    // The metrics file names its outline file beside it.
    const std::string pfm = folder + "/TESTSB.PFM";
    SfWriteFile(pfm, SfMakePfm("TestSans-Bold"));
    Analyse(pfm, file, face);
    EXPECT_EQ(pfm, SfText(file, K::GetFontFileName()));
    EXPECT_EQ("TestSans-Bold", SfText(face, K::GetPostscriptName()));
    EXPECT_EQ(pfb, SfText(face, K::GetPrinterName()));
    EXPECT_EQ("win", SfText(face, K::GetPlatformName()));

    const std::string lonely = FmTestMakeTempFolder("pfm") + "/TESTSB.PFM";
    SfWriteFile(lonely, SfMakePfm("TestSans-Bold"));
    Analyse(lonely, file, face);
    EXPECT_EQ("printer_file_missing", SfText(face, K::GetError()));
    EXPECT_EQ("", SfText(face, K::GetPrinterName()));

    // A program whose glyph cannot load is measured, and damaged beyond
    // repair: the face stays, with its names.
    SSfType1Spec damaged;
    damaged.damagedSpace = true;
    const std::string broken = FmTestMakeTempFolder("broken") + "/TESTSB.pfb";
    SfWriteFile(broken, SfMakeType1(damaged));
    Analyse(broken, file, face);
    EXPECT_EQ("TestSans-Bold", SfText(face, K::GetPostscriptName()));
    EXPECT_EQ(K::GetCorruptCantRepair(), SfText(face, K::GetError()));
}
