// Matching document fonts: the best-match order decided at each of its
// steps, and the categorisation of document fonts against an in-memory
// library reached through the agent link.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "GlyphSealMatching.h"
#include "GlyphSealSupport.h"
#include "PlatformStringUtils.h"
#include "TestLibraryLink.h"

namespace
{
typedef std::map<std::string, std::string> TKeys;

CFMutableDictionaryRef Record(const TKeys& keys)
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

std::vector<std::string> IDsOf(CFArrayRef records)
{
    std::vector<std::string> ids;
    for (CFIndex i = 0; records != nullptr && i < CFArrayGetCount(records); ++i)
        ids.push_back(GlyphSealSupport::GetStringValue(static_cast<CFDictionaryRef>(CFArrayGetValueAtIndex(records, i)),
                                                       kGM_DatabaseIDKey));
    return ids;
}
}  // namespace

TEST(GlyphSealMatchingTest, BestMatchOrderIsDecidedStepByStep)
{
    struct Case
    {
        const char* step;
        TKeys first;
        TKeys second;
        TKeys document;  // empty: no context
        int order;
    } cases[] = {
        {"the active one", {{"IsActive", "0"}}, {{"IsActive", "1"}}, {}, 1},
        {"both active: the non-system one", {{"IsActive", "1"}, {"IsSystem", "1"}}, {{"IsActive", "1"}}, {}, 1},
        {"both active, first not system", {{"IsActive", "1"}}, {{"IsActive", "1"}, {"IsSystem", "1"}}, {}, -1},
        {"both active system fonts go on to the kind",
         {{"IsActive", "1"}, {"IsSystem", "1"}, {"FontKind", "TrueType"}},
         {{"IsActive", "1"}, {"IsSystem", "1"}, {"FontKind", "OpenType - PS"}},
         {},
         1},
        {"the document's kind",
         {{"FontKind", "OpenType - PS"}},
         {{"FontKind", "TrueType"}},
         {{"PostScriptName", "X"}, {"FontKind", "truetype"}},
         1},
        {"the document's foundry",
         {{"Foundry", "Bitstream"}},
         {{"Foundry", "Linotype"}},
         {{"PostScriptName", "X"}, {"Foundry", "bitstream"}},
         -1},
        {"without context the kind of the document decides nothing",
         {{"FontKind", "Postscript"}},
         {{"FontKind", "TrueType"}},
         {},
         -1},
        {"OpenType before TrueType", {{"FontKind", "TrueType"}}, {{"FontKind", "OpenType - TT"}}, {}, 1},
        {"Postscript before TrueType", {{"FontKind", "Postscript"}}, {{"FontKind", "TrueType"}}, {}, -1},
        {"Adobe's foundry", {{"Foundry", "Linotype"}}, {{"Foundry", "Adobe Systems"}}, {}, 1},
        {"Adobe is case-sensitive", {{"Foundry", "adobe"}, {"Version", "1"}}, {{"Foundry", "x"}}, {}, -1},
        {"a version before none", {{"Foundry", "x"}}, {{"Version", "1.0"}}, {}, 1},
        {"10.0 above 2.0", {{"Version", "2.0"}}, {{"Version", "10.0"}}, {}, 1},
        {"numbers after a word by their digits", {{"Version", "Version 10.0"}}, {{"Version", "Version 2.0"}}, {}, -1},
        {"equal versions go on to temporary",
         {{"Version", "1.0"}, {"IsTemp", "0"}},
         {{"Version", "1.0"}, {"IsTemp", "1"}},
         {},
         1},
        {"a missing flag decides nothing", {{"IsTemp", "1"}}, {{"IsVault", "0"}}, {}, 0},
        {"vault", {{"IsVault", "1"}}, {{"IsVault", "0"}}, {}, -1},
        {"nothing decides", {{"PostScriptName", "X"}}, {{"PostScriptName", "X"}}, {}, 0},
    };
    for (const Case& c : cases)
    {
        CFMutableDictionaryRef first = Record(c.first);
        CFMutableDictionaryRef second = Record(c.second);
        CFMutableDictionaryRef document = c.document.empty() ? nullptr : Record(c.document);
        EXPECT_EQ(PickBestMatchCallBack(first, second, document), c.order) << c.step;
        EXPECT_EQ(PickBestMatchCallBack(second, first, document), -c.order) << c.step << " (swapped)";
        CFRelease(first);
        CFRelease(second);
        if (document != nullptr)
            CFRelease(document);
    }
}

class GlyphSealCategorizeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InstallFakePluginInterface();
        mLink = new TestLibraryLink();
        FontManagerInterface::SetFontManager(mLink);
        mMatched = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
        mProblems = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
    }
    void TearDown() override
    {
        CFRelease(mMatched);
        CFRelease(mProblems);
        FontManagerInterface::SetFontManager(nullptr);
        delete mLink;
    }
    // Categorises one document record; where it went ("matched", "problem",
    // "neither") and the matched id or the replacements' ids.
    std::pair<std::string, std::vector<std::string>> Categorize(const TKeys& document, bool pickBestMatch)
    {
        CFRelease(mMatched);
        CFRelease(mProblems);
        mMatched = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
        mProblems = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
        CFMutableDictionaryRef record = Record(document);
        EXPECT_EQ(CategorizeOneFont(record, true, pickBestMatch, 0, &mMatched, &mProblems), 0);
        std::pair<std::string, std::vector<std::string>> outcome{"neither", {}};
        if (CFArrayGetCount(mMatched) == 1)
        {
            EXPECT_EQ(CFArrayGetValueAtIndex(mMatched, 0), record) << "the document record itself is appended";
            auto matched = static_cast<CFDictionaryRef>(CFDictionaryGetValue(record, kGM_MatchedFontKey));
            outcome = {"matched", {GlyphSealSupport::GetStringValue(matched, kGM_DatabaseIDKey)}};
        }
        else if (CFArrayGetCount(mProblems) == 1)
        {
            auto replacements = static_cast<CFArrayRef>(CFDictionaryGetValue(record, kGM_PossibleReplacementsKey));
            outcome = {"problem", IDsOf(replacements)};
            for (CFIndex i = 0; replacements != nullptr && i < CFArrayGetCount(replacements); ++i)
                EXPECT_EQ(
                    GlyphSealSupport::GetStringValue(
                        static_cast<CFDictionaryRef>(CFArrayGetValueAtIndex(replacements, i)), kGM_WorkgroupNameKey),
                    "Test Library");
        }
        CFRelease(record);
        return outcome;
    }

    TestLibraryLink* mLink = nullptr;
    CFMutableArrayRef mMatched = nullptr;
    CFMutableArrayRef mProblems = nullptr;
};

TEST_F(GlyphSealCategorizeTest, DocumentFontsAreSortedByTheFirstRuleThatApplies)
{
    // One face of Solo; three of Trio (TrueType, OpenType, Postscript); one
    // of Kept, active; and the identification data of Sealed.
    mLink->AddFace({{"PostScriptName", "Solo"}, {"DatabaseID", "1"}, {"FontKind", "TrueType"}});
    mLink->AddFace({{"PostScriptName", "Trio"}, {"DatabaseID", "2"}, {"FontKind", "TrueType"}});
    mLink->AddFace({{"PostScriptName", "Trio"}, {"DatabaseID", "3"}, {"FontKind", "OpenType - PS"}});
    mLink->AddFace({{"PostScriptName", "Trio"}, {"DatabaseID", "4"}, {"FontKind", "Postscript"}});
    mLink->AddFace({{"PostScriptName", "Kept"}, {"DatabaseID", "5"}, {"FontKind", "TrueType"}});
    mLink->AddFace({{"PostScriptName", "Kept"}, {"DatabaseID", "6"}, {"FontKind", "Postscript"}}, true);
    mLink->AddFace({{"PostScriptName", "Sealed"},
                    {"DatabaseID", "7"},
                    {"FontKind", "OpenType - PS"},
                    {"Family", "Sealed"},
                    {"Checksum", "42"}});
    mLink->AddFace({{"PostScriptName", "Sealed"},
                    {"DatabaseID", "8"},
                    {"FontKind", "OpenType - PS"},
                    {"Family", "Sealed"},
                    {"Checksum", "43"},
                    {"Version", "9"}});
    mLink->AddFace({{"PostScriptName", "Cut-Bold"}, {"DatabaseID", "9"}});

    struct Case
    {
        const char* name;
        TKeys document;
        bool pickBestMatch;
        std::string where;
        std::vector<std::string> ids;
    } cases[] = {
        {"a bare name with one candidate", {{"PostScriptName", "Solo"}}, false, "matched", {"1"}},
        {"one candidate whatever its data",
         {{"PostScriptName", "Solo"}, {"FontKind", "Postscript"}},
         false,
         "problem",
         {"1"}},
        {"three candidates, best match off", {{"PostScriptName", "Trio"}}, false, "problem", {"3", "4", "2"}},
        {"three candidates, best match on", {{"PostScriptName", "Trio"}}, true, "matched", {"3"}},
        {"the active candidate of a bare name", {{"PostScriptName", "Kept"}}, false, "matched", {"6"}},
        {"the perfect match over the better version",
         {{"PostScriptName", "Sealed"}, {"FontKind", "OpenType - PS"}, {"Checksum", "42"}},
         true,
         "matched",
         {"7"}},
        {"appended text stripped", {{"PostScriptName", "ABCDEF+Cut-Bold"}}, false, "matched", {"9"}},
        {"a missing font", {{"PostScriptName", "Nowhere-Regular"}}, false, "problem", {}},
    };
    for (const Case& c : cases)
    {
        const auto outcome = Categorize(c.document, c.pickBestMatch);
        EXPECT_EQ(outcome.first, c.where) << c.name;
        EXPECT_EQ(outcome.second, c.ids) << c.name;
    }
}

TEST_F(GlyphSealCategorizeTest, ProcessingSkipsNamelessRecordsAndNeedsALink)
{
    mLink->AddFace({{"PostScriptName", "Solo"}, {"DatabaseID", "1"}});
    CFMutableArrayRef fonts = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
    for (const TKeys& keys :
         {TKeys{{"Family", "Solo"}}, TKeys{{"PostScriptName", "Solo"}}, TKeys{{"PostScriptName", "Gone"}}})
    {
        CFMutableDictionaryRef record = Record(keys);
        CFArrayAppendValue(fonts, record);
        CFRelease(record);
    }
    EXPECT_EQ(
        GlyphSealSupport::ProcessDocumentFontsForAutoActivation(fonts, &mMatched, &mProblems, true, false, 0, nullptr),
        0);
    EXPECT_EQ(CFArrayGetCount(mMatched), 1);
    EXPECT_EQ(CFArrayGetCount(mProblems), 1);
    CFMutableArrayRef missing = nullptr;
    EXPECT_EQ(
        GlyphSealSupport::ProcessDocumentFontsForAutoActivation(fonts, &missing, &mProblems, true, false, 0, nullptr),
        kGM_ParamError);
    FontManagerInterface::SetFontManager(nullptr);
    EXPECT_EQ(
        GlyphSealSupport::ProcessDocumentFontsForAutoActivation(fonts, &mMatched, &mProblems, true, false, 0, nullptr),
        kErrorTressoryNotRunning);
    FontManagerInterface::SetFontManager(mLink);
    CFRelease(fonts);
}

TEST_F(GlyphSealCategorizeTest, AnOpenLooksUpEachNameOnce)
{
    // Many families the library lacks, each in several styles whose
    // strippings lead to the same names, and one the library holds.
    mLink->AddFace({{"PostScriptName", "Solo-Regular"}, {"DatabaseID", "1"}});
    const char* const styles[] = {"Regular", "Bold", "Italic", "BoldItalic"};
    constexpr int kAbsentFamilies = 50;
    for (int open = 1; open <= 2; ++open)
    {
        // The records an open reads from the document; categorising changes them.
        CFMutableArrayRef fonts = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
        for (int family = 0; family < kAbsentFamilies; ++family)
            for (const char* style : styles)
            {
                CFMutableDictionaryRef record =
                    Record({{"PostScriptName", "ABCDEF+Absent" + std::to_string(family) + "-" + style}});
                CFArrayAppendValue(fonts, record);
                CFRelease(record);
            }
        CFMutableDictionaryRef present = Record({{"PostScriptName", "Solo-Regular"}});
        CFArrayAppendValue(fonts, present);
        CFRelease(present);
        CFRelease(mMatched);
        CFRelease(mProblems);
        mMatched = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
        mProblems = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
        EXPECT_EQ(GlyphSealSupport::ProcessDocumentFontsForAutoActivation(fonts, &mMatched, &mProblems, true, false,
                                                                          0, nullptr),
                  0);
        EXPECT_EQ(CFArrayGetCount(mMatched), 1) << "open " << open;
        EXPECT_EQ(CFArrayGetCount(mProblems), kAbsentFamilies * 4) << "open " << open;
        // Each open asks the agent again: the answers last one open.
        for (const auto& [lookup, count] : mLink->lookups)
            EXPECT_EQ(count, open) << "open " << open << ": '" << lookup.second << "' kind " << lookup.first;
        CFRelease(fonts);
    }
    EXPECT_GT(mLink->lookups.size(), static_cast<size_t>(kAbsentFamilies * 4));
}

TEST_F(GlyphSealCategorizeTest, LibraryDataReplacesTheDocumentsAndInactiveFontsAreDropped)
{
    mLink->AddFace({{"PostScriptName", "Solo"},
                    {"DatabaseID", "1"},
                    {"FontKind", "TrueType"},
                    {"Path", "/f"},
                    {"Foundry", "linotype"}},
                   true);
    mLink->AddFace({{"PostScriptName", "Idle"}, {"DatabaseID", "2"}}, false);
    CFMutableArrayRef fonts = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
    for (const char* name : {"Solo", "Idle", "Unknown"})
    {
        CFMutableDictionaryRef record = Record({{"PostScriptName", name}});
        CFArrayAppendValue(fonts, record);
        CFRelease(record);
    }
    EXPECT_EQ(GlyphSealSupport::AppendGlyphSealDataToFonts(fonts, 0, true, false, true), 0);
    ASSERT_EQ(CFArrayGetCount(fonts), 1);
    auto solo = static_cast<CFDictionaryRef>(CFArrayGetValueAtIndex(fonts, 0));
    EXPECT_EQ(GlyphSealSupport::GetStringValue(solo, kGM_KindKey), "TrueType");
    EXPECT_FALSE(CFDictionaryContainsKey(solo, kGM_PathKey)) << "keys that describe one library stay out";
    EXPECT_FALSE(CFDictionaryContainsKey(solo, kGM_DatabaseIDKey));

    // Post-processing maps the older foundry only while a link exists.
    CFMutableDictionaryRef older = Record({{"Foundry", "linotype"}, {"FontKind", "PS Pair"}});
    EXPECT_TRUE(GlyphSealSupport::PostProcessSingleFontForSlug(older));
    EXPECT_EQ(GlyphSealSupport::GetStringValue(older, kGM_FoundryKey), "Linotype");
    EXPECT_EQ(GlyphSealSupport::GetStringValue(older, kGM_KindKey), "Postscript");
    FontManagerInterface::SetFontManager(nullptr);
    CFMutableDictionaryRef unlinked = Record({{"Foundry", "linotype"}});
    EXPECT_FALSE(GlyphSealSupport::PostProcessSingleFontForSlug(unlinked));
    FontManagerInterface::SetFontManager(mLink);
    for (CFTypeRef r : {(CFTypeRef)fonts, (CFTypeRef)older, (CFTypeRef)unlinked})
        CFRelease(r);
}
