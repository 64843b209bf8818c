// Type-select: which keys it takes, bursts and their reset interval, and
// the row a burst selects.
#include <gtest/gtest.h>

#include "TableTypeSelector.h"

TEST(TypeSelect, KeysThatGoToTypeSelect)
{
    struct SCase
    {
        const char* name;
        std::string text;
        TUInt32 modifiers;
        bool taken;
    };
    const std::vector<SCase> cases = {
        {"a letter", "a", 0, true},
        {"with Shift", "A", TableTypeSelector::kModifier_Shift, true},
        {"with Alt", "å", TableTypeSelector::kModifier_Alt, true},
        {"with Ctrl (Command's place)", "a", TableTypeSelector::kModifier_Control, false},
        {"with Meta (Control)", "a", TableTypeSelector::kModifier_Meta, false},
        {"a space", " ", 0, true},
        {"Delete U+007F", "\x7f", 0, true},
        {"empty", "", 0, false},
        {"tab", "\t", 0, false},
        {"return", "\r", 0, false},
        {"an arrow key's function character", "\xef\x9c\x80", 0, false},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(c.taken, TableTypeSelector::useTypeSelectForKeyString(c.text, c.modifiers)) << c.name;
}

TEST(TypeSelect, BurstsSelectTheFirstSortedMatch)
{
    // With no rows there is nothing to select, so each key of the burst answers -1.
    TableTypeSelector empty;
    EXPECT_EQ(-1, empty.rowForNextCharacter("a", 1.0));
    EXPECT_EQ(-1, empty.rowForNextCharacter("b", 1.1));

    // A sole row is selected whatever is typed: "z" sorts after "Only" and "a" before it, and both
    // give row 0.
    TableTypeSelector single;
    single.setAllRowStrings({"Only"});
    EXPECT_EQ(0, single.rowForNextCharacter("z", 1.0));
    EXPECT_EQ(0, single.rowForNextCharacter("a", 5.0));

    // Rows in list order; sorted: Alpha(2) Beta(0) beta bold(3) Gamma(1) Straße(4)
    const std::vector<std::string> rows = {"Beta", "Gamma", "Alpha", "beta bold", "Straße"};
    struct SKey
    {
        std::string text;
        double time;
        TSInt64 row;
    };
    struct SCase
    {
        const char* name;
        std::vector<SKey> keys;
    };
    // The interval is inclusive: 10.75 - 10.0 is exactly 0.75 and still extends the burst, while
    // 0.76 starts afresh with "g". In the long case the keys add up to "beta ", which sorts after
    // "Beta", so the match moves on to "beta bold", row 3.
    const std::vector<SCase> cases = {
        {"the first keystroke starts a burst", {{"b", 0.5, 0}}},
        {"the whole first sorted name in another case", {{"ALPHA", 10.0, 2}}},
        {"a prefix goes on within 0.75 s", {{"b", 10.0, 0}, {"e", 10.75, 0}, {"t", 11.0, 0}, {"a ", 11.5, 3}}},
        {"0.76 s apart starts a new burst", {{"b", 10.0, 0}, {"g", 10.76, 1}}},
        {"past every string selects the last sorted row", {{"zzz", 10.0, 4}}},
        {"case folding makes ß equal to ss", {{"STRASSE", 10.0, 4}}},
        {"between strings selects the next", {{"c", 10.0, 1}}},
    };
    for (const SCase& c : cases)
    {
        // A new selector for each case keeps one case's burst out of the next, as most of them
        // start at 10.0.
        TableTypeSelector selector;
        selector.setAllRowStrings(rows);
        for (const SKey& key : c.keys)
            EXPECT_EQ(key.row, selector.rowForNextCharacter(key.text, key.time)) << c.name << " at " << key.text;
    }

    TableTypeSelector refilled;
    refilled.setAllRowStrings({"Apple", "Banana"});
    EXPECT_EQ(1, refilled.rowForNextCharacter("b", 1.0));
    // The new rows sort as Ba(1) Bz(0) Cherry(2). The answer is the row's index in the list as
    // given, so "Ba" is 1 although it sorts first.
    refilled.setAllRowStrings({"Bz", "Ba", "Cherry"});
    EXPECT_EQ(1, refilled.rowForNextCharacter("a", 1.2));

    // Strings equal once folded: the first such row is found, and past every
    // string the last one of the largest is selected, as a stable sort has them.
    TableTypeSelector equals;
    // Sorted stably this is Alpha(2) beta(1) BETA(3) zed(0) ZED(4). "b" and then "bETA" stop at
    // row 1, ahead of its equal in row 3; "zzz" at 5.0 is a new burst and ends on row 4.
    equals.setAllRowStrings({"zed", "beta", "Alpha", "BETA", "ZED"});
    EXPECT_EQ(1, equals.rowForNextCharacter("b", 1.0));
    EXPECT_EQ(1, equals.rowForNextCharacter("ETA", 1.2));
    EXPECT_EQ(4, equals.rowForNextCharacter("zzz", 5.0));
}
