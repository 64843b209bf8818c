// The JSON C API of libPluginKernel.so: thin translators between JSON text
// in caller buffers and the core's font records, documents and panel.

#include "PluginKernel.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "CPFInterface.h"
#include "CommonFunctionality.h"
#include "CoreAgentInterface.h"
#include "CoreErrorCodes.h"
#include "DocumentFontActivation.h"
#include "FontActivationTracker.h"
#include "FontManagerInterface.h"
#include "GCheck.h"
#include "GString.h"
#include "GlyphSealSupport.h"
#include "GlyphsealXMP.h"
#include "OneTrackedDocument.h"
#include "PanelManager.h"
#include "PluginKernelInterface.h"
#include "PluginTraceLog.h"
#include "SimpleJSON.h"
#include "TressoryGlobals.h"

namespace
{
const char* const kLogID = "PluginInterface";
constexpr uint32_t kLicenseComplianceViolation = 0x0500400C;
constexpr uint32_t kAPIVersion = 1;

struct CFReleaser
{
    void operator()(const void* object) const
    {
        if (object != nullptr)
            CFRelease(object);
    }
};
typedef std::unique_ptr<const void, CFReleaser> TOwnedCF;

CFMutableArrayRef NewArray()
{
    return CFArrayCreateMutable(kCFAllocatorDefault, 0, &kCFTypeArrayCallBacks);
}

CFMutableArrayRef MutableArray(const TOwnedCF& owned)
{
    return static_cast<CFMutableArrayRef>(const_cast<void*>(owned.get()));
}

// The list's JSON text: compact, keys ascending.
std::string JSONOfFonts(CFArrayRef fonts)
{
    JSONArray array;
    ConvertCFArrayToJSONArray(fonts, array);
    return JSONValue(array).Stringify();
}

// The buffer rule of the font lists: copied when it fits, else kIndexOutOfRange
// with the length needed.
uint32_t CopyFontList(const std::string& text, char* buffer, uint64_t* size)
{
    if (buffer == nullptr || size == nullptr || text.size() >= *size)
    {
        if (size != nullptr)
            *size = text.size();
        return CoreErrorCodes::kIndexOutOfRange;
    }
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return 0;
}

// A mutable array of the font records of a JSON array; null otherwise.
// parsed tells whether the text was JSON at all.
CFMutableArrayRef CreateFontRecordsFromArrayText(const char* json, bool& parsed)
{
    std::unique_ptr<JSONValue> value(JSONValue::Parse(json != nullptr ? json : ""));
    parsed = value != nullptr;
    if (!parsed || !value->IsArray())
        return nullptr;
    CFMutableArrayRef array = NewArray();
    ConvertJSONArrayToCFArray(value->AsArray(), array);
    return array;
}

OneTrackedDocument* TrackNewDocument(const std::string& path)
{
    OneTrackedDocument* document = new OneTrackedDocument();
    document->SetIdentifier(FontActivationTracker::GenerateUniqueIdentifier());
    document->SetCanExportFontsForDocument(false);
    OneTrackedDocument* tracked = AllTrackedDocuments::AddDocument(document, path);
    if (tracked != document)
        delete document;
    return tracked;
}

// The document's font list from the host's JSON, else from what it stored.
CFMutableArrayRef CreateKnownFontUsage(OneTrackedDocument* document, const char* knownFontUsage)
{
    CFMutableArrayRef fonts = NewArray();
    PluginKernelInterface::UpdateUsingKnownFontUsage(
        fonts, knownFontUsage != nullptr ? std::string(knownFontUsage) : document->GetKnownFontUsage());
    return fonts;
}

void WriteIdentificationRecord(OneTrackedDocument* document, const char* knownFontUsage, uint32_t& written)
{
    TOwnedCF fonts(CreateKnownFontUsage(document, knownFontUsage));
    bool allFound = false;
    (void)CommonFunctionality::CreateGlyphSealDataForClosedDocument(
        document->GetDocumentFilePath(), MutableArray(fonts), FontManagerInterface::GetCurrentWorkgroupID(), &allFound);
    written = WriteXMPGlyphSealSlugToFile(document->GetDocumentFilePath(), MutableArray(fonts));
}

std::string ValueText(const char* text)
{
    return text != nullptr ? std::string(text) : std::string();
}
}  // namespace

// ---- helpers of the interface ----

CFMutableArrayRef PluginKernelInterface::CreateFontInfoCFArrayFromJSON(const std::string& json)
{
    std::unique_ptr<JSONValue> value(JSONValue::Parse(json));
    if (value == nullptr)
        return nullptr;
    const JSONValue* list = value.get();
    if (value->IsObject())
    {
        const auto it = value->AsObject().find(L"DocumentFonts");
        list = it != value->AsObject().end() ? it->second : nullptr;
    }
    if (list == nullptr || !list->IsArray())
        return nullptr;
    CFMutableArrayRef array = NewArray();
    ConvertJSONArrayToCFArray(list->AsArray(), array);
    return array;
}

void PluginKernelInterface::UpdateUsingKnownFontUsage(CFMutableArrayRef fonts, const std::string& json)
{
    CFMutableArrayRef known = CreateFontInfoCFArrayFromJSON(json);
    if (known != nullptr)
        GlyphSealSupport::MergeFontsIntoFontsArray(&known, fonts);
}

// ---- start and stop ----

uint32_t InitializePluginKernelInterface(const char* bundleIdentifier)
{
    std::string identifier = ValueText(bundleIdentifier);
    if (identifier == "AfterEffectsCC2015")
    {
        const char* const translated = "com.corvanta.AutoActivationPlugin.AE13";
        OutputIndentedAndFormattedString(0, "Translating '%s' into '%s' to support older plugins.", identifier.c_str(),
                                         translated);
        identifier = translated;
    }
    TOwnedCF text(CFStringCreateWithCString(kCFAllocatorDefault, identifier.c_str(), kCFStringEncodingUTF8));
    if (text == nullptr)
        return CoreErrorCodes::kInvalidParam;
    CommonFunctionality::StaticPluginInitializer initializer(text.get());
    (void)CommonFunctionality::InitializeCommonPreferences();
    return static_cast<uint32_t>(CommonFunctionality::Startup(true));
}

uint32_t TerminatePluginKernelInterface(void)
{
    // The whole shutdown, the agent wrapper's included: the SDK's link
    // threads must be gone before the host's exit destroys what they use.
    (void)CommonFunctionality::Shutdown();
    return 0;
}

uint32_t GetAPIVersion(int32_t* version, uint32_t requestedVersion)
{
    if (version != nullptr)
        *version = static_cast<int32_t>(kAPIVersion);
    if (requestedVersion > kAPIVersion)
    {
        // Before start-up the plug-in has no identity yet: a binding made now
        // would stay without its host for the rest of the process.
        CPFInterface* binding = TressoryGlobals::GetPluginBundleIdentifier() != nullptr
                                    ? TressoryGlobals::GetSharedCPFInterface()
                                    : nullptr;
        if (binding != nullptr && binding->IsValid())
            (void)binding->ShowTressoryOldVersionMessageBox();
        return CoreErrorCodes::kNotImplemented;
    }
    return 0;
}

// ---- documents ----

uint32_t HandleCreateNewDocument(char* buffer, uint64_t* size)
{
    OneTrackedDocument* document = new OneTrackedDocument();
    const std::string identifier = FontActivationTracker::GenerateUniqueIdentifier();
    document->SetIdentifier(identifier);
    document->SetLastKnownModificationTime(0);
    document->SetNeedsToBeSluggedOnClose(true);
    // One untitled document is tracked at a time: a second has the same
    // empty path and is not registered.
    if (AllTrackedDocuments::AddDocument(document, std::string()) != document)
        delete document;
    if (buffer == nullptr || size == nullptr || identifier.size() >= *size)
        return CoreErrorCodes::kInvalidParam;
    std::memcpy(buffer, identifier.c_str(), identifier.size() + 1);
    *size = identifier.size();
    return 0;
}

uint32_t SetPathForDocument(const char* path, const char* documentIdentifier)
{
    OneTrackedDocument* document = AllTrackedDocuments::FindTrackedDocumentByIdentifier(ValueText(documentIdentifier));
    if (document == nullptr)
        return CoreErrorCodes::kNotFound;
    document->SetDocumentFilePath(ValueText(path));
    return 0;
}

uint32_t GetIDForDocument(const char* path, char* buffer, uint64_t* size)
{
    OneTrackedDocument* document = AllTrackedDocuments::FindTrackedDocumentByPath(ValueText(path));
    if (document == nullptr)
        return CoreErrorCodes::kNotFound;
    if (buffer == nullptr || size == nullptr || *size == 0)
        return 0;
    const std::string& identifier = document->GetIdentifier();
    const size_t length = std::min<uint64_t>(identifier.size(), *size - 1);
    std::memcpy(buffer, identifier.data(), length);
    buffer[length] = '\0';
    return 0;
}

uint32_t GetDocumentFontUsage(const char* path, char* buffer, uint64_t* size)
{
    TOwnedCF fonts(NewArray());
    const uint32_t result =
        static_cast<uint32_t>(CommonFunctionality::GetAllFontDataFromDocFile(ValueText(path), MutableArray(fonts)));
    const uint32_t copied = CopyFontList(JSONOfFonts(MutableArray(fonts)), buffer, size);
    return copied != 0 ? copied : result;
}

uint32_t UpdateDocumentFontUsage(const char* documentIdentifier, const char* json)
{
    OutputIndentedAndFormattedString(1, "Entering %s()", "UpdateDocumentFontUsage");
    uint32_t result = CoreErrorCodes::kNotFound;
    if (OneTrackedDocument* document =
            AllTrackedDocuments::FindTrackedDocumentByIdentifier(ValueText(documentIdentifier)))
    {
        document->SetKnownFontUsage(ValueText(json));
        result = 0;
    }
    OutputIndentedAndFormattedString(-1, "Exiting %s()", "UpdateDocumentFontUsage");
    return result;
}

uint32_t HandleOpenExistingDocument(const char* path, char* buffer, uint64_t* size)
{
    CPFInterface* binding = TressoryGlobals::GetSharedCPFInterface();
    const bool useGlyphSeal = binding != nullptr && binding->GetEnabledGlyphSeal();
    const bool pickBestMatch = binding != nullptr && binding->GetPickBestMatch();
    OneTrackedDocument* document = TrackNewDocument(ValueText(path));
    document->SetLastKnownModificationTime(document->RetrieveModificationTimeFromFile());
    document->SetNeedsToBeSluggedOnClose(false);
    int32_t activated = 0;
    const uint32_t result = CommonFunctionality::ActivateFontsForDocumentSilently(
        true, useGlyphSeal, pickBestMatch, &activated, ValueText(path), document);
    CFArrayRef fonts = result == CommonFunctionality::kFontsNotCompliant ? document->GetNoncompliantFonts()
                                                                         : document->GetUnresolvedFonts();
    if (fonts != nullptr)
    {
        const uint32_t copied = CopyFontList(JSONOfFonts(fonts), buffer, size);
        if (copied != 0)
            return copied;
    }
    return result;
}

uint32_t HandleSaveDocument(const char* path, const char* knownFontUsage)
{
    OneTrackedDocument* document = AllTrackedDocuments::FindTrackedDocumentByPath(ValueText(path));
    if (document == nullptr)
        document = TrackNewDocument(ValueText(path));
    uint32_t written = CoreErrorCodes::kUnknownError;
    WriteIdentificationRecord(document, knownFontUsage, written);
    uint32_t result = CoreErrorCodes::kUnknownError;
    if (written == 0)
    {
        document->SetTimeSaveEventWasHandled();
        document->SetNeedsToBeSluggedOnClose(false);
        result = 0;
    }
    else
        document->SetNeedsToBeSluggedOnClose(true);
    document->SetLastKnownModificationTime(document->RetrieveModificationTimeFromFile());
    return result;
}

uint32_t HandleCloseDocument(const char* path, const char* knownFontUsage)
{
    OneTrackedDocument* document = AllTrackedDocuments::FindTrackedDocumentByPath(ValueText(path));
    if (document == nullptr)
        return CoreErrorCodes::kUnknownError;
    if (document->GetNeedsToBeSluggedOnClose() ||
        document->RetrieveModificationTimeFromFile() > document->GetLastKnownModificationTime())
    {
        uint32_t written = 0;
        WriteIdentificationRecord(document, knownFontUsage, written);
        document->SetNeedsToBeSluggedOnClose(false);
    }
    AllTrackedDocuments::RemoveClosedDocument(document);
    return 0;
}

uint32_t ActivateChosenFonts(const char* path, char* buffer, uint64_t* size)
{
    OneTrackedDocument* document = AllTrackedDocuments::FindTrackedDocumentByPath(ValueText(path));
    if (document == nullptr)
        return CoreErrorCodes::kNotFound;
    bool parsed = false;
    TOwnedCF records(CreateFontRecordsFromArrayText(buffer, parsed));
    if (!parsed)
        return CoreErrorCodes::kInvalidParam;
    FontActivationTracker* tracker = TressoryGlobals::GetSharedFontActivationTracker();
    if (records == nullptr || tracker == nullptr)
        return CoreErrorCodes::kUnknownError;
    CFMutableArrayRef fonts = MutableArray(records);
    const CFIndex alreadyActive = GlyphSealSupport::CountActiveFonts(fonts);
    TOwnedCF activated(NewArray());
    TOwnedCF nonCompliant(NewArray());
    (void)tracker->OpenFontsForIdentifier(fonts, document->GetIdentifier(), false, MutableArray(activated),
                                          MutableArray(nonCompliant));
    if (CFArrayGetCount(MutableArray(nonCompliant)) > 0)
    {
        document->SetNoncompliantFonts(MutableArray(nonCompliant));
        const uint32_t copied = CopyFontList(JSONOfFonts(MutableArray(nonCompliant)), buffer, size);
        return copied != 0 ? copied : kLicenseComplianceViolation;
    }
    const CFIndex missing = CFArrayGetCount(fonts) - (alreadyActive + CFArrayGetCount(MutableArray(activated)));
    if (missing == 0)
        return 0;
    return missing > 0 ? CoreErrorCodes::kNotFound : CoreErrorCodes::kUnknownError;
}

uint32_t InvokeResolveDialog(char* buffer, uint64_t* size)
{
    bool parsed = false;
    TOwnedCF records(CreateFontRecordsFromArrayText(buffer, parsed));
    if (!parsed)
        return CoreErrorCodes::kInvalidParam;
    if (records == nullptr)
        return CoreErrorCodes::kUnknownError;
    CFMutableArrayRef fonts = MutableArray(records);
    TOwnedCF toResolve(NewArray());
    TOwnedCF others(NewArray());
    for (CFIndex i = 0; i < CFArrayGetCount(fonts); ++i)
    {
        CFDictionaryRef record = static_cast<CFDictionaryRef>(CFArrayGetValueAtIndex(fonts, i));
        CFArrayAppendValue(CFDictionaryGetValue(record, kGM_PossibleReplacementsKey) != nullptr
                               ? MutableArray(toResolve)
                               : MutableArray(others),
                           record);
    }
    if (CFArrayGetCount(MutableArray(toResolve)) > 0)
    {
        if (CPFInterface* binding = TressoryGlobals::GetSharedCPFInterface())
            binding->ShowResolveFonts(MutableArray(toResolve));
    }
    else
        OutputIndentedAndFormattedString(0, "WARNING: nothing to resolve in %s", buffer);
    TOwnedCF all(NewArray());
    for (CFMutableArrayRef group : {MutableArray(toResolve), MutableArray(others)})
        for (CFIndex i = 0; i < CFArrayGetCount(group); ++i)
            CFArrayAppendValue(MutableArray(all), CFArrayGetValueAtIndex(group, i));
    const bool resolved = GlyphSealSupport::AllFontsResolved(MutableArray(all), nullptr);
    const uint32_t copied = CopyFontList(JSONOfFonts(MutableArray(all)), buffer, size);
    if (copied != 0)
        return copied;
    return resolved ? 0 : CoreErrorCodes::kItemNotHandled;
}

uint32_t InvokeRestrictedFontsDialog(const char*, const char* json)
{
    bool parsed = false;
    TOwnedCF records(CreateFontRecordsFromArrayText(json, parsed));
    if (!parsed)
        return CoreErrorCodes::kInvalidParam;
    if (records == nullptr)
        return CoreErrorCodes::kUnknownError;
    if (CFArrayGetCount(MutableArray(records)) > 0)
    {
        if (CPFInterface* binding = TressoryGlobals::GetSharedCPFInterface())
            binding->ShowRestrictedFonts(MutableArray(records));
    }
    else
        OutputIndentedAndFormattedString(0, "WARNING: nothing to warn about in %s", json);
    return 0;
}

// ---- settings and idle time ----

const std::vector<std::string>& PluginKernelInterface::GetAllPreferenceKeys()
{
    static const std::vector<std::string>* const sAllPreferenceKeys =
        new std::vector<std::string>{"EnablePlugin",
                                     "EnableGlyphSeal",
                                     "PickBestMatch",
                                     "SupportEmbeddedObjects",
                                     "CloseFontsOnHostAppQuit",
                                     "CloseFontsOnDocClose",
                                     "ActivateEntireFamilies",
                                     "ActivateGlobally",
                                     "ActivateLocally",
                                     "CurrentWorkgroup",
                                     "DialogSuppression",
                                     "GWFHaveEverBeenEnabled",
                                     "LastCFOFolder",
                                     "RMF4",
                                     "RMF5",
                                     "RMF6",
                                     "RMF7",
                                     "NotificationDelay",
                                     "SuppressPanelLaunch",
                                     "CS5PanelWidth",
                                     "CS5PanelHeight",
                                     "CS6PanelWidth",
                                     "CS6PanelHeight",
                                     "CS7PanelWidth",
                                     "CS7PanelHeight",
                                     "DropDownSelection",
                                     "DropDownSelectionSavesSmartLists",
                                     "EnableLogging",
                                     "LastAddress",
                                     "LastPort",
                                     "LastUsername"};
    return *sAllPreferenceKeys;
}

uint32_t GetSettings(char* buffer, uint64_t* size)
{
    CPFInterface* binding = TressoryGlobals::GetSharedCPFInterface();
    if (binding == nullptr)
        return CoreErrorCodes::kInvalidParam;
    if (buffer == nullptr || size == nullptr)
        return CoreErrorCodes::kIndexOutOfRange;
    std::string text = "{";
    bool first = true;
    for (const std::string& key : PluginKernelInterface::GetAllPreferenceKeys())
    {
        TOwnedCF cfKey(CFStringCreateWithCString(kCFAllocatorDefault, key.c_str(), kCFStringEncodingUTF8));
        const std::string item =
            std::string(first ? "" : ",") + "\"" + key + "\":\"" +
            std::to_string(binding->GetLongPreferenceForKey(static_cast<CFStringRef>(cfKey.get()))) + "\"";
        // Each item only when it fits whole with the NUL.
        if (text.size() + item.size() >= *size)
            return CoreErrorCodes::kIndexOutOfRange;
        text += item;
        first = false;
    }
    if (text.size() + 1 >= *size)
        return CoreErrorCodes::kIndexOutOfRange;
    text += "}";
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return 0;
}

uint32_t IdleEvent(void)
{
    if (FontManagerInterface* fontManager = FontManagerInterface::GetFontManager())
        (void)fontManager->ProcessNotifications();
    return 0;
}

// ---- the panel ----

uint32_t RegisterPlugPlug(void* plugPlug)
{
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogID,
            PanelManager::GetSharedInstance().RegisterPlugPlug(static_cast<SDKPlugPlug*>(plugPlug)));
    return 0;
}

uint32_t ProcessPanelMessages(bool closeListeningSocket)
{
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogID, PanelManager::GetSharedInstance().SelectSocket(closeListeningSocket));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogID, PanelManager::GetSharedInstance().PopNotifications());
    return 0;
}

uint32_t GetSocketPort(int32_t* port)
{
    if (port != nullptr)
        *port = PanelManager::GetSharedInstance().GetSocketPort();
    return 0;
}
