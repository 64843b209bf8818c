// Our PostScript readers on a Type 1 program the test makes, and on files
// that are none.

#include <gtest/gtest.h>

#include "CoreErrorCodes.h"
#include "GType1Font.h"
#include "SfTestFonts.h"
#include "SfType1Fonts.h"

TEST(GType1ReaderTest, ClearTextNamesKindsAndRefusals)
{
    SSfType1Spec spec;
    // The names expected below are those the default spec gives to the font the test makes.
    const std::vector<TByte> pfb = SfMakeType1(spec);
    SType1Face face;
    ASSERT_EQ(0u, GType1Reader::ReadFace(pfb.data(), pfb.size(), face));
    EXPECT_EQ(SType1Face::kKind_Type1, face.eKind);
    EXPECT_TRUE(face.bPfb);
    EXPECT_EQ("TestSans-Bold", face.strFontName);
    EXPECT_EQ("Test Sans Bold", face.strFullName);
    EXPECT_EQ("Test Sans", face.strFamilyName);
    EXPECT_EQ("001.000", face.strVersion);
    EXPECT_EQ("Copyright (c) Test Foundry", face.strNotice);
    EXPECT_EQ("Bold", face.strWeight);

    // One blend key in the clear text is enough to change the kind. A fresh face is used, so
    // nothing is left from the first read.
    spec.extra = "/BlendAxisTypes [/Weight] def\n";
    const std::vector<TByte> mm = SfMakeType1(spec);
    SType1Face master;
    ASSERT_EQ(0u, GType1Reader::ReadFace(mm.data(), mm.size(), master));
    EXPECT_EQ(SType1Face::kKind_MultipleMaster, master.eKind);

    // Not a PostScript program; a segment longer than the file; no name.
    const std::vector<TByte> dejavu = SfReadFile(SfDejaVuFolder() + "DejaVuSans.ttf");
    SType1Face other;
    EXPECT_EQ(CoreErrorCodes::kNotSupported, GType1Reader::ReadFace(dejavu.data(), dejavu.size(), other));
    // The cut keeps the segment header, so the bytes still pass as a PFB, but the stated length is
    // more than the 94 bytes left after it. That gives kError, not kNotSupported.
    std::vector<TByte> cut(pfb.begin(), pfb.begin() + 100);
    EXPECT_EQ(CoreErrorCodes::kError, GType1Reader::ReadFace(cut.data(), cut.size(), other));
    // The first line is accepted, but a full name does not stand in for the missing FontName.
    const std::string nameless = "%!PS-AdobeFont-1.0\n/FullName (x) def\ncurrentfile eexec\n";
    EXPECT_EQ(CoreErrorCodes::kError,
              GType1Reader::ReadFace(reinterpret_cast<const TByte*>(nameless.data()), nameless.size(), other));

    const std::vector<TByte> pfm = SfMakePfm("TestSans-Bold");
    std::string name;
    EXPECT_EQ(0u, GType1Reader::ReadPfmPostScriptName(pfm.data(), pfm.size(), name));
    EXPECT_EQ("TestSans-Bold", name);
    // A PFB starts with 0x80, where a PFM must start with 00 01.
    EXPECT_EQ(CoreErrorCodes::kNotSupported, GType1Reader::ReadPfmPostScriptName(pfb.data(), pfb.size(), name));
}
