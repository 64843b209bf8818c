// The menu half of libPluginKernel's JSON C API: availability, the menu tree
// as JSON, the walk that lets a host build its own menus, the commands.

#include <cstring>
#include <memory>
#include <string>

#include "AgentLauncher.h"
#include "CPFInterface.h"
#include "CoreErrorCodes.h"
#include "DocumentFontActivation.h"
#include "FontManagerInterface.h"
#include "GString.h"
#include "GlyphSealMatching.h"
#include "GlyphSealSupport.h"
#include "OneTrackedDocument.h"
#include "PlatformStringUtils.h"
#include "PluginKernel.h"
#include "PluginKernelInterface.h"
#include "PluginTraceLog.h"
#include "SimpleJSON.h"
#include "TressoryGlobals.h"

namespace
{
// Deleter for TOwnedCF. The null test matters only for a direct call, since unique_ptr never runs
// its deleter on null and CFRelease does not accept null.
struct CFReleaser
{
    void operator()(const void* object) const
    {
        if (object != nullptr)
            CFRelease(object);
    }
};
// Owns one reference of whatever Core Foundation type it holds, so the code below casts the
// pointer back at each use. Wrapping a pointer takes over the reference and does not add one.
typedef std::unique_ptr<const void, CFReleaser> TOwnedCF;

// The command box's buttons.
enum ECommand : int32_t
{
    // These numbers are what ShowCommandBox returns, and they are not the menu ids of GetMenus.
    // Collecting fonts, for example, is 5 here but has the id "3" in the menu tree.
    kCommandAbout = 2,
    kCommandPreferences = 3,
    kCommandCollect = 4,
    kCommandCreateSet = 5,
    kCommandCheck = 6
};
// The first menu id of a library item.
constexpr int kFirstLibraryItemID = 8;
// Compared with the number under kGM_WorkgroupTypeKey to mark a library as local and personal for
// the command box.
constexpr long kWorkgroupTypeLocalPersonal = 3;
// The result buffer the check command hands to the open.
constexpr uint64_t kCheckResultBytes = 32768;

// Folds "no binding" and "binding not valid" into one null, so a caller needs a single test before
// it shows a dialog or asks for a text.
CPFInterface* BoundDialogs()
{
    CPFInterface* binding = TressoryGlobals::GetSharedCPFInterface();
    return binding != nullptr && binding->IsValid() ? binding : nullptr;
}

// Looks a text up through the dialog binding and gives an empty string when there is no valid one.
// A menu item then has an empty title, but its fixed label is unaffected, so HandleMenuSelection
// can still recognise it.
std::string Localized(const char* key)
{
    CPFInterface* binding = BoundDialogs();
    if (binding == nullptr)
        return std::string();
    // Both the key and the returned text are released on leaving the function, after the text has
    // been copied into the result.
    TOwnedCF cfKey(CFStringCreateWithCString(kCFAllocatorDefault, key, kCFStringEncodingUTF8));
    TOwnedCF text(binding->LocalizedString(static_cast<CFStringRef>(cfKey.get())));
    return GetStdString(static_cast<CFStringRef>(text.get()));
}

// Builds the one item shape that the walk and the search below both read. The label is the key
// that HandleMenuSelection compares, and for the fixed items it stays in English; the title is the
// localized text for display. A leaf passes an empty array, so "child" is written for it as well.
JSONValue* CreateOneMenuItem(const std::string& id, const std::string& label, const std::string& title, bool checked,
                             bool enabled, const JSONArray& children)
{
    OutputIndentedAndFormattedString(0, "Adding menu '%s'", title.c_str());
    JSONObject item;
    SimpleJSONUtils::SetValueForKey(SimpleJSONUtils::CreateJSONValueObject(id), "id", item);
    SimpleJSONUtils::SetValueForKey(SimpleJSONUtils::CreateJSONValueObject(label), "label", item);
    SimpleJSONUtils::SetValueForKey(SimpleJSONUtils::CreateJSONValueObject(title), "title", item);
    SimpleJSONUtils::SetValueForKey(SimpleJSONUtils::CreateJSONValueObject(checked), "checked", item);
    SimpleJSONUtils::SetValueForKey(SimpleJSONUtils::CreateJSONValueObject(enabled), "enabled", item);
    SimpleJSONUtils::SetValueForKey(SimpleJSONUtils::CreateJSONValueObject(children), "child", item);
    return SimpleJSONUtils::CreateJSONValueObject(item);
}

// Gives one item for each named library, for use as the children of "Select Workgroup". Without a
// font manager, or when the query fails, the array is empty and the parent item still appears.
JSONArray LibraryItems()
{
    JSONArray items;
    FontManagerInterface* fontManager = FontManagerInterface::GetFontManager();
    if (fontManager == nullptr)
        return items;
    CFMutableArrayRef workgroups = nullptr;
    const SInt32 result = fontManager->GetAllWorkgroupsForUser(&workgroups, true, false, false);
    // Ownership is taken before the result is tested, so the array is released on the failure path
    // too.
    TOwnedCF owned(workgroups);
    if (result != 0 || workgroups == nullptr)
        return items;
    const SInt32 current = FontManagerInterface::GetCurrentWorkgroupID();
    for (CFIndex i = 0; i < CFArrayGetCount(workgroups); ++i)
    {
        CFTypeRef entry = CFArrayGetValueAtIndex(workgroups, i);
        // Entries that are not dictionaries, and below them records without a name, are skipped,
        // but they still use up an index and so leave a gap in the ids.
        if (entry == nullptr || CFGetTypeID(entry) != CFDictionaryGetTypeID())
            continue;
        CFDictionaryRef record = static_cast<CFDictionaryRef>(entry);
        CFStringRef name = GlyphSealSupport::GetString(record, kGM_WorkgroupNameKey);
        if (name == nullptr)
            continue;
        const long id = GlyphSealSupport::GetDecimalValue(record, kGM_WorkgroupIDKey, -1);
        // The entry for all libraries is preceded by a blank item with id "0", the same form
        // GetMenus puts before "Preferences...".
        if (id == kAllWorkgroupID)
            items.push_back(CreateOneMenuItem("0", "", "", false, true, JSONArray()));
        const std::string text = GetStdString(name);
        // The id comes from the position in the array, not from the library's own id: index 0
        // becomes "8" and index 2 becomes "10". GetMenus uses 1 to 7 for its own items, so the two
        // ranges must not overlap. The label is the library name, which HandleMenuSelection later
        // passes to SetDefaultWorkgroupName.
        items.push_back(
            CreateOneMenuItem(std::to_string(i + kFirstLibraryItemID), text, text, id == current, true, JSONArray()));
    }
    return items;
}

// ---- the walk ----

std::string StringOf(const JSONObject& item, const char* key)
{
    // Starts out empty, so a lookup that sets nothing yields an empty text; the lookup's code is
    // dropped on purpose.
    std::string text;
    (void)SimpleJSONUtils::GetValueForKey(item, key, text);
    return text;
}

bool BoolOf(const JSONObject& item, const char* key)
{
    // Must be initialised, because the lookup's code is ignored and a missing key would otherwise
    // return an indeterminate value.
    bool value = false;
    (void)SimpleJSONUtils::GetValueForKey(item, key, value);
    return value;
}

// Declared ahead because the item function and the array function call each other, one level of
// the tree at a time.
uint32_t CreateMenuItemsFromJSONArray(const JSONArray& array, const std::string& parentLabel,
                                      PluginKernelMenuItemCallback callback, void* context);

// An item lacking a key is shown with empty texts and false flags: a host's
// hand-made menu must not stop the walk.
uint32_t CreateOneMenuItemFromJSONObject(const JSONObject& item, const std::string* parentLabel,
                                         PluginKernelMenuItemCallback callback, void* context)
{
    uint32_t result = 0;
    JSONValue* label = nullptr;
    JSONValue* child = nullptr;
    (void)SimpleJSONUtils::GetJSONValueObjectForKey(item, "label", label);
    (void)SimpleJSONUtils::GetJSONValueObjectForKey(item, "child", child);
    // A missing "child" and a "child" that is not an array both count as having no children.
    const bool childIsArray = child != nullptr && child->IsArray();
    if (label != nullptr && label->IsString() && callback != nullptr)
    {
        // JSON texts are held in the parser's own string type and are converted to UTF-8 for the
        // callback. Items without a string label are not reported, though their children are still
        // walked.
        const std::string labelText = GString::OSUnicodeToUtf8(label->AsString());
        // The text pointers come from locals and temporaries and are valid only during the call,
        // so a callback must copy whatever it wants to keep. The flag after "enabled" says whether
        // the item has at least one child.
        result = callback(StringOf(item, "id").c_str(), labelText.c_str(), StringOf(item, "title").c_str(),
                          BoolOf(item, "checked"), BoolOf(item, "enabled"), childIsArray && !child->AsArray().empty(),
                          parentLabel != nullptr ? parentLabel->c_str() : nullptr, context);
    }
    // The parent is reported before its children, so a host can create a submenu first and then
    // fill it. Children learn their parent by its label, not by its id, and get an empty string
    // when the parent has no string label.
    if (childIsArray)
        result = CreateMenuItemsFromJSONArray(
            child->AsArray(),
            label != nullptr && label->IsString() ? GString::OSUnicodeToUtf8(label->AsString()) : std::string(),
            callback, context);
    return result;
}

uint32_t CreateMenuItemsFromJSONArray(const JSONArray& array, const std::string& parentLabel,
                                      PluginKernelMenuItemCallback callback, void* context)
{
    // The first argument moves the trace indentation, so the +1 here needs the -1 before the
    // return. That is why the loop leaves with break and not with return.
    OutputIndentedAndFormattedString(1, "Entering %s()", "CreateMenuItemsFromJSONArray");
    uint32_t result = 0;
    for (const JSONValue* element : array)
    {
        if (element == nullptr || !element->IsObject())
            continue;
        // A nonzero code from this call ends the loop, skips the remaining siblings and goes up to
        // the caller. An array without objects gives 0.
        result = CreateOneMenuItemFromJSONObject(element->AsObject(), &parentLabel, callback, context);
        if (result != 0)
            break;
    }
    OutputIndentedAndFormattedString(-1, "%s() returning %d", "CreateMenuItemsFromJSONArray", static_cast<int>(result));
    return result;
}

// ---- finding an item ----

uint32_t GetMenuObject(const JSONArray& array, const std::string& key, const std::string& value, JSONValue*& out);

// Searches depth first, testing the object itself before its children, so the first match in menu
// order wins. An object without a string under the key ends the search of its own branch, and its
// children are not looked at.
uint32_t GetMenuObject(const JSONObject& object, const std::string& key, const std::string& value, JSONValue*& out)
{
    JSONValue* member = nullptr;
    if (SimpleJSONUtils::GetJSONValueObjectForKey(object, key, member) != 0 || !member->IsString())
        return CoreErrorCodes::kUnknownError;
    if (GString::OSUnicodeToUtf8(member->AsString()) == value)
    {
        // The match is copied member by member with Copy, because the parsed tree it belongs to is
        // freed when the overload taking JSON text returns. The caller owns the new value.
        JSONObject copy;
        for (const auto& entry : object)
            copy[entry.first] = entry.second->Copy();
        out = new JSONValue(copy);
        return 0;
    }
    JSONValue* child = nullptr;
    if (SimpleJSONUtils::GetJSONValueObjectForKey(object, "child", child) == 0 && child->IsArray() &&
        !child->AsArray().empty())
        return GetMenuObject(child->AsArray(), key, value, out);
    return CoreErrorCodes::kUnknownError;
}

// Tries the elements in order and stops at the first success. An empty array, or one without
// objects, gives kUnknownError.
uint32_t GetMenuObject(const JSONArray& array, const std::string& key, const std::string& value, JSONValue*& out)
{
    uint32_t result = CoreErrorCodes::kUnknownError;
    for (const JSONValue* element : array)
    {
        if (element == nullptr || !element->IsObject())
            continue;
        result = GetMenuObject(element->AsObject(), key, value, out);
        if (result == 0)
            break;
    }
    return result;
}

// Parses the menu text and searches it. For id "9" with two libraries listed, the search passes
// "1", "2" and "8" before it finds the second library. Text that does not parse gives
// kUnknownError; a root that is neither an object nor an array gives kInvalidParam.
uint32_t GetMenuObject(const std::string& menuJSON, const std::string& key, const std::string& value,
                       std::unique_ptr<JSONValue>& out)
{
    OutputIndentedAndFormattedString(1, "Entering %s(..., %s, ...)", "GetMenuObject", value.c_str());
    uint32_t result = CoreErrorCodes::kUnknownError;
    std::unique_ptr<JSONValue> root(JSONValue::Parse(menuJSON));
    JSONValue* found = nullptr;
    if (root != nullptr && root->IsObject())
        result = GetMenuObject(root->AsObject(), key, value, found);
    else if (root != nullptr && root->IsArray())
        result = GetMenuObject(root->AsArray(), key, value, found);
    else if (root != nullptr)
    {
        OutputIndentedAndFormattedString(0, "The root element is not an object.");
        result = CoreErrorCodes::kInvalidParam;
    }
    // Without a match the pointer is still null, so this also clears anything the caller's pointer
    // held before.
    out.reset(found);
    OutputIndentedAndFormattedString(-1, "Exiting %s(..., %s, ...) with result %d", "GetMenuObject", value.c_str(),
                                     static_cast<int>(result));
    return result;
}

// ---- the commands ----

bool IsActive(CFDictionaryRef record)
{
    // The three flags are tried in turn and the first one equal to the string "1" decides; the
    // trace names which one it was.
    if (GlyphSealSupport::KeyValueIs(record, kGM_IsActiveKey, CFSTR("1")))
    {
        OutputIndentedAndFormattedString(0, "%s() returning TRUE because value of kGM_IsActiveKey is 1.", "IsActive");
        return true;
    }
    if (GlyphSealSupport::KeyValueIs(record, kGM_IsAutoActivatedKey, CFSTR("1")))
    {
        OutputIndentedAndFormattedString(0, "%s() returning TRUE because value of kGM_IsAutoActivatedKey is 1.",
                                         "IsActive");
        return true;
    }
    if (GlyphSealSupport::KeyValueIs(record, kGM_IsSystemKey, CFSTR("1")))
    {
        OutputIndentedAndFormattedString(0, "%s() returning TRUE because value of kGM_IsSystemKey is 1.", "IsActive");
        return true;
    }
    return false;
}

// Tells whether the record carries a version string. The output pointer may be null when only the
// presence matters, and the output is left untouched when there is no version.
bool HasVersion(CFDictionaryRef record, std::string* version)
{
    CFStringRef value = GlyphSealSupport::GetString(record, kGM_VersionKey);
    if (value != nullptr && version != nullptr)
        *version = GetStdString(value);
    return value != nullptr;
}

// Each record not known active (with a version and an id) is replaced by an
// active library version when there is one. 0 when no record needed a
// lookup, so an all-active or empty list still goes on to be collected.
uint32_t GetGlyphsealDataForActiveFonts(CFMutableArrayRef fonts)
{
    OutputIndentedAndFormattedString(1, "Entering %s(document uses %d fonts)", "GetGlyphsealDataForActiveFonts",
                                     static_cast<int>(CFArrayGetCount(fonts)));
    uint32_t result = 0;
    for (CFIndex i = 0; i < CFArrayGetCount(fonts); ++i)
    {
        CFDictionaryRef record = static_cast<CFDictionaryRef>(CFArrayGetValueAtIndex(fonts, i));
        OutputIndentedAndFormattedString(0, "Searching for the active version of %s",
                                         GlyphSealSupport::GetStringValue(record, kGM_PostScriptNameKey).c_str());
        const bool active = IsActive(record);
        // Such a record is already complete, so it stays as it is and the result code is not
        // touched.
        if (active && HasVersion(record, nullptr) && GlyphSealSupport::GetString(record, kGM_DatabaseIDKey) != nullptr)
        {
            OutputIndentedAndFormattedString(0, "Version %s is active; no need to look for other versions.",
                                             GlyphSealSupport::GetStringValue(record, kGM_VersionKey).c_str());
            continue;
        }
        CFMutableArrayRef candidates = nullptr;
        // Narrowing to 16 bits first keeps a negative code from being sign-extended into the
        // 32-bit result: -1 becomes 65535, not 4294967295.
        result = static_cast<uint32_t>(static_cast<uint16_t>(
            GetGlyphSealData(record, kTypeOfFontName_PostScriptName, nullptr, kAllWorkgroupID, &candidates)));
        TOwnedCF owned(candidates);
        // Candidates are tried from the end, so the last active one wins: if only 0 and 1 of three
        // are active, 1 is chosen. With no candidate array the index starts at -1 and the loop
        // does not run.
        for (CFIndex c = candidates != nullptr ? CFArrayGetCount(candidates) - 1 : -1; c >= 0; --c)
        {
            CFTypeRef candidate = CFArrayGetValueAtIndex(candidates, c);
            if (candidate == nullptr || CFGetTypeID(candidate) != CFDictionaryGetTypeID() ||
                !IsActive(static_cast<CFDictionaryRef>(candidate)) || active)
                continue;
            std::string version;
            if (HasVersion(static_cast<CFDictionaryRef>(candidate), &version))
                OutputIndentedAndFormattedString(0, "Choosing version %s because it is active.", version.c_str());
            // The font array was created with kCFTypeArrayCallBacks, so it retains the candidate
            // here, which then survives the release of the candidate array. The replaced record
            // loses the array's reference, so it must not be used after this line.
            CFArraySetValueAtIndex(fonts, i, candidate);
            // A replacement settles this record, whatever code its lookup gave.
            result = 0;
            break;
        }
    }
    OutputIndentedAndFormattedString(-1, "Exiting %s()", "GetGlyphsealDataForActiveFonts");
    return result;
}

// Cuts after the last colon, slash or backslash, so "C:\Docs\Flyer.doc" gives "Flyer.doc". A path
// without a separator is returned whole, and one that ends in a separator gives an empty name.
std::string DocumentName(const std::string& path)
{
    const size_t separator = path.find_last_of(":/\\");
    return separator == std::string::npos ? path : path.substr(separator + 1);
}

// The document's fonts for the export and set commands; null when a step
// refused. name gets the document's name.
CFMutableArrayRef CollectDocumentFonts(OneTrackedDocument* document, bool localizeName, bool askAboutMissing,
                                       std::string& name, uint32_t& result)
{
    // The type callbacks make the array retain its records, which GetGlyphsealDataForActiveFonts
    // relies on when it swaps them.
    CFMutableArrayRef fonts = CFArrayCreateMutable(kCFAllocatorDefault, 0, &kCFTypeArrayCallBacks);
    result =
        static_cast<uint32_t>(CommonFunctionality::GetAllFontDataFromDocFile(document->GetDocumentFilePath(), fonts));
    FontManagerInterface* fontManager = FontManagerInterface::GetFontManager();
    CPFInterface* binding = TressoryGlobals::GetSharedCPFInterface();
    // The question is asked only on request, only if the document has missing fonts, and only if
    // there is a binding to ask through; otherwise collection goes on. The font manager is used
    // here without a null test, so callers must have checked it, as both do.
    if (askAboutMissing && document->GetHasMissingFonts() && binding != nullptr &&
        !binding->ShowFontsMissingForExportMessageBox(!fontManager->IsOnline()))
    {
        // The array has no owner object yet, so it must be released by hand. The result keeps the
        // code from reading the fonts, and that is what the command then returns.
        CFRelease(fonts);
        return nullptr;
    }
    name = DocumentName(document->GetDocumentFilePath());
    // An empty name comes from an empty path or one ending in a separator. Without localizeName it
    // stays empty.
    if (name.empty() && localizeName)
        name = Localized("Untitled");
    return fonts;
}

// Runs the collect command: gather the fonts, check that they may be exported, merge the known
// usage, switch to active versions, then hand the list to the font manager. Each step works on the
// same array, and a nonzero lookup code stops the command before the hand-over.
uint32_t HandleExportDocumentFonts(const char* documentIdentifier, const char* knownFontUsage)
{
    OutputIndentedAndFormattedString(1, "Entering %s()", "HandleExportDocumentFonts");
    // This starting code is what the caller gets if the binding, the font manager, its agent
    // connection or the document is missing.
    uint32_t result = CoreErrorCodes::kOutOfMemory;
    FontManagerInterface* fontManager = FontManagerInterface::GetFontManager();
    OneTrackedDocument* document =
        AllTrackedDocuments::FindTrackedDocumentByIdentifier(documentIdentifier != nullptr ? documentIdentifier : "");
    CPFInterface* binding = TressoryGlobals::GetSharedCPFInterface();
    if (binding != nullptr && fontManager != nullptr && fontManager->ConnectedToCoreAgent() && document != nullptr)
    {
        std::string name;
        TOwnedCF fonts(CollectDocumentFonts(document, true, true, name, result));
        // The array was created mutable; the cast only removes the const that the owner type adds.
        // The owner still releases it.
        CFMutableArrayRef list = static_cast<CFMutableArrayRef>(const_cast<void*>(fonts.get()));
        if (list != nullptr)
        {
            // When export is refused, only the message is shown, and the code from reading the
            // fonts is returned.
            if (!fontManager->CanExportFromWorkgroup(list))
                (void)binding->ShowCannotExportMessageBox();
            else
            {
                // Null means the usage stored with the document, while an empty string counts as
                // given and is used as it is. The merge has to come before the lookup below, which
                // tests the records and may swap them for others.
                PluginKernelInterface::UpdateUsingKnownFontUsage(
                    list, knownFontUsage != nullptr ? std::string(knownFontUsage) : document->GetKnownFontUsage());
                result = GetGlyphsealDataForActiveFonts(list);
                if (result == 0)
                    result = static_cast<uint32_t>(fontManager->CollectFontsUsedByCurrentDocument(
                        name.c_str(), document->GetIdentifier().c_str(), list));
            }
        }
    }
    OutputIndentedAndFormattedString(-1, "Exiting %s()", "HandleExportDocumentFonts");
    return result;
}

// Follows the same path as the export command, but asks nothing about missing fonts, makes no
// export check and can run without a dialog binding.
uint32_t HandleCreateDocumentSet(const char* documentIdentifier, const char* knownFontUsage)
{
    const std::string identifier = documentIdentifier != nullptr ? documentIdentifier : "";
    OutputIndentedAndFormattedString(1, "Entering %s(%s, ...)", "HandleCreateDocumentSet", identifier.c_str());
    uint32_t result = CoreErrorCodes::kOutOfMemory;
    FontManagerInterface* fontManager = FontManagerInterface::GetFontManager();
    OneTrackedDocument* document = AllTrackedDocuments::FindTrackedDocumentByIdentifier(identifier);
    if (fontManager != nullptr && fontManager->ConnectedToCoreAgent() && document != nullptr)
    {
        std::string name;
        // The localized fallback name is requested only when a valid binding exists to supply it;
        // otherwise an unnamed document keeps an empty name.
        TOwnedCF fonts(CollectDocumentFonts(document, BoundDialogs() != nullptr, false, name, result));
        CFMutableArrayRef list = static_cast<CFMutableArrayRef>(const_cast<void*>(fonts.get()));
        if (list != nullptr)
        {
            PluginKernelInterface::UpdateUsingKnownFontUsage(
                list, knownFontUsage != nullptr ? std::string(knownFontUsage) : document->GetKnownFontUsage());
            result = GetGlyphsealDataForActiveFonts(list);
            if (result == 0)
            {
                TOwnedCF cfName(CFStringCreateWithCString(kCFAllocatorDefault, name.c_str(), kCFStringEncodingUTF8));
                result = static_cast<uint32_t>(
                    fontManager->MakeSetForDocumentFonts(static_cast<CFStringRef>(cfName.get()), list));
            }
        }
    }
    OutputIndentedAndFormattedString(-1, "Exiting %s()", "HandleCreateDocumentSet");
    return result;
}

// Checks the fonts by running the open-document handling again on the tracked document's path. The
// usage parameter is unnamed because it plays no part here.
uint32_t HandleCheckDocumentFonts(const char* documentIdentifier, const char*)
{
    const std::string identifier = documentIdentifier != nullptr ? documentIdentifier : "";
    OutputIndentedAndFormattedString(1, "Entering %s(%s, ...)", "HandleCheckDocumentFonts", identifier.c_str());
    uint32_t result = CoreErrorCodes::kOutOfMemory;
    if (OneTrackedDocument* document = AllTrackedDocuments::FindTrackedDocumentByIdentifier(identifier))
    {
        std::string buffer(kCheckResultBytes, '\0');
        // Passed by pointer along with the buffer and set to the buffer's capacity beforehand. The
        // text written to the buffer is dropped; only the code is returned.
        uint64_t size = kCheckResultBytes;
        const std::string path = document->GetDocumentFilePath();
        result = HandleOpenExistingDocument(path.c_str(), buffer.data(), &size);
    }
    OutputIndentedAndFormattedString(-1, "Exiting %s()", "HandleCheckDocumentFonts");
    return result;
}

// Reports 0 even when there is no binding and so no dialog was shown.
uint32_t InvokePreferencesDialog()
{
    if (CPFInterface* binding = TressoryGlobals::GetSharedCPFInterface())
        binding->ShowPreferences();
    return 0;
}

uint32_t InvokeAboutBox()
{
    if (CPFInterface* binding = TressoryGlobals::GetSharedCPFInterface())
        binding->ShowAboutBox();
    return 0;
}
}  // namespace

// Walks through the conditions in order and stops at the first that fails, so at most one message
// is shown. The code is 0 exactly when *enabled is set to true.
uint32_t PluginIsEnabled(bool showMessages, bool* enabled)
{
    OutputIndentedAndFormattedString(1, "Entering %s()", "PluginIsEnabled");
    uint32_t result = CoreErrorCodes::kInvalidParam;
    if (enabled != nullptr)
    {
        *enabled = false;
        // The code shared by all the refusals below; kInvalidParam is left for a null output
        // pointer.
        result = CoreErrorCodes::kUnknownError;
        CPFInterface* binding = BoundDialogs();
        FontManagerInterface* fontManager = FontManagerInterface::GetFontManager();
        // Filled by the process lookup but not read afterwards: only the lookup's code counts, as
        // a sign of whether the process is running.
        std::string agentFolder;
        // This branch is silent even when messages are wanted. It must come first, because it also
        // rules out a null binding for the branches below, which use the binding without a test.
        if (binding == nullptr || !binding->GetEnabledAutoActivationPref() ||
            !TressoryGlobals::ArePluginServicesEnabled())
        {
        }
        else if (fontManager == nullptr || GetPathToRunningProcessExe("Typewarden", agentFolder) != 0)
        {
            if (showMessages)
                (void)binding->ShowFontManagerNotFoundMessageBox();
        }
        else if (!fontManager->IsLoggedIn())
        {
            if (showMessages)
                (void)binding->ShowNotLoggedInMessageBox(false);
        }
        else if (!fontManager->RunningStandalone() && !fontManager->CheckForWorkgroups())
        {
            // Reached only when not running standalone, since standalone mode skips the workgroup
            // check.
            if (showMessages)
                (void)binding->ShowNoWorkgroupsMessageBox();
        }
        else
        {
            *enabled = true;
            result = 0;
        }
    }
    OutputIndentedAndFormattedString(-1, "Exiting %s()", "PluginIsEnabled");
    return result;
}

// Builds the whole tree and copies it out as JSON text. The host can pass that text to
// CreateMenusFromJSONBuffer to build its menus, and to HandleMenuSelection with the id of the
// chosen item.
uint32_t GetMenus(const char* documentIdentifier, char* buffer, uint64_t* size)
{
    const bool hasDocument = documentIdentifier != nullptr && documentIdentifier[0] != '\0';
    // While all libraries are selected, the item that creates a document set is disabled, even
    // with a document open.
    const bool allLibraries = FontManagerInterface::GetCurrentWorkgroupID() == kAllWorkgroupID;
    JSONArray children;
    // The labels of the command items here must match the strings in HandleMenuSelection exactly.
    // If only one side changes, the command is taken for a library name.
    children.push_back(
        CreateOneMenuItem("2", "Select Workgroup", Localized("Select Workgroup"), false, true, LibraryItems()));
    children.push_back(CreateOneMenuItem("3", "Collect Fonts for Output...", Localized("CollectFontsForOutput"), false,
                                         hasDocument, JSONArray()));
    children.push_back(CreateOneMenuItem("4", "Create Document Set...", Localized("CreateDocumentSetEllipsis"), false,
                                         hasDocument && !allLibraries, JSONArray()));
    children.push_back(CreateOneMenuItem("5", "Check Document's Fonts", Localized("Check Document's Fonts"), false,
                                         hasDocument, JSONArray()));
    children.push_back(CreateOneMenuItem("0", "", "", false, true, JSONArray()));
    children.push_back(CreateOneMenuItem("6", "Preferences...", Localized("AutoActivationPreferencesEllipsis"), false,
                                         true, JSONArray()));
    children.push_back(CreateOneMenuItem("7", "About...", Localized("AboutFontManagerAutoActivationEllipsis"), false,
                                         true, JSONArray()));
    std::unique_ptr<JSONValue> root(
        CreateOneMenuItem("1", "Veridane Client", Localized("[FONT_MANAGER]"), false, true, children));
    const std::string text = root->Stringify();
    // The size is the buffer's capacity in bytes and must leave room for the terminator: a text of
    // 100 bytes needs at least 101. On refusal the buffer is not written, and the needed size is
    // not reported.
    if (buffer == nullptr || size == nullptr || text.size() >= *size)
        return CoreErrorCodes::kIndexOutOfRange;
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return 0;
}

// Parses the menu text and reports its items to the callback, top item first. Unlike the search
// for an item, this accepts only an object as the root.
uint32_t CreateMenusFromJSONBuffer(const char* menuJSON, PluginKernelMenuItemCallback callback, void* context)
{
    std::unique_ptr<JSONValue> root(JSONValue::Parse(menuJSON != nullptr ? menuJSON : ""));
    if (root == nullptr)
        return CoreErrorCodes::kUnknownError;
    if (!root->IsObject())
    {
        OutputIndentedAndFormattedString(0, "The root element is not an object.");
        return CoreErrorCodes::kInvalidParam;
    }
    // The root is passed without a parent label, so the callback sees null for the top item and a
    // string for everything below it.
    return CreateOneMenuItemFromJSONObject(root->AsObject(), nullptr, callback, context);
}

// Finds the chosen item by id in the menu text the host passes back, then picks the command by
// that item's label. The return value is 0 whatever happens, including for an unknown id or a
// command that fails.
uint32_t HandleMenuSelection(const char* documentIdentifier, const char* menuJSON, const char* itemID)
{
    const std::string item = itemID != nullptr ? itemID : "";
    OutputIndentedAndFormattedString(1, "Entering %s(..., %s)", "HandleMenuSelection", item.c_str());
    std::unique_ptr<JSONValue> found;
    if (GetMenuObject(menuJSON != nullptr ? menuJSON : "", "id", item, found) == 0 && found != nullptr)
    {
        const std::string label = StringOf(found->AsObject(), "label");
        if (label == "Preferences...")
            (void)InvokePreferencesDialog();
        else if (label == "About...")
            (void)InvokeAboutBox();
        else if (label == "Collect Fonts for Output...")
            (void)HandleExportDocumentFonts(documentIdentifier, nullptr);
        else if (label == "Create Document Set...")
            (void)HandleCreateDocumentSet(documentIdentifier, nullptr);
        else if (label == "Check Document's Fonts")
            (void)HandleCheckDocumentFonts(documentIdentifier, nullptr);
        else if (FontManagerInterface* fontManager = FontManagerInterface::GetFontManager())
        {
            // A label that matches no command is taken as a library name, so choosing the item "8"
            // makes the first listed library the current one.
            OutputIndentedAndFormattedString(0, "Setting current workgroup name to '%s'", label.c_str());
            TOwnedCF name(CFStringCreateWithCString(kCFAllocatorDefault, label.c_str(), kCFStringEncodingUTF8));
            (void)fontManager->SetDefaultWorkgroupName(static_cast<CFStringRef>(name.get()));
        }
    }
    OutputIndentedAndFormattedString(-1, "Exiting %s(..., %s) with result %d", "HandleMenuSelection", item.c_str(), 0);
    return 0;
}

// Shows the command box and runs the chosen command. About and Preferences lead back to the box;
// any other answer ends the loop.
uint32_t InvokeCommandDialog(const char* documentIdentifier, const char* knownFontUsage)
{
    FontManagerInterface* fontManager = FontManagerInterface::GetFontManager();
    CPFInterface* binding = TressoryGlobals::GetSharedCPFInterface();
    if (binding != nullptr && !binding->IsValid())
        binding->ShowCPFNotFoundMessageBox();
    if (fontManager == nullptr || binding == nullptr)
        return CoreErrorCodes::kUnknownError;
    for (;;)
    {
        // The conditions are tested anew on each pass, because they can change while a dialog is
        // open. The three tests are independent, so unlike in PluginIsEnabled several messages can
        // appear one after another.
        bool ended = false;
        if (!fontManager->IsLoggedIn())
        {
            (void)binding->ShowNotLoggedInMessageBox(false);
            ended = true;
        }
        if (!fontManager->RunningStandalone() && !fontManager->CheckForWorkgroups())
        {
            (void)binding->ShowNoWorkgroupsMessageBox();
            ended = true;
        }
        if (!TressoryGlobals::ArePluginServicesEnabled())
        {
            (void)binding->ShowFontManagerNotFoundMessageBox();
            ended = true;
        }
        if (ended)
            break;
        // Built afresh on each pass, so the box picks up a preference changed in the dialog just
        // closed.
        CPFDictionary properties;
        CFMutableArrayRef workgroups = nullptr;
        if (fontManager->GetAllWorkgroupsForUser(&workgroups, true, false, false) == 0 && workgroups != nullptr)
        {
            for (CFIndex i = 0; i < CFArrayGetCount(workgroups); ++i)
            {
                // The loop writes a flag into each record, so the entries have to be mutable
                // dictionaries.
                CFMutableDictionaryRef record =
                    static_cast<CFMutableDictionaryRef>(const_cast<void*>(CFArrayGetValueAtIndex(workgroups, i)));
                const bool local =
                    GlyphSealSupport::GetDecimalValue(record, kGM_WorkgroupTypeKey, -1) == kWorkgroupTypeLocalPersonal;
                CFDictionarySetValue(record, CFSTR("IsLocalPersonal"), local ? kCFBooleanTrue : kCFBooleanFalse);
            }
            CFDictionarySetValue(properties.GetDictionaryRef(), CFSTR("Workgroups"), workgroups);
        }
        // Scoped to the loop body, so the array lives until ShowCommandBox has returned and is
        // released before the next pass. It also covers a query that failed.
        TOwnedCF owned(workgroups);
        // Goes in as the current library and comes back through the pointer as the one chosen in
        // the box.
        int32_t workgroupID = FontManagerInterface::GetCurrentWorkgroupID();
        properties.SetIntForKey(CFSTR("CurrentWorkgroupID"), workgroupID);
        // The buttons need both the auto-activation preference and at least one tracked document.
        properties.SetBoolForKey(CFSTR("ButtonsEnabled"), binding->GetEnabledAutoActivationPref() &&
                                                              !AllTrackedDocuments::GetDocumentList()->empty());
        properties.SetBoolForKey(CFSTR("IsOnline"), fontManager->IsOnline());
        const int32_t command = binding->ShowCommandBox(properties.GetDictionaryRef(), &workgroupID);
        // The library choice is stored for every answer except -1, even for About and Preferences,
        // and before the command runs, so the command already works with the new library. An
        // answer of -1 matches no command and just ends the loop.
        if (command != -1)
            (void)fontManager->SetDefaultWorkgroupID(workgroupID);
        if (command == kCommandAbout)
            binding->ShowAboutBox();
        else if (command == kCommandPreferences)
            binding->ShowPreferences();
        else
        {
            if (command == kCommandCollect)
                (void)HandleExportDocumentFonts(documentIdentifier, knownFontUsage);
            else if (command == kCommandCreateSet)
                (void)HandleCreateDocumentSet(documentIdentifier, knownFontUsage);
            else if (command == kCommandCheck)
                (void)HandleCheckDocumentFonts(documentIdentifier, knownFontUsage);
            break;
        }
    }
    // The box's command and the commands' codes are not passed out.
    return CoreErrorCodes::kUnknownError;
}
