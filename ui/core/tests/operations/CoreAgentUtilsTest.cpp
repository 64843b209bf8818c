// Progress texts and the conversion of task records into dictionaries.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "CoreAgentUtils.h"
#include "GErrorInfo.h"
#include "GKVTree.h"
#include "GProgressInfo.h"
#include "GValue.h"
#include "UiTestSupport.h"

namespace
{
// Gives the ProgressStrings table two entries. Keys outside these two have no translation, which
// is what the tests of the fallback rely on.
class CoreAgentUtilsTest : public UiServicesTest
{
protected:
    void SetUp() override
    {
        UiServicesTest::SetUp();
        mStrings->Set("ProgressStrings", "ProgressTitle_ActivatingFonts", "Activating fonts");
        mStrings->Set("ProgressStrings", "ProgressMsg_ActivatingFont", "Activating font");
    }
};

// The converted value of a one-key tree.
const GDictValue* Converted(const GValue& value, GDictionaryPtr& holder)
{
    GKVTree tree;
    tree.SetValueForKey(value, "key");
    // The returned pointer points into this dictionary, so the caller's holder must outlive its
    // use. It is null when the conversion left the key out.
    holder = CoreAgentUtils::dictionaryWithGKVTree(tree);
    return holder->Get("key");
}

// The explicit length of 4 covers c, a, f and the byte C3. That byte opens a two-byte UTF-8
// sequence whose second byte never comes, so the string is not valid UTF-8.
const std::string kBadUTF8 = std::string("caf\xC3", 4);
}  // namespace

TEST_F(CoreAgentUtilsTest, EachValueTypeConvertsWithOneAndWithSeveralItems)
{
    using K = GDictValue;
    struct SCase
    {
        const char* name;
        GValue value;
        // A default-made value, of kind none, means that the key must be missing from the
        // dictionary.
        K expected;
    };
    const std::vector<unsigned int> three = {1, 2, 3};
    // One item converts to a plain value and several to an array, with width and sign kept:
    // 4000000000 is above the signed 32-bit maximum of 2147483647 and must stay unsigned. A list
    // of bools is the exception and gives its first item, so {false, true} becomes false. An empty
    // list gives an empty array, not a missing key. A bad string is skipped inside a list, but
    // alone it takes its key with it.
    const std::vector<SCase> cases = {
        {"bool one", GValue(true), K::Bool(true)},
        {"bool several: the first", GValue(std::vector<bool>{false, true}), K::Bool(false)},
        {"signed 8-bit one", GValue(static_cast<char>(-5)), K::Int8(-5)},
        {"unsigned 8-bit one", GValue(static_cast<unsigned char>(200)), K::UInt8(200)},
        {"signed 16-bit one", GValue(static_cast<short>(-300)), K::Int16(-300)},
        {"signed 16-bit several", GValue(std::vector<short>{-1, 2}), K::Array({K::Int16(-1), K::Int16(2)})},
        {"signed 32-bit one, sign kept", GValue(-70000), K::Int32(-70000)},
        {"signed 32-bit several", GValue(std::vector<int>{-1, 7}), K::Array({K::Int32(-1), K::Int32(7)})},
        {"unsigned 32-bit one", GValue(4000000000u), K::UInt32(4000000000u)},
        {"unsigned 32-bit three", GValue(three), K::Array({K::UInt32(1), K::UInt32(2), K::UInt32(3)})},
        // An add that added nothing answers an empty list of font ids.
        {"unsigned 32-bit none", GValue(std::vector<unsigned int>()), K::Array({})},
        {"string none", GValue(std::vector<std::string>()), K::Array({})},
        {"unsigned 64-bit one", GValue(static_cast<unsigned long long>(1) << 40), K::UInt64(1ull << 40)},
        {"unsigned 64-bit several", GValue(std::vector<unsigned long long>{5, 6}),
         K::Array({K::UInt64(5), K::UInt64(6)})},
        {"double one", GValue(2.5), K::Double(2.5)},
        {"double several", GValue(std::vector<double>{0.5, 1.5}), K::Array({K::Double(0.5), K::Double(1.5)})},
        {"string one, not ASCII", GValue(std::string("Schrift \xC3\xBC")), K::String("Schrift \xC3\xBC")},
        {"string several", GValue(std::vector<std::string>{"a", "b"}), K::Array({K::String("a"), K::String("b")})},
        {"string several, the bad item skipped", GValue(std::vector<std::string>{"a", kBadUTF8, "c"}),
         K::Array({K::String("a"), K::String("c")})},
        {"string one, not UTF-8: left out", GValue(kBadUTF8), K()},
    };
    for (const SCase& c : cases)
    {
        // Declared inside the loop so that it lives as long as the pointer taken from it in the
        // same round.
        GDictionaryPtr holder;
        const GDictValue* value = Converted(c.value, holder);
        if (c.expected.GetKind() == GDictValue::kKind_None)
        {
            EXPECT_EQ(nullptr, value) << c.name;
            continue;
        }
        // Ends the test on a missing key, since the next line reads through the pointer.
        ASSERT_NE(nullptr, value) << c.name;
        EXPECT_TRUE(c.expected == *value) << c.name << ": kind " << value->GetKind();
    }
}

TEST_F(CoreAgentUtilsTest, NestedTreesBecomeNestedDictionariesAndBadKeysAreLeftOut)
{
    // The tree is built from the innermost part outwards. Each part is complete before it is
    // wrapped in a GValue, so the result does not depend on whether wrapping copies it.
    GKVTree inner;
    inner.SetValueForKey(GValue(7u), "fontID");
    GKVTree deeper;
    deeper.SetValueForKey(GValue(std::string("x")), "leaf");
    inner.SetValueForKey(GValue(deeper), "deeper");
    GKVTree tree;
    tree.SetValueForKey(GValue(inner), "data");
    tree.SetValueForKey(GValue(1u), "cl\xC3\xA9");  // a key that is not ASCII
    tree.SetValueForKey(GValue(2u), "plain");

    const GDictionaryPtr dictionary = CoreAgentUtils::dictionaryWithGKVTree(tree);
    // The full key list shows two things at once: the key with a non-ASCII letter is gone, and its
    // neighbour added after it is still there.
    EXPECT_EQ((std::vector<std::string>{"data", "plain"}), dictionary->GetKeys());
    // A dot in the path steps into the next dictionary, so data.deeper.leaf passes through two
    // nested trees before it reaches the string.
    ASSERT_NE(nullptr, dictionary->GetAtKeyPath("data.fontID"));
    EXPECT_EQ(7u, dictionary->GetAtKeyPath("data.fontID")->GetUInt32());
    ASSERT_NE(nullptr, dictionary->GetAtKeyPath("data.deeper.leaf"));
    EXPECT_EQ("x", *dictionary->GetAtKeyPath("data.deeper.leaf")->GetString());
}

TEST_F(CoreAgentUtilsTest, ProgressRecordsTakeTheirTextsFromTheProgressTable)
{
    struct SCase
    {
        const char* title;
        const char* expected;
    };
    // Only the first title has an entry in the table. The others come back unchanged, whether they
    // are a known key, free text or empty.
    const SCase cases[] = {
        {"ProgressTitle_ActivatingFonts", "Activating fonts"},
        // A key of the table without a translation shows as itself.
        {"ProgressTitle_ExportDownloading", "ProgressTitle_ExportDownloading"},
        {"Copying 3 files", "Copying 3 files"},
        {"", ""},
    };
    for (const SCase& c : cases)
    {
        GProgressInfo progress;
        // Three different numbers, so that initial, current and maximum value cannot be swapped
        // unnoticed.
        progress.SetMinimum(1);
        progress.SetValue(2);
        progress.SetMaximum(3);
        progress.SetIndeterminate(false);
        progress.SetTitle(c.title);
        progress.SetMessage("ProgressMsg_ActivatingFont");
        GKVTree data;
        data.SetValueForKey(GValue(9u), "fontID");
        progress.SetData(data);
        const GDictionaryPtr d = CoreAgentUtils::dictionaryWithGProgressInfo(progress);
        EXPECT_EQ(c.expected, d->GetString("progressTitleKey")) << c.title;
        // An empty title must still put its key into the dictionary, so presence is checked apart
        // from the text.
        EXPECT_TRUE(d->Contains("progressTitleKey")) << c.title;
        EXPECT_EQ("Activating font", d->GetString("progressMessageKey"));
        EXPECT_TRUE(GDictValue::UInt32(1) == *d->Get("progressInitialKey"));
        EXPECT_TRUE(GDictValue::UInt32(2) == *d->Get("progressValueKey"));
        EXPECT_TRUE(GDictValue::UInt32(3) == *d->Get("progressMaximumKey"));
        EXPECT_TRUE(GDictValue::Bool(false) == *d->Get("progressIndeterminateKey"));
        EXPECT_EQ(9u, d->GetAtKeyPath(CoreAgentUtils::buildKeyPath("progressData", "fontID"))->GetUInt32());
    }

    // Missing parts leave their keys out; a title that is not UTF-8 too.
    GProgressInfo sparse;
    // Nothing else is set on this record. The count of 0 therefore shows that unset numbers,
    // message and data add no keys, and that the unreadable title is dropped rather than stored
    // empty.
    sparse.SetTitle(kBadUTF8);
    EXPECT_EQ(0u, CoreAgentUtils::dictionaryWithGProgressInfo(sparse)->Count());
}

// The program's English translation has a text for every progress key the
// agent sends: a key without one shows to the user as the key itself.
TEST_F(CoreAgentUtilsTest, EveryProgressKeyHasAnEnglishText)
{
    // The included list expands into the array's initialisers, so a key added there is covered by
    // this test without a change here.
    const char* const keys[] = {
#include "CoreAgentProgressKeys.def"
    };
    // The English texts are loaded first, then the misses noted so far are thrown away. What is
    // taken at the end comes from the loop alone.
    mStrings->LoadEnglish();
    (void)mStrings->TakeMissing();
    for (const char* key : keys)
    {
        // A key outside the table would be treated as free text, and its lookup below would say
        // nothing about the translation.
        ASSERT_TRUE(CoreAgentUtils::isProgressKey(key)) << key;
        EXPECT_FALSE(CoreAgentUtils::localizedStringFromCAProgressKey(key).empty()) << key;
    }
    // A key shown as itself is not empty and would pass the check in the loop. The set of misses
    // catches it, and comparing with an empty set prints the keys concerned.
    EXPECT_EQ(std::set<std::string>{}, mStrings->TakeMissing());
}

TEST_F(CoreAgentUtilsTest, ErrorRecordsCarryTheAgentCodeOnlyWhenTheirDataHoldsIt)
{
    GErrorInfo error;
    error.SetErrorCode("fault.error.GFile::kOpenFailed");
    // The literal is split after the escape on purpose. A hex escape takes in as many hex digits
    // as follow, and the f of the next word is one, so unsplit it would swallow both letters f.
    error.SetErrorDescription(
        "Die Datei \xC3\xB6"
        "ffnet nicht");
    GKVTree data;
    data.SetValueForKey(GValue(0x0600400Au), "TModuleErrorCode");
    data.SetValueForKey(GValue(std::string("GOrchidraFontManager::kNoFontsToScanForCorruption")), "ErrorCodeName");
    error.SetErrorData(data);
    const GDictionaryPtr d = CoreAgentUtils::dictionaryWithGErrorInfo(error);
    EXPECT_EQ("fault.error.GFile::kOpenFailed", d->GetString("errorCodeStrKey"));
    // The code was set only inside the data, under TModuleErrorCode. The conversion lifts it to
    // the top level, where callers can read it without knowing the data's layout.
    EXPECT_EQ(0x0600400Au, d->GetUInt32("errorCodeTModuleErrorCodeKey"));
    EXPECT_EQ(
        "Die Datei \xC3\xB6"
        "ffnet nicht",
        d->GetString("errorCodeDescriptionStrKey"));
    EXPECT_EQ("GOrchidraFontManager::kNoFontsToScanForCorruption",
              *d->GetAtKeyPath("errorCodeDataDictKey.ErrorCodeName")->GetString());

    // No description is set and the data holds no code. Both keys must then be missing, not empty
    // or zero, while the data itself is still passed on.
    GErrorInfo withoutCode;
    withoutCode.SetErrorCode("success.ok");
    GKVTree other;
    other.SetValueForKey(GValue(3u), "added");
    withoutCode.SetErrorData(other);
    const GDictionaryPtr e = CoreAgentUtils::dictionaryWithGErrorInfo(withoutCode);
    EXPECT_FALSE(e->Contains("errorCodeTModuleErrorCodeKey"));
    EXPECT_FALSE(e->Contains("errorCodeDescriptionStrKey"));
    EXPECT_TRUE(e->Contains("errorCodeDataDictKey"));
}

TEST_F(CoreAgentUtilsTest, TheTableHoldsEveryProgressKeyTheSdkSends)
{
    // These three keys are put in by hand, next to the ones the included lists add. A set is used
    // so that a text named in several lists is checked once.
    std::set<std::string> sent = {"setID", "kOperationBlocked", "kOperationResumed"};
// Each entry of the included lists becomes one insert of its text, and the getter's name is
// ignored. The macro is removed again afterwards so that it cannot affect later code.
#define FM_PROGRESS_TEXT(getter, text) sent.insert(text);
#include "GFontManagerProgressTexts.def"
#include "GLibraryProgressTexts.def"
#include "GWorkgroupProgressTexts.def"
#undef FM_PROGRESS_TEXT
    size_t progressKeys = 0;
    for (const std::string& key : sent)
    {
        // rfind with position 0 can match only at the start of the string, so it works as a prefix
        // test without searching the rest.
        const bool isProgressKey = key.rfind("Progress", 0) == 0 || key.rfind("GetProgress", 0) == 0 ||
                                   key == "setID" || key.rfind("kOperation", 0) == 0;
        if (!isProgressKey)
            continue;  // the English error sentences of the same files
        ++progressKeys;
        EXPECT_TRUE(CoreAgentUtils::isProgressKey(key)) << key;
    }
    // Guards against a loop that checked nothing: if the lists or the prefixes changed so that few
    // keys were left, the checks above would pass without meaning much.
    EXPECT_GT(progressKeys, 50u);
    // The archiver's step keys are not part of this table, even though they are shown as progress
    // messages too.
    EXPECT_FALSE(CoreAgentUtils::isProgressKey("GVaultArchiver_Compressing"));
    // The exact size is fixed here, so adding or removing a key in the table means changing this
    // number as well.
    EXPECT_EQ(151u, CoreAgentUtils::kProgressKeyCount);
}

// Release lasts for the process (CTest runs each test in one of its own).
TEST_F(CoreAgentUtilsTest, AfterReleaseEveryTextIsEmpty)
{
    CoreAgentUtils::prepareToBeDeallocated();
    EXPECT_EQ("", CoreAgentUtils::localizedStringFromCAProgressKey("ProgressTitle_ActivatingFonts"));
    // Before the release free text comes back as it is. Afterwards even text that needs no lookup
    // gives an empty string.
    EXPECT_EQ("", CoreAgentUtils::localizedStringFromCAProgressKey("free text"));
    EXPECT_EQ("", CoreAgentUtils::cocoaKeyStrFromCoreAgentKeyStr("fontID"));
    GProgressInfo progress;
    progress.SetTitle("ProgressTitle_ActivatingFonts");
    progress.SetMessage("anything");
    // The record is still converted and its text keys are still there; only the texts are empty.
    const GDictionaryPtr d = CoreAgentUtils::dictionaryWithGProgressInfo(progress);
    EXPECT_EQ("", d->GetString("progressTitleKey"));
    EXPECT_EQ("", d->GetString("progressMessageKey"));
}
