#include <gtest/gtest.h>

#include "GOtherFamilyNames.h"

// What is kept of the names a font gives beside its family: a font read
// from outside may give any number of names of any length.
TEST(GOtherFamilyNamesTest, KeptNamesAreTheFontsOtherNamesWithinTheirBounds)
{
    const std::string longest(GOtherFamilyNames::kMaxNameBytes, 'n');
    std::vector<std::string> many;
    for (int i = 0; i < 20; ++i)
        many.push_back("Name " + std::to_string(i));
    const std::vector<std::string> firstEight(many.begin(), many.begin() + GOtherFamilyNames::kMaxNames);
    const struct
    {
        const char* label;
        std::string family;
        std::vector<std::string> given;
        std::vector<std::string> kept;
    } kCases[] = {
        {"a legacy name", "Latin Modern Mono Light", {"LM Mono Light 10"}, {"LM Mono Light 10"}},
        {"the family again, in another case", "Latin Modern Mono Light", {"LATIN MODERN MONO light"}, {}},
        {"repeats and empty names", "Family", {"Other", "", "other", "Other"}, {"Other"}},
        {"the longest name", "Family", {longest, longest + "n"}, {longest}},
        {"too many names", "Family", many, firstEight},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(GOtherFamilyNames::Kept(c.family, c.given), c.kept) << c.label;
    EXPECT_EQ(GOtherFamilyNames::PathBeside("/v/TressoryLumera.db"), "/v/TressoryLumera.familynames");
}
