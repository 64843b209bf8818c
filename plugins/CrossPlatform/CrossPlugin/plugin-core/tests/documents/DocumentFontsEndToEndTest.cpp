// Documents against the real agent: Typewarden in the test's sandbox, a
// library of three faces made from DejaVu under names of their own, and
// documents whose XMP names them. Opening activates the faces under each
// document, closing counts them down, the quit deactivates the rest, and a
// save writes the identification record.

#include <gtest/gtest.h>

#include <exempi/xmp.h>
#include <fontconfig/fontconfig.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <functional>
#include <future>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "AgentAnswerCheck.h"
#include "BoundedAgentCall.h"
#include "DocumentFontActivation.h"
#include "FmProcessFiles.h"
#include "FmTestWait.h"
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

// Resumes the stopped agent however the test ends.
struct SResumes
{
    pid_t agent;
    ~SResumes() { ::kill(agent, SIGCONT); }
};

// Waits until count faces of that PostScript name are active, at most 20 s;
// the count then.
int WaitForFaces(const char* postScriptName, int count)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (CountFacesNamed(postScriptName) != count && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return CountFacesNamed(postScriptName);
}

// Waits until the agent answers again, at most 20 s.
void WaitUntilTheAgentAnswers()
{
    const auto from = std::chrono::steady_clock::now();
    while (!AgentAnswerCheck::AgentAnswersNow() && std::chrono::steady_clock::now() - from < std::chrono::seconds(20))
    {
    }
}

// While it lives, the agent counts as having just answered, so that a call
// made meanwhile goes out to the agent without a ping of its own, as when
// the agent stops between an opening's check and its request. One answer
// stands for a moment only, and on a loaded machine that moment may pass
// before the call's check, which then finds the agent stopped and sends
// nothing.
class SStandingAnswer
{
public:
    SStandingAnswer()
        : mNoting(
              [this]
              {
                  while (!mDone.load())
                  {
                      AgentAnswerCheck::NoteAnswered();
                      std::this_thread::sleep_for(std::chrono::milliseconds(10));
                  }
              })
    {
    }
    ~SStandingAnswer()
    {
        mDone = true;
        mNoting.join();
    }
    SStandingAnswer(const SStandingAnswer&) = delete;
    SStandingAnswer& operator=(const SStandingAnswer&) = delete;

private:
    std::atomic<bool> mDone{false};
    std::thread mNoting;
};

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
            AddFace(face[0], face[1], face[2]);
        mBinding->SetCurrentWorkgroupID(mLibrary);
        mBinding->SetPreferenceForKey(CFSTR("ActivateEntireFamilies"), false);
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

    // Adds a face made from a DejaVu file under a family and PostScript name.
    void AddFace(const char* file, const char* family, const char* postScriptName)
    {
        const std::string path = mFolder + "/" + postScriptName + ".ttf";
        SfWriteFile(path,
                    SfWithNameTexts(
                        SfReadFile(SfDejaVuFolder() + file),
                        {{1, Wide(family)}, {16, Wide(family)}, {4, Wide(postScriptName)}, {6, Wide(postScriptName)}}));
        ASSERT_EQ(RunProgram({FM_FONTCTL_PATH, "-standalone", "-addFonts", "paths=" + path,
                              "targetworkgroupid=" + std::to_string(mLibrary)}),
                  0);
        ASSERT_EQ(CountFacesNamed(postScriptName), 0) << postScriptName << " starts inactive";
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

    // Stops the agent, with an answer standing for the opening's check, so
    // that the opening's request goes out to the stopped agent: the opening
    // ends in time without activation, the agent stopped.
    void OpenWithTheRequestInFlight(const std::string& path, OneTrackedDocument* document)
    {
        ASSERT_TRUE(AgentAnswerCheck::AgentAnswersNow());
        ASSERT_TRUE(FmStopProcessBetweenWrites(mCore.agent));
        std::optional<SStandingAnswer> standing(std::in_place);
        std::future<void> open = std::async(std::launch::async,
                                            [&]
                                            {
                                                int32_t count = -1;
                                                (void)CommonFunctionality::ActivateFontsForDocumentSilently(
                                                    true, true, true, &count, path, document);
                                                EXPECT_EQ(count, 0) << "opened without activation";
                                            });
        const bool ended = open.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
        standing.reset();
        // Resumed before the test gives up, so that the call, which the
        // future waits for on its way out, can end.
        if (!ended)
            (void)::kill(mCore.agent, SIGCONT);
        ASSERT_TRUE(ended) << "the open held the host";
        open.get();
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
TEST_F(DocumentFontsEndToEndTest, TheEntireFamilyIsActivatedAndReleasedWithTheDocument)
{
    AddFace("DejaVuSans-Bold.ttf", "DocSans", "DocSans-Bold");
    mBinding->SetPreferenceForKey(CFSTR("ActivateEntireFamilies"), true);
    const std::string path = mFolder + "/family.jpg";
    WriteDocument(path, {"DocSans-Regular"}, nullptr);
    int32_t activated = -1;
    OneTrackedDocument* document = Open(path, &activated);
    EXPECT_EQ(activated, 2);
    EXPECT_EQ(CountFacesNamed("DocSans-Regular"), 1);
    EXPECT_EQ(CountFacesNamed("DocSans-Bold"), 1) << "the family's other face comes with it";
    EXPECT_EQ(CountFacesNamed("DocSerif-Regular"), 0);
    FontActivationTracker* tracker = TressoryGlobals::GetSharedFontActivationTracker();
    EXPECT_EQ(tracker->CountFontsRegisteredForIdentifier(document->GetIdentifier()), 2);
    AllTrackedDocuments::RemoveClosedDocument(document);
    EXPECT_EQ(CountFacesNamed("DocSans-Regular"), 0);
    EXPECT_EQ(CountFacesNamed("DocSans-Bold"), 0);
}
// An agent stopped (SIGSTOP) right after it answered, while that answer
// still stands for the next checks, takes each call's bytes and never
// answers: no call of an opening holds the host, the user is told once
// that the agent does not respond (not that it is old), and once it
// resumes the next opening activates. The user reads that notice for 4 s:
// it holds no opening either.
TEST_F(DocumentFontsEndToEndTest, AnAgentStoppedRightAfterAnAnswerHoldsNoCallOfAnOpening)
{
    WriteWholeFile(mFolder + "/script", "MessageBox delay 4000 button 1\n");
    AddFace("DejaVuSans-Bold.ttf", "DocSans", "DocSans-Bold");
    const std::string first = mFolder + "/first.jpg";
    const std::string stopped = mFolder + "/stopped.jpg";
    const std::string resumed = mFolder + "/resumed.jpg";
    WriteDocument(first, {"DocSans-Regular"}, nullptr);
    WriteDocument(stopped, {"DocSerif-Regular"}, nullptr);
    WriteDocument(resumed, {"DocSans-Bold"}, nullptr);
    int32_t activated = -1;
    OneTrackedDocument* opened = Open(first, &activated);
    ASSERT_EQ(activated, 1) << "the agent activates before it is stopped";
    FontManagerInterface::TFontIDs ids;
    ASSERT_EQ(mWrapper->FontIDsForPostScriptName("DocMono-Regular", mLibrary, ids), 0);
    ASSERT_EQ(ids.size(), 1u);
    const UInt32 mono = static_cast<UInt32>(ids.front());
    ASSERT_EQ(mWrapper->FontIDsForPostScriptName("DocSans-Regular", mLibrary, ids), 0);
    ASSERT_EQ(ids.size(), 1u);
    const UInt32 sans = static_cast<UInt32>(ids.front());
    OneTrackedDocument* stoppedDocument = new OneTrackedDocument();
    const auto records = [](const char* postScriptName, UInt32 id)
    {
        CFMutableArrayRef fonts = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
        CFStringRef name = CFStringCreateWithCString(nullptr, postScriptName, kCFStringEncodingUTF8);
        CFMutableDictionaryRef font = GlyphSealSupport::CreateGlyphSealDictionary(name);
        (void)GlyphSealSupport::SetDecimalValue(font, kGM_DatabaseIDKey, id);
        CFArrayAppendValue(fonts, font);
        CFRelease(font);
        CFRelease(name);
        return fonts;
    };
    const SResumes resumes{mCore.agent};

    const struct
    {
        const char* call;
        std::function<void()> run;
    } cases[] = {
        {"an opening",
         [&]
         {
             int32_t count = -1;
             (void)CommonFunctionality::ActivateFontsForDocumentSilently(true, true, true, &count, stopped,
                                                                         stoppedDocument);
             EXPECT_EQ(count, 0) << "opened without activation";
         }},
        {"an activation",
         [&]
         {
             CFMutableArrayRef fonts = records("DocMono-Regular", mono);
             CFMutableArrayRef done = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
             EXPECT_NE(mWrapper->ActivateFontsByID(fonts, "stopped", nullptr, done, nullptr, nullptr, nullptr), 0);
             EXPECT_EQ(CFArrayGetCount(done), 0);
             CFRelease(fonts);
             CFRelease(done);
         }},
        {"a deactivation",
         [&]
         {
             CFMutableArrayRef fonts = records("DocSans-Regular", sans);
             (void)mWrapper->DeactivateFonts(fonts, nullptr, nullptr, nullptr, nullptr);
             CFRelease(fonts);
         }},
        {"the schema check", [&] { (void)mWrapper->AreSchemaVersionsInSync(); }},
        {"the conflicts", [&] { (void)mWrapper->GetFontConflicts({static_cast<unsigned long>(mono)}); }},
        {"look-ups and record reads",
         [&]
         {
             FontManagerInterface::TFontIDs found;
             EXPECT_EQ(mWrapper->FontIDsForFamilyName("DocSerif", mLibrary, found), 0);
             std::vector<FontOrSetInfoRec> infos;
             EXPECT_EQ(mWrapper->GetNamedFontInfos("DocSerif", kTypeOfFontName_FamilyName, mLibrary, 8, infos), 0);
             for (FontOrSetInfoRec& info : infos)
                 CFRelease(info.fontInfo);
         }},
    };
    for (const auto& each : cases)
    {
        SCOPED_TRACE(each.call);
        ASSERT_TRUE(AgentAnswerCheck::AgentAnswersNow());
        ASSERT_TRUE(FmStopProcessBetweenWrites(mCore.agent));
        std::optional<SStandingAnswer> standing(std::in_place);
        const auto start = std::chrono::steady_clock::now();
        std::future<void> call = std::async(std::launch::async, each.run);
        const bool ended = call.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
        standing.reset();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        ASSERT_EQ(::kill(mCore.agent, SIGCONT), 0);
        call.get();
        EXPECT_TRUE(ended && seconds < 3.0) << "held the host " << seconds << " s";
        const auto resumedAt = std::chrono::steady_clock::now();
        while (!AgentAnswerCheck::AgentAnswersNow() && std::chrono::steady_clock::now() - resumedAt < std::chrono::seconds(20))
        {
        }
    }
    const std::string requests = ReadWholeFile(mFolder + "/requests");
    CFStringRef header = mBinding->LocalizedString(CFSTR("AgentNotRespondingHeader"));
    const std::string shown = "<string>" + GetStdString(header) + "</string>";
    CFRelease(header);
    size_t told = 0;
    for (size_t at = requests.find(shown); at != std::string::npos; at = requests.find(shown, at + 1))
        ++told;
    EXPECT_EQ(told, 1u) << "told once that the agent does not respond\n" << requests;
    CFStringRef old = mBinding->LocalizedString(CFSTR("TressoryOldVersionHeader"));
    EXPECT_EQ(requests.find(GetStdString(old)), std::string::npos) << "no old-version warning\n" << requests;
    CFRelease(old);

    OneTrackedDocument* next = Open(resumed, &activated);
    EXPECT_EQ(activated, 1) << "the next opening activates";
    EXPECT_EQ(CountFacesNamed("DocSans-Bold"), 1);
    AllTrackedDocuments::RemoveClosedDocument(next);
    AllTrackedDocuments::RemoveClosedDocument(stoppedDocument);
    AllTrackedDocuments::RemoveClosedDocument(opened);
}

// Matching reads each candidate's record as its slug text would read back:
// for real faces whose names are not their families (an optical size, a
// condensed cut, a display cut, faces of a collection), and for texts the
// slug keeps (a carriage return) or refuses (a control character), the
// record copied directly is the one the text gives.
TEST_F(DocumentFontsEndToEndTest, ACandidatesRecordIsTheOneItsSlugTextReadsBack)
{
    const char* const files[] = {
        "/usr/share/fonts/opentype/ebgaramond/EBGaramond12-Regular.otf",
        "/usr/share/texmf/fonts/opentype/public/lm/lmroman10-regular.otf",
        "/usr/share/texmf/fonts/opentype/public/tex-gyre/texgyreheroscn-bold.otf",
        "/usr/share/fonts/opentype/inter/InterDisplay-Regular.otf",
        "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc",
    };
    for (const char* file : files)
    {
        if (::access(file, R_OK) != 0)
            GTEST_SKIP() << file << " is missing (scripts/setup installs it)";
        ASSERT_EQ(RunProgram({FM_FONTCTL_PATH, "-standalone", "-addFonts", std::string("paths=") + file,
                              "targetworkgroupid=" + std::to_string(mLibrary)}),
                  0)
            << file;
    }
    const auto sameAsText = [&](CFDictionaryRef font, const std::string& label, bool kept)
    {
        CFMutableDictionaryRef direct = nullptr;
        CFMutableDictionaryRef text = nullptr;
        const SInt32 directResult = mWrapper->CopyGlyphSealRecord(1, font, &direct);
        const SInt32 textResult = mWrapper->FontManagerInterface::CopyGlyphSealRecord(1, font, &text);
        EXPECT_EQ(directResult, 0) << label;
        EXPECT_EQ(textResult, 0) << label;
        EXPECT_EQ(direct != nullptr, kept) << label;
        EXPECT_EQ(text != nullptr, kept) << label;
        EXPECT_TRUE(direct == nullptr || text == nullptr || CFEqual(direct, text)) << label;
        if (direct != nullptr)
            CFRelease(direct);
        if (text != nullptr)
            CFRelease(text);
    };
    int compared = 0;
    for (const char* name : {"EBGaramond12-Regular", "LMRoman10-Regular", "TeXGyreHerosCondensed-Bold",
                             "InterDisplay-Regular", "NotoSansCJKjp-Regular", "NotoSansCJKkr-Regular"})
    {
        std::vector<FontOrSetInfoRec> infos;
        ASSERT_EQ(mWrapper->GetNamedFontInfos(name, kTypeOfFontName_PostScriptName, mLibrary, 8, infos), 0) << name;
        // The library's face, and the system's of that name where it has one.
        ASSERT_GE(infos.size(), 1u) << name;
        for (const FontOrSetInfoRec& info : infos)
            sameAsText(info.fontInfo, name, true);
        ++compared;
        if (compared == 1)
        {
            const struct
            {
                const char* text;
                bool kept;
            } texts[] = {{"Line one\r\nLine two", true},          {"Tab\tand <&>", true},
                         {"Bell \x07", false},                       {"Escape \x1b[0m", false},
                         {"Not a character \xEF\xBF\xBE", false},     {"Nor this \xEF\xBF\xBF", false},
                         {"Replacement \xEF\xBF\xBD and \xC3\xA9", true}, {"Astral \xF0\x9D\x84\x9E", true}};
            for (const auto& each : texts)
            {
                CFMutableDictionaryRef odd = CFDictionaryCreateMutableCopy(nullptr, 0, infos.front().fontInfo);
                CFStringRef value = CFStringCreateWithCString(nullptr, each.text, kCFStringEncodingUTF8);
                CFDictionarySetValue(odd, kGM_FullNameKey, value);
                CFRelease(value);
                sameAsText(odd, std::string("full name ") + each.text, each.kept);
                CFRelease(odd);
            }
        }
        for (FontOrSetInfoRec& info : infos)
            CFRelease(info.fontInfo);
    }
}

// An activation the host gave up waiting on (the agent stopped) still runs,
// and lands once the agent resumes; the document's faces are its own all
// the same: its close deactivates them, whether it comes after the resume
// or while the agent is still stopped.
TEST_F(DocumentFontsEndToEndTest, AFacesActivationGivenUpOnIsReleasedByTheDocumentsClose)
{
    const SResumes resumes{mCore.agent};
    const struct
    {
        const char* when;
        bool closedWhileStopped;
        const char* face;
    } cases[] = {
        {"closed after the agent resumed", false, "DocSerif-Regular"},
        {"closed while the agent was stopped", true, "DocMono-Regular"},
    };
    for (const auto& each : cases)
    {
        SCOPED_TRACE(each.when);
        const std::string path = mFolder + "/" + each.face + ".jpg";
        WriteDocument(path, {each.face}, nullptr);
        auto* document = new OneTrackedDocument();
        ASSERT_NO_FATAL_FAILURE(OpenWithTheRequestInFlight(path, document));
        if (each.closedWhileStopped)
            AllTrackedDocuments::RemoveClosedDocument(document);
        ASSERT_EQ(::kill(mCore.agent, SIGCONT), 0);
        if (!each.closedWhileStopped)
        {
            EXPECT_EQ(WaitForFaces(each.face, 1), 1) << "the activation given up on lands once the agent resumes";
            AllTrackedDocuments::RemoveClosedDocument(document);
        }
        // The agent's calls run one after another: this one ends after the
        // activation given up on and whatever the close asked.
        (void)mWrapper->AreSchemaVersionsInSync();
        EXPECT_EQ(WaitForFaces(each.face, 0), 0) << "the document's close leaves its face active";
        WaitUntilTheAgentAnswers();
    }
}

// An opening counts, and can export, only what the agent made active: an
// agent killed before the request or with it in flight is relaunched or
// not, and stopped with it in flight it answers nothing in time; whichever
// happened, the count says it. A relaunch that meets a stopped agent,
// killed while the relaunch waits for an answer, leaves no agent to wait
// for: the opening ends then, not after the agent's start-up time.
TEST_F(DocumentFontsEndToEndTest, AnOpeningCountsOnlyTheFacesTheAgentActivated)
{
    const SResumes resumes{mCore.agent};
    const auto killAgent = [this]
    {
        ASSERT_EQ(::kill(mCore.agent, SIGKILL), 0);
        ::waitpid(mCore.agent, nullptr, 0);
        // One the plug-in relaunched is no child: it has ended once it is gone.
        ASSERT_TRUE(EventuallyTrue([this] { return ::kill(mCore.agent, 0) != 0; }, 5000));
    };
    const struct
    {
        const char* when;
        const char* face;
        bool stopFirst;
        bool killInFlight;
        double maxSeconds;  // how long the opening may take; 0: the test's own bound
    } cases[] = {
        // In this order, each case finds the link to the agent as the one
        // before left it: a killed agent's link is gone until a relaunch.
        {"the agent stopped with the request in flight", "DocMono-Regular", true, false, 0},
        {"the agent killed before the request", "DocSans-Regular", false, false, 0},
        {"the agent killed with the request in flight", "DocSerif-Regular", true, true, 5.0},
        {"the agent stopped where the relaunch would start one, then killed", "DocMono-Regular", true, true, 5.0},
    };
    for (const auto& each : cases)
    {
        SCOPED_TRACE(each.when);
        const std::string path = mFolder + "/" + each.face + ".jpg";
        WriteDocument(path, {each.face}, nullptr);
        ASSERT_TRUE(AgentAnswerCheck::AgentAnswersNow());
        if (each.stopFirst)
        {
            ASSERT_TRUE(FmStopProcessBetweenWrites(mCore.agent));
        }
        else
        {
            ASSERT_NO_FATAL_FAILURE(killAgent());
        }
        // The request goes out.
        std::optional<SStandingAnswer> standing(std::in_place);
        auto* document = new OneTrackedDocument();
        int32_t count = -1;
        const auto start = std::chrono::steady_clock::now();
        std::future<void> open = std::async(std::launch::async, [&] {
            (void)CommonFunctionality::ActivateFontsForDocumentSilently(true, true, true, &count, path, document);
        });
        if (each.killInFlight)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            standing.reset();
            ASSERT_NO_FATAL_FAILURE(killAgent());
        }
        const bool ended = open.wait_for(std::chrono::seconds(40)) == std::future_status::ready;
        standing.reset();
        if (!ended)
            (void)::kill(mCore.agent, SIGCONT);
        ASSERT_TRUE(ended) << "the open held the host";
        open.get();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (each.maxSeconds > 0)
        {
            EXPECT_LT(seconds, each.maxSeconds) << "the open waited for an agent that was gone";
        }
        const int active = CountFacesNamed(each.face);
        EXPECT_EQ(count, active) << "the count is what the agent did";
        EXPECT_EQ(document->GetCanExportFontsForDocument(), active > 0);
        if (each.stopFirst && !each.killInFlight)
        {
            EXPECT_EQ(count, 0) << "a stopped agent activated nothing in time";
            ASSERT_EQ(::kill(mCore.agent, SIGCONT), 0);
        }
        AllTrackedDocuments::RemoveClosedDocument(document);
        EXPECT_EQ(WaitForFaces(each.face, 0), 0) << "the document's close leaves its face active";
        // The agent the plug-in relaunched is the next case's; a killed one it
        // did not relaunch is started again.
        const std::vector<pid_t> agents = AgentPids(FM_TYPEWARDEN_PATH);
        if (!agents.empty())
            mCore.agent = agents.front();
        else
        {
            mCore.agent = Spawn({FM_TYPEWARDEN_PATH, "-standalone"});
            ASSERT_TRUE(AgentAnswers(30000));
        }
        WaitUntilTheAgentAnswers();
    }
}

// The host quits with an activation given up on (the agent stopped with it
// in flight): the quit takes one call's bound, and the release it asked
// runs once the agent resumes, after the activation lands.
TEST_F(DocumentFontsEndToEndTest, AQuitWithAnActivationGivenUpOnEndsInTimeAndLeavesNothingActive)
{
    const std::string first = mFolder + "/first.jpg";
    const std::string stopped = mFolder + "/stopped.jpg";
    WriteDocument(first, {"DocSans-Regular"}, nullptr);
    WriteDocument(stopped, {"DocSerif-Regular"}, nullptr);
    int32_t activated = -1;
    (void)Open(first, &activated);
    ASSERT_EQ(activated, 1);
    const SResumes resumes{mCore.agent};
    ASSERT_NO_FATAL_FAILURE(OpenWithTheRequestInFlight(stopped, new OneTrackedDocument()));

    const auto start = std::chrono::steady_clock::now();
    // The quit's calls to the agent, as start-up's shutdown makes them.
    std::future<void> quit = std::async(std::launch::async, [] {
        BoundedAgentCall::BeginShutdown();
        (void)TressoryGlobals::GetSharedFontActivationTracker()->CloseAllFonts(true, false);
        FontManagerInterface::OnHostAppShuttingDown(false);
    });
    const bool quitted = quit.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ASSERT_EQ(::kill(mCore.agent, SIGCONT), 0);
    quit.get();
    EXPECT_TRUE(quitted && seconds < 2.5) << "the quit took " << seconds << " s";
    EXPECT_EQ(WaitForFaces("DocSans-Regular", 0), 0) << "the quit's release runs once the agent resumes";
    // The release runs after the activation given up on, one after another:
    // once the agent serves again the face stays inactive.
    ASSERT_TRUE(AgentAnswers(20000));
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (CountFacesNamed("DocSerif-Regular") == 0 && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(CountFacesNamed("DocSerif-Regular"), 0) << "the activation given up on is released once it lands";
}
}  // namespace
