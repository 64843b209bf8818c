// Document font activation without an agent: the fonts hosts carry
// themselves, a document's fonts read from its bytes, and the early answers.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "DocumentFontActivation.h"
#include "FmTestSandbox.h"
#include "FontManagerInterface.h"
#include "GlyphSealSupport.h"
#include "OneTrackedDocument.h"
#include "PlatformStringUtils.h"
#include "PluginCoreTestSupport.h"
#include "TestLibraryLink.h"

namespace
{
// Gives the PostScript name of each record, in array order, so that a test can compare a whole
// CFArray with a plain list. A null array gives an empty list.
std::vector<std::string> Names(CFArrayRef records)
{
    std::vector<std::string> names;
    for (CFIndex i = 0; records != nullptr && i < CFArrayGetCount(records); ++i)
        names.push_back(GlyphSealSupport::GetStringValue(
            static_cast<CFDictionaryRef>(CFArrayGetValueAtIndex(records, i)), kGM_PostScriptNameKey));
    return names;
}
}  // namespace

// Builds one array from all the cases and filters it with a single call, so the comparison covers
// both which records stay and the order they stay in.
TEST(DocumentFontActivationTest, FontsHostsCarryThemselvesAreRemoved)
{
    // The name and the replacements decide together: AdobeInvisFont goes without replacements but
    // stays with them, while Helvetica goes even though it has one. Near misses stay: MyriadPro
    // has no hyphen and style after it, and myriadpro-regular differs only in case.
    struct Case
    {
        const char* name;  // null: a record without a name
        bool withReplacements;
        bool removed;
    } cases[] = {
        {"MyriadPro-Regular", false, true},    {"Myriad-Bold", false, true},    {"AdobeInvisFont", false, true},
        {"PhotoshopKinsokuHard", false, true}, {"Helvetica", true, true},       {"Helvetica-Bold", false, false},
        {"Minion-Regular", false, false},      {"AdobeInvisFont", true, false}, {"MyriadPro", false, false},
        {"myriadpro-regular", false, false},   {nullptr, false, false},
    };
    CFMutableArrayRef fonts = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
    std::vector<std::string> kept;
    for (const Case& c : cases)
    {
        CFStringRef name =
            c.name != nullptr ? CFStringCreateWithCString(nullptr, c.name, kCFStringEncodingUTF8) : nullptr;
        // A null name never reaches CreateGlyphSealDictionary; that record carries a family name
        // only, which shows that a record without a PostScript name passes through the filter.
        CFMutableDictionaryRef record =
            c.name != nullptr ? GlyphSealSupport::CreateGlyphSealDictionary(name)
                              : GlyphSealSupport::CreateGlyphSealDictionaryWithFamilyName(CFSTR("Nameless"));
        if (c.withReplacements)
        {
            CFMutableArrayRef replacements = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
            CFMutableDictionaryRef replacement = GlyphSealSupport::CreateGlyphSealDictionary(CFSTR("Arial"));
            CFArrayAppendValue(replacements, replacement);
            CFDictionarySetValue(record, kGM_PossibleReplacementsKey, replacements);
            CFRelease(replacement);
            CFRelease(replacements);
        }
        // The array retains what is appended, so releasing the record here leaves the array as its
        // owner.
        CFArrayAppendValue(fonts, record);
        CFRelease(record);
        if (name != nullptr)
            CFRelease(name);
        // The nameless record is expected as an empty string, which is what Names gives for it.
        if (!c.removed)
            kept.push_back(c.name != nullptr ? c.name : "");
    }
    CommonFunctionality::RemoveFontsThatHaveNoPossibleReplacement(fonts);
    EXPECT_EQ(Names(fonts), kept);
    CFRelease(fonts);
    EXPECT_STREQ(OSDefaultFont(), "Helvetica");
}

TEST(DocumentFontActivationTest, AFileWithoutXMPGivesTheNamesInItsBytes)
{
    const std::string path = FmTestMakeTempFolder() + "/doc.ai";
    // The two entries differ in form: one has a subset prefix and no space after /FontName, the
    // other a space and no prefix. ABCDEF+Minion-Bold must come out as Minion-Bold, Myriad-Roman
    // unchanged.
    WriteWholeFile(path,
                   "%!PS junk << /Type /Font /FontName/ABCDEF+Minion-Bold/Subtype /Type1 >> junk "
                   "<</FontName /Myriad-Roman /Encoding /Std>>");
    CFMutableArrayRef fonts = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
    EXPECT_EQ(CommonFunctionality::GetAllFontDataFromDocFile(path, fonts), 0);
    EXPECT_EQ(Names(fonts), (std::vector<std::string>{"Minion-Bold", "Myriad-Roman"}));
    for (CFIndex i = 0; i < CFArrayGetCount(fonts); ++i)
        EXPECT_TRUE(
            GlyphSealSupport::IsPostScriptNameOnly(static_cast<CFDictionaryRef>(CFArrayGetValueAtIndex(fonts, i))));
    CFRelease(fonts);

    // Nothing outside XMP and no XMP: the XMP reader's answer.
    const std::string plain = FmTestMakeTempFolder() + "/doc.txt";
    WriteWholeFile(plain, "no fonts here");
    CFMutableArrayRef none = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
    EXPECT_EQ(CommonFunctionality::GetAllFontDataFromDocFile(plain, none), -1);
    EXPECT_EQ(CFArrayGetCount(none), 0);
    CFRelease(none);
}

TEST(DocumentFontActivationTest, WithoutAnAgentLinkNothingHappensNotEvenTracking)
{
    // The answers below hold only with no link set, so a link left by another test must stop this
    // one here.
    ASSERT_EQ(FontManagerInterface::GetFontManager(), nullptr);
    // A fresh list, so that finding it empty afterwards speaks for this call alone.
    AllTrackedDocuments::SetDocumentList(new AllTrackedDocuments::TDocumentList());
    OneTrackedDocument document;
    // Starts at -1 so that the 0 expected below must have been written by the call.
    int32_t activated = -1;
    EXPECT_EQ(
        CommonFunctionality::ActivateFontsForDocumentSilently(true, true, true, &activated, "/docs/a.ai", &document),
        0u);
    EXPECT_EQ(activated, 0);
    EXPECT_TRUE(AllTrackedDocuments::GetDocumentList()->empty());
    EXPECT_TRUE(document.GetIdentifier().empty());

    // Starts true, so the false expected below shows that the early answer sets the flag too.
    bool allFound = true;
    EXPECT_EQ(CommonFunctionality::CreateGlyphSealDataForClosedDocument("/docs/a.ai", nullptr, 0, &allFound),
              0x06000000u);
    EXPECT_FALSE(allFound);
}

TEST(DocumentFontActivationTest, AClosedDocumentsDataLeavesOutFontsThatAreNotActive)
{
    InstallFakePluginInterface();
    auto* link = new TestLibraryLink();
    FontManagerInterface::SetFontManager(link);
    link->AddFace({{"PostScriptName", "Minion-Bold"},
                   {"DatabaseID", "1"},
                   {"FontKind", "Postscript"},
                   {"Path", "/library/Minion-Bold"}},
                  true);
    link->AddFace({{"PostScriptName", "Warnock-Pro"}, {"DatabaseID", "2"}}, true);
    const std::string path = FmTestMakeTempFolder() + "/doc.ai";
    // Three fonts are named: two that the library has and Myriad-Roman, which it was not given.
    WriteWholeFile(path,
                   "<< /Type /Font /FontName/ABCDEF+Minion-Bold/Subtype /Type1 >> "
                   "<</FontName /Warnock-Pro /Encoding /Std>> <</FontName /Myriad-Roman /Encoding /Std>>");
    // An inactive Warnock-Pro is left out of the records and turns allFound false, yet the call
    // still returns 0. Myriad-Roman is missing from the names in both cases without affecting
    // allFound.
    struct Case
    {
        bool warnockActive;
        bool allFound;
        std::vector<std::string> names;
    } cases[] = {{true, true, {"Minion-Bold", "Warnock-Pro"}}, {false, false, {"Minion-Bold"}}};
    for (const Case& c : cases)
    {
        // 2 is the DatabaseID given to Warnock-Pro above; it is set in each round, so no round
        // depends on the one before.
        link->SetActive(2, c.warnockActive);
        CFMutableArrayRef fonts = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
        // Starts as the opposite of the expected value, so a call that leaves it unwritten fails.
        bool allFound = !c.allFound;
        EXPECT_EQ(CommonFunctionality::CreateGlyphSealDataForClosedDocument(path, fonts, 0, &allFound), 0u);
        EXPECT_EQ(allFound, c.allFound);
        // The host's own Myriad is left out before anything else.
        std::vector<std::string> names = Names(fonts);
        // Sorted because the test does not fix the order of the records; for the same reason
        // Minion-Bold is looked up by name below.
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, c.names);
        auto minion = static_cast<CFDictionaryRef>(CFArrayGetValueAtIndex(fonts, 0));
        for (CFIndex i = 0; i < CFArrayGetCount(fonts); ++i)
            if (GlyphSealSupport::GetStringValue(static_cast<CFDictionaryRef>(CFArrayGetValueAtIndex(fonts, i)),
                                                 kGM_PostScriptNameKey) == "Minion-Bold")
                minion = static_cast<CFDictionaryRef>(CFArrayGetValueAtIndex(fonts, i));
        // The document's bytes say only /Type1, so the value Postscript can have come only from
        // the face added to the link.
        EXPECT_EQ(GlyphSealSupport::GetStringValue(minion, kGM_KindKey), "Postscript") << "the library's data";
        EXPECT_FALSE(CFDictionaryContainsKey(minion, kGM_PathKey)) << "only keys that go into documents";
        CFRelease(fonts);
    }
    // Cleared before the delete, so that the shared pointer never refers to a destroyed link and
    // later tests find none set.
    FontManagerInterface::SetFontManager(nullptr);
    delete link;
}
