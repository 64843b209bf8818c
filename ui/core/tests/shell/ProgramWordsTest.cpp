#include <gtest/gtest.h>

#include "ProgramWords.h"

namespace
{
// Words as a shell passes them: Qt's options with their values pass, the
// first other dash word is refused, the rest are files.
TEST(ProgramWordsTest, QtsOptionsPassAndAnyOtherDashWordIsRefused)
{
    struct SCase
    {
        std::vector<const char*> words;  // after the program
        std::vector<std::string> files;
        std::optional<std::string> refused;
    };
    const SCase cases[] = {
        {{}, {}, std::nullopt},
        {{"--bogus"}, {}, "--bogus"},
        {{"a.otf", "-x", "b.otf"}, {"a.otf"}, "-x"},
        {{"-"}, {}, "-"},
        // The value of an option is no file, even one that looks like an option.
        {{"-platform", "offscreen", "a.otf"}, {"a.otf"}, std::nullopt},
        {{"--platform", "xcb", "-style", "-reverse"}, {}, std::nullopt},
        {{"-style=fusion", "--stylesheet=my.qss", "-reverse", "a b.ttf"}, {"a b.ttf"}, std::nullopt},
        {{"-display", ":3", "-qwindowgeometry", "640x480+0+0", "-name", "x"}, {}, std::nullopt},
        // An option that takes no value does not take one after "=".
        {{"-reverse=1"}, {}, "-reverse=1"},
        // A value option without its value: Qt would not take it either.
        {{"a.otf", "-platform"}, {"a.otf"}, "-platform"},
        {{"-platformx"}, {}, "-platformx"},
        {{"---platform", "xcb"}, {}, "---platform"},
    };
    for (const SCase& c : cases)
    {
        std::vector<const char*> argv = {"TressoryLumera"};
        argv.insert(argv.end(), c.words.begin(), c.words.end());
        const ProgramWords::SWords words = ProgramWords::Read(int(argv.size()), argv.data());
        std::string trace;
        for (const char* word : c.words)
            trace += std::string(word) + " ";
        SCOPED_TRACE(trace);
        EXPECT_EQ(c.files, words.files);
        EXPECT_EQ(c.refused, words.refused);
    }
}
}  // namespace
