// The panel's start, web-font and design-activation handlers, its size and
// drop-down memory, enabling, activation errors, click tracking and the
// Typekit check.

#include <set>
#include <string>
#include <vector>

#include "CPFInterface.h"
#include "FontManagerInterface.h"
#include "GJSONUtils.h"
#include "GSystem.h"
#include "GlyphSealSupport.h"
#include "PanelInterface.h"
#include "PanelJSON.h"
#include "PanelRequest.h"
#include "PanelTraceScope.h"
#include "PlatformStringUtils.h"
#include "PluginTraceLog.h"
#include "TressoryGlobals.h"
#include "TressoryPanel.h"

using namespace PanelKeys;

namespace
{
// Answers panel requests by asking the font manager, the plug-in library or the stored
// preferences, then building a JSON object that starts with the message id. Handlers that read
// members go through PanelRequest::Read, whose guard lets the body rely on what it tested. Some
// requests are left without an answer while disconnected, others get default values, so the panel
// cannot expect a reply to each one. Results of a design activation and of the Typekit check are
// queued through the Push methods and reach the panel at the next PopNotifications.
const char* const kLogID = "Miscellaneous";

// Defaults of the panel's size before the preferences hold one.
constexpr int32_t kDefaultPanelWidth = 260;
// Sent only when there is no shared binding; with one, the stored preferences replace both values.
constexpr int32_t kDefaultPanelHeight = 350;
// Activation mode of a design activation, and the replication mode "bulk".
constexpr int32_t kActivationModeDesign = 3;
// Also the mode reported while no replication runs.
constexpr int32_t kReplicationModeBulk = 1;
// The library type of a Typekit library.
constexpr long kWorkgroupTypeTypekit = 9;

// Lets a unique_ptr to const void own a Core Foundation object, so that it is released on each
// return path, the hidden ones inside the check macros included.
struct CFReleaser
{
    void operator()(CFTypeRef object) const
    {
        if (object != nullptr)
            CFRelease(object);
    }
};
}  // namespace

// The answer reuses the id of the request, 16, so the panel can match the two.
uint32_t TressoryPanel::IsWindows()
{
    PanelTraceScope trace("IsWindows");
    Parser parser;
    Node root = parser.root();
    Node jsonValue;
    const bool isWindows = GSystem::IsWindows();
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogID,
            GJSONUtils::SetValueForKey(kIsWindows, kMessageIDKey, root, jsonValue));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogID,
            GJSONUtils::SetValueForKey(isWindows, kIsWindowsKey, root, jsonValue));
    return SendJSON(root);
}

uint32_t TressoryPanel::CanAccessGoogleFonts()
{
    PanelTraceScope trace("CanAccessGoogleFonts");
    // Without a font manager the panel gets no answer at all, although the call reports 0.
    if (FontManagerInterface::GetFontManager() == nullptr)
        return 0;
    PANEL_REQUIRE_FUNCTION(CanAccessGoogleFonts);
    // Folds whatever nonzero value the library returns into 1, so that the panel sees only 0 or 1.
    const uint32_t canAccessGoogleFonts = CPILoader::GetSharedInstance()->pfCanAccessGoogleFonts(
                                              CPILoader::GetSharedInstance()->pfGetPluginFacadeInstance()) != 0
                                              ? 1
                                              : 0;
    Parser parser;
    Node root = parser.root();
    Node jsonValue;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogID,
            GJSONUtils::SetValueForKey(kCanAccessGoogleFonts, kMessageIDKey, root, jsonValue));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogID,
            GJSONUtils::SetValueForKey(canAccessGoogleFonts, kCanAccessGoogleFontsKey, root, jsonValue));
    return SendJSON(root);
}

// Answers request 66 with message 20, not with its own id.
uint32_t TressoryPanel::StartPanelInfo()
{
    PanelTraceScope trace("StartPanelInfo");
    uint32_t runningStandalone = 0;
    CPILoader* loader = CPILoader::GetSharedInstance();
    if (loader->pfGetIsStandaloneMode != nullptr)
        (void)loader->pfGetIsStandaloneMode(loader->pfGetPluginFacadeInstance(), &runningStandalone);
    // Reduced to 0 or 1 before it is sent; it stays 0 when the library has no such function.
    runningStandalone = runningStandalone != 0 ? 1 : 0;
    Parser parser;
    Node root = parser.root();
    Node jsonValue;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogID,
            GJSONUtils::SetValueForKey(kConnectionComplete, kMessageIDKey, root, jsonValue));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogID,
            GJSONUtils::SetValueForKey(runningStandalone, kIsStandaloneKey, root, jsonValue));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogID, SendJSON(root));
    // Runs after the connection message has been sent, and a failed send skips it. It only queues
    // its result, so the panel learns the Typekit state at a later flush.
    CheckForTypekit();
    return 0;
}

uint32_t TressoryPanel::GoogleEnableWebFonts()
{
    PanelTraceScope trace("GoogleEnableWebFonts");
    // While disconnected nothing is enabled and this 0 is what the panel receives as return code.
    uint32_t err = 0;
    if (TressoryGlobals::ConnectedToCore())
    {
        PANEL_REQUIRE_FUNCTION(SetGoogleWebFontsEnabled);
        err = PANEL_CALL(SetGoogleWebFontsEnabled, 1);
    }
    Parser parser;
    Node root = parser.root();
    Node jsonValue;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogID,
            GJSONUtils::SetValueForKey(kEnableGoogleFonts, kMessageIDKey, root, jsonValue));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogID, GJSONUtils::SetValueForKey(err, kReturnCodeKey, root, jsonValue));
    return SendJSON(root);
}

// Answers in each connection state. While disconnected the panel reads not enabled, not
// replicating, mode 1 and return code 0.
uint32_t TressoryPanel::IsGoogleWebFontsEnabled()
{
    PanelTraceScope trace("IsGoogleWebFontsEnabled");
    uint32_t isEnabled = 0;
    uint32_t isReplicating = 0;
    int32_t replicationMode = kReplicationModeBulk;
    uint32_t err = 0;
    if (TressoryGlobals::ConnectedToCore())
    {
        PANEL_REQUIRE_FUNCTION(GetIsGoogleWebFontsEnabled);
        PANEL_REQUIRE_FUNCTION(GetIsReplicationRunning);
        PANEL_REQUIRE_FUNCTION(GetCurrentReplicationMode);
        err = PANEL_CALL(GetIsGoogleWebFontsEnabled, &isEnabled);
        if (isEnabled != 0)
        {
            // The first time web fonts are found on, the plug-in activates
            // from all libraries, so that the web fonts are among them.
            CPFInterface* binding = TressoryGlobals::GetSharedCPFInterface();
            FontManagerInterface* fontManager = FontManagerInterface::GetFontManager();
            // CanActivateFromAllWorkgroups is asked before the switch, so a user without that
            // right keeps the current library. The preference is then not set either, and the test
            // runs again on the next request.
            if (binding != nullptr && binding->IsValid() && fontManager != nullptr &&
                fontManager->CanActivateFromAllWorkgroups() &&
                !binding->GetPreferenceForKey(CFSTR("GWFHaveEverBeenEnabled")))
            {
                binding->SetCurrentWorkgroupID(kAllWorkgroupID);
                // Marks the switch as done. Without this the next request would set the library
                // again and undo a choice the user made since.
                binding->SetPreferenceForKey(CFSTR("GWFHaveEverBeenEnabled"), true);
            }
        }
        // The running flag is the interface's own answer.
        (void)PANEL_CALL(GetIsReplicationRunning, &isReplicating);
        // The mode is asked for only during a replication; otherwise the initial value stays.
        if (isReplicating != 0)
            err = PANEL_CALL(GetCurrentReplicationMode, &replicationMode);
    }
    Parser parser;
    Node root = parser.root();
    Node jsonValue;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogID,
            GJSONUtils::SetValueForKey(kAreGoogleFontsEnabled, kMessageIDKey, root, jsonValue));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogID,
            GJSONUtils::SetValueForKey(isEnabled, kIsEnabledKey, root, jsonValue));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogID,
            GJSONUtils::SetValueForKey(isReplicating, kIsReplicatingKey, root, jsonValue));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogID,
            GJSONUtils::SetValueForKey(replicationMode, kReplicationModeKey, root, jsonValue));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogID, GJSONUtils::SetValueForKey(err, kReturnCodeKey, root, jsonValue));
    return SendJSON(root);
}

namespace
{
// Activates the font and the members of its family that add a new
// PostScript and display name; 0 or the failing step's code. A conflicting
// font is refused with message 46 and gives 0.
uint32_t DesignActivateFamily(TressoryPanel& panel, const TressoryPanel::Node& jsonValue)
{
    uint32_t fontID = 0;
    std::string postscriptNameStr;
    std::string displayNameStr;
    // All three members are read before anything else happens, so an incomplete request activates
    // nothing.
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogID, PanelJSON::GetLow32ForKey(jsonValue, kFontIDKey, fontID));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogID,
            GJSONUtils::GetValueForKey(jsonValue, kPostscriptNameKey, postscriptNameStr));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogID,
            GJSONUtils::GetValueForKey(jsonValue, kDisplayNameKey, displayNameStr));

    // Not tested for null here: the guard in DesignActivateFamilyForFont has already done so, and
    // another caller would have to do the same.
    FontManagerInterface* fontManager = FontManagerInterface::GetFontManager();
    // The holder owns the dictionary as a const pointer, which is why the next line casts const
    // away to fill it.
    std::unique_ptr<const void, CFReleaser> query(CFDictionaryCreateMutable(
        kCFAllocatorDefault, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks));
    CFMutableDictionaryRef queryDictionary = static_cast<CFMutableDictionaryRef>(const_cast<void*>(query.get()));
    (void)GlyphSealSupport::SetDecimalValue(queryDictionary, kGM_DatabaseIDKey, static_cast<long>(fontID));
    (void)GlyphSealSupport::SetDecimalValue(queryDictionary, kGM_WorkgroupIDKey, kAllWorkgroupID);

    FontOrSetInfoRec info;
    const SInt32 infoResult = fontManager->GetFontInfoByID(queryDictionary, &info);
    std::unique_ptr<const void, CFReleaser> fontInfo(info.fontInfo);
    if (infoResult != 0)
        return static_cast<uint32_t>(infoResult);

    // Only a result with exactly one entry, for this font and with value 0, lets the activation go
    // on. For font 7, {7: 0} passes, {7: 9} is refused with conflict id 9, and an empty result is
    // refused with conflict id 0.
    const FontManagerInterface::TFontConflicts conflicts =
        fontManager->GetFontConflicts(FontManagerInterface::TFontIDs{fontID});
    const auto conflict = conflicts.find(fontID);
    if (conflicts.size() != 1 || conflict == conflicts.end() || conflict->second != 0)
    {
        const uint32_t conflictID = conflict != conflicts.end() ? conflict->second : 0;
        (void)panel.SendFontActivationError(fontID, conflictID, true);
        // The caller still sends message 8 after this, so the panel gets 46 first and then a
        // return code of 0.
        return 0;
    }

    std::unique_ptr<const void, CFReleaser> family(
        CFArrayCreateMutable(kCFAllocatorDefault, 0, &kCFTypeArrayCallBacks));
    CFMutableArrayRef familyArray = static_cast<CFMutableArrayRef>(const_cast<void*>(family.get()));
    // Fills familyArray with the records of the family, looked up in all libraries and not just
    // the current one.
    const SInt32 familyResult =
        fontManager->FindFontsInSameFamilyForActivation(info.fontInfo, nullptr, kAllWorkgroupID, familyArray);
    if (familyResult != 0)
        return static_cast<uint32_t>(familyResult);
    // An empty family ends the request with 0 before the activation call, so the requested font is
    // not activated either.
    if (CFArrayGetCount(familyArray) == 0)
        return 0;

    // No two fonts of the list share a PostScript or a display name.
    std::vector<uint32_t> fontIDs{fontID};
    // The names of the requested font come from the panel's message and are taken from the start,
    // so no family member can double them.
    std::set<std::string> takenPostScriptNames{postscriptNameStr};
    std::set<std::string> takenDisplayNames{displayNameStr};
    for (CFIndex i = 0; i < CFArrayGetCount(familyArray); ++i)
    {
        CFTypeRef member = CFArrayGetValueAtIndex(familyArray, i);
        if (member == nullptr || CFGetTypeID(member) != CFDictionaryGetTypeID())
            continue;
        CFDictionaryRef record = static_cast<CFDictionaryRef>(member);
        const long memberID = GlyphSealSupport::GetDecimalValue(record, kGM_DatabaseIDKey);
        // The requested font is already first in the list; it must not be added a second time.
        if (memberID == static_cast<long>(fontID))
            continue;
        CFStringRef postScriptName = GlyphSealSupport::GetString(record, kGM_PostScriptNameKey);
        CFStringRef displayName = GlyphSealSupport::GetString(record, CFSTR("displayName"));
        // A member lacking either name cannot be checked for duplicates and is left out.
        if (postScriptName == nullptr || displayName == nullptr)
            continue;
        const std::string postScript = GetStdString(postScriptName);
        const std::string display = GetStdString(displayName);
        // One shared name is enough to skip a member, and the earlier one in the array wins. With
        // A-Bold taken, a second A-Bold from another library is passed over even if its display
        // name differs.
        if (takenPostScriptNames.count(postScript) != 0 || takenDisplayNames.count(display) != 0)
            continue;
        takenPostScriptNames.insert(postScript);
        takenDisplayNames.insert(display);
        fontIDs.push_back(static_cast<uint32_t>(memberID));
    }

    PANEL_REQUIRE_FUNCTION(ActivateFonts);
    // One slot per font, enough even if each of them is refused; the library writes the refused
    // ids here and their number into numNonCompliant.
    std::vector<uint32_t> nonCompliant(fontIDs.size(), 0);
    uint32_t numMissing = 0;
    uint32_t numNonCompliant = 0;
    const uint32_t err =
        PANEL_CALL(ActivateFonts, fontIDs.size(), fontIDs.data(), nullptr, kActivationModeDesign, 1, 1, 0u,
                   static_cast<uint32_t>(fontIDs.size()), nullptr, nonCompliant.data(), &numMissing, &numNonCompliant);
    // Only the reported number of slots is read, and never more than the buffer has. For fonts 7,
    // 8 and 9 with slots 8, 0, 0 and a count of 1, only 8 is refused, and 7 and 9 are queued as
    // activated.
    const std::set<uint32_t> refused(nonCompliant.begin(),
                                     nonCompliant.begin() + std::min<size_t>(numNonCompliant, nonCompliant.size()));
    // The panel learns each font's outcome at the next flush, whatever the
    // call answered.
    for (const uint32_t id : fontIDs)
    {
        if (refused.count(id) != 0)
            (void)panel.PushFontNonCompliantNotification(id);
        else
            (void)panel.PushFontActivatedNotification(id);
    }
    return err;
}
}  // namespace

// Sends the return code in message 8 whether or not the activation ran. With no font manager or no
// connection Read gives 0, and that is the code the panel gets.
uint32_t TressoryPanel::DesignActivateFamilyForFont(const std::string& message)
{
    PanelTraceScope trace("DesignActivateFamilyForFont");
    const uint32_t err =
        PanelRequest::Read(FontManagerInterface::GetFontManager() != nullptr && TressoryGlobals::ConnectedToCore(),
                           message, [this](const Node& request) { return DesignActivateFamily(*this, request); });
    Parser parser;
    Node root = parser.root();
    Node jsonValue;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogID,
            GJSONUtils::SetValueForKey(kDesignActivateFamilyForFont, kMessageIDKey, root, jsonValue));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogID, GJSONUtils::SetValueForKey(err, kReturnCodeKey, root, jsonValue));
    return SendJSON(root);
}

// ---- size, drop-down and enabling ----

uint32_t TressoryPanel::GetDimensions()
{
    int32_t width = kDefaultPanelWidth;
    int32_t height = kDefaultPanelHeight;
    // While disconnected no size is sent, not even the default one.
    if (!TressoryGlobals::ConnectedToCore())
        return 0;
    if (CPFInterface* binding = TressoryGlobals::GetSharedCPFInterface())
    {
        // With a binding both values come from the preferences as they are; nothing here checks
        // their range.
        width = binding->GetLongPreferenceForKey(CFSTR("CS5PanelWidth"));
        height = binding->GetLongPreferenceForKey(CFSTR("CS5PanelHeight"));
    }
    Parser parser;
    Node root = parser.root();
    Node jsonValue;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogID,
            GJSONUtils::SetValueForKey(kGetDimensions, kMessageIDKey, root, jsonValue));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogID, GJSONUtils::SetValueForKey(height, kHeightKey, root, jsonValue));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogID, GJSONUtils::SetValueForKey(width, kWidthKey, root, jsonValue));
    return SendJSON(root);
}

uint32_t TressoryPanel::SetDimensions(const std::string& message)
{
    // Fetched before Read so that the guard can test it; the body then uses the captured pointer
    // without a test of its own.
    CPFInterface* binding = TressoryGlobals::GetSharedCPFInterface();
    return PanelRequest::Read(
        binding != nullptr && TressoryGlobals::ConnectedToCore(), message,
        [binding](const Node& request) -> uint32_t
        {
            uint32_t width = 0;
            uint32_t height = 0;
            // Both numbers are read before either is stored, so a message without a height leaves
            // the stored width alone as well.
            CHK_ERR(GLogger::kLoggingLevel_Error, kLogID, PanelJSON::GetLow32ForKey(request, kWindowWidthKey, width));
            CHK_ERR(GLogger::kLoggingLevel_Error, kLogID, PanelJSON::GetLow32ForKey(request, kWindowHeightKey, height));
            // The cast restores the sign lost in reading: -1 arrives as 4294967295 and is stored
            // as -1 again.
            binding->SetLongPreferenceForKey(CFSTR("CS5PanelWidth"), static_cast<int32_t>(width));
            binding->SetLongPreferenceForKey(CFSTR("CS5PanelHeight"), static_cast<int32_t>(height));
            return 0;
        });
}

uint32_t TressoryPanel::SaveDropDownSelection(const std::string& message)
{
    return PanelRequest::Read(
        TressoryGlobals::ConnectedToCore(), message,
        [](const Node& request) -> uint32_t
        {
            uint32_t selection = 0;
            bool savesSmartList = false;
            CHK_ERR(GLogger::kLoggingLevel_Error, kLogID, PanelJSON::GetLow32ForKey(request, kSelectionKey, selection));
            // Both members are required; if this one is missing, the selection is not stored
            // either.
            CHK_ERR(GLogger::kLoggingLevel_Error, kLogID,
                    GJSONUtils::GetValueForKey(request, kSavesSmartListKey, savesSmartList));
            CPFInterface* binding = TressoryGlobals::GetSharedCPFInterface();
            // A selection of 0 is accepted but not stored, so the earlier choice stays in the
            // preferences. The two preferences are written together because they describe one
            // selection.
            if (selection != 0 && binding != nullptr)
            {
                binding->SetLongPreferenceForKey(CFSTR("DropDownSelection"), static_cast<int32_t>(selection));
                binding->SetPreferenceForKey(CFSTR("DropDownSelectionSavesSmartLists"), savesSmartList);
            }
            return 0;
        });
}

uint32_t TressoryPanel::GetDropDownSelection()
{
    CPFInterface* binding = TressoryGlobals::GetSharedCPFInterface();
    // No answer is sent without a binding or a connection, so the panel keeps its own selection.
    if (binding == nullptr || !TressoryGlobals::ConnectedToCore())
        return 0;
    const uint32_t selection = static_cast<uint32_t>(binding->GetLongPreferenceForKey(CFSTR("DropDownSelection")));
    const bool savesSmartList = binding->GetPreferenceForKey(CFSTR("DropDownSelectionSavesSmartLists"));
    Parser parser;
    Node root = parser.root();
    Node jsonValue;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogID,
            GJSONUtils::SetValueForKey(kGetDropDownSelection, kMessageIDKey, root, jsonValue));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogID,
            GJSONUtils::SetValueForKey(selection, kSelectionKey, root, jsonValue));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogID,
            GJSONUtils::SetValueForKey(savesSmartList, kSavesSmartListKey, root, jsonValue));
    return SendJSON(root);
}

// Has no connection test, since this message also has to tell the panel when it is to be disabled.
uint32_t TressoryPanel::SetEnabled(bool enabled)
{
    Parser parser;
    Node root = parser.root();
    Node jsonValue;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogID, GJSONUtils::SetValueForKey(kEnabled, kMessageIDKey, root, jsonValue));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogID, GJSONUtils::SetValueForKey(enabled, kIsEnabledKey, root, jsonValue));
    return SendJSON(root);
}

// ---- activation errors, click tracking and the Typekit check ----

uint32_t TressoryPanel::SendFontActivationError(uint32_t fontID, uint32_t conflictingFontID, bool isConflictError)
{
    Parser parser;
    Node root = parser.root();
    Node jsonValue;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogID,
            GJSONUtils::SetValueForKey(kFontActivationError, kMessageIDKey, root, jsonValue));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogID, GJSONUtils::SetValueForKey(fontID, kFontIDKey, root, jsonValue));
    // The conflicting font is named only for a conflict. The flag below is always sent, so the
    // panel can tell whether to look for that id.
    if (isConflictError)
        (void)GJSONUtils::SetValueForKey(conflictingFontID, kConflictIDKey, root, jsonValue);
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogID,
            GJSONUtils::SetValueForKey(isConflictError, kIsConflictErrorKey, root, jsonValue));
    return SendJSON(root);
}

// Sends nothing back to the panel. The library's result is dropped, so failed tracking is not
// reported as an error.
uint32_t TressoryPanel::SendTrackFontClick(const std::string& message)
{
    return PanelRequest::Read(
        TressoryGlobals::ArePluginServicesEnabled(), message,
        [](const Node& request) -> uint32_t
        {
            uint32_t fontID = 0;
            std::string version;
            CHK_ERR(GLogger::kLoggingLevel_Error, kLogID, PanelJSON::GetLow32ForKey(request, kFontIDKey, fontID));
            CHK_ERR(GLogger::kLoggingLevel_Error, kLogID, GJSONUtils::GetValueForKey(request, kVersionKey, version));
            PANEL_REQUIRE_FUNCTION(TrackFontPanelClick);
            (void)PANEL_CALL(TrackFontPanelClick, fontID, version.c_str());
            return 0;
        });
}

// Looks for one Typekit library among the user's libraries and queues 64 when there is one, 65
// when there is none.
void TressoryPanel::CheckForTypekit()
{
    FontManagerInterface* fontManager = FontManagerInterface::GetFontManager();
    if (fontManager == nullptr)
        return;
    CFMutableArrayRef workgroups = nullptr;
    const SInt32 result = fontManager->GetAllWorkgroupsForUser(&workgroups, false, false, true);
    // Takes ownership before the result is tested, so that a list returned along with an error is
    // released too.
    std::unique_ptr<const void, CFReleaser> owned(workgroups);
    // A failed query queues nothing, because 65 would tell the panel that Typekit is off when that
    // is not known.
    if (result != 0 || workgroups == nullptr)
        return;
    bool hasTypekit = false;
    // The loop ends at the first match; entries that are not dictionaries are passed over.
    for (CFIndex i = 0; i < CFArrayGetCount(workgroups) && !hasTypekit; ++i)
    {
        CFTypeRef entry = CFArrayGetValueAtIndex(workgroups, i);
        // The default of -1 differs from the Typekit type 9, so a library without a type does not
        // count as one.
        if (entry != nullptr && CFGetTypeID(entry) == CFDictionaryGetTypeID())
            hasTypekit = GlyphSealSupport::GetDecimalValue(static_cast<CFDictionaryRef>(entry), kGM_WorkgroupTypeKey,
                                                           -1) == kWorkgroupTypeTypekit;
    }
    (void)PushTypekitEnabledNotification(hasTypekit);
}
