#include "GSfntFaceBytes.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "CoreErrorCodes.h"
#include "GSfntFont.h"
#include "SfTestFonts.h"

namespace
{
// The faces of bytes, by their PostScript names, and whether they are a collection.
std::vector<std::string> FaceNames(const std::vector<TByte>& bytes, bool& collection)
{
    std::vector<TUInt32> offsets;
    std::vector<std::string> names;
    if (GSfntReader::GetFaceOffsets(bytes.data(), bytes.size(), offsets, collection) != 0)
        return names;
    for (const TUInt32 offset : offsets)
    {
        SSfntFace face;
        if (GSfntReader::ReadFace(bytes.data(), bytes.size(), offset, face) != 0 ||
            !GSfntReader::TableChecksumsMatch(bytes.data(), bytes.size(), face))
            return {};
        names.push_back(face.strPostScriptName);
    }
    return names;
}
}  // namespace

// A page given a collection takes its first face: each face of a collection
// comes out as a font of its own, and a file of one face as it stands.
TEST(GSfntFaceBytesTest, EachFaceOfACollectionComesOutAloneAndOtherFilesAsTheyStand)
{
    const std::string folder = std::string(std::getenv("TMPDIR"));
    const std::vector<TByte> sans = SfReadFile(SfDejaVuFolder() + "/DejaVuSans.ttf");
    const std::vector<TByte> serif = SfReadFile(SfDejaVuFolder() + "/DejaVuSerif-Bold.ttf");
    ASSERT_FALSE(sans.empty());
    ASSERT_FALSE(serif.empty());
    const std::string ttc = folder + "/pair.ttc", ttf = folder + "/DejaVuSans.ttf", text = folder + "/notes.txt";
    SfWriteFile(ttc, SfMakeCollection({sans, serif}));
    SfWriteFile(ttf, sans);
    SfWriteFile(text, std::vector<TByte>{'n', 'o', ' ', 'f', 'o', 'n', 't'});
    EXPECT_TRUE(GSfntFaceBytes::IsCollection(ttc));
    EXPECT_FALSE(GSfntFaceBytes::IsCollection(ttf));
    EXPECT_FALSE(GSfntFaceBytes::IsCollection(folder + "/none.ttc"));

    const struct
    {
        std::string path, postScriptName;
        TUInt32 code;
        std::string face;  // the single face that comes out; "" for the file as it stands
    } cases[] = {
        {ttc, "DejaVuSerif-Bold", 0, "DejaVuSerif-Bold"},
        {ttc, "DejaVuSans", 0, "DejaVuSans"},
        {ttc, "", 0, "DejaVuSans"},
        {ttc, "DejaVuSans-Oblique", CoreErrorCodes::kNotFound, ""},
        {ttf, "DejaVuSans", 0, ""},
        {ttf, "AnotherName", 0, ""},
        {text, "DejaVuSans", 0, ""},
        {folder + "/none.ttf", "DejaVuSans", CoreErrorCodes::kNotFound, ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.path + " " + c.postScriptName);
        std::vector<TByte> bytes = {1};
        ASSERT_EQ(c.code, GSfntFaceBytes::Read(c.path, c.postScriptName, 1u << 30, bytes));
        if (c.code != 0)
        {
            EXPECT_TRUE(bytes.empty());
            continue;
        }
        if (c.face.empty())
        {
            EXPECT_EQ(SfReadFile(c.path), bytes);
            continue;
        }
        bool collection = true;
        EXPECT_EQ(std::vector<std::string>{c.face}, FaceNames(bytes, collection));
        EXPECT_FALSE(collection);
    }
    std::vector<TByte> bytes;
    EXPECT_EQ(CoreErrorCodes::kIndexOutOfRange, GSfntFaceBytes::Read(ttc, "DejaVuSans", sans.size(), bytes));
    EXPECT_TRUE(bytes.empty());
}
