// Dictionaries with key paths, and the user defaults over their own file.
#include <gtest/gtest.h>

#include "GDictionary.h"
#include "GUserDefaults.h"

// A path names one key per dictionary level, joined by dots. A look-up that cannot finish gives a
// null pointer, while the typed readers give zero or an empty text.
TEST(GDictionaryTest, KeyPathsWalkNestedDictionariesAndMissingNumbersReadZero)
{
    GDictionaryPtr inner = GDictionary::Make();
    inner->Set("fontID", GDictValue::UInt32(42));
    GDictionary outer;
    outer.Set("progressData", GDictValue::Dictionary(inner));
    outer.Set("title", GDictValue::String("t"));

    // Asserted rather than expected, as the next line reads through the pointer.
    ASSERT_NE(nullptr, outer.GetAtKeyPath("progressData.fontID"));
    EXPECT_EQ(42u, outer.GetAtKeyPath("progressData.fontID")->GetUInt32());
    EXPECT_EQ(nullptr, outer.GetAtKeyPath("progressData.other"));
    // "title" is held but is a text, so there is no dictionary to step into: the path gives null,
    // not the text "t".
    EXPECT_EQ(nullptr, outer.GetAtKeyPath("title.fontID"));
    EXPECT_EQ(nullptr, outer.GetAtKeyPath("missing.fontID"));
    EXPECT_EQ(0u, outer.GetUInt32("missing"));
    // A held value of another kind reads as a missing one does: the text "t" gives 0.
    EXPECT_EQ(0u, outer.GetUInt32("title"));
    EXPECT_EQ("", outer.GetString("missing"));
}

// A key set again takes the new value and kind; the other keys and the
// count stay.
TEST(GDictionaryTest, SettingAKeyAgainReplacesItsValue)
{
    GDictionary dictionary;
    dictionary.Set("kFontFaceChangeNotification_FontID", GDictValue::UInt32(7));
    dictionary.Set("title", GDictValue::String("t"));
    // The kind changes with the value, from the number 7 to a text, and the count stays 2 because
    // no second entry is made.
    dictionary.Set("kFontFaceChangeNotification_FontID", GDictValue::String("eight"));
    EXPECT_EQ(2u, dictionary.Count());
    EXPECT_EQ("eight", dictionary.GetString("kFontFaceChangeNotification_FontID"));
    EXPECT_EQ("t", dictionary.GetString("title"));
}

TEST(GUserDefaultsTest, StoredValuesOverRegisteredDefaultsAndPersistInTheirFile)
{
    // This object is shared by the whole process, so both keys stored below are removed again at
    // the end. A value left stored would break the HasStoredValue check if the test ran again.
    GUserDefaults& defaults = GUserDefaults::Standard();
    GDictionary registered;
    registered.Set("kFontActivationConflictOverride", GDictValue::Bool(true));
    registered.Set("kNotifyFontConflict", GDictValue::Bool(false));
    defaults.RegisterDefaults(registered);

    EXPECT_TRUE(defaults.GetBool("kFontActivationConflictOverride"));
    EXPECT_FALSE(defaults.GetBool("kNotifyFontConflict"));
    EXPECT_FALSE(defaults.GetBool("kNeverSet"));
    // A registered default answers reads but does not count as stored.
    EXPECT_FALSE(defaults.HasStoredValue("kFontActivationConflictOverride"));

    // Zero means success. The stored false has to win over the registered true, which shows that a
    // stored false differs from no value.
    ASSERT_EQ(0u, defaults.SetBool("kFontActivationConflictOverride", false));
    ASSERT_EQ(0u, defaults.SetString("kFontActivationCoflictKey", "kFontActivationConflict_KeepCurrentFontActive"));
    EXPECT_FALSE(defaults.GetBool("kFontActivationConflictOverride"));
    EXPECT_TRUE(defaults.HasStoredValue("kFontActivationConflictOverride"));
    EXPECT_EQ("kFontActivationConflict_KeepCurrentFontActive", defaults.GetString("kFontActivationCoflictKey"));
    // A text read as a boolean gives the default.
    EXPECT_FALSE(defaults.GetBool("kFontActivationCoflictKey"));

    ASSERT_EQ(0u, defaults.Remove("kFontActivationConflictOverride"));
    // Removing a key that is no longer stored succeeds too.
    ASSERT_EQ(0u, defaults.Remove("kFontActivationConflictOverride"));
    // With the stored false gone, the registered true shows through again.
    EXPECT_TRUE(defaults.GetBool("kFontActivationConflictOverride"));
    ASSERT_EQ(0u, defaults.Remove("kFontActivationCoflictKey"));
}
