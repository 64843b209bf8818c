/*
 * Writes a renamed copy of a bold system font and reads it back twice, once with GSfntReader for
 * the names and table checksums and once through GFont for the family name and a glyph. A second
 * test hands RenameFamily byte buffers it has to turn down and checks that the output buffer stays
 * empty.
 */
#include "GSfntRenamer.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "CoreErrorCodes.h"
#include "GFile.h"
#include "GFileSystemSpec.h"
#include "GFont.h"
#include "GSfntFont.h"

namespace
{
const char* const kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
}

TEST(GSfntRenamerTest, CopyCarriesTheNewNamesAndValidChecksums)
{
    const std::string target = std::string(getenv("TMPDIR")) + "/renamed.ttf";
    ASSERT_EQ(0u, GSfntRenamer::WriteRenamedCopy(kDejaVu, "Design 42", "Design42-Bold", target));

    std::vector<TByte> bytes;
    ASSERT_EQ(0u, GFile::Read(GFileSystemSpec(target), bytes));
    std::vector<TUInt32> offsets;
    bool collection = true;
    ASSERT_EQ(0u, GSfntReader::GetFaceOffsets(bytes.data(), bytes.size(), offsets, collection));
    SSfntFace face;
    ASSERT_EQ(0u, GSfntReader::ReadFace(bytes.data(), bytes.size(), offsets[0], face));
    EXPECT_EQ("Design 42", face.strFamily);
    // The full name is built from the new family and the kept subfamily: "Design 42" and "Bold".
    EXPECT_EQ("Design 42 Bold", face.strFullName);
    EXPECT_EQ("Design42-Bold", face.strPostScriptName);
    EXPECT_EQ("Bold", face.strSubfamily);
    EXPECT_TRUE(GSfntReader::TableChecksumsMatch(bytes.data(), bytes.size(), face));

    // FreeType reads the copy as the renamed family.
    boost::shared_ptr<GFont> font;
    ASSERT_EQ(0u, GFont::CreateFromFile(target, 0, 12, font));
    EXPECT_EQ("Design 42", font->GetFamilyName());
    EXPECT_TRUE(font->HasGlyph('A'));
}

TEST(GSfntRenamerTest, OnlySingleSfntFontsAreRenamed)
{
    std::vector<TByte> renamed;
    // Twelve bytes, as long as an sfnt offset table, but opening with a PostScript signature.
    const std::vector<TByte> notAFont{'%', '!', 'P', 'S', 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(CoreErrorCodes::kNotSupported, GSfntRenamer::RenameFamily(notAFont, "A", "A", renamed));
    // A collection header with one face.
    std::vector<TByte> ttc{'t', 't', 'c', 'f', 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 16};
    // The header gives its one face the offset 16, which is also the buffer's size, so the face
    // would start where the data ends.
    EXPECT_NE(0u, GSfntRenamer::RenameFamily(ttc, "A", "A", renamed));
    std::vector<TByte> font;
    ASSERT_EQ(0u, GFile::Read(GFileSystemSpec(kDejaVu), font));
    EXPECT_EQ(CoreErrorCodes::kInvalidParam, GSfntRenamer::RenameFamily(font, "", "A", renamed));
    // Cut short: damaged, never a crash.
    font.resize(font.size() / 3);
    EXPECT_NE(0u, GSfntRenamer::RenameFamily(font, "A", "A", renamed));
    // No call above succeeded, so an empty buffer shows that a failure leaves no partial font
    // behind.
    EXPECT_TRUE(renamed.empty());
}
