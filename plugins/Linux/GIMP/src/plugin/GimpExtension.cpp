#include "GimpExtension.h"

#include <libgimp/gimp.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "CPFInterface.h"
#include "CommonFunctionality.h"
#include "DocumentFontActivation.h"
#include "FontActivationTracker.h"
#include "FontManagerInterface.h"
#include "GSystem.h"
#include "GimpActivation.h"
#include "GimpDocumentPoll.h"
#include "GimpFontSets.h"
#include "GimpImages.h"
#include "GimpInterface.h"
#include "GimpLibraryMenu.h"
#include "GimpTextFonts.h"
#include "GlyphSealSupport.h"
#include "HeadlessHost.h"
#include "NonXMPFontScan.h"
#include "OneTrackedDocument.h"
#include "PanelManager.h"
#include "ParserRecords.h"
#include "PluginTraceLog.h"
#include "TressoryGlobals.h"

#include <fontconfig/fontconfig.h>

namespace GimpExtension
{
const char* const kProcedure = "extension-corvanta-auto-activation";
const char* const kActivateFileProcedure = "corvanta-activate-file-fonts";
const char* const kWriteRecordProcedure = "corvanta-write-file-record";
const char* const kSocketPortProcedure = "corvanta-get-socket-port";
const char* const kCheckProcedure = "corvanta-check-document-fonts";
const char* const kCheckImageProcedure = "corvanta-check-image-fonts";
const char* const kMenuPath = "<Image>/Filters/Corvanta";

namespace
{
const char* const kBundleIdentifier = "com.corvanta.AutoActivationPlugin.GIMP210";
using GimpActivation::kRecordParasite;
// How long GIMP may take to list the fonts an activation added.
const auto kVisibilityWait = std::chrono::seconds(10);
const auto kPollPeriod = std::chrono::milliseconds(1000);

bool sStarted = false;
bool sShutDown = false;

// One open image the extension follows: the core's tracked document (its
// file, identifier and can-export flag; owned by the core's list) and what
// only GIMP tells.
struct STrackedImage
{
    OneTrackedDocument* document = nullptr;
    bool dirty = false;
    // The PostScript names of its text layers at the last look.
    std::set<std::string> textFonts;
    // The text of the record last decided for it; a record of another text
    // still to be attached was decided before and is left out.
    std::string record;
};
std::map<int32_t, STrackedImage> sImages;
GimpDocumentPoll sPoll;
std::vector<std::string> sLibraryProcedures;
std::string sOnlineProcedure;

// ---- a hold for tests ----
//
// A test makes a call come while the poll is under way: FM_TEST_GIMP_POLL_HOLD
// names a file, which the test fills with the name of a point of the poll.
// The poll that reaches that point removes the file (the test sees it held)
// and waits until GIMP has a message for the extension, which it then takes
// nested in a call of its own, as in any of its calls to GIMP.
const int kHoldLimitMs = 60000;  // as long as a test waits for a call

// The pipe GIMP writes to the plug-in: its command line is
// "<program> -gimp <read fd> <write fd> -run <mode>".
int GimpReadFd()
{
    std::ifstream in("/proc/self/cmdline");
    std::string argument;
    for (int i = 0; i < 3 && std::getline(in, argument, '\0'); ++i)
    {
    }
    return std::atoi(argument.c_str());
}

void HoldPollAt(const char* point)
{
    static const char* const file = std::getenv("FM_TEST_GIMP_POLL_HOLD");
    if (file == nullptr)
        return;
    std::string named;
    std::getline(std::ifstream(file), named);
    if (named != point || ::unlink(file) != 0)
        return;
    pollfd wait = {GimpReadFd(), POLLIN, 0};
    (void)::poll(&wait, 1, kHoldLimitMs);
    gint count = 0;
    g_free(gimp_image_list(&count));
}

// What GIMP tells of its images now, each read after the state the poll
// last took of it.
std::vector<SGimpImageState> GatherImages()
{
    gint count = 0;
    gint32* ids = gimp_image_list(&count);
    std::vector<SGimpImageState> images;
    for (gint i = 0; i < count; ++i)
    {
        const auto before = sPoll.Images().find(ids[i]);
        images.push_back(GimpImages::ReadState(ids[i], before != sPoll.Images().end() ? &before->second : nullptr));
        if (!images.back().fontDescriptions.empty())
            HoldPollAt("reading");
    }
    g_free(ids);
    return images;
}

// Set when the extension activated or deactivated faces: its own
// fontconfig view then needs loading again (fontconfig looks at its folders
// again only every 30 seconds by itself).
bool sFontsChanged = false;

void BringFontsUpToDate()
{
    if (sFontsChanged)
    {
        sFontsChanged = false;
        (void)FcInitReinitialize();
    }
}

// The PostScript names of the faces the descriptions name.
std::set<std::string> PostScriptNamesOf(const std::vector<std::string>& descriptions)
{
    // Faces activated since the last look are to be named by their own names.
    BringFontsUpToDate();
    return GimpActivation::PostScriptNamesOf(descriptions);
}

CFMutableArrayRef RecordsOf(const std::set<std::string>& names)
{
    CFMutableArrayRef records = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
    for (const std::string& name : names)
    {
        CFMutableDictionaryRef record = ParserRecords::CreateRecordWithPostScriptName(name);
        CFArrayAppendValue(records, record);
        CFRelease(record);
    }
    return records;
}

// ---- fonts GIMP sees ----

std::string FamilyOfPostScriptName(const std::string& name)
{
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_POSTSCRIPT_NAME, reinterpret_cast<const FcChar8*>(name.c_str()));
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, nullptr);
    FcFontSet* fonts = FcFontList(nullptr, pattern, objects);
    std::string family;
    FcChar8* value = nullptr;
    if (fonts != nullptr && fonts->nfont > 0 &&
        FcPatternGetString(fonts->fonts[0], FC_FAMILY, 0, &value) == FcResultMatch)
        family = reinterpret_cast<const char*>(value);
    if (fonts != nullptr)
        FcFontSetDestroy(fonts);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    return family;
}

bool GimpListsFamily(const std::string& family)
{
    gchar* escaped = g_regex_escape_string(family.c_str(), -1);
    const std::string expression = std::string("^") + escaped;
    g_free(escaped);
    gint count = 0;
    gchar** names = gimp_fonts_get_list(expression.c_str(), &count);
    g_strfreev(names);
    return count > 0;
}

// The families of the activated faces, as this process's fontconfig view
// names them; false when the view lacks one of the faces.
bool FamiliesOf(CFArrayRef activated, std::set<std::string>& families)
{
    bool all = true;
    const CFIndex count = activated != nullptr ? CFArrayGetCount(activated) : 0;
    for (CFIndex i = 0; i < count; ++i)
    {
        const auto record = static_cast<CFDictionaryRef>(CFArrayGetValueAtIndex(activated, i));
        const std::string name = GlyphSealSupport::GetStringValue(record, kGM_PostScriptNameKey);
        const std::string family = name.empty() ? std::string() : FamilyOfPostScriptName(name);
        if (!family.empty())
            families.insert(family);
        else if (!name.empty())
            all = false;
    }
    return all;
}

// ---- what GIMP is to do ----
//
// Gathered while the extension follows its images and done when that work
// ends (DoGimpWork): by the poll or command itself, by the work a nested
// run interrupted, or by the loader that asked for a file's fonts.
SGimpWork sWork;
// Set while a temporary procedure runs nested in the extension's own work,
// which waits on a call to GIMP: nothing may call GIMP then.
bool sNested = false;

// The families of the activated faces go to GIMP's font list.
void RefreshGimpFonts(CFArrayRef activated)
{
    std::set<std::string> families;
    if (!FamiliesOf(activated, families))
    {
        sFontsChanged = true;
        BringFontsUpToDate();
        families.clear();
        (void)FamiliesOf(activated, families);
    }
    sWork.families.insert(sWork.families.end(), families.begin(), families.end());
    // GIMP's refresh loads the faces: their names are read again next time.
    sFontsChanged = true;
}

// GIMP learns of new faces only when asked to refresh its font list, and
// then loads them on its own time: when it does not list every family yet,
// it is asked to, and the wait lasts until it does, kVisibilityWait at
// most. Faces it lists already cost no refresh.
void ShowFamilies(const std::vector<std::string>& wanted)
{
    std::set<std::string> families(wanted.begin(), wanted.end());
    auto dropListed = [&]
    {
        for (auto family = families.begin(); family != families.end();)
            family = GimpListsFamily(*family) ? families.erase(family) : std::next(family);
    };
    dropListed();
    if (families.empty())
        return;
    gimp_fonts_refresh();
    const auto deadline = std::chrono::steady_clock::now() + kVisibilityWait;
    for (;;)
    {
        dropListed();
        if (families.empty())
            return;
        if (std::chrono::steady_clock::now() >= deadline)
        {
            OutputIndentedAndFormattedString(0,
                                             "Giving up with %d fonts still missing because %d seconds have elapsed.",
                                             static_cast<int>(families.size()), 10);
            return;
        }
        g_usleep(20000);
        FontManagerInterface* manager = FontManagerInterface::GetFontManager();
        if (manager != nullptr)
            (void)manager->ProcessNotifications();
    }
}

// ---- documents ----

// Keeps the image's record parasite as the identification-data preference
// says: the record of its text layers' fonts, or none. With keepClean a
// clean image stays clean (the record follows the text, which marked the
// image changed itself); without, the image is left changed, as after the
// preferences command, which changes what the next save writes.
void UpdateRecordParasite(gint32 image, STrackedImage& tracked, bool keepClean = true)
{
    CPFInterface* cpf = TressoryGlobals::GetSharedCPFInterface();
    if (cpf == nullptr)
        return;
    std::string text;
    if (cpf->GetEnabledGlyphSeal())
    {
        CFMutableArrayRef fonts = RecordsOf(tracked.textFonts);
        CFMutableArrayRef records = GimpActivation::CreateIdentificationRecords(fonts);
        text = GimpActivation::CreateRecordText(records);
        if (records != nullptr)
            CFRelease(records);
        CFRelease(fonts);
        if (text.empty())
            return;
    }
    tracked.record = text;
    sWork.records.push_back({image, text, keepClean});
}

// Whether the extension decided another record for the image since this
// one: a check that came while a poll's work waited on GIMP met the image
// after that poll did.
bool Superseded(const SGimpWork::SRecord& record)
{
    const auto tracked = sImages.find(record.image);
    return tracked != sImages.end() && tracked->second.record != record.text;
}

// Attaches or detaches the record parasite.
void SetRecordParasite(const SGimpWork::SRecord& record)
{
    const gint32 image = record.image;
    const std::string& text = record.text;
    const bool keepClean = record.keepClean;
    if (!gimp_image_is_valid(image))
        return;
    GimpParasite* carried = gimp_image_get_parasite(image, kRecordParasite);
    if (text.empty() && carried == nullptr)
        return;
    const bool wasDirty = gimp_image_is_dirty(image);
    // Asked last: any of the calls above may have run a check.
    if (Superseded(record))
    {
        gimp_parasite_free(carried);
        return;
    }
    // GIMP counts a parasite's change as a change of the image only when the
    // parasite is undoable.
    const guint32 flags = GIMP_PARASITE_PERSISTENT | (keepClean ? 0 : GIMP_PARASITE_UNDOABLE);
    if (text.empty())
    {
        if (!keepClean)
        {
            GimpParasite* undoable = gimp_parasite_new(kRecordParasite, flags, gimp_parasite_data_size(carried),
                                                       gimp_parasite_data(carried));
            (void)gimp_image_attach_parasite(image, undoable);
            gimp_parasite_free(undoable);
        }
        (void)gimp_image_detach_parasite(image, kRecordParasite);
    }
    else
    {
        GimpParasite* parasite =
            gimp_parasite_new(kRecordParasite, flags, static_cast<guint32>(text.size()), text.data());
        (void)gimp_image_attach_parasite(image, parasite);
        gimp_parasite_free(parasite);
    }
    gimp_parasite_free(carried);
    if (keepClean && !wasDirty)
        gimp_image_clean_all(image);
}

void DoGimpWork(const SGimpWork& work)
{
    if (!work.families.empty())
        ShowFamilies(work.families);
    for (const SGimpWork::SRecord& record : work.records)
        SetRecordParasite(record);
}

// The preferences dialog. When it turned identification data on or off the
// image's record follows at once and the image is left changed, so that its
// next save writes the record, or none, into its file.
void ShowPreferences(gint32 image)
{
    CPFInterface* cpf = TressoryGlobals::GetSharedCPFInterface();
    if (cpf == nullptr || !cpf->IsValid())
        return;
    const bool identification = cpf->GetEnabledGlyphSeal();
    cpf->ShowPreferences();
    auto tracked = sImages.find(image);
    if (cpf->GetEnabledGlyphSeal() != identification && tracked != sImages.end())
        UpdateRecordParasite(image, tracked->second, false);
}

// Activates fonts (released here) for document and waits until GIMP lists
// those activated.
void ActivateAndShow(CFMutableArrayRef fonts, OneTrackedDocument* document)
{
    CFMutableArrayRef activated = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
    if (GimpActivation::ActivateFonts(fonts, document, activated) > 0)
        RefreshGimpFonts(activated);
    CFRelease(activated);
    CFRelease(fonts);
}

// Activates the fonts the image's text layers use (their descriptions)
// that were not yet activated for it, and keeps its record current. A
// check asked for records the image and has GIMP list its faces even when
// its fonts are those of the last look: the poll that looked may not have
// done either yet.
void CheckImageFonts(gint32 image, STrackedImage& tracked, const std::vector<std::string>& descriptions,
                     bool asked = false)
{
    const std::set<std::string> fonts = PostScriptNamesOf(descriptions);
    if (fonts == tracked.textFonts && !asked)
        return;
    const bool added = std::any_of(fonts.begin(), fonts.end(),
                                   [&](const std::string& name) { return tracked.textFonts.count(name) == 0; });
    tracked.textFonts = fonts;
    // All of the image's fonts, so that its can-export flag covers them all;
    // those it holds already are only counted again.
    if (added)
        ActivateAndShow(RecordsOf(fonts), tracked.document);
    if (asked)
    {
        CFMutableArrayRef records = RecordsOf(fonts);
        RefreshGimpFonts(records);
        CFRelease(records);
    }
    UpdateRecordParasite(image, tracked);
}

// A file GIMP read itself: the core reads the fonts its XMP and its body
// name (a PSD's record among them) and tracks it under its path.
OneTrackedDocument* TrackFileReadByGimp(gint32 image, const std::string& path)
{
    CPFInterface* cpf = TressoryGlobals::GetSharedCPFInterface();
    auto* document = new OneTrackedDocument();
    document->SetDocumentHandle(image);
    int32_t activated = 0;
    (void)CommonFunctionality::ActivateFontsForDocumentSilently(true, cpf->GetEnabledGlyphSeal(),
                                                                cpf->GetPickBestMatch(), &activated, path, document);
    if (AllTrackedDocuments::FindTrackedDocumentByHandle(image) != document)
    {
        delete document;
        return GimpActivation::TrackDocument(path, image);
    }
    if (activated > 0)
    {
        CFMutableArrayRef fonts = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
        (void)CommonFunctionality::GetAllFontDataFromDocFile(path, fonts);
        RefreshGimpFonts(fonts);
        CFRelease(fonts);
    }
    return document;
}

void HandleOpenedImage(gint32 image, const std::string& path, const std::vector<std::string>& descriptions)
{
    STrackedImage& tracked = sImages[image];
    // A file one of the loaders activated for: its fonts are open already.
    tracked.document = path.empty() ? nullptr : GimpActivation::FindPendingDocument(path);
    if (tracked.document != nullptr)
        tracked.document->SetDocumentHandle(image);
    else if (!path.empty() && AllTrackedDocuments::FindTrackedDocumentByPath(path) == nullptr)
        tracked.document = TrackFileReadByGimp(image, path);
    else
        tracked.document = GimpActivation::TrackDocument(path, image);
    tracked.document->SetTimeOpenEventWasHandled();
    // A PSD keeps its type layers' fonts in its font sets.
    if (NonXMPFontScan::FileExtensionIs(path, "psd"))
        ActivateAndShow(GimpFontSets::CreateDocumentFontRecords(path), tracked.document);
    CheckImageFonts(image, tracked, descriptions);
}

void HandleClosedImage(gint32 image)
{
    auto tracked = sImages.find(image);
    if (tracked == sImages.end())
        return;
    GimpActivation::CloseDocument(tracked->second.document);
    sFontsChanged = true;
    sImages.erase(tracked);
}

void WriteFileRecord(const std::string& path, const STrackedImage& tracked)
{
    CPFInterface* cpf = TressoryGlobals::GetSharedCPFInterface();
    if (cpf == nullptr)
        return;
    if (!cpf->GetEnabledGlyphSeal())
    {
        (void)GimpActivation::WriteFileRecord(path, nullptr);
        return;
    }
    CFMutableArrayRef fonts = RecordsOf(tracked.textFonts);
    CFMutableArrayRef records = GimpActivation::CreateIdentificationRecords(fonts);
    if (records != nullptr && CFArrayGetCount(records) > 0)
        (void)GimpActivation::WriteFileRecord(path, records);
    if (records != nullptr)
        CFRelease(records);
    CFRelease(fonts);
}

std::vector<std::string> DescriptionsOf(const std::vector<SGimpImageState>& images, int32_t id)
{
    for (const SGimpImageState& image : images)
        if (image.id == id)
            return image.fontDescriptions;
    return {};
}

// Follows GIMP's images from their state and the events the poll named
// for it, calling GIMP for nothing: opens, saves, exports and closes since
// the last state, and text changed.
void TakeImages(const std::vector<SGimpImageState>& images, const std::vector<SGimpImageEvent>& events)
{
    for (const SGimpImageEvent& event : events)
        switch (event.kind)
        {
            case SGimpImageEvent::kOpened:
                HandleOpenedImage(event.id, event.path, DescriptionsOf(images, event.id));
                break;
            case SGimpImageEvent::kSaved:
                sImages[event.id].document->SetDocumentFilePath(event.path);
                sImages[event.id].document->SetTimeSaveEventWasHandled();
                CheckImageFonts(event.id, sImages[event.id], DescriptionsOf(images, event.id));
                break;
            case SGimpImageEvent::kExported:
                WriteFileRecord(event.path, sImages[event.id]);
                break;
            case SGimpImageEvent::kClosed:
                HandleClosedImage(event.id);
                break;
        }
    // Text edited since: its fonts are activated while the image is open.
    for (const SGimpImageState& state : images)
    {
        auto tracked = sImages.find(state.id);
        if (tracked == sImages.end())
            continue;
        tracked->second.dirty = state.dirty;
        if (state.dirty && state.hasFonts)
            CheckImageFonts(state.id, tracked->second, state.fontDescriptions);
    }
}

// Set when a procedure ran nested in the extension's own work and saw the
// images as that work last listed them (an image made or closed just before
// it unseen): the loop polls again as soon as that work ends, not a period
// later.
bool sPollAgain = false;

// Counts the images checks took. A check that ran nested in a call of a
// poll reading GIMP's images read its image after that poll did: the poll
// reads them all again rather than take its older look.
unsigned sImagesChecked = 0;
// Readings of one poll; each check is a call of its own, so the second is
// nearly always the last; beyond, the loop polls again at once.
const int kReadingsPerPoll = 3;

// The images as GIMP has them now; nested, the images as last seen.
void Poll()
{
    if (sNested)
    {
        sPollAgain = true;
        return;
    }
    if (!FontManagerInterface::AutoActivationIsReady())
        return;
    for (int reading = 0; reading < kReadingsPerPoll; ++reading)
    {
        const unsigned checked = sImagesChecked;
        const std::vector<SGimpImageState> images = GatherImages();
        if (checked == sImagesChecked)
        {
            TakeImages(images, sPoll.Update(images));
            return;
        }
    }
    sPollAgain = true;
}

// Activates the fonts of the image's text as it is now; nested, the poll
// it interrupted reads the text.
void CheckTextNow(gint32 image)
{
    if (!sNested)
        CheckImageFonts(image, sImages[image], GimpImages::TextLayerDescriptions(image), true);
}

// ---- temporary procedures ----

GimpParam* Status(gint* count, GimpPDBStatusType status, gint32 value = -1)
{
    static GimpParam values[2];
    values[0].type = GIMP_PDB_STATUS;
    values[0].data.d_status = status;
    *count = 1;
    if (value >= 0)
    {
        values[1].type = GIMP_PDB_INT32;
        values[1].data.d_int32 = value;
        *count = 2;
    }
    return values;
}

// Success, value, the GIMP work gathered (taken from sWork) for the caller
// to do, and whether the caller is to trace into the extension's log.
GimpParam* WorkReply(gint* count, gint32 value)
{
    static GimpParam values[4];
    static std::string text;
    text = WorkText(sWork);
    sWork = SGimpWork();
    values[0].type = GIMP_PDB_STATUS;
    values[0].data.d_status = GIMP_PDB_SUCCESS;
    values[1].type = GIMP_PDB_INT32;
    values[1].data.d_int32 = value;
    values[2].type = GIMP_PDB_STRING;
    values[2].data.d_string = text.data();
    CPFInterface* cpf = TressoryGlobals::GetSharedCPFInterface();
    values[3].type = GIMP_PDB_INT32;
    values[3].data.d_int32 = cpf != nullptr && cpf->GetEnabledLoggingPref() ? 1 : 0;
    *count = 4;
    return values;
}

void RunActivateFile(gint n, const GimpParam* params, gint* count, GimpParam** values)
{
    if (n < 1 || params[0].data.d_string == nullptr)
    {
        *values = Status(count, GIMP_PDB_CALLING_ERROR);
        return;
    }
    const std::string path = params[0].data.d_string;
    gint32 activated = 0;
    if (FontManagerInterface::AutoActivationIsReady())
    {
        OutputIndentedAndFormattedString(1, "Entering AutoActivateDocument('%s', ...)", path.c_str());
        // Tracked before GIMP reads the file; the image takes the document
        // when the poll meets it.
        OneTrackedDocument* document = GimpActivation::TrackDocument(path, 0);
        CFMutableArrayRef fonts = GimpActivation::CreateFileFontRecords(path);
        CFMutableArrayRef opened = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
        activated = GimpActivation::ActivateFonts(fonts, document, opened);
        if (activated > 0)
            RefreshGimpFonts(opened);
        CFRelease(opened);
        CFRelease(fonts);
        // The open's parses and look-ups freed what they held, but the heap
        // keeps the pages: given back, the resident extension stays at its
        // size from one open to the next, whatever the file held.
        GSystem::OSReleaseFreeMemory();
        OutputIndentedAndFormattedString(-1, "Exiting AutoActivateDocument('%s', ...)", path.c_str());
    }
    *values = WorkReply(count, activated);
}

void RunWriteRecord(gint n, const GimpParam* params, gint* count, GimpParam** values)
{
    if (n < 2 || params[1].data.d_string == nullptr)
    {
        *values = Status(count, GIMP_PDB_CALLING_ERROR);
        return;
    }
    Poll();
    auto tracked = sImages.find(params[0].data.d_image);
    if (tracked != sImages.end())
        WriteFileRecord(params[1].data.d_string, tracked->second);
    *values = Status(count, GIMP_PDB_SUCCESS);
}

// A document command needs an image the extension follows.
bool TrackedImageOf(gint n, const GimpParam* params, gint32* image)
{
    Poll();
    if (n < 2 || (!sNested && !gimp_image_is_valid(params[1].data.d_image)))
        return false;
    *image = params[1].data.d_image;
    return sImages.count(*image) != 0;
}

void CollectOrMakeSet(gint32 image, bool collect)
{
    CPFInterface* cpf = TressoryGlobals::GetSharedCPFInterface();
    FontManagerInterface* manager = FontManagerInterface::GetFontManager();
    const OneTrackedDocument* document = sImages[image].document;
    // The image's fonts with the current library's identification data,
    // which name the library fonts to collect or to put into the set.
    CFMutableArrayRef fonts = RecordsOf(sImages[image].textFonts);
    CommonFunctionality::RemoveFontsThatHaveNoPossibleReplacement(fonts);
    const CFIndex named = CFArrayGetCount(fonts);
    (void)GlyphSealSupport::AppendGlyphSealDataToFonts(fonts, FontManagerInterface::GetCurrentWorkgroupID(), true, true,
                                                       false);
    const bool complete = CFArrayGetCount(fonts) >= named;
    const std::string& path = document->GetDocumentFilePath();
    gchar* base = g_path_get_basename(path.empty() ? "Untitled" : path.c_str());
    if (collect)
    {
        if (!document->GetCanExportFontsForDocument() && cpf != nullptr)
            (void)cpf->ShowCannotExportMessageBox();
        else if (complete || cpf == nullptr || cpf->ShowFontsMissingForExportMessageBox(!manager->IsOnline()))
            (void)manager->CollectFontsUsedByCurrentDocument(base, document->GetIdentifier().c_str(), fonts);
    }
    else
    {
        CFStringRef title = ParserRecords::CreateStringFromUTF8(base);
        (void)manager->MakeSetForDocumentFonts(title, fonts);
        if (title != nullptr)
            CFRelease(title);
    }
    g_free(base);
    CFRelease(fonts);
}

// Whether the core tracks a document of an open image (not only a file a
// loader is opening).
bool HaveTrackedImage()
{
    const AllTrackedDocuments::TDocumentList& list = *AllTrackedDocuments::GetDocumentList();
    return std::any_of(list.begin(), list.end(),
                       [](const OneTrackedDocument* document) { return document->GetDocumentHandle() != 0; });
}

// The content of the command box: the libraries (the local personal one
// marked), the current one, whether the document buttons may be used and
// whether the agent is online.
CFMutableDictionaryRef CreateCommandBoxContent(FontManagerInterface* manager)
{
    CPFDictionary content(
        CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks), false);
    CFMutableArrayRef workgroups = nullptr;
    if (manager->GetAllWorkgroupsForUser(&workgroups, true, false, false) == 0 && workgroups != nullptr)
    {
        CFMutableArrayRef marked = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
        for (CFIndex i = 0; i < CFArrayGetCount(workgroups); ++i)
        {
            CPFDictionary library(CFDictionaryCreateMutableCopy(
                                      nullptr, 0, static_cast<CFDictionaryRef>(CFArrayGetValueAtIndex(workgroups, i))),
                                  true);
            const long type = library.GetStringForKey(CFSTR("WorkgroupType")) != nullptr
                                  ? library.GetLongFromStringForKey(CFSTR("WorkgroupType"))
                                  : -1;
            library.SetBoolForKey(CFSTR("IsLocalPersonal"), type == 3);
            CFArrayAppendValue(marked, library.GetDictionaryRef());
        }
        CFDictionarySetValue(content.GetDictionaryRef(), CFSTR("Workgroups"), marked);
        CFRelease(marked);
    }
    if (workgroups != nullptr)
        CFRelease(workgroups);
    CPFInterface* cpf = TressoryGlobals::GetSharedCPFInterface();
    content.SetIntForKey(CFSTR("CurrentWorkgroupID"), FontManagerInterface::GetCurrentWorkgroupID());
    content.SetBoolForKey(CFSTR("ButtonsEnabled"), cpf->GetEnabledAutoActivationPref() && HaveTrackedImage());
    content.SetBoolForKey(CFSTR("IsOnline"), manager->IsOnline());
    return content.GetDictionaryRef();
}

// The command box: about and preferences show the box again; the document
// commands act on image, when the extension follows it.
GimpPDBStatusType HandleCommandBoxAction(gint32 image)
{
    CPFInterface* cpf = TressoryGlobals::GetSharedCPFInterface();
    FontManagerInterface* manager = FontManagerInterface::GetFontManager();
    if (manager == nullptr || cpf == nullptr)
        return GIMP_PDB_EXECUTION_ERROR;
    if (!cpf->IsValid())
    {
        cpf->ShowCPFNotFoundMessageBox();
        return GIMP_PDB_SUCCESS;
    }
    for (;;)
    {
        if (!manager->IsLoggedIn())
        {
            (void)cpf->ShowNotLoggedInMessageBox(false);
            break;
        }
        if (!manager->RunningStandalone() && !manager->CheckForWorkgroups())
        {
            (void)cpf->ShowNoWorkgroupsMessageBox();
            break;
        }
        if (!TressoryGlobals::ArePluginServicesEnabled())
        {
            (void)cpf->ShowFontManagerNotFoundMessageBox();
            break;
        }
        CFMutableDictionaryRef content = CreateCommandBoxContent(manager);
        int32_t library = FontManagerInterface::GetCurrentWorkgroupID();
        const int32_t command = cpf->ShowCommandBox(content, &library);
        CFRelease(content);
        if (command == -1)
            break;
        (void)manager->SetDefaultWorkgroupID(library);
        if (command == 2)
        {
            cpf->ShowAboutBox();
            continue;
        }
        if (command == 3)
        {
            ShowPreferences(image);
            continue;
        }
        const bool tracked = sImages.count(image) != 0;
        if (command == 6 && tracked && FontManagerInterface::AutoActivationIsReady())
            CheckTextNow(image);
        else if ((command == 4 || command == 5) && tracked && manager->ConnectedToCoreAgent())
            CollectOrMakeSet(image, command == 4);
        break;
    }
    return GIMP_PDB_SUCCESS;
}

// GIMP enables a plug-in's menu items only by image type, so the rest of
// the rules that would enable an item are tested when it runs: an item that
// would be disabled does nothing.
bool MenuItemEnabled(const std::string& name, gint32 image)
{
    CPFInterface* cpf = TressoryGlobals::GetSharedCPFInterface();
    FontManagerInterface* manager = FontManagerInterface::GetFontManager();
    const bool services = TressoryGlobals::ArePluginServicesEnabled();
    const bool preference = cpf != nullptr && cpf->GetEnabledAutoActivationPref();
    const auto tracked = sImages.find(image);
    const bool haveImage = tracked != sImages.end();
    if (name == "corvanta-preferences")
        return services;
    if (name == "corvanta-collect-fonts")
        return haveImage && services && preference && tracked->second.document->GetCanExportFontsForDocument();
    if (name == kCheckProcedure)
        return haveImage && services && preference;
    if (name == "corvanta-create-document-set")
        return haveImage && services && preference && manager != nullptr &&
               !FontManagerInterface::IsAllWorkgroupsSelected() &&
               (manager->IsOnline() || manager->IsSelectedWorkgroupLocal());
    if (name == "corvanta-about" || name == "corvanta-auto-activation")
        return true;
    // The online item and the library entries.
    return services && preference;
}

// An image the check command's process read, as it is now: taken as a
// poll takes the images, and its fonts checked, calling GIMP for nothing,
// so whatever the extension's own work was waiting on when the call came;
// the GIMP work goes back to that process, which does it before the
// command returns.
void RunCheckImage(gint n, const GimpParam* params, gint* count, GimpParam** values)
{
    const gint32 named = n >= 6 ? params[4].data.d_int32 : -1;
    if (named < 0 || (named > 0 && params[5].data.d_stringarray == nullptr))
    {
        *values = Status(count, GIMP_PDB_CALLING_ERROR);
        return;
    }
    SGimpImageState state;
    state.id = params[0].data.d_image;
    state.path = params[1].data.d_string != nullptr ? params[1].data.d_string : "";
    state.dirty = params[2].data.d_int32 != 0;
    state.exportedPath = params[3].data.d_string != nullptr ? params[3].data.d_string : "";
    state.hasFonts = true;
    for (gint32 i = 0; i < named; ++i)
        if (params[5].data.d_stringarray[i] != nullptr)
            state.fontDescriptions.push_back(params[5].data.d_stringarray[i]);
    const bool ready = FontManagerInterface::AutoActivationIsReady();
    if (ready)
    {
        ++sImagesChecked;
        TakeImages({state}, sPoll.UpdateImage(state));
    }
    const bool enabled = MenuItemEnabled(kCheckProcedure, state.id);
    // Without an image the extension follows there is no document; without
    // the agent, no check.
    if (sImages.count(state.id) == 0 || (enabled && !ready))
    {
        *values = Status(count, GIMP_PDB_EXECUTION_ERROR);
        return;
    }
    // A disabled command does nothing.
    if (enabled)
        CheckImageFonts(state.id, sImages[state.id], state.fontDescriptions, true);
    *values = WorkReply(count, 0);
}

void RunCommand(const std::string& name, gint n, const GimpParam* params, gint* count, GimpParam** values)
{
    CPFInterface* cpf = TressoryGlobals::GetSharedCPFInterface();
    FontManagerInterface* manager = FontManagerInterface::GetFontManager();
    gint32 image = -1;
    GimpPDBStatusType status = GIMP_PDB_SUCCESS;
    int32_t library = 0;
    const bool documentCommand = name == "corvanta-collect-fonts" || name == "corvanta-create-document-set";
    if (documentCommand && !TrackedImageOf(n, params, &image))
    {
        // Without an image the extension follows there is no document.
        *values = Status(count, GIMP_PDB_EXECUTION_ERROR);
        return;
    }
    if (!MenuItemEnabled(name, image))
    {
        *values = Status(count, GIMP_PDB_SUCCESS);
        return;
    }
    if (name == "corvanta-collect-fonts" || name == "corvanta-create-document-set")
    {
        if (manager == nullptr || !manager->ConnectedToCoreAgent())
            status = GIMP_PDB_EXECUTION_ERROR;
        else
            CollectOrMakeSet(image, name == "corvanta-collect-fonts");
    }
    else if (name == "corvanta-auto-activation")
    {
        Poll();
        status = HandleCommandBoxAction(n >= 2 ? params[1].data.d_image : -1);
    }
    else if (name == "corvanta-preferences")
    {
        Poll();
        ShowPreferences(n >= 2 ? params[1].data.d_image : -1);
    }
    else if (name == "corvanta-about")
    {
        if (cpf != nullptr && cpf->IsValid())
            cpf->ShowAboutBox();
    }
    else if (name == "corvanta-online-offline")
    {
        if (manager != nullptr)
            manager->DoOnlineOffline();
        RebuildMenus();
    }
    else if (LibraryIDOfProcedure(name, &library))
    {
        if (manager != nullptr && manager->ConnectedToCoreAgent())
            (void)manager->SetDefaultWorkgroupID(library);
        RebuildMenus();
    }
    else
    {
        status = GIMP_PDB_CALLING_ERROR;
    }
    *values = Status(count, status);
}

// The extension's own work that may wait on a call to GIMP: the poll, the
// menus' registration and every temporary procedure.
int sRunning = 0;

void RunTemporary(const gchar* name, gint n, const GimpParam* params, gint* count, GimpParam** values)
{
    const std::string procedure = name;
    const bool wasNested = sNested;
    sNested = sRunning > 0;
    ++sRunning;
    SGimpWork outer = std::exchange(sWork, SGimpWork());
    if (procedure == kSocketPortProcedure)
        *values = Status(count, GIMP_PDB_SUCCESS, PanelManager::GetSharedInstance().GetSocketPort());
    else if (procedure == kActivateFileProcedure)
        RunActivateFile(n, params, count, values);
    else if (procedure == kWriteRecordProcedure)
        RunWriteRecord(n, params, count, values);
    else if (procedure == kCheckImageProcedure)
        RunCheckImage(n, params, count, values);
    else
        RunCommand(procedure, n, params, count, values);
    SGimpWork work = std::exchange(sWork, std::move(outer));
    if (sNested)
        sWork.Append(work);
    else
        DoGimpWork(work);
    --sRunning;
    sNested = wasNested;
}

const GimpParamDef kMenuParams[] = {{GIMP_PDB_INT32, (gchar*)"run-mode", (gchar*)"The run mode"},
                                    {GIMP_PDB_IMAGE, (gchar*)"image", (gchar*)"Input image"},
                                    {GIMP_PDB_DRAWABLE, (gchar*)"drawable", (gchar*)"Input drawable"}};

// takesImage: GIMP passes the current image, if any, to an item that does
// not need one.
void InstallMenuProcedure(const std::string& name, const std::string& label, bool needsImage, bool takesImage = false)
{
    gimp_install_temp_proc(name.c_str(), label.c_str(), label.c_str(), "Corvanta", "Corvanta", "2026", label.c_str(),
                           needsImage ? "*" : "", GIMP_TEMPORARY, needsImage || takesImage ? 3 : 1, 0, kMenuParams,
                           nullptr, RunTemporary);
    gimp_plugin_menu_register(name.c_str(), kMenuPath);
}

std::string Localized(const char* key)
{
    CPFInterface* cpf = TressoryGlobals::GetSharedCPFInterface();
    CFStringRef keyText = ParserRecords::CreateStringFromUTF8(key);
    CFStringRef text = cpf != nullptr && keyText != nullptr ? cpf->LocalizedString(keyText) : nullptr;
    if (keyText != nullptr)
        CFRelease(keyText);
    std::string out = text != nullptr ? ParserRecords::UTF8Of(text) : std::string(key);
    if (text != nullptr)
        CFRelease(text);
    return out;
}

void InstallProcedures()
{
    static const GimpParamDef kFileParams[] = {{GIMP_PDB_STRING, (gchar*)"filename", (gchar*)"The file"}};
    static const GimpParamDef kCountReturn[] = {{GIMP_PDB_INT32, (gchar*)"activated", (gchar*)"Fonts activated"},
                                                {GIMP_PDB_STRING, (gchar*)"work", (gchar*)"What GIMP is to do"},
                                                {GIMP_PDB_INT32, (gchar*)"logging", (gchar*)"Whether to trace"}};
    static const GimpParamDef kRecordParams[] = {{GIMP_PDB_IMAGE, (gchar*)"image", (gchar*)"The image"},
                                                 {GIMP_PDB_STRING, (gchar*)"filename", (gchar*)"The file"}};
    gimp_install_temp_proc(kActivateFileProcedure, "Activates the fonts a file names", "", "Corvanta", "Corvanta",
                           "2026", nullptr, "", GIMP_TEMPORARY, 1, 3, kFileParams, kCountReturn, RunTemporary);
    // The font panel asks for the port of the plug-in's panel socket.
    static const GimpParamDef kPortReturn[] = {{GIMP_PDB_INT32, (gchar*)"port", (gchar*)"The panel socket's port"}};
    gimp_install_temp_proc(kSocketPortProcedure, "GetSocketPort", "", "Corvanta", "Corvanta", "2026", nullptr, "",
                           GIMP_TEMPORARY, 0, 1, nullptr, kPortReturn, RunTemporary);
    gimp_install_temp_proc(kWriteRecordProcedure, "Writes a file's font identification record", "", "Corvanta",
                           "Corvanta", "2026", nullptr, "", GIMP_TEMPORARY, 2, 0, kRecordParams, nullptr, RunTemporary);
    static const GimpParamDef kImageParams[] = {
        {GIMP_PDB_IMAGE, (gchar*)"image", (gchar*)"The image"},
        {GIMP_PDB_STRING, (gchar*)"filename", (gchar*)"Its file, or the file it was imported from"},
        {GIMP_PDB_INT32, (gchar*)"dirty", (gchar*)"Whether it has unsaved changes"},
        {GIMP_PDB_STRING, (gchar*)"exported", (gchar*)"The file it was last exported to"},
        {GIMP_PDB_INT32, (gchar*)"count", (gchar*)"The number of font descriptions"},
        {GIMP_PDB_STRINGARRAY, (gchar*)"fonts", (gchar*)"Its text layers' font descriptions"}};
    gimp_install_temp_proc(kCheckImageProcedure, "Checks the fonts of an image's text layers", "", "Corvanta",
                           "Corvanta", "2026", nullptr, "", GIMP_TEMPORARY, 6, 3, kImageParams, kCountReturn,
                           RunTemporary);
    InstallMenuProcedure("corvanta-collect-fonts", Localized("CollectFontsForOutput"), true);
    InstallMenuProcedure("corvanta-create-document-set", Localized("CreateDocumentSetEllipsis"), true);
    // Its image's record follows a change of the identification-data preference.
    InstallMenuProcedure("corvanta-preferences", Localized("AutoActivationPreferencesEllipsis"), false, true);
    // The command box offers the same commands; it needs no image, but acts
    // on the one GIMP passes.
    gimp_install_temp_proc("corvanta-auto-activation", "Auto-Activation\xE2\x80\xA6", "", "Corvanta", "Corvanta",
                           "2026", "Auto-Activation\xE2\x80\xA6", "", GIMP_TEMPORARY, 3, 0, kMenuParams, nullptr,
                           RunTemporary);
    gimp_plugin_menu_register("corvanta-auto-activation", kMenuPath);
    InstallMenuProcedure("corvanta-about", Localized("AboutFontManagerAutoActivationEllipsis"), false);
}
}  // namespace

namespace
{
// Set when the menus are to be registered again; done from the loop, never
// inside a temporary procedure, which may be one of those replaced.
bool sMenusOutOfDate = false;

void RegisterMenus()
{
    // Each item is installed over its procedure of the same name, which GIMP
    // replaces in one step, and only those gone are removed afterwards: a
    // call or a listing meanwhile never misses the item of a library.
    std::vector<std::string> installed;
    std::string online;
    FontManagerInterface* manager = FontManagerInterface::GetFontManager();
    if (manager != nullptr && manager->ConnectedToCoreAgent())
    {
        CFMutableArrayRef workgroups = nullptr;
        if (manager->GetAllWorkgroupsForUser(&workgroups, false, false, false) == 0)
        {
            const bool standalone = manager->RunningStandalone();
            const std::string allLabel = manager->CanActivateFromAllWorkgroups()
                                             ? Localized(standalone ? "All Libraries" : "All Workgroups")
                                             : std::string();
            const std::string submenu =
                std::string(kMenuPath) + "/" + Localized(standalone ? "Select Library" : "Select Workgroup");
            for (const SGimpLibraryItem& item :
                 BuildLibraryItems(workgroups, FontManagerInterface::GetCurrentWorkgroupID(), allLabel))
            {
                gimp_install_temp_proc(item.procedure.c_str(), item.label.c_str(), "", "Corvanta", "Corvanta", "2026",
                                       item.label.c_str(), "", GIMP_TEMPORARY, 1, 0, kMenuParams, nullptr,
                                       RunTemporary);
                gimp_plugin_menu_register(item.procedure.c_str(), submenu.c_str());
                installed.push_back(item.procedure);
            }
        }
        if (workgroups != nullptr)
            CFRelease(workgroups);
        if (!manager->RunningStandalone())
        {
            online = "corvanta-online-offline";
            InstallMenuProcedure(online, Localized(manager->IsOnline() ? "Go Offline" : "Go Online"), false);
        }
    }
    for (const std::string& name : sLibraryProcedures)
        if (std::find(installed.begin(), installed.end(), name) == installed.end())
            gimp_uninstall_temp_proc(name.c_str());
    if (!sOnlineProcedure.empty() && online.empty())
        gimp_uninstall_temp_proc(sOnlineProcedure.c_str());
    sLibraryProcedures = std::move(installed);
    sOnlineProcedure = online;
}

}  // namespace

void RebuildMenus()
{
    sMenusOutOfDate = true;
}

void Run()
{
    // The extension is a process of its own, started by GIMP.
    HeadlessHost::NoteHostProcess(getppid());
    CFStringRef identifier = CFStringCreateWithCString(kCFAllocatorDefault, kBundleIdentifier, kCFStringEncodingUTF8);
    CommonFunctionality::StaticPluginInitializer initializer(identifier);
    CFRelease(identifier);
    (void)CommonFunctionality::Startup(true);
    (void)CommonFunctionality::InitializeCommonPreferences();
    sStarted = true;
    // Kept for the missing-fonts replay delays the preferences carry.
    if (CPFInterface* cpf = TressoryGlobals::GetSharedCPFInterface())
        for (CFStringRef key : {CFSTR("RMF4"), CFSTR("RMF5")})
            if (cpf->GetLongPreferenceForKey(key) <= 3999)
                cpf->SetLongPreferenceForKey(key, 4000);
    (void)GimpInterface::Get();
    (void)PanelManager::GetSharedInstance().OpenSocket();
    InstallProcedures();
    RegisterMenus();
    gimp_extension_ack();
    auto lastPoll = std::chrono::steady_clock::now() - kPollPeriod;
    for (;;)
    {
        gimp_extension_process(10);
        if (sMenusOutOfDate)
        {
            sMenusOutOfDate = false;
            ++sRunning;
            RegisterMenus();
            --sRunning;
        }
        if (FontManagerInterface* manager = FontManagerInterface::GetFontManager())
            (void)manager->ProcessNotifications();
        PanelManager& panels = PanelManager::GetSharedInstance();
        (void)panels.SelectSocket(true);
        (void)panels.PopNotifications();
        const auto now = std::chrono::steady_clock::now();
        if (sPollAgain || now - lastPoll >= kPollPeriod)
        {
            lastPoll = now;
            sPollAgain = false;
            ++sRunning;
            Poll();
            if (!sWork.families.empty() || !sWork.records.empty())
                HoldPollAt("working");
            DoGimpWork(std::exchange(sWork, SGimpWork()));
            --sRunning;
        }
    }
}

void DoGimpWork(const char* text)
{
    if (text != nullptr)
        DoGimpWork(WorkFromText(text));
}

void Quit()
{
    if (sStarted && !sShutDown)
    {
        sShutDown = true;
        CommonFunctionality::BeginShutdown();
        // GIMP quits: the fonts of the images still open are released, and
        // deactivated when the preferences ask it.
        CPFInterface* cpf = TressoryGlobals::GetSharedCPFInterface();
        const bool deactivate = TressoryGlobals::ArePluginServicesEnabled() && cpf != nullptr &&
                                cpf->GetCloseFontsOnHostAppQuit() && cpf->GetEnabledAutoActivationPref();
        if (FontActivationTracker* tracker = TressoryGlobals::GetSharedFontActivationTracker())
            (void)tracker->CloseAllFonts(deactivate, false);
        sImages.clear();
        (void)CommonFunctionality::Shutdown();
    }
}
}  // namespace GimpExtension
