// Documents against the real agent: Typewarden in the test's sandbox, a
// library of three faces made from DejaVu under names of their own, and
// documents whose XMP names them. Opening activates the faces under each
// document, closing counts them down, the quit deactivates the rest, and a
// save writes the identification record.

#include <gtest/gtest.h>

#include <exempi/xmp.h>
#include <fontconfig/fontconfig.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "DocumentFontActivation.h"
#include "FontActivationTracker.h"
#include "GlyphSealMatching.h"
#include "GlyphSealSupport.h"
#include "GlyphsealXMP.h"
#include "GlyphsealXMPNamespace.h"
#include "OneTrackedDocument.h"
#include "PlatformStringUtils.h"
#include "PluginCoreAgentSandbox.h"
#include "SfTestFonts.h"

using namespace PluginCoreAgentSandbox;

namespace
{
// The smallest JPEG whose XMP the toolkit's JPEG handler writes.
const std::string kJpeg("\xFF\xD8\xFF\xE0\x00\x10JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00\xFF\xD9", 22);

const char* const kFaces[][3] = {
    {"DejaVuSans.ttf", "DocSans", "DocSans-Regular"},
    {"DejaVuSerif.ttf", "DocSerif", "DocSerif-Regular"},
    {"DejaVuSansMono.ttf", "DocMono", "DocMono-Regular"},
};

std::u32string Wide(const std::string& text)
{
    return std::u32string(text.begin(), text.end());
}

// Faces of that PostScript name in a fontconfig view made now.
int CountFacesNamed(const std::string& postScriptName)
{
    FcConfig* config = FcInitLoadConfigAndFonts();
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_POSTSCRIPT_NAME, reinterpret_cast<const FcChar8*>(postScriptName.c_str()));
    FcObjectSet* objects = FcObjectSetBuild(FC_FILE, nullptr);
    FcFontSet* fonts = FcFontList(config, pattern, objects);
    const int count = fonts != nullptr ? fonts->nfont : -1;
    if (fonts != nullptr)
        FcFontSetDestroy(fonts);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    FcConfigDestroy(config);
    return count;
}

// Writes XMP into the JPEG at path: the paged-text font list and slug
// records, as exempi writes them.
void WriteDocument(const std::string& path, const std::vector<std::string>& pagedFonts, CFArrayRef slug)
{
    WriteWholeFile(path, kJpeg);
    XmpFilePtr file = xmp_files_open_new(path.c_str(), XMP_OPEN_FORUPDATE);
    ASSERT_NE(file, nullptr);
    XmpPtr xmp = xmp_files_get_new_xmp(file);
    if (xmp == nullptr)
        xmp = xmp_new_empty();
    for (size_t i = 0; i < pagedFonts.size(); ++i)
    {
        xmp_append_array_item(xmp, kXMP_ADOBE_FONTDATA, "Fonts", XMP_PROP_VALUE_IS_ARRAY, nullptr,
                              XMP_PROP_VALUE_IS_STRUCT);
        xmp_set_property(xmp, kXMP_ADOBE_FONTDATA, ("Fonts[" + std::to_string(i + 1) + "]/stFnt:fontName").c_str(),
                         pagedFonts[i].c_str(), 0);
    }
    ASSERT_TRUE(xmp_files_put_xmp(file, xmp));
    xmp_free(xmp);
    xmp_files_close(file, XMP_CLOSE_NOOPTION);
    xmp_files_free(file);
    if (slug != nullptr)
    {
        ASSERT_EQ(WriteXMPGlyphSealSlugToFile(path, slug), 0u);
    }
}

class DocumentFontsEndToEndTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { ASSERT_EQ(InitializeGlyphsealXMP(), 0); }

    void SetUp() override
    {
        // One agent scenario of this binary at a time.
        mLock = ::open(FM_AGENT_TESTS_LOCK, O_CREAT | O_RDWR | O_CLOEXEC, 0600);
        ASSERT_GE(mLock, 0);
        ASSERT_EQ(::flock(mLock, LOCK_EX), 0);
        mFolder = FmTestMakeTempFolder("documents");
        const std::string failure = StartAgentAndCore(mFolder, FM_TYPEWARDEN_PATH, FM_PLUGIN_LIBRARY_PATH,
                                                      FM_PLUGINS_FRAMEWORK_PATH, FM_PLUGINS_SCRIPTED_UI_PATH, mCore);
        ASSERT_EQ(failure, "");
        mBinding = mCore.binding;
        mWrapper = mCore.wrapper;
        ASSERT_EQ(RunProgram({FM_FONTCTL_PATH, "-standalone", "-createWorkgroup", "name=Documents"}), 0);

        // The library's three faces, under names no system font has.
        mLibrary = LibraryID(mWrapper, "Documents");
        ASSERT_GT(mLibrary, 0);
        for (const auto& face : kFaces)
        {
            const std::string path = mFolder + "/" + face[2] + ".ttf";
            SfWriteFile(path, SfWithNameTexts(
                                  SfReadFile(SfDejaVuFolder() + face[0]),
                                  {{1, Wide(face[1])}, {16, Wide(face[1])}, {4, Wide(face[1])}, {6, Wide(face[2])}}));
            ASSERT_EQ(RunProgram({FM_FONTCTL_PATH, "-standalone", "-addFonts", "paths=" + path,
                                  "targetworkgroupid=" + std::to_string(mLibrary)}),
                      0);
            ASSERT_EQ(CountFacesNamed(face[2]), 0) << face[2] << " starts inactive";
        }
        mBinding->SetCurrentWorkgroupID(mLibrary);
        mBinding->SetPreferenceForKey(CFSTR("CloseFontsOnDocClose"), true);
        mBinding->SetPreferenceForKey(CFSTR("CloseFontsOnHostAppQuit"), true);
        ASSERT_TRUE(FontManagerInterface::AutoActivationIsReady());
    }

    void TearDown() override
    {
        StopAgentAndCore(FM_TYPEWARDEN_PATH, mCore);
        if (mLock >= 0)
            ::close(mLock);
    }

    // The slug record a save would have written for the face: the library's
    // own identification data.
    CFMutableArrayRef SlugOf(const char* postScriptName)
    {
        CFStringRef name = CFStringCreateWithCString(nullptr, postScriptName, kCFStringEncodingUTF8);
        CFMutableDictionaryRef query = GlyphSealSupport::CreateGlyphSealDictionary(name);
        CFRelease(name);
        CFMutableDictionaryRef best = nullptr;
        EXPECT_EQ(GetGlyphSealDataForBestMatch(query, mLibrary, &best), 0);
        CFRelease(query);
        CFMutableArrayRef slug = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
        if (best != nullptr)
        {
            (void)GlyphSealSupport::RemoveUnsluggableKeysFromDictionary(best);
            CFArrayAppendValue(slug, best);
            CFRelease(best);
        }
        return slug;
    }

    OneTrackedDocument* Open(const std::string& path, int32_t* activated)
    {
        auto* document = new OneTrackedDocument();
        EXPECT_EQ(CommonFunctionality::ActivateFontsForDocumentSilently(true, true, true, activated, path, document),
                  0u);
        EXPECT_EQ(AllTrackedDocuments::FindTrackedDocumentByPath(path), document);
        return document;
    }

    int mLock = -1;
    SRunningCore mCore;
    std::string mFolder;
    CPFInterface* mBinding = nullptr;
    CoreAgentInterface* mWrapper = nullptr;
    SInt32 mLibrary = -1;
};

TEST_F(DocumentFontsEndToEndTest, DocumentsActivateShareAndReleaseTheirFaces)
{
    // Document A: the host's font list names Sans, Mono and an unknown font;
    // its slug carries Serif's identification data.
    const std::string a = mFolder + "/a.jpg";
    CFMutableArrayRef serif = SlugOf("DocSerif-Regular");
    ASSERT_EQ(CFArrayGetCount(serif), 1);
    WriteDocument(a, {"DocSans-Regular", "DocMono-Regular", "NoSuchFont-Regular"}, serif);
    CFRelease(serif);
    const std::string b = mFolder + "/b.jpg";
    WriteDocument(b, {"DocSans-Regular"}, nullptr);

    int32_t activated = -1;
    OneTrackedDocument* documentA = Open(a, &activated);
    EXPECT_EQ(activated, 3);
    for (const auto& face : kFaces)
        EXPECT_EQ(CountFacesNamed(face[2]), 1) << face[2] << " active under A";
    ASSERT_NE(documentA->GetUnresolvedFonts(), nullptr);
    EXPECT_EQ(CFArrayGetCount(documentA->GetUnresolvedFonts()), 1);
    EXPECT_EQ(GlyphSealSupport::GetStringValue(
                  static_cast<CFDictionaryRef>(CFArrayGetValueAtIndex(documentA->GetUnresolvedFonts(), 0)),
                  kGM_PostScriptNameKey),
              "NoSuchFont-Regular");
    EXPECT_TRUE(documentA->GetHasMissingFonts());
    FontActivationTracker* tracker = TressoryGlobals::GetSharedFontActivationTracker();
    EXPECT_EQ(tracker->CountFontsOpenedForIdentifier(documentA->GetIdentifier()), 3);

    OneTrackedDocument* documentB = Open(b, &activated);
    EXPECT_EQ(activated, 0) << "Sans is active already";
    EXPECT_NE(documentA->GetIdentifier(), documentB->GetIdentifier());
    EXPECT_EQ(tracker->CountFontsRegisteredForIdentifier(documentB->GetIdentifier()), 1);

    // A save of B writes its slug, the file's date kept.
    struct stat before = {};
    ASSERT_EQ(::stat(b.c_str(), &before), 0);
    CFMutableArrayRef record = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
    bool allFound = false;
    EXPECT_EQ(CommonFunctionality::CreateGlyphSealDataForClosedDocument(b, record, mLibrary, &allFound), 0u);
    EXPECT_TRUE(allFound);
    ASSERT_EQ(CFArrayGetCount(record), 1);
    EXPECT_EQ(WriteXMPGlyphSealSlugToFile(b, record), 0u);
    CFRelease(record);
    struct stat after = {};
    ASSERT_EQ(::stat(b.c_str(), &after), 0);
    EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    CFMutableArrayRef readBack = nullptr;
    EXPECT_EQ(CommonFunctionality::GetAllGlyphSealDataFromDocument(b, &readBack), 0);
    ASSERT_NE(readBack, nullptr);
    ASSERT_EQ(CFArrayGetCount(readBack), 1);
    auto saved = static_cast<CFDictionaryRef>(CFArrayGetValueAtIndex(readBack, 0));
    EXPECT_EQ(GlyphSealSupport::GetStringValue(saved, kGM_PostScriptNameKey), "DocSans-Regular");
    EXPECT_EQ(GlyphSealSupport::GetStringValue(saved, kGM_FamilyKey), "DocSans");
    EXPECT_FALSE(CFDictionaryContainsKey(saved, kGM_DatabaseIDKey));
    CFRelease(readBack);

    // A closes: its own faces go, the shared one stays for B.
    AllTrackedDocuments::RemoveClosedDocument(documentA);
    EXPECT_EQ(CountFacesNamed("DocSerif-Regular"), 0);
    EXPECT_EQ(CountFacesNamed("DocMono-Regular"), 0);
    EXPECT_EQ(CountFacesNamed("DocSans-Regular"), 1);
    EXPECT_EQ(AllTrackedDocuments::FindTrackedDocumentByPath(a), nullptr);

    // The quit deactivates the rest, as start-up's shutdown asks the tracker.
    EXPECT_EQ(tracker->CloseAllFonts(true, false), 0);
    EXPECT_EQ(CountFacesNamed("DocSans-Regular"), 0);
    AllTrackedDocuments::RemoveClosedDocument(documentB);
}
}  // namespace
