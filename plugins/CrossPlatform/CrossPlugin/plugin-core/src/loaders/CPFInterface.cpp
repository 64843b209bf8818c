// The binding of the dialog library, its typed wrappers and the
// dictionaries that cross into it.
#include "CPFInterface.h"

#include <climits>
#include <cstdio>
#include <string>

#include "AgentLauncher.h"
#include "CPILoader.h"
#include "HeadlessHost.h"
#include "PlatformStringUtils.h"
#include "PluginBundles.h"
#include "PluginTraceLog.h"
#include "TressoryGlobals.h"

namespace
{
// Binds the dialog library at run time and forwards calls to it through a table of function
// pointers. Constructing a CPFInterface fills a property dictionary, looks for the library's
// bundle in several places, resolves the functions by name, checks the version and then
// initialises the library with those properties. Wrappers whose function is not bound do nothing
// or answer a fixed fallback, so callers work without the library. Message boxes go through
// ShowMessageBox, and some first ask a query shared by all instances whether the agent runs
// standalone. The dictionary and progress classes wrap the CF dictionaries handed across.
const char* const kDialogFramework = "CorvantaPlugins.framework";
// The one interface version this core speaks to the dialog library.
const char* const kInterfaceVersion = "1.0";

// One pointer for the whole process, null until SetStandaloneQuery is called. While it is null,
// the message boxes that depend on the mode are not shown.
CPFInterface::TStandaloneQuery sStandaloneQuery = nullptr;

// The dialog program beside the bundle's library, as the library itself
// finds it; empty when the bundle names no executable.
std::string DialogProgramOf(CFBundleRef bundle)
{
    // A Copy function hands over a reference, so the URL is released below whether or not its path
    // could be read.
    CFURLRef executable = CFBundleCopyExecutableURL(bundle);
    char path[PATH_MAX] = {};
    const bool bPath = executable != nullptr &&
                       CFURLGetFileSystemRepresentation(executable, true, reinterpret_cast<UInt8*>(path), sizeof(path));
    if (executable != nullptr)
        CFRelease(executable);
    const std::string library = bPath ? path : "";
    // Swaps the last path component: "/X/CorvantaPlugins" gives "/X/CorvantaPluginsUI". A failed
    // path lookup leaves library empty, no slash is found, and the result is empty too.
    const size_t slash = library.rfind('/');
    return slash == std::string::npos ? std::string() : library.substr(0, slash) + "/CorvantaPluginsUI";
}

// The caller owns the string and must release it. The result is null when the bytes are not valid
// UTF-8.
CFStringRef Text(const char* text)
{
    return CFStringCreateWithCString(kCFAllocatorDefault, text, kCFStringEncodingUTF8);
}

// Whether the agent runs standalone; false when no facade answers.
bool AskStandalone(bool& standalone)
{
    standalone = false;
    return sStandaloneQuery != nullptr && sStandaloneQuery(standalone);
}
}  // namespace

// Holds one pointer per entry of CPFFunctions.def, each null until looked up. The table exists
// only between InitializeFramework and DestroyFramework, so the wrappers test both the table and
// the pointer.
struct CPFInterface::SBinding
{
    // Set only after the library has been initialised, which is what IsValid relies on.
    CFBundleRef bundle = nullptr;
    bool shared = false;
// InitializeFramework expands the same list again for the lookups, so a function added there gains
// both its typed pointer and its lookup, and the two cannot drift apart.
#define CPF_FUNCTION(name, result, arguments) result(*pf##name) arguments = nullptr;
#include "CPFFunctions.def"
#undef CPF_FUNCTION
};

// ---- CPFDictionary ----

CPFDictionary::CPFDictionary()
    : mDictionary(CFDictionaryCreateMutable(kCFAllocatorDefault, 0, &kCFTypeDictionaryKeyCallBacks,
                                            &kCFTypeDictionaryValueCallBacks)),
      mOwns(true)
{
}

// Does not retain. With owns set, the object takes over the caller's reference and releases it at
// the end; without it, the dictionary is borrowed and must outlive this object.
CPFDictionary::CPFDictionary(CFMutableDictionaryRef dictionary, bool owns) : mDictionary(dictionary), mOwns(owns) {}

CPFDictionary::~CPFDictionary()
{
    if (mOwns && mDictionary != nullptr)
        CFRelease(mDictionary);
}

// Stores the number 1 or 0 instead of a CFBoolean. GetBoolForKey goes through GetIntForKey, which
// reads either form.
void CPFDictionary::SetBoolForKey(CFStringRef key, bool value)
{
    if (mDictionary == nullptr || key == nullptr)
        return;
    const int64_t number = value ? 1 : 0;
    CFNumberRef n = CFNumberCreate(kCFAllocatorDefault, kCFNumberSInt64Type, &number);
    CFDictionarySetValue(mDictionary, key, n);
    CFRelease(n);
}

bool CPFDictionary::GetBoolForKey(CFStringRef key) const
{
    return GetIntForKey(key) != 0;
}

void CPFDictionary::SetIntForKey(CFStringRef key, int32_t value)
{
    if (mDictionary == nullptr || key == nullptr)
        return;
    CFNumberRef n = CFNumberCreate(kCFAllocatorDefault, kCFNumberSInt32Type, &value);
    CFDictionarySetValue(mDictionary, key, n);
    CFRelease(n);
}

// A missing key, a null key and a value of another type all give 0, so the caller cannot tell them
// from a stored 0. Booleans made elsewhere read as 1 or 0.
int32_t CPFDictionary::GetIntForKey(CFStringRef key) const
{
    if (mDictionary == nullptr || key == nullptr)
        return 0;
    const void* value = CFDictionaryGetValue(mDictionary, key);
    int32_t number = 0;
    if (value != nullptr && CFGetTypeID(value) == CFNumberGetTypeID())
        CFNumberGetValue(static_cast<CFNumberRef>(value), kCFNumberSInt32Type, &number);
    else if (value != nullptr && CFGetTypeID(value) == CFBooleanGetTypeID())
        number = CFBooleanGetValue(static_cast<CFBooleanRef>(value)) ? 1 : 0;
    return number;
}

// A null value is ignored and leaves an earlier entry in place; it does not remove the key.
void CPFDictionary::SetStringForKey(CFStringRef key, CFStringRef value)
{
    if (mDictionary != nullptr && key != nullptr && value != nullptr)
        CFDictionarySetValue(mDictionary, key, value);
}

// The string is borrowed from the dictionary. It must not be released, and a caller that keeps it
// past a change to the key has to retain it.
CFStringRef CPFDictionary::GetStringForKey(CFStringRef key) const
{
    if (mDictionary == nullptr || key == nullptr)
        return nullptr;
    const void* value = CFDictionaryGetValue(mDictionary, key);
    return value != nullptr && CFGetTypeID(value) == CFStringGetTypeID() ? static_cast<CFStringRef>(value) : nullptr;
}

// Stores the number as decimal text, which GetLongFromStringForKey reads back; GetIntForKey would
// return 0 for it because it accepts no strings.
void CPFDictionary::SetStringFromLongForKey(CFStringRef key, long value)
{
    CFStringRef text = Text(std::to_string(value).c_str());
    SetStringForKey(key, text);
    CFRelease(text);
}

void CPFDictionary::SetStringFromULongForKey(CFStringRef key, unsigned long value)
{
    CFStringRef text = Text(std::to_string(value).c_str());
    SetStringForKey(key, text);
    CFRelease(text);
}

// Parsing stops at the first character that is not a digit, so "12ab" gives 12, and text without a
// leading number gives 0. Values beyond the range of long are clamped by strtol, which can happen
// to numbers stored as unsigned long.
long CPFDictionary::GetLongFromStringForKey(CFStringRef key) const
{
    const std::string text = GetStdString(GetStringForKey(key));
    return text.empty() ? 0 : std::strtol(text.c_str(), nullptr, 10);
}

// Adds the item to the array under key, creating the array first if there is none; a value of
// another type under that key is replaced. An array already there must be mutable, since its
// constness is cast away below.
void CPFDictionary::AppendItemToArrayForKey(CFStringRef key, const CPFDictionary& item)
{
    if (mDictionary == nullptr || key == nullptr || item.mDictionary == nullptr)
        return;
    const void* value = CFDictionaryGetValue(mDictionary, key);
    if (value == nullptr || CFGetTypeID(value) != CFArrayGetTypeID())
    {
        CFMutableArrayRef array = CFArrayCreateMutable(kCFAllocatorDefault, 0, &kCFTypeArrayCallBacks);
        CFDictionarySetValue(mDictionary, key, array);
        // The dictionary retained the array when it was set, so the pointer stays good for the
        // append after this release.
        CFRelease(array);
        value = array;
    }
    // The array takes the item's dictionary itself, not a copy, so later changes made through item
    // show up in the array as well.
    CFArrayAppendValue(static_cast<CFMutableArrayRef>(const_cast<void*>(value)), item.mDictionary);
}

// ---- progress ----

ProgressProperties::ProgressProperties(int32_t itemCount) : mItemCount(itemCount)
{
    mProperties.SetIntForKey(CFSTR("MaxProgress"), itemCount);
    // Progress counts up from 0 to MaxProgress, which is the number of items.
    mProperties.SetIntForKey(CFSTR("CurrentProgress"), 0);
    mProperties.SetBoolForKey(CFSTR("IsIndeterminate"), false);
}

ProgressProperties::~ProgressProperties() = default;

void ProgressProperties::SetCurrentProgress(int32_t current)
{
    mProperties.SetIntForKey(CFSTR("CurrentProgress"), current);
}

FontProgressProperties::FontProgressProperties(int32_t itemCount, CFStringRef windowTitle, CFStringRef headerFormat)
    : ProgressProperties(itemCount),
      mHeaderFormat(headerFormat != nullptr ? static_cast<CFStringRef>(CFRetain(headerFormat)) : nullptr)
{
    if (windowTitle != nullptr)
        mProperties.SetStringForKey(CFSTR("WindowTitle"), windowTitle);
    // Gives Status an empty text from the start, so that the key exists before the first font name
    // is set.
    mProperties.SetStringForKey(CFSTR("Status"), CFSTR(""));
    // Writes the first header, which counts all the items. The header format is already set by the
    // initialiser list, and a call in a constructor resolves to this class's own version.
    SetCurrentProgress(0);
}

FontProgressProperties::~FontProgressProperties()
{
    if (mHeaderFormat != nullptr)
        CFRelease(mHeaderFormat);
}

// The header shows what is left, not what is done: with 5 items and current at 2 it says 3. Once
// nothing is left, or the format is null, the header keeps its last text and only the progress
// number changes.
void FontProgressProperties::SetCurrentProgress(int32_t current)
{
    if (mHeaderFormat != nullptr && mItemCount - current > 0)
    {
        // The format is the library's localised text: only its one integer
        // is filled in, so a stray directive cannot read the stack.
        std::string format = GetStdString(mHeaderFormat);
        std::string header;
        bool filled = false;
        // Walks the format by hand: "%%" becomes one percent sign, the first "%d" or "%i" becomes
        // the count, and everything else is copied as it stands. With 3 left, "%d of 100%%" gives
        // "3 of 100%", and a second "%d" would stay in the text.
        for (size_t i = 0; i < format.size(); ++i)
        {
            if (format[i] == '%' && i + 1 < format.size() && format[i + 1] == '%')
            {
                header += '%';
                ++i;
            }
            else if (format[i] == '%' && !filled && format.find_first_of("di", i + 1) == i + 1)
            {
                header += std::to_string(mItemCount - current);
                filled = true;
                // Steps over the directive's second character; the loop's own increment has only
                // passed the percent sign.
                ++i;
            }
            else
            {
                header += format[i];
            }
        }
        CFStringRef text = Text(header.c_str());
        if (text != nullptr)
        {
            mProperties.SetStringForKey(CFSTR("Header"), text);
            CFRelease(text);
        }
    }
    ProgressProperties::SetCurrentProgress(current);
}

// A null name leaves the previous name showing, because SetStringForKey ignores null values.
void FontProgressProperties::SetCurrentPostscriptName(CFStringRef name)
{
    mProperties.SetStringForKey(CFSTR("Status"), name);
}

// ---- binding ----

CPFInterface::CPFInterface(CFStringRef hostApp, CFStringRef pluginVersion, CFStringRef pluginBundleIdentifier,
                           CFStringRef pluginInterfaceVersion)
{
    OutputIndentedAndFormattedString(0,
                                     "CPFInterface::CPFInterface(hostApp='%s', pluginVersion='%s', "
                                     "pluginBundleIdentifier='%s', corvantaPluginInterfaceVersion='%s')",
                                     GetStdString(hostApp).c_str(), GetStdString(pluginVersion).c_str(),
                                     GetStdString(pluginBundleIdentifier).c_str(),
                                     GetStdString(pluginInterfaceVersion).c_str());
    // The properties have to be complete before InitializeFramework runs, because it passes this
    // dictionary to the library while binding. A null string here simply leaves its key out.
    mProperties.SetStringForKey(CFSTR("HostApp"), hostApp);
    mProperties.SetStringForKey(CFSTR("PluginVersion"), pluginVersion);
    mProperties.SetStringForKey(CFSTR("CorvantaPluginInterfaceVersion"), pluginInterfaceVersion);
    mProperties.SetBoolForKey(CFSTR("HostIsHeadless"), HeadlessHost::IsHostHeadless());
    InitializeFramework(pluginBundleIdentifier);
}

CPFInterface::~CPFInterface()
{
    DestroyFramework();
}

// Tries the plug-in's private frameworks, then the folder of the running agent, then the system
// frameworks, and binds the first bundle found. The outcome is left in mError, and a call after a
// successful one returns at once.
void CPFInterface::InitializeFramework(CFStringRef pluginBundleIdentifier)
{
    OutputIndentedAndFormattedString(
        1, "Entering CPFInterface::InitializeFramework('%s')",
        pluginBundleIdentifier != nullptr ? GetStdString(pluginBundleIdentifier).c_str() : "<NULL>");
    if (mInitialized)
    {
        OutputIndentedAndFormattedString(-1, "Exiting CPFInterface::InitializeFramework");
        return;
    }
    mError = kErrorBinding;
    // No earlier table is lost here: a failed attempt ends in DestroyFramework, which deletes it
    // and clears the pointer.
    mBinding = new SBinding();

    CFBundleRef bundle = LoadPrivateFramework(pluginBundleIdentifier, kDialogFramework);
    if (bundle == nullptr)
    {
        std::string folder;
        // A result of 0 means the agent's folder was found; anything else leads to the wait or
        // launch below.
        uint32_t found = GetPathToRunningProcessExe(kTypewardenProcessName, folder);
        // An agent started a moment ago (by the interface loader, or here)
        // writes its pid file only as it starts: it is waited for, not
        // started a second time.
        if (found != 0 && (TakeAgentLaunchPending() || FindAndLaunchTypewarden(nullptr) == 0))
        {
            (void)TakeAgentLaunchPending();
            (void)WaitUntilAgentAnswers(kAgentReadyTimeoutMs);
            // The result of the wait is ignored because this second lookup decides: either the
            // path is known by now or the search moves on.
            found = GetPathToRunningProcessExe(kTypewardenProcessName, folder);
        }
        // The folder has to end in a slash, since the subfolder name is appended to it directly.
        // An error noted here is provisional, as the system frameworks are still to be tried.
        if (found != 0)
            mError = kErrorNotFound;
        else
            bundle = CreateBundleForFolder(folder + "PluginFiles/" + kDialogFramework, "plug-in UI");
    }
    // The last resort is the system-wide copy, and only this path marks the binding as shared.
    if (bundle == nullptr)
    {
        bundle =
            CreateBundleForFolder(std::string(PLUGIN_CORE_SYSTEM_FRAMEWORKS) + "/" + kDialogFramework, "plug-in UI");
        if (bundle != nullptr)
            mBinding->shared = true;
    }
    if (bundle != nullptr)
    {
        // The core's own alert and save panel use the bundle's program even
        // when the library turns out unusable: the alert reports just that.
        SetDialogProgramPath(DialogProgramOf(bundle));
        // Holds only until the checks below, which replace it when the version or the
        // initialisation fails.
        mError = kErrorNone;
// A name the bundle does not export leaves its pointer null, and the wrapper for it then answers
// its fallback. One missing function does not fail the binding, apart from the two needed below.
#define CPF_FUNCTION(name, result, arguments) \
    mBinding->pf##name =                      \
        reinterpret_cast<decltype(mBinding->pf##name)>(CFBundleGetFunctionPointerForName(bundle, CFSTR(#name)));
#include "CPFFunctions.def"
#undef CPF_FUNCTION
        CFStringRef version = CFSTR("1.0");
        // The version is settled before anything else is called in the library. A bundle without
        // the check function counts as incompatible.
        if (mBinding->pfCPFIsVersionCompatible != nullptr && mBinding->pfCPFIsVersionCompatible(version))
        {
            CFURLRef url = CFBundleCopyBundleURL(bundle);
            if (url != nullptr)
            {
                // The library's own location joins the properties before they are passed on, so it
                // is available during initialisation.
                mProperties.SetStringForKey(CFSTR("FrameworkURL"), CFURLGetString(url));
                CFRelease(url);
            }
            // A missing initialiser and a result other than 0 are treated alike, as
            // kErrorInitialization.
            if (mBinding->pfCPFInitializeFramework == nullptr ||
                mBinding->pfCPFInitializeFramework(mProperties.GetDictionaryRef()) != 0)
                mError = kErrorInitialization;
        }
        else
        {
            mError = kErrorIncompatible;
        }
        (void)kInterfaceVersion;
    }
    else
    {
        mError = kErrorNotFound;
    }
    // On failure the whole table goes, so no wrapper can call into a library that was rejected or
    // only half set up. mError is left alone and still tells the reason.
    if (mError != kErrorNone)
    {
        DestroyFramework();
    }
    else
    {
        // Reached only when each step succeeded, so a stored bundle means a usable library.
        mBinding->bundle = bundle;
        mInitialized = true;
    }
    OutputIndentedAndFormattedString(-1, "Exiting CPFInterface::InitializeFramework");
}

void CPFInterface::DestroyFramework()
{
    // The bundle itself stays loaded for the life of the process: its
    // functions may still be on a caller's stack.
    delete mBinding;
    // With the pointer cleared the wrappers fall back again, and clearing mInitialized lets
    // InitializeFramework make a new attempt.
    mBinding = nullptr;
    mInitialized = false;
}

bool CPFInterface::IsValid() const
{
    return mBinding != nullptr && mBinding->bundle != nullptr;
}

// False also when nothing is bound, so it says something about the library only together with
// IsValid.
bool CPFInterface::IsShared() const
{
    return mBinding != nullptr && mBinding->shared;
}

// Replaces the query for all instances, including those already constructed; passing null switches
// it off again.
void CPFInterface::SetStandaloneQuery(TStandaloneQuery query)
{
    sStandaloneQuery = query;
}

// Calls the bound function, or answers the fallback.
#define CPF_CALL(name, fallback, ...) \
    ((mBinding != nullptr && mBinding->pf##name != nullptr) ? mBinding->pf##name(__VA_ARGS__) : (fallback))
// The do and while wrapper makes the macro a single statement, so it can stand with a semicolon in
// an unbraced if and else.
#define CPF_CALL_VOID(name, ...)                                  \
    do                                                            \
    {                                                             \
        if (mBinding != nullptr && mBinding->pf##name != nullptr) \
            mBinding->pf##name(__VA_ARGS__);                      \
    } while (0)

// False can mean that the preference is off or that no library is bound; the preference getters
// built on this one share that ambiguity.
bool CPFInterface::GetPreferenceForKey(CFStringRef key)
{
    return CPF_CALL(CPFGetPreferenceForKey, false, key);
}

void CPFInterface::SetPreferenceForKey(CFStringRef key, bool value)
{
    CPF_CALL_VOID(CPFSetPreferenceForKey, key, value);
}

int32_t CPFInterface::GetLongPreferenceForKey(CFStringRef key)
{
    return CPF_CALL(CPFGetLongPreferenceForKey, 0, key);
}

void CPFInterface::SetLongPreferenceForKey(CFStringRef key, int32_t value)
{
    CPF_CALL_VOID(CPFSetLongPreferenceForKey, key, value);
}

// Null when the function is not bound, so the caller has to test the result before using it.
CFStringRef CPFInterface::GetStringPreferenceForKey(CFStringRef key)
{
    return CPF_CALL(CPFGetStringPreferenceForKey, nullptr, key);
}

void CPFInterface::SetStringPreferenceForKey(CFStringRef key, CFStringRef value)
{
    CPF_CALL_VOID(CPFSetStringPreferenceForKey, key, value);
}

bool CPFInterface::DoPreferencesExist()
{
    return CPF_CALL(CPFDoPreferencesExist, false);
}

void CPFInterface::ShowAboutBox()
{
    CPF_CALL_VOID(CPFShowAboutBox);
}

void CPFInterface::ShowPreferences()
{
    CPF_CALL_VOID(CPFShowPreferences);
}

void CPFInterface::ForceSelectWorkgroupWindowToFront()
{
    CPF_CALL_VOID(CPFForceSelectWorkgroupWindowToFront);
}

// All the message boxes of this class come through here. Without a bound function the answer is 1,
// which the yes-or-no wrappers read as Yes.
int32_t CPFInterface::ShowMessageBox(CFStringRef headerKey, CFStringRef messageKey, uint32_t buttons)
{
    const int32_t answer = CPF_CALL(CPFShowMessageBox, 1, headerKey, messageKey, buttons);
    // In a headless host this line is all that tells what was asked.
    OutputIndentedAndFormattedString(0, "Message box '%s' / '%s' (buttons %u)%s answered %d",
                                     GetStdString(headerKey).c_str(), GetStdString(messageKey).c_str(), buttons,
                                     HeadlessHost::IsHostHeadless() ? ", headless host: not waited for," : "",
                                     static_cast<int>(answer));
    return answer;
}

// Without a bound function the result is -1 and answer is not written, so the caller should set it
// to null beforehand.
int32_t CPFInterface::AskForOneString(CFStringRef title, CFStringRef prompt, CFStringRef placeholder,
                                      CFStringRef* answer)
{
    return CPF_CALL(CPFAskForOneString, -1, title, prompt, placeholder, answer);
}

void CPFInterface::ShowResolveFonts(CFArrayRef fontRecords)
{
    CPF_CALL_VOID(CPFShowResolveFonts, fontRecords);
}

void CPFInterface::ShowRestrictedFonts(CFArrayRef fontRecords)
{
    CPF_CALL_VOID(CPFShowRestrictedFonts, fontRecords);
}

CFStringRef CPFInterface::ShowSelectWorkgroup(CFArrayRef workgroups)
{
    return CPF_CALL(CPFShowSelectWorkgroup, nullptr, workgroups);
}

// Without a bound function this gives 0 and leaves workgroupID untouched.
int32_t CPFInterface::ShowCommandBox(CFDictionaryRef properties, int32_t* workgroupID)
{
    return CPF_CALL(CPFShowCommandBox, 0, properties, workgroupID);
}

void CPFInterface::ShowMissingFonts(CFDictionaryRef details)
{
    CPF_CALL_VOID(CPFShowMissingFonts, details);
}

void CPFInterface::SetIsOnline(bool online)
{
    CPF_CALL_VOID(CPFSetIsOnline, online);
}

void CPFInterface::SetFontManagerBundleName(CFStringRef name)
{
    OutputIndentedAndFormattedString(0, "CPFInterface::SetFontManagerBundleName('%s')", GetStdString(name).c_str());
    // Leaves before the dictionary is built when nobody can receive it.
    if (mBinding == nullptr || mBinding->pfCPFSetHostDetails == nullptr)
        return;
    // The dictionary is released on return, so it is lent to the library only for the duration of
    // the call. A null name makes it empty.
    CPFDictionary details;
    details.SetStringForKey(CFSTR("FontManager"), name);
    mBinding->pfCPFSetHostDetails(details.GetDictionaryRef());
}

// The caller owns the returned string and releases it. The result is null only for a null key, as
// a key without a text is returned itself.
CFStringRef CPFInterface::LocalizedString(CFStringRef key)
{
    CFStringRef text = nullptr;
    if (mBinding != nullptr && mBinding->pfCPFLocalizedString != nullptr && key != nullptr)
        text = mBinding->pfCPFLocalizedString(key);
    // Retaining the key gives the fallback the same ownership as a looked-up text, so callers can
    // release either without knowing which they got.
    if (text == nullptr && key != nullptr)
        text = static_cast<CFStringRef>(CFRetain(key));
    OutputIndentedAndFormattedString(0, "CPFInterface::LocalizedString('%s') returning '%s'", GetStdString(key).c_str(),
                                     GetStdString(text).c_str());
    return text;
}

// ---- preferences ----

bool CPFInterface::GetEnabledAutoActivationPref()
{
    return GetPreferenceForKey(CFSTR("EnablePlugin"));
}

// A next-generation plug-in host always gets true, and the stored preference is not even read.
bool CPFInterface::GetEnabledGlyphSeal()
{
    return isHostAppUsingNextGenPlugin() || GetPreferenceForKey(CFSTR("EnableGlyphSeal"));
}

// The reverse of GetEnabledGlyphSeal: a next-generation plug-in host always gets false, whatever
// the preference says.
bool CPFInterface::GetPickBestMatch()
{
    return !isHostAppUsingNextGenPlugin() && GetPreferenceForKey(CFSTR("PickBestMatch"));
}

bool CPFInterface::GetSupportEmbeddedObjects()
{
    return GetPreferenceForKey(CFSTR("SupportEmbeddedObjects"));
}

bool CPFInterface::GetCloseFontsOnHostAppQuit()
{
    return GetPreferenceForKey(CFSTR("CloseFontsOnHostAppQuit"));
}

bool CPFInterface::GetCloseFontsOnDocClose()
{
    return GetPreferenceForKey(CFSTR("CloseFontsOnDocClose"));
}

bool CPFInterface::GetActivateEntireFamily()
{
    return GetPreferenceForKey(CFSTR("ActivateEntireFamilies"));
}

bool CPFInterface::GetActivateGlobally()
{
    return GetPreferenceForKey(CFSTR("ActivateGlobally"));
}

bool CPFInterface::GetActivateLocally()
{
    return GetPreferenceForKey(CFSTR("ActivateLocally"));
}

bool CPFInterface::GetEnabledLoggingPref()
{
    return GetPreferenceForKey(CFSTR("EnableLogging"));
}

bool CPFInterface::GetDialogSuppression()
{
    return GetPreferenceForKey(CFSTR("DialogSuppression"));
}

// Gives 0 when no library is bound, the same as a stored 0.
int32_t CPFInterface::GetCurrentWorkgroupID()
{
    const int32_t id = GetLongPreferenceForKey(CFSTR("CurrentWorkgroup"));
    OutputIndentedAndFormattedString(0, "%s() returning %d", "GetCurrentWorkgroupID", id);
    return id;
}

void CPFInterface::SetCurrentWorkgroupID(int32_t workgroupID)
{
    OutputIndentedAndFormattedString(0, "Calling %s(%d)", "SetCurrentWorkgroupID", workgroupID);
    SetLongPreferenceForKey(CFSTR("CurrentWorkgroup"), workgroupID);
}

// ---- message boxes ----

namespace
{
// Says how a generated message box behaves. kYes and kModeYes turn the answer into a bool that is
// true for 1, the other two return it as it is; kMode and kModeYes ask first whether the agent
// runs standalone.
enum EMessageBoxKind
{
    kAnswer,
    kYes,
    kMode,
    kModeYes
};
}  // namespace

// The macro below pastes the kind onto CPF_RESULT_ to find the return type, so a new kind needs a
// line here as well as its enumerator.
#define CPF_RESULT_kAnswer int32_t
#define CPF_RESULT_kMode int32_t
#define CPF_RESULT_kYes bool
#define CPF_RESULT_kModeYes bool
// Generates one method per entry of CPFMessageBoxes.def. For the mode kinds an unanswered query
// returns 0, or false, without showing a box; the other kinds keep standalone false and so use the
// plain header and message. A null header is allowed, but the message must be real UTF-8 text
// because its string is released without a test.
#define CPF_MESSAGE_BOX(operation, standaloneHeader, header, standaloneMessage, message, buttons, kind) \
    CPF_RESULT_##kind CPFInterface::operation()                                                         \
    {                                                                                                   \
        bool standalone = false;                                                                        \
        if ((kind == kMode || kind == kModeYes) && !AskStandalone(standalone))                          \
            return 0;                                                                                   \
        const char* h = standalone ? standaloneHeader : header;                                         \
        const char* m = standalone ? standaloneMessage : message;                                       \
        CFStringRef headerKey = h != nullptr ? Text(h) : nullptr;                                       \
        CFStringRef messageKey = Text(m);                                                               \
        const int32_t answer = ShowMessageBox(headerKey, messageKey, buttons);                          \
        if (headerKey != nullptr)                                                                       \
            CFRelease(headerKey);                                                                       \
        CFRelease(messageKey);                                                                          \
        if constexpr (kind == kYes || kind == kModeYes)                                                 \
            return answer == 1;                                                                         \
        else                                                                                            \
            return answer;                                                                              \
    }
#include "CPFMessageBoxes.def"
#undef CPF_MESSAGE_BOX

namespace
{
// The answer of an offer box (Yes and No) or of its plain OK variant (false).
bool ShowOfferBox(CPFInterface& cpf, CFStringRef header, CFStringRef offer, CFStringRef plain, bool offerLogin)
{
    // With offerLogin the offer text is shown with two-button style 2, and 1 means Yes. Without it
    // the plain text is shown with style 0, and the result is false even though the box may also
    // answer 1.
    const int32_t answer = cpf.ShowMessageBox(header, offerLogin ? offer : plain, offerLogin ? 2 : 0);
    return offerLogin && answer == 1;
}
}  // namespace

bool CPFInterface::ShowNotLoggedInMessageBox(bool offerLogin)
{
    return ShowOfferBox(*this, CFSTR("NotLoggedInHeader"), CFSTR("NotLoggedInOfferLoginMessage"),
                        CFSTR("NotLoggedInPluginDisabledMessage"), offerLogin);
}

bool CPFInterface::ShowLoggedOffMessageBox(bool offerLogin)
{
    return ShowOfferBox(*this, CFSTR("LoggedOffHeader"), CFSTR("LoggedOffOfferLoginMessage"),
                        CFSTR("LoggedOffPluginDisabledMessage"), offerLogin);
}

bool CPFInterface::ShowFontsMissingForExportMessageBox(bool offline)
{
    return ShowMessageBox(CFSTR("MissingFontsExportHeader"),
                          offline ? CFSTR("MissingFontsOfflineExportMessage") : CFSTR("MissingFontsExportMessage"),
                          2) == 1;
}

namespace
{
// The localised format with the vault path as its one argument ("%@" or
// "%s"), as the message of an OK box.
void ShowVaultPathMessage(CPFInterface& cpf, CFStringRef formatKey, const std::string& vaultPath)
{
    // LocalizedString hands over a reference, so the format is released as soon as its text has
    // been copied and filled in.
    CFStringRef format = cpf.LocalizedString(formatKey);
    const std::string text = FillOneObjectArgument(GetStdString(format), vaultPath);
    if (format != nullptr)
        CFRelease(format);
    CFStringRef message = Text(text.c_str());
    // Text gives null when the filled-in message is not valid UTF-8, and then no box is shown.
    if (message == nullptr)
        return;
    // The finished text is passed where other callers pass a key, and the box has no header.
    cpf.ShowMessageBox(nullptr, message, 0);
    CFRelease(message);
}
}  // namespace

void CPFInterface::ShowVaultInUseMessage(const std::string& vaultPath)
{
    ShowVaultPathMessage(*this, CFSTR("CouldNotOpenVaultInUseLaunchPrefs"), vaultPath);
}

void CPFInterface::ShowVaultNotAvailableMessage(const std::string& vaultPath)
{
    ShowVaultPathMessage(*this, CFSTR("CouldNotOpenVaultLaunchPrefs"), vaultPath);
}

void CPFInterface::ShowCPFNotFoundMessageBox()
{
    // Takes the text from the plug-in's own bundle and shows it with ShowMessage, so this message
    // works when the dialog library could not be bound. Without the bundle nothing is shown.
    CFBundleRef bundle = GetBundleWithIdentifierReliably(TressoryGlobals::GetPluginBundleIdentifier());
    if (bundle == nullptr)
        return;
    // The English sentence is itself the lookup key in the NonLocalized table. If the table has no
    // entry for it, the short default text is shown instead, so changing the sentence here means
    // changing the table too.
    CFStringRef text = CFBundleCopyLocalizedString(
        bundle,
        CFSTR("The Corvanta plug-in could not locate a running copy of the Typewarden application. "
              "Auto-activation plug-in functionality will be disabled."),
        CFSTR("CPF not found"), CFSTR("NonLocalized"));
    ShowMessage(text);
    if (text != nullptr)
        CFRelease(text);
}
