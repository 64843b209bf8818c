// Identification data: checksum repair, the older product's vocabulary both
// ways, names cleaned of appended text, Multiple Master names and illegal
// characters, merges by completeness, and the perfect and XMP matches.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "GlyphSealSupport.h"
#include "PlatformStringUtils.h"

namespace
{
// Builds a record from plain strings. The caller owns the result and releases it. Each key and
// value is released right after it is set, which leaves the dictionary's own references as the
// only ones.
CFMutableDictionaryRef Record(const std::map<std::string, std::string>& keys)
{
    CFMutableDictionaryRef record = GlyphSealSupport::CreateGlyphSealDictionary(nullptr);
    for (const auto& [key, value] : keys)
    {
        CFStringRef k = CFStringCreateWithCString(nullptr, key.c_str(), kCFStringEncodingUTF8);
        CFStringRef v = CFStringCreateWithCString(nullptr, value.c_str(), kCFStringEncodingUTF8);
        CFDictionarySetValue(record, k, v);
        CFRelease(k);
        CFRelease(v);
    }
    return record;
}

// The caller owns the string and has to release it, or hand it to Consume.
CFStringRef Text(const std::string& text)
{
    return CFStringCreateWithCString(nullptr, text.c_str(), kCFStringEncodingUTF8);
}

// Takes over the caller's reference: the text is copied out first and the string released after,
// so the argument must not be used again. Null is accepted and skips the release. It suits only
// results that the caller owns.
std::string Consume(CFStringRef text)
{
    const std::string value = GetStdString(text);
    if (text != nullptr)
        CFRelease(text);
    return value;
}

// A record with n keys named k0..k(n-1) besides its name.
CFMutableDictionaryRef RecordWithKeys(const char* name, int n)
{
    // The name is itself one of the n keys, which is why the loop starts at 1: n = 3 gives
    // PostScriptName, k1 and k2, and n = 1 gives the name alone. The merge tests compare these
    // totals.
    std::map<std::string, std::string> keys{{"PostScriptName", name}};
    for (int i = 1; i < n; ++i)
        keys["k" + std::to_string(i)] = "v";
    return Record(keys);
}
}  // namespace

TEST(GlyphSealIdentificationTest, ChecksumsAreRepairedOnlyWhereInvalid)
{
    // changed is the expected return value; checksum and kerning are what the record holds
    // afterwards, with "" for a key that is not there. The kerning limit is 2^20 - 1: 1048575 is
    // kept and 1048576 is the first value cleared. Clearing writes "0" and does not remove the
    // key.
    struct Case
    {
        const char* name;
        std::map<std::string, std::string> keys;
        bool changed;
        std::string checksum;
        std::string kerning;
    } cases[] = {
        {"1.2 checksum fills a zero checksum", {{"GlyphSeal_1.2_Checksum", "777"}, {"Checksum", "0"}}, true, "777", ""},
        {"1.2 checksum fills a missing one", {{"GlyphSeal_1.2_Checksum", "777"}}, true, "777", ""},
        {"a real checksum stays", {{"GlyphSeal_1.2_Checksum", "777"}, {"Checksum", "5"}}, false, "5", ""},
        {"a zero 1.2 checksum copies nothing", {{"GlyphSeal_1.2_Checksum", "0"}, {"Checksum", "0"}}, false, "0", ""},
        {"kerning at the limit stays", {{"KerningChecksum", "1048575"}}, false, "", "1048575"},
        {"kerning above the limit is cleared", {{"KerningChecksum", "1048576"}}, true, "", "0"},
        {"negative kerning is cleared", {{"KerningChecksum", "-1"}}, true, "", "0"},
    };
    for (const Case& c : cases)
    {
        CFMutableDictionaryRef record = Record(c.keys);
        EXPECT_EQ(GlyphSealSupport::FixGlyphSealChecksumsIfNeeded(record), c.changed) << c.name;
        EXPECT_EQ(GlyphSealSupport::GetStringValue(record, kGM_ChecksumKey), c.checksum) << c.name;
        EXPECT_EQ(GlyphSealSupport::GetStringValue(record, kGM_KerningChecksumKey), c.kerning) << c.name;
        CFRelease(record);
    }
}

TEST(GlyphSealIdentificationTest, OlderKindsAndFoundriesMapBothWays)
{
    using G = GlyphSealSupport;
    // The extent decides how much is translated. Under kMapPSPairOnly "ps pair" still becomes
    // "Postscript", while "PS MM" and "DFont" come back as they went in. The rows also vary the
    // case of the older name, which must not matter.
    struct KindCase
    {
        const char* older;
        G::ExtentOfMapping extent;
        const char* ours;
    } kinds[] = {
        {"PS Pair", G::kMapEverything, "Postscript"},
        {"ps pair", G::kMapPSPairOnly, "Postscript"},
        {"PS MM", G::kMapEverything, "PostScript - MM"},
        {"PS MM", G::kMapPSPairOnly, "PS MM"},
        {"OpenType (TT)", G::kMapEverything, "OpenType - TT"},
        {"openType (ps)", G::kMapEverything, "OpenType - PS"},
        {"DFont", G::kMapEverything, "TrueType"},
        {"DFont", G::kMapPSPairOnly, "DFont"},
    };
    for (const KindCase& c : kinds)
    {
        CFStringRef older = Text(c.older);
        // The mapped kind is read without being released, unlike the foundry names below, which go
        // through Consume because the caller owns them.
        EXPECT_EQ(GetStdString(G::MapBrenmoravelFontTypeToTressoryFontType(older, c.extent)), c.ours) << c.older;
        CFRelease(older);
    }
    // The way back is not a full inverse. "DFont" becomes "TrueType" above, but "TrueType" stays
    // "TrueType" here, so the older kind cannot be recovered.
    struct BackCase
    {
        const char* ours;
        G::ExtentOfMapping extent;
        const char* older;
    } back[] = {
        {"Postscript", G::kMapPSPairOnly, "PS Pair"},          {"Postscript", G::kMapEverything, "PS Pair"},
        {"OpenType - TT", G::kMapEverything, "OpenType (TT)"}, {"OpenType - TT", G::kMapPSPairOnly, "OpenType - TT"},
        {"TrueType", G::kMapEverything, "TrueType"},
    };
    for (const BackCase& c : back)
    {
        CFStringRef ours = Text(c.ours);
        EXPECT_EQ(GetStdString(G::MapTressoryFontTypeToBrenmoravelFontType(ours, c.extent)), c.older) << c.ours;
        CFRelease(ours);
    }
    // Unknown in any mix of case becomes "--". An all-lowercase name gets a capital on each word,
    // as in "Bitstream Inc", while a name that already has a capital somewhere, such as
    // "monoType", is left alone.
    const std::pair<const char*, const char*> foundries[] = {
        {"unknown", "--"},          {"UnKnown", "--"},
        {"linotype", "Linotype"},   {"bitstream inc", "Bitstream Inc"},
        {"ITC Fonts", "ITC Fonts"}, {"monoType", "monoType"},
    };
    for (const auto& [older, ours] : foundries)
    {
        CFStringRef text = Text(older);
        EXPECT_EQ(Consume(G::MapBrenmoravelFoundryNameToTressoryFoundryName(text)), ours) << older;
        CFRelease(text);
    }
    // Also not an exact inverse: "unknown" goes to "--" and returns as "Unknown" with a capital.
    const std::pair<const char*, const char*> foundriesBack[] = {{"--", "Unknown"}, {"Linotype", "linotype"}};
    for (const auto& [ours, older] : foundriesBack)
    {
        CFStringRef text = Text(ours);
        EXPECT_EQ(Consume(G::MapTressoryFoundryNameToBrenmoravelFoundryName(text)), older) << ours;
        CFRelease(text);
    }
    EXPECT_EQ(G::MapTressoryFoundryNameToBrenmoravelFoundryName(nullptr), nullptr);
}

TEST(GlyphSealIdentificationTest, AppendedTextIsStrippedOneStepAtATime)
{
    // bufferSize counts the terminating zero, so a size of 4 cuts "Minion" to "Min". When stripped
    // is false the candidate is not compared, and the "" in those rows says nothing about the
    // buffer.
    struct Case
    {
        const char* name;
        std::size_t bufferSize;
        bool stripped;
        const char* candidate;
    } cases[] = {
        {"ABCDEF+Minion-Regular", 128, true, "Minion-Regular"},
        {" Minion", 128, true, "Minion"},
        {"Minion-Bold+Extra", 128, true, "Minion"},  // a separator before the "+": the last one cuts
        {"Minion-Bold_Italic", 128, true, "Minion-Bold"},
        {"Minion Bold", 128, true, "Minion"},
        {"MinionRegular", 128, false, ""},
        {"ABCDEF+Minion", 4, true, "Min"},
        {"", 128, false, ""},
    };
    for (const Case& c : cases)
    {
        char buffer[128] = {};
        EXPECT_EQ(GlyphSealSupport::PSNameMightHaveCruftAppended(c.name, c.bufferSize, buffer), c.stripped) << c.name;
        if (c.stripped)
        {
            EXPECT_STREQ(buffer, c.candidate) << c.name;
        }
    }
    // The lookup strips in place until nothing more comes off.
    char name[128] = "XYZABC+Minion-Bold-Extra";
    // The same array is input and output, so each pass works on the result of the one before. The
    // "+" comes before any separator, so the first pass drops the prefix "XYZABC+"; the next two
    // cut at the last "-". "Minion" has nothing left to cut, the call returns false and the loop
    // ends.
    std::vector<std::string> steps;
    while (GlyphSealSupport::PSNameMightHaveCruftAppended(name, sizeof name, name))
        steps.push_back(name);
    EXPECT_EQ(steps, (std::vector<std::string>{"Minion-Bold-Extra", "Minion-Bold", "Minion"}));
}

TEST(GlyphSealIdentificationTest, MultipleMasterNamesAndIllegalCharacters)
{
    // The base is what stands before the run of numbers, so a style after "MM" survives, as in
    // "MinionMM-It". An underscore with no numbers after it, as in "MyriadMM_", does not make an
    // instance name, and the answer is null.
    const std::pair<const char*, const char*> mm[] = {
        {"MyriadMM_215_600_", "MyriadMM"},
        {"MinionMM-It_367_400", "MinionMM-It"},
        {"MyriadMM_", nullptr},
        {"Minion-Regular", nullptr},
        {"MM_1_2", "MM"},
    };
    for (const auto& [name, base] : mm)
    {
        CFStringRef text = Text(name);
        CFStringRef resolved = GlyphSealSupport::ResolveMMFontName(text);
        if (base == nullptr)
            EXPECT_EQ(resolved, nullptr) << name;
        else
            EXPECT_EQ(Consume(resolved), base) << name;
        CFRelease(text);
    }
    // Spaces, slashes and brackets go, but the two UTF-8 bytes of the accented letter stay, so
    // stripping is not a reduction to ASCII. A name made only of illegal characters gives null and
    // not an empty string, so callers have to check for null.
    const std::pair<const char*, const char*> stripped[] = {
        {"Minion Pro(Bold)", "MinionProBold"},
        {"A/B[C]{D}", "ABCD"},
        {"Caf\xC3\xA9-Regular", "Caf\xC3\xA9-Regular"},
        {" ()/[]{}", nullptr},
    };
    for (const auto& [name, clean] : stripped)
    {
        CFStringRef text = Text(name);
        CFStringRef result = CreateStringStrippingIllegalCharsInPostScriptName(text);
        if (clean == nullptr)
            EXPECT_EQ(result, nullptr) << name;
        else
            EXPECT_EQ(Consume(result), clean) << name;
        CFRelease(text);
    }
}

TEST(GlyphSealIdentificationTest, MergesKeepTheMoreCompleteRecord)
{
    // The counts include the name key. The row with 3 on both sides settles the tie: the record
    // already in the destination stays.
    struct Case
    {
        int sourceKeys;
        int destinationKeys;
        int keptKeys;
    } cases[] = {{10, 3, 10}, {3, 10, 10}, {3, 3, 3}};
    for (const Case& c : cases)
    {
        CFMutableArrayRef destination = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
        CFMutableDictionaryRef old = RecordWithKeys("Minion", c.destinationKeys);
        CFArrayAppendValue(destination, old);
        CFMutableArrayRef source = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
        CFMutableDictionaryRef incoming = RecordWithKeys("Minion", c.sourceKeys);
        CFArrayAppendValue(source, incoming);
        // Without a PostScriptName there is nothing to match it by, so the merge leaves it out.
        // The destination ends with two records, Minion and Other.
        CFMutableDictionaryRef nameless = Record({{"Family", "Nameless"}});
        CFArrayAppendValue(source, nameless);
        CFMutableDictionaryRef other = RecordWithKeys("Other", 1);
        CFArrayAppendValue(source, other);
        // The source array is passed by address because the merge uses it up and sets the pointer
        // to null. The test keeps its own references to the records and can still compare and
        // release them afterwards.
        GlyphSealSupport::MergeFontsIntoFontsArray(&source, destination);
        EXPECT_EQ(source, nullptr);
        ASSERT_EQ(CFArrayGetCount(destination), 2) << "the nameless record never moves";
        auto kept = static_cast<CFDictionaryRef>(CFArrayGetValueAtIndex(destination, 0));
        EXPECT_EQ(CFDictionaryGetCount(kept), c.keptKeys) << c.sourceKeys << " over " << c.destinationKeys;
        // Compares addresses and not contents: the fuller record itself has to be in the array,
        // not a copy or a blend of the two.
        EXPECT_EQ(kept, c.sourceKeys > c.destinationKeys ? incoming : old);

        // One record merged the same way, by key count.
        CFMutableDictionaryRef single = RecordWithKeys("Minion", c.sourceKeys + 1);
        // The merge sets single to null, so the address is kept here for the comparison. The extra
        // retain below keeps the record alive even if the merge drops it, and is balanced by the
        // release of singleRef.
        CFMutableDictionaryRef singleRef = single;
        CFRetain(single);
        EXPECT_EQ(GlyphSealSupport::MergeGlyphsealDictionaryIntoArray(&destination, &single), 0);
        EXPECT_EQ(single, nullptr);
        // The single record has one key more than the source record had. For the three rows that
        // is 11 against 10, 4 against 10 and 4 against 3, so it replaces the kept record in the
        // first and third rows only.
        EXPECT_EQ(CFArrayGetValueAtIndex(destination, 0) == singleRef, c.sourceKeys + 1 > c.keptKeys);
        CFRelease(singleRef);
        for (CFTypeRef r : {(CFTypeRef)old, (CFTypeRef)incoming, (CFTypeRef)nameless, (CFTypeRef)other})
            CFRelease(r);
        CFRelease(destination);
    }
}

// Each source record meets the first record of its name in the destination,
// also one appended earlier in the same merge.
TEST(GlyphSealIdentificationTest, MergingMeetsTheFirstRecordOfEachNameAndThoseJustAppended)
{
    CFMutableArrayRef destination = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
    CFMutableArrayRef source = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
    // Owns one reference to every record made, so the addresses compared at the end stay valid
    // even for records the merge has replaced.
    std::vector<CFMutableDictionaryRef> made;
    // Returns a borrowed pointer; the reference that has to be released stays in made.
    auto add = [&](CFMutableArrayRef to, const char* name, int keys)
    {
        made.push_back(RecordWithKeys(name, keys));
        CFArrayAppendValue(to, made.back());
        return made.back();
    };
    add(destination, "Alpha", 3);
    CFMutableDictionaryRef beta = add(destination, "Beta", 3);
    // This second Alpha has more keys than any other Alpha. It shows that only the first record of
    // a name is compared: the incoming one with 5 keys replaces the first, which has 3, although
    // this one has 10.
    CFMutableDictionaryRef alphaAgain = add(destination, "Alpha", 10);
    // Enough other names that a look-up by name has many to pass over.
    for (int i = 0; i < 40; ++i)
        add(destination, ("Other" + std::to_string(i)).c_str(), 2);
    // The first Gamma finds no match and is appended. The second, with 5 keys, then has to find
    // that new record and take its place, so a look-up prepared before the merge has to learn
    // about appended names.
    add(source, "Gamma", 1);
    CFMutableDictionaryRef alpha = add(source, "Alpha", 5);
    CFMutableDictionaryRef gamma = add(source, "Gamma", 5);
    add(source, "Beta", 1);
    GlyphSealSupport::MergeFontsIntoFontsArray(&source, destination);
    // 43 records to begin with, namely Alpha, Beta, Alpha and 40 others, plus one Gamma at index
    // 43. Replacements happen in place, so the other positions do not move.
    ASSERT_EQ(CFArrayGetCount(destination), 44) << "one Gamma appended, none twice";
    EXPECT_EQ(CFArrayGetValueAtIndex(destination, 0), alpha) << "the first Alpha is replaced by the fuller one";
    EXPECT_EQ(CFArrayGetValueAtIndex(destination, 1), beta) << "the fuller Beta stays";
    EXPECT_EQ(CFArrayGetValueAtIndex(destination, 2), alphaAgain) << "a later Alpha is not met";
    EXPECT_EQ(CFArrayGetValueAtIndex(destination, 43), gamma) << "the Gamma just appended is met and replaced";
    for (CFMutableDictionaryRef record : made)
        CFRelease(record);
    CFRelease(destination);
}

// Names added through an index give the array, and the answers, that the
// walk over the array gives: stripped names, names told apart by case only,
// records and values that hold no name, and one name many times.
TEST(GlyphSealIdentificationTest, AddingThroughAnIndexGivesWhatTheWalkGives)
{
    // Makes a fresh array of five entries on each call, so the walk and the index start from equal
    // contents without sharing a record. The caller owns the array.
    auto start = []()
    {
        CFMutableArrayRef fonts = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
        for (const char* name : {"Minion", "Beta", "Minion"})
        {
            CFMutableDictionaryRef record = RecordWithKeys(name, 1);
            CFArrayAppendValue(fonts, record);
            CFRelease(record);
        }
        CFMutableDictionaryRef nameless = Record({{"Family", "Nameless"}});
        CFArrayAppendValue(fonts, nameless);
        CFRelease(nameless);
        // A bare string in place of a record. Its text is the same as a name added later, and it
        // must not be taken for a font of that name.
        CFStringRef notARecord = Text("Gamma");
        CFArrayAppendValue(fonts, notARecord);
        CFRelease(notARecord);
        return fonts;
    };
    // Nine of these are new after stripping: MinionProBold, minion, Gamma, the accented and the
    // plain Cafe, MINION, "Minion-", AB and Delta. Minion and Beta are already there, " ()/[]{}"
    // strips to nothing, and the others are repeats.
    const char* const names[] = {"Minion",  "Minion Pro(Bold)", "MinionProBold", "minion", "Gamma",       "Beta",
                                 "Gamma",   " ()/[]{}",         "Caf\xC3\xA9",   "Cafe",   "Caf\xC3\xA9", "MINION",
                                 "Minion-", "Minion-",          "A/B",           "AB",     "Delta"};
    CFMutableArrayRef walked = start();
    CFMutableArrayRef indexed = start();
    // Built from the array as it stands now, before any name is added. Later additions go through
    // the overload that takes the index, so that array and index stay in step.
    GlyphSealNameIndex index(indexed);
    // By the second round every usable name is present, so it checks that both ways refuse what
    // they added themselves in the first round.
    for (int round = 0; round < 2; ++round)
        for (const char* name : names)
        {
            CFStringRef text = Text(name);
            const bool byWalk = GlyphSealSupport::AddFontToArray(text, walked, false);
            EXPECT_EQ(GlyphSealSupport::AddFontToArray(text, indexed, index), byWalk) << name << ", round " << round;
            CFRelease(text);
        }
    ASSERT_EQ(CFArrayGetCount(indexed), CFArrayGetCount(walked));
    EXPECT_EQ(CFArrayGetCount(walked), 5 + 9) << "each new stripped name once";
    for (CFIndex i = 0; i < CFArrayGetCount(walked); ++i)
    {
        CFTypeRef a = CFArrayGetValueAtIndex(walked, i);
        CFTypeRef b = CFArrayGetValueAtIndex(indexed, i);
        // CFEqual compares contents, as the two arrays hold separate objects.
        EXPECT_TRUE(CFEqual(a, b)) << "record " << i;
    }
    // Covers names added after the index was built, names there from the start and one that is
    // absent. Gamma is the telling one: the bare string sits at index 4, while the record added
    // for that name comes later, at index 7.
    for (const char* name : {"MinionProBold", "Gamma", "Delta", "Beta", "minion", "Absent"})
    {
        CFStringRef text = Text(name);
        CFIndex at = -1;
        const bool there = GlyphSealSupport::DoesArrayContainFontWithPostScriptName(indexed, text, &at);
        // at counts only when the walk has found the name; otherwise the index has to answer -1.
        EXPECT_EQ(index.Find(indexed, text), there ? at : -1) << name;
        CFRelease(text);
    }
    CFRelease(walked);
    CFRelease(indexed);
}

TEST(GlyphSealIdentificationTest, SluggableKeysAndCounts)
{
    CFMutableDictionaryRef record = Record({{"PostScriptName", "Minion"},
                                            {"Family", "Minion"},
                                            {"DatabaseID", "4"},
                                            {"Path", "/x"},
                                            {"OutlineFileName", "MinioReg"},
                                            {"IsActive", "1"}});
    // True means that something was removed: three of the six keys go. The second call finds
    // nothing more to remove and returns false, so repeating it is harmless.
    EXPECT_TRUE(GlyphSealSupport::RemoveUnsluggableKeysFromDictionary(record));
    EXPECT_EQ(CFDictionaryGetCount(record), 3);
    EXPECT_FALSE(GlyphSealSupport::RemoveUnsluggableKeysFromDictionary(record));

    CFMutableArrayRef fonts = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
    CFMutableDictionaryRef two = Record({{"PostScriptName", "A"}});
    CFMutableArrayRef replacements = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
    // The same record goes in twice, which gives the list two entries without a second object. The
    // array holds its own references, so one release at the end is enough for the test's.
    CFArrayAppendValue(replacements, record);
    CFArrayAppendValue(replacements, record);
    CFDictionarySetValue(two, kGM_PossibleReplacementsKey, replacements);
    CFMutableDictionaryRef none = Record({{"PostScriptName", "B"}});
    CFArrayAppendValue(fonts, two);
    CFArrayAppendValue(fonts, none);
    EXPECT_EQ(GlyphSealSupport::CountMissingFonts(fonts), 1);

    CFStringRef slug = nullptr;
    // An assertion that stops the test, because the lines after it read and release slug.
    ASSERT_EQ(GlyphSealSupport::CreateXMLGlyphSealSlug(fonts, &slug), 0);
    EXPECT_NE(GetStdString(slug).find("<plist"), std::string::npos);
    // slug still holds the string from the first call here and is released on the next line, so
    // the failing call must leave it untouched.
    EXPECT_EQ(GlyphSealSupport::CreateXMLGlyphSealSlug(nullptr, &slug), kGM_ParamError);
    CFRelease(slug);
    for (CFTypeRef r : {(CFTypeRef)record, (CFTypeRef)two, (CFTypeRef)none, (CFTypeRef)replacements, (CFTypeRef)fonts})
        CFRelease(r);
}

TEST(GlyphSealIdentificationTest, PerfectMatchNeedsThreeAgreeingKeys)
{
    const std::map<std::string, std::string> library = {
        {"PostScriptName", "Minion-Regular"},
        {"FontKind", "OpenType - PS"},
        {"Family", "Minion"},
        {"Foundry", "adobe"},
        {"Version", "1.00"},
        {"Checksum", "12345"},
        {"GlyphSeal_1.2_Checksum", "999"},
        {"KerningChecksum", "55"},
    };
    // Three keys have to agree, and one real difference spoils the match. A zero checksum does
    // neither: with name and family agreeing, an equal kerning checksum of 55 is the third key,
    // while 56 is a difference. In the 1.2 row the name, kind and 1.2 checksum make three, and the
    // differing kerning is never reached.
    struct Case
    {
        const char* name;
        std::map<std::string, std::string> document;
        bool perfect;
    } cases[] = {
        {"name, kind and family: three keys",
         {{"PostScriptName", "Minion-Regular"}, {"FontKind", "OpenType - PS"}, {"Family", "Minion"}},
         true},
        {"name and family: two keys", {{"PostScriptName", "Minion-Regular"}, {"Family", "Minion"}}, false},
        {"a zero checksum is no difference",
         {{"PostScriptName", "Minion-Regular"}, {"Family", "Minion"}, {"Checksum", "0"}, {"KerningChecksum", "55"}},
         true},
        {"a zero checksum goes on to the kerning",
         {{"PostScriptName", "Minion-Regular"}, {"Family", "Minion"}, {"Checksum", "0"}, {"KerningChecksum", "56"}},
         false},
        {"an equal 1.2 checksum settles it before the kerning",
         {{"PostScriptName", "Minion-Regular"},
          {"FontKind", "OpenType - PS"},
          {"GlyphSeal_1.2_Checksum", "999"},
          {"KerningChecksum", "1"}},
         true},
        {"foundry compared trimmed, ignoring case",
         {{"PostScriptName", "Minion-Regular"}, {"Family", "Minion"}, {"Foundry", " Adobe "}},
         true},
        {"versions of different length differ",
         {{"PostScriptName", "Minion-Regular"}, {"Family", "Minion"}, {"Version", "1.0"}},
         false},
        {"a key the library lacks differs",
         {{"PostScriptName", "Minion-Regular"}, {"Family", "Minion"}, {"PrinterFont", "MinioReg"}},
         false},
    };
    // One library record serves all the cases, so the comparison must not change it.
    CFMutableDictionaryRef libraryFont = Record(library);
    for (const Case& c : cases)
    {
        CFMutableDictionaryRef document = Record(c.document);
        // The order of the arguments matters. A key that only the library has is ignored, as in
        // the first row, while a key that only the document has counts as a difference, as the
        // PrinterFont row shows.
        EXPECT_EQ(GlyphSealSupport::IsPerfectMatch(document, libraryFont), c.perfect) << c.name;
        CFRelease(document);
    }
    CFRelease(libraryFont);
}

TEST(GlyphSealIdentificationTest, XMPFieldsMatchByKindAndVersion)
{
    // "Version 2.0;PS 1" matches "2.0": the word before the number and everything from the
    // semicolon on are set aside. "Open Type" accepts both OpenType kinds, "TrueType" only the TT
    // one, and "Type 1" does not cover the Multiple Master kind.
    struct Case
    {
        const char* xmpType;
        const char* kind;
        const char* xmpVersion;
        const char* version;
        bool match;
    } cases[] = {
        {"Type 1", "Postscript", "Version 2.0;PS 1", "2.0", true},
        {"TYPE 1", "PostScript - MM", "2.0", "2.0", false},
        {"Open Type", "OpenType - PS", "2.0", "2.0", true},
        {"Open Type", "OpenType - TT", "2.0", "2.0", true},
        {"TrueType", "OpenType - TT", "2.0", "2.0", true},
        {"TrueType", "OpenType - PS", "2.0", "2.0", false},
        {"Type 3", "Postscript", "2.0", "2.0", true},
        {"Postscript", "Postscript", "PS 1;Version 2.0", "2.0", false},
        {"Bitmap", "Postscript", "2.0", "2.0", false},
    };
    for (const Case& c : cases)
    {
        // The name is in lower case here and the family in the library record below, so each row
        // that matches also shows that both are compared without regard to case.
        CFMutableDictionaryRef document = Record({{"PostScriptName", "minion-regular"},
                                                  {"AdobeXMPFontData_Family", "Minion"},
                                                  {"AdobeXMPFontData_Type", c.xmpType},
                                                  {"AdobeXMPFontData_VersionString", c.xmpVersion}});
        CFMutableDictionaryRef library = Record(
            {{"PostScriptName", "Minion-Regular"}, {"Family", "minion"}, {"FontKind", c.kind}, {"Version", c.version}});
        EXPECT_EQ(GlyphSealSupport::IsXMPMatch(document, library), c.match) << c.xmpType << " / " << c.kind;
        CFMutableArrayRef candidates = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
        CFArrayAppendValue(candidates, library);
        CFDictionaryRef found = nullptr;
        EXPECT_EQ(GlyphSealSupport::XMPFontFieldsInFontRefMatchATressoryFontFields(document, candidates, &found),
                  c.match);
        // found is the library record itself, borrowed from the array, so it is not released.
        // Without a match it keeps the null it was given.
        EXPECT_EQ(found, c.match ? library : nullptr);
        // Adds the same record again, so a document that matched once now has two candidates. The
        // answer has to be false then, because the fields no longer single out one font.
        CFArrayAppendValue(candidates, library);
        EXPECT_FALSE(GlyphSealSupport::XMPFontFieldsInFontRefMatchATressoryFontFields(document, candidates, &found))
            << "two matches are no match";
        for (CFTypeRef r : {(CFTypeRef)document, (CFTypeRef)library, (CFTypeRef)candidates})
            CFRelease(r);
    }
}
