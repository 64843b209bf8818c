// Writer's graphic objects told by their frames' places in the XML: names
// repeat there, and Writer renames a repeated or missing one; a place is
// trusted only where the names Writer must have kept agree with it.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LOWriterFrameMatch.h"

namespace
{
LOPackageFrame Graphic(const std::string& name)
{
    return {name, true, false};
}
LOPackageFrame Box(const std::string& name)
{
    return {name, false, false};
}
LOPackageFrame InGroup(const std::string& name)
{
    return {name, true, true};
}
}  // namespace

TEST(LOWriterFrameMatch, TellsEachFrameByItsPlaceWhereTheNamesWriterKeptAgree)
{
    const struct
    {
        const char* name;
        std::vector<LOPackageFrame> frames;
        std::vector<std::string> objects;  // in the order Writer made them
        std::vector<int> expected;
    } kCases[] = {
        {"names told apart", {Graphic("a"), Graphic("b")}, {"a", "b"}, {0, 1}},
        {"a repeated name renamed", {Graphic("Pic"), Graphic("Pic")}, {"Pic", "Image1"}, {0, 1}},
        {"a header's frame first, the body's of its name after",
         {Graphic("Pic"), Graphic("Pic"), Graphic("Pic1")},
         {"Pic", "Image1", "Pic1"},
         {0, 1, 2}},
        {"unnamed frames and a text box of a graphic's name",
         {Graphic(""), Box("Pic"), Graphic("Pic"), Graphic("")},
         {"Image1", "Image2", "Image3"},
         {0, -1, 1, 2}},
        {"a frame named as a name Writer made up before it",
         {Graphic(""), Graphic("Image1")},
         {"Image1", "Image2"},
         {0, 1}},
        {"a group's picture is a shape, not a frame", {InGroup("Pic"), Graphic("Pic")}, {"Pic"}, {-1, 0}},
        // The places disagree: the names are trusted where none was made up.
        {"an object the XML does not show, names told apart", {Graphic("a"), Graphic("b")}, {"b", "x", "a"}, {-1, -1}},
        {"the order reversed, names told apart", {Graphic("a"), Graphic("b")}, {"b", "a"}, {1, 0}},
        {"one object fewer, names told apart", {Graphic("a"), Graphic("b")}, {"b"}, {-1, 0}},
        {"the order reversed, a name repeated", {Graphic("Pic"), Graphic("Pic")}, {"Image1", "Pic"}, {-1, -1}},
        {"one object fewer, a name repeated", {Graphic("Pic"), Graphic("Pic")}, {"Pic"}, {-1, -1}},
        {"a kept name where another stands", {Graphic("a"), Graphic("b")}, {"a", "c"}, {-1, -1}},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(c.expected, LOWriterFrameMatch::Match(c.frames, c.objects)) << c.name;
}
