// Document font-usage lists: finding, removing and merging fonts.

#include <gtest/gtest.h>

#include <memory>

#include "CoreErrorCodes.h"
#include "DocumentUtilities.h"

namespace
{
// A list parsed from JSON text, freed with its records.
struct SList
{
    // The text has to parse: a failed EXPECT does not end the test, and Array() and Text() use
    // holder without a check.
    explicit SList(const char* text) : holder(JSONValue::Parse(text)) { EXPECT_NE(holder, nullptr) << text; }
    // Gives access to the records inside holder, so what a call does to this array shows up in
    // Text() afterwards.
    JSONArray& Array() { return holder->MutableArray(); }
    std::string Text() const { return holder->Stringify(); }
    std::unique_ptr<JSONValue> holder;
};

// The result refers into the parsed value, so the unique_ptr has to outlive each use of it.
const JSONObject& ObjectOf(const std::unique_ptr<JSONValue>& value)
{
    return value->AsObject();
}
}  // namespace

// Each row merges one font into a parsed list and compares the return code, the changed flag and
// the whole list as text, so an unwanted edit to a neighbouring record fails too.
TEST(DocumentUtilitiesTest, MergingOneFontFillsGapsAndReportsConflicts)
{
    struct SCase
    {
        const char* name;
        const char* destination;
        const char* font;
        uint32_t result;
        // Not the same as "the list differs": the row with a version conflict expects true
        // although its text stays as it was.
        bool changed;
        // Keys are written in ascending order, which is why a merged Family stands before
        // PostScriptName.
        const char* after;
    };
    // The lookup goes from the front and stops at a record without a name. With A, a nameless
    // record and C, a search for C ends at the second record, so another C is appended and the
    // list has four. On a version conflict the other keys are held back as well: Foundry X does
    // not arrive. Where a number counts as absent, the list's Version 7 gives way to "2" and the
    // font's Foundry 3 is not copied.
    const SCase cases[] = {
        {"an empty list gains a copy", "[]", "{\"PostScriptName\":\"A\"}", 0, true, "[{\"PostScriptName\":\"A\"}]"},
        {"a font without a name is appended", "[{\"PostScriptName\":\"A\"}]", "{\"Version\":\"1\"}", 0, true,
         "[{\"PostScriptName\":\"A\"},{\"Version\":\"1\"}]"},
        {"a record without a name hides the ones after it",
         "[{\"PostScriptName\":\"A\"},{\"Version\":\"1\"},{\"PostScriptName\":\"C\"}]", "{\"PostScriptName\":\"C\"}", 0,
         true,
         "[{\"PostScriptName\":\"A\"},{\"Version\":\"1\"},{\"PostScriptName\":\"C\"},{\"PostScriptName\":\"C\"}]"},
        {"the first of two equal names is merged into", "[{\"PostScriptName\":\"A\"},{\"PostScriptName\":\"A\"}]",
         "{\"PostScriptName\":\"A\",\"Family\":\"F\"}", 0, true,
         "[{\"Family\":\"F\",\"PostScriptName\":\"A\"},{\"PostScriptName\":\"A\"}]"},
        {"the same version changes nothing", "[{\"PostScriptName\":\"A\",\"Version\":\"1\"}]",
         "{\"PostScriptName\":\"A\",\"Version\":\"1\"}", 0, false, "[{\"PostScriptName\":\"A\",\"Version\":\"1\"}]"},
        {"another version conflicts and leaves the record", "[{\"PostScriptName\":\"A\",\"Version\":\"1\"}]",
         "{\"PostScriptName\":\"A\",\"Version\":\"2\",\"Foundry\":\"X\"}", CoreErrorCodes::kItemAlreadyExists, true,
         "[{\"PostScriptName\":\"A\",\"Version\":\"1\"}]"},
        {"only the list's own key names are merged", "[{\"PostScriptName\":\"A\"}]",
         "{\"PostScriptName\":\"A\",\"KerningChecksum\":\"1\",\"FontKind\":\"OpenType\",\"kFontKind\":\"OpenType\"}", 0,
         true, "[{\"PostScriptName\":\"A\",\"kFontKind\":\"OpenType\"}]"},
        {"a number counts as absent on both sides", "[{\"PostScriptName\":\"A\",\"Version\":7}]",
         "{\"PostScriptName\":\"A\",\"Version\":\"2\",\"Foundry\":3}", 0, true,
         "[{\"PostScriptName\":\"A\",\"Version\":\"2\"}]"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        SList destination(c.destination);
        std::unique_ptr<JSONValue> font(JSONValue::Parse(c.font));
        // Starts as false, so a true seen below was set by the call.
        bool changed = false;
        EXPECT_EQ(
            DocumentUtilities::GetSharedInstance().MergeFontIntoArray(ObjectOf(font), destination.Array(), changed),
            c.result);
        EXPECT_EQ(changed, c.changed);
        EXPECT_EQ(destination.Text(), c.after);
    }
}

TEST(DocumentUtilitiesTest, FindRemoveAndReplaceKeepTheListWhole)
{
    SList empty("[]");
    std::unique_ptr<JSONValue> font(JSONValue::Parse("{\"PostScriptName\":\"B\"}"));
    // Zero is a valid position, so finding kNotFoundIndex below proves that the call wrote its
    // output.
    uint64_t index = 0;
    EXPECT_EQ(FindFontInArray(ObjectOf(font), empty.Array(), index), 0u);
    EXPECT_EQ(index, DocumentUtilities::kNotFoundIndex);
    // A font that is not in the list is a success with kNotFoundIndex; a font without a name to
    // search for is an error.
    std::unique_ptr<JSONValue> nameless(JSONValue::Parse("{\"Version\":\"1\"}"));
    EXPECT_EQ(FindFontInArray(ObjectOf(nameless), empty.Array(), index), CoreErrorCodes::kNotFound);

    SList list("[{\"PostScriptName\":\"A\"},{\"PostScriptName\":\"B\"}]");
    EXPECT_EQ(FindFontInArray(ObjectOf(font), list.Array(), index), 0u);
    EXPECT_EQ(index, 1u);
    // Index 2 equals the length of the list, the first position out of range. Both calls must
    // refuse it before touching a record, which the text comparison after them confirms.
    EXPECT_EQ(DocumentUtilities::GetSharedInstance().RemoveFontFromArray(list.Array(), 2),
              CoreErrorCodes::kInvalidParam);
    EXPECT_EQ(DocumentUtilities::GetSharedInstance().ReplaceFontInArray(list.Array(), ObjectOf(nameless), 2),
              CoreErrorCodes::kInvalidParam);
    EXPECT_EQ(list.Text(), "[{\"PostScriptName\":\"A\"},{\"PostScriptName\":\"B\"}]");
    // Replacing first gives the nameless record and B; removing index 1 then leaves the nameless
    // record alone. The replacement needs no name.
    EXPECT_EQ(DocumentUtilities::GetSharedInstance().ReplaceFontInArray(list.Array(), ObjectOf(nameless), 0), 0u);
    EXPECT_EQ(DocumentUtilities::GetSharedInstance().RemoveFontFromArray(list.Array(), 1), 0u);
    EXPECT_EQ(list.Text(), "[{\"Version\":\"1\"}]");
}

// The conflict on A comes first in the source, yet B still gains its Family and C is still
// appended. The error code therefore does not mean that nothing was merged.
TEST(DocumentUtilitiesTest, MergingListsAppendsNewFontsAndReportsAConflictAfterTheWalk)
{
    SList source(
        "[{\"PostScriptName\":\"A\",\"Version\":\"2\"},{\"PostScriptName\":\"B\",\"Family\":\"F\"},"
        "{\"PostScriptName\":\"C\"}]");
    SList destination("[{\"PostScriptName\":\"B\"},{\"PostScriptName\":\"A\",\"Version\":\"1\"}]");
    EXPECT_EQ(DocumentUtilities::GetSharedInstance().MergeFontArrays(source.Array(), destination.Array()),
              CoreErrorCodes::kItemAlreadyExists);
    EXPECT_EQ(destination.Text(),
              "[{\"Family\":\"F\",\"PostScriptName\":\"B\"},{\"PostScriptName\":\"A\",\"Version\":\"1\"},"
              "{\"PostScriptName\":\"C\"}]");
    // The source stays as it was; into an empty list every record is copied,
    // and a list merged into itself stays as it was.
    SList empty("[]");
    EXPECT_EQ(DocumentUtilities::GetSharedInstance().MergeFontArrays(source.Array(), empty.Array()), 0u);
    EXPECT_EQ(empty.Text(), source.Text());
    // Source and destination are the same array here, so an append during the walk would lengthen
    // the list being walked. The copy made above in empty serves as the snapshot to compare with.
    EXPECT_EQ(DocumentUtilities::GetSharedInstance().MergeFontArrays(source.Array(), source.Array()), 0u);
    EXPECT_EQ(empty.Text(), source.Text());
}
