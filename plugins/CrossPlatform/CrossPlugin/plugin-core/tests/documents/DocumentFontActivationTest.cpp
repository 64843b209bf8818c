// Document font activation without an agent: the fonts hosts carry
// themselves, a document's fonts read from its bytes, and the early answers.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DocumentFontActivation.h"
#include "FmTestSandbox.h"
#include "FontManagerInterface.h"
#include "GlyphSealSupport.h"
#include "OneTrackedDocument.h"
#include "PlatformStringUtils.h"
#include "PluginCoreTestSupport.h"

namespace
{
std::vector<std::string> Names(CFArrayRef records)
{
    std::vector<std::string> names;
    for (CFIndex i = 0; records != nullptr && i < CFArrayGetCount(records); ++i)
        names.push_back(GlyphSealSupport::GetStringValue(
            static_cast<CFDictionaryRef>(CFArrayGetValueAtIndex(records, i)), kGM_PostScriptNameKey));
    return names;
}
}  // namespace

TEST(DocumentFontActivationTest, FontsHostsCarryThemselvesAreRemoved)
{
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
        CFArrayAppendValue(fonts, record);
        CFRelease(record);
        if (name != nullptr)
            CFRelease(name);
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
    ASSERT_EQ(FontManagerInterface::GetFontManager(), nullptr);
    AllTrackedDocuments::SetDocumentList(new AllTrackedDocuments::TDocumentList());
    OneTrackedDocument document;
    int32_t activated = -1;
    EXPECT_EQ(
        CommonFunctionality::ActivateFontsForDocumentSilently(true, true, true, &activated, "/docs/a.ai", &document),
        0u);
    EXPECT_EQ(activated, 0);
    EXPECT_TRUE(AllTrackedDocuments::GetDocumentList()->empty());
    EXPECT_TRUE(document.GetIdentifier().empty());

    bool allFound = true;
    EXPECT_EQ(CommonFunctionality::CreateGlyphSealDataForClosedDocument("/docs/a.ai", nullptr, 0, &allFound),
              0x06000000u);
    EXPECT_FALSE(allFound);
}
