// The panel's smart-list handlers, its font-list files and its preview
// requests.

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "FontManagerInterface.h"
#include "GAutoTempFolder.h"
#include "GJSONUtils.h"
#include "GMIMEEncoding.h"
#include "GStringUtils.h"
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
const char* const kLogID = "Miscellaneous";

// Names in answers and font-list lines are cut to this many UTF-8 bytes.
constexpr unsigned int kMaxNameBytes = 1023;
// What a preview request asks the agent to render.
constexpr uint32_t kPreviewFontSize = 14;
constexpr uint32_t kPreviewWidth = 400;
constexpr uint32_t kPreviewHeight = 30;

struct CFReleaser
{
    void operator()(const void* object) const
    {
        if (object != nullptr)
            CFRelease(object);
    }
};
typedef std::unique_ptr<const void, CFReleaser> TOwnedCF;

CFMutableArrayRef NewArray(CFIndex capacity)
{
    return CFArrayCreateMutable(kCFAllocatorDefault, capacity, &kCFTypeArrayCallBacks);
}

const uint32_t* PointerOrNull(const std::vector<uint32_t>& ids)
{
    return ids.empty() ? nullptr : ids.data();
}

bool GetNumberValue(CFDictionaryRef record, CFStringRef key, SInt32& out)
{
    CFTypeRef value = record != nullptr ? CFDictionaryGetValue(record, key) : nullptr;
    if (value == nullptr || CFGetTypeID(value) != CFNumberGetTypeID())
        return false;
    return CFNumberGetValue(static_cast<CFNumberRef>(value), kCFNumberSInt32Type, &out);
}

std::string GetUTF8Value(CFDictionaryRef record, CFStringRef key)
{
    CFTypeRef value = record != nullptr ? CFDictionaryGetValue(record, key) : nullptr;
    if (value == nullptr || CFGetTypeID(value) != CFStringGetTypeID())
        return std::string();
    std::string text = GetStdString(static_cast<CFStringRef>(value));
    (void)GStringUtils::OSTruncateUTF8String(text, kMaxNameBytes);
    return text;
}

// What a smart list's query names: the list, and the libraries, sets and
// smart sets it searches.
struct SSmartListQuery
{
    uint32_t smartListID = 0;
    std::vector<uint32_t> workgroupIDs, setIDs, smartSetIDs;
};

// Reads the query's members from a request, in the order above; the error of
// the first one missing or malformed.
uint32_t ReadSmartListQuery(const restful_mapper::Json::Node& request, SSmartListQuery& query)
{
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogID,
            PanelJSON::GetLow32ForKey(request, kSmartListIDKey, query.smartListID));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogID,
            PanelJSON::GetIDsForKey(request, kWorkgroupIDsKey, query.workgroupIDs));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogID, PanelJSON::GetIDsForKey(request, kSetIDsKey, query.setIDs));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogID, PanelJSON::GetIDsForKey(request, kSmartSetIDsKey, query.smartSetIDs));
    return 0;
}

// Renames the smart list a request names to the name it gives (messages 33
// and 44); 0 or the error of the read or the call.
uint32_t RenameFromRequest(const restful_mapper::Json::Node& request)
{
    uint32_t smartListID = 0;
    std::string smartListName;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogID, PanelJSON::GetLow32ForKey(request, kSmartListIDKey, smartListID));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogID,
            GJSONUtils::GetValueForKey(request, kSmartListNameKey, smartListName));
    PANEL_REQUIRE_FUNCTION(RenameSmartList);
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogID, PANEL_CALL(RenameSmartList, smartListID, smartListName.c_str()));
    return 0;
}

// The ids of the array under key (32-bit numbers), in its order.
uint32_t AddIDsFromDictionary(CFDictionaryRef dictionary, CFStringRef key, const std::string& jsonKey,
                              restful_mapper::Json::Node& root)
{
    restful_mapper::Json::Node jsonArray;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogID, GJSONUtils::AddArrayForKey(jsonKey, root, jsonArray));
    CFTypeRef value = CFDictionaryGetValue(dictionary, key);
    if (value == nullptr || CFGetTypeID(value) != CFArrayGetTypeID())
        return 0;
    CFArrayRef ids = static_cast<CFArrayRef>(value);
    for (CFIndex i = 0; i < CFArrayGetCount(ids); ++i)
    {
        CFTypeRef element = CFArrayGetValueAtIndex(ids, i);
        if (element == nullptr || CFGetTypeID(element) != CFNumberGetTypeID())
            continue;
        SInt32 id = 0;
        (void)CFNumberGetValue(static_cast<CFNumberRef>(element), kCFNumberSInt32Type, &id);
        restful_mapper::Json::Node jsonValue;
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogID,
                GJSONUtils::AddValueToArray(static_cast<uint32_t>(id), jsonArray, jsonValue));
    }
    return 0;
}

// The panel reads this word for where a font's files are.
const char* LocationWord(SInt32 fontLocation)
{
    switch (fontLocation)
    {
        case 1:
        case 2:
        case 3:
            return "desktop";
        case 4:
        case 5:
        case 6:
        case 7:
        case 8:
            return "system";
        case 10:
            return "google";
        case 11:
            return "typekit";
        default:
            return "";
    }
}

bool IsASCII(const std::string& text)
{
    for (const unsigned char c : text)
        if (c >= 0x80)
            return false;
    return true;
}

// The process's folder of font-list files: 0700, made once and kept for the
// process's life (the panel deletes the files it has read).
GScopedAutoTempFolder& FontListFolder()
{
    static GScopedAutoTempFolder* const sFolder = new GScopedAutoTempFolder();
    return *sFolder;
}

// Writes every line; false when a write failed (a full disk, say).
bool WriteFontListLines(int descriptor, CFArrayRef fonts)
{
    std::string content;
    for (CFIndex i = 0; fonts != nullptr && i < CFArrayGetCount(fonts); ++i)
    {
        CFTypeRef entry = CFArrayGetValueAtIndex(fonts, i);
        CFDictionaryRef font = entry != nullptr && CFGetTypeID(entry) == CFDictionaryGetTypeID()
                                   ? static_cast<CFDictionaryRef>(entry)
                                   : nullptr;
        SInt32 fontID = 0, activated = 0, fontLocation = 0, isLocal = 0;
        (void)GetNumberValue(font, CFSTR("fontID"), fontID);
        (void)GetNumberValue(font, CFSTR("activated"), activated);
        (void)GetNumberValue(font, CFSTR("fontLocation"), fontLocation);
        (void)GetNumberValue(font, CFSTR("fontIsLocal"), isLocal);
        const std::string displayName = GetUTF8Value(font, CFSTR("displayName"));
        std::string postscriptName = GetUTF8Value(font, CFSTR("postscriptName"));
        // The field is ASCII; a name without an ASCII form stays empty.
        if (!IsASCII(postscriptName))
            postscriptName.clear();
        content += std::to_string(fontID) + '\t' + displayName + '\t' + postscriptName + '\t' +
                   std::to_string(activated) + '\t' + LocationWord(fontLocation) + '\t' + std::to_string(isLocal) +
                   '\n';
    }
    size_t written = 0;
    while (written < content.size())
    {
        const ssize_t n = ::write(descriptor, content.data() + written, content.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        written += static_cast<size_t>(n);
    }
    return true;
}
}  // namespace

// ---- the smart-list editor ----

uint32_t TressoryPanel::RenameSmartList(const std::string& message)
{
    PanelTraceScope trace("RenameSmartList");
    return PanelRequest::Read(TressoryGlobals::ConnectedToCore(), message, RenameFromRequest);
}

uint32_t TressoryPanel::DeleteSmartList(const std::string& message)
{
    PanelTraceScope trace("DeleteSmartList");
    return PanelRequest::Read(TressoryGlobals::ConnectedToCore(), message,
                              [](const Node& request) -> uint32_t
                              {
                                  uint32_t smartListID = 0;
                                  CHK_ERR(GLogger::kLoggingLevel_Error, kLogID,
                                          PanelJSON::GetLow32ForKey(request, kSmartListIDKey, smartListID));
                                  PANEL_REQUIRE_FUNCTION(DeleteSmartList);
                                  CHK_ERR(GLogger::kLoggingLevel_Error, kLogID,
                                          PANEL_CALL(DeleteSmartList, smartListID));
                                  return 0;
                              });
}

uint32_t TressoryPanel::QueryForSmartListFonts(const std::string& message)
{
    return PanelRequest::Read(
        TressoryGlobals::ConnectedToCore(), message,
        [this](const Node& request) -> uint32_t
        {
            TOwnedCF results(NewArray(100));
            CFMutableArrayRef resultsArray = static_cast<CFMutableArrayRef>(const_cast<void*>(results.get()));
            SSmartListQuery query;
            CHK_ERR(GLogger::kLoggingLevel_Error, kLogID, ReadSmartListQuery(request, query));
            PANEL_REQUIRE_FUNCTION(QueryForSmartListFonts);
            CHK_ERR(GLogger::kLoggingLevel_Error, kLogID,
                    PANEL_CALL(QueryForSmartListFonts, static_cast<uint32_t>(query.workgroupIDs.size()),
                               PointerOrNull(query.workgroupIDs), static_cast<uint32_t>(query.setIDs.size()),
                               PointerOrNull(query.setIDs), static_cast<uint32_t>(query.smartSetIDs.size()),
                               PointerOrNull(query.smartSetIDs), resultsArray));
            Parser parser;
            Node root = parser.root();
            Node value;
            Node fontIDs;
            CHK_ERR(GLogger::kLoggingLevel_Error, kLogID,
                    GJSONUtils::SetValueForKey(kFontList, kMessageIDKey, root, value));
            CHK_ERR(GLogger::kLoggingLevel_Error, kLogID,
                    GJSONUtils::SetValueForKey(query.smartListID, kSmartListIDKey, root, value));
            CHK_ERR(GLogger::kLoggingLevel_Error, kLogID, GJSONUtils::AddArrayForKey(kFontIDsKey, root, fontIDs));
            for (CFIndex i = 0; i < CFArrayGetCount(resultsArray); ++i)
            {
                CFTypeRef entry = CFArrayGetValueAtIndex(resultsArray, i);
                SInt32 fontID = 0;
                if (entry == nullptr || CFGetTypeID(entry) != CFDictionaryGetTypeID() ||
                    !GetNumberValue(static_cast<CFDictionaryRef>(entry), CFSTR("fontID"), fontID))
                    continue;
                CHK_ERR(GLogger::kLoggingLevel_Error, kLogID,
                        GJSONUtils::AddValueToArray(static_cast<uint32_t>(fontID), fontIDs, value));
            }
            return SendJSON(root);
        });
}

uint32_t TressoryPanel::GetSmartList(const std::string& message)
{
    return PanelRequest::Read(
        TressoryGlobals::ConnectedToCore(), message,
        [this](const Node& request) -> uint32_t
        {
            TOwnedCF definition(CFDictionaryCreateMutable(kCFAllocatorDefault, 4, &kCFTypeDictionaryKeyCallBacks,
                                                          &kCFTypeDictionaryValueCallBacks));
            CFMutableDictionaryRef definitionDictionary =
                static_cast<CFMutableDictionaryRef>(const_cast<void*>(definition.get()));
            uint32_t smartListID = 0;
            CHK_ERR(GLogger::kLoggingLevel_Error, kLogID,
                    PanelJSON::GetLow32ForKey(request, kSmartListIDKey, smartListID));
            PANEL_REQUIRE_FUNCTION(GetSmartList);
            CHK_ERR(GLogger::kLoggingLevel_Error, kLogID, PANEL_CALL(GetSmartList, smartListID, definitionDictionary));
            Parser parser;
            Node root = parser.root();
            Node value;
            CHK_ERR(GLogger::kLoggingLevel_Error, kLogID,
                    GJSONUtils::SetValueForKey(kGetSmartList, kMessageIDKey, root, value));
            CHK_ERR(GLogger::kLoggingLevel_Error, kLogID,
                    GJSONUtils::SetValueForKey(smartListID, kSmartListIDKey, root, value));
            CHK_ERR(GLogger::kLoggingLevel_Error, kLogID,
                    GJSONUtils::SetValueForKey(GetUTF8Value(definitionDictionary, CFSTR("smartListName")),
                                               kSmartListNameKey, root, value));
            CHK_ERR(GLogger::kLoggingLevel_Error, kLogID,
                    AddIDsFromDictionary(definitionDictionary, CFSTR("workgroupIDs"), kWorkgroupIDsKey, root));
            CHK_ERR(GLogger::kLoggingLevel_Error, kLogID,
                    AddIDsFromDictionary(definitionDictionary, CFSTR("setIDs"), kSetIDsKey, root));
            CHK_ERR(GLogger::kLoggingLevel_Error, kLogID,
                    AddIDsFromDictionary(definitionDictionary, CFSTR("smartSetIDs"), kSmartSetIDsKey, root));
            return SendJSON(root);
        });
}

uint32_t TressoryPanel::GetPanelSmartListTree(const std::string& message)
{
    return PanelRequest::Read(
        TressoryGlobals::ConnectedToCore(), message,
        [this](const Node& request) -> uint32_t
        {
            TOwnedCF tree(CFStringCreateMutable(kCFAllocatorDefault, 0));
            CFMutableStringRef treeText = static_cast<CFMutableStringRef>(const_cast<void*>(tree.get()));
            uint32_t smartListID = 0;
            CHK_ERR(GLogger::kLoggingLevel_Error, kLogID,
                    PanelJSON::GetLow32ForKey(request, kSmartListIDKey, smartListID));
            PANEL_REQUIRE_FUNCTION(GetPanelSmartListTree);
            // A tree the interface cannot give is answered empty.
            (void)PANEL_CALL(GetPanelSmartListTree, smartListID, treeText);
            std::string xml = GetStdString(treeText);
            for (char& c : xml)
                if (c == '\n')
                    c = ' ';
            std::string listDefinition;
            if (!xml.empty())
            {
                CHK_ERR(GLogger::kLoggingLevel_Error, kLogID, GMIMEEncoding::Base64Encode(xml, listDefinition));
                listDefinition.erase(std::remove(listDefinition.begin(), listDefinition.end(), '\n'),
                                     listDefinition.end());
            }
            Parser parser;
            Node root = parser.root();
            Node value;
            CHK_ERR(GLogger::kLoggingLevel_Error, kLogID,
                    GJSONUtils::SetValueForKey(kGetPanelSmartListTree, kMessageIDKey, root, value));
            CHK_ERR(GLogger::kLoggingLevel_Error, kLogID,
                    GJSONUtils::SetValueForKey(smartListID, kSmartListIDKey, root, value));
            CHK_ERR(GLogger::kLoggingLevel_Error, kLogID,
                    GJSONUtils::SetValueForKey(listDefinition, kListDefinitionKey, root, value));
            return SendJSON(root);
        });
}

uint32_t TressoryPanel::GetAllSmartLists()
{
    Parser parser;
    Node root = parser.root();
    Node value;
    if (TressoryGlobals::ConnectedToCore())
    {
        TOwnedCF lists(NewArray(0));
        CFMutableArrayRef smartLists = static_cast<CFMutableArrayRef>(const_cast<void*>(lists.get()));
        PANEL_REQUIRE_FUNCTION(GetAllSmartLists);
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogID, PANEL_CALL(GetAllSmartLists, smartLists));
        if (CFArrayGetCount(smartLists) > 0)
        {
            Node jsonArray;
            CHK_ERR(GLogger::kLoggingLevel_Error, kLogID, GJSONUtils::AddArrayForKey(kSmartListsKey, root, jsonArray));
            for (CFIndex i = 0; i < CFArrayGetCount(smartLists); ++i)
            {
                CFTypeRef entry = CFArrayGetValueAtIndex(smartLists, i);
                CFDictionaryRef row = entry != nullptr && CFGetTypeID(entry) == CFDictionaryGetTypeID()
                                          ? static_cast<CFDictionaryRef>(entry)
                                          : nullptr;
                SInt32 smartListID = 0;
                (void)GetNumberValue(row, CFSTR("smartListID"), smartListID);
                Node item;
                CHK_ERR(GLogger::kLoggingLevel_Error, kLogID, GJSONUtils::AddMapToArray(jsonArray, item));
                CHK_ERR(GLogger::kLoggingLevel_Error, kLogID,
                        GJSONUtils::SetValueForKey(static_cast<uint32_t>(smartListID), kSmartListIDKey, item, value));
                CHK_ERR(GLogger::kLoggingLevel_Error, kLogID,
                        GJSONUtils::SetValueForKey(GetUTF8Value(row, CFSTR("smartListName")), kSmartListNameKey, item,
                                                   value));
            }
        }
    }
    const uint32_t returnCode = 0;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogID,
            GJSONUtils::SetValueForKey(kGetAllSmartLists, kMessageIDKey, root, value));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogID, GJSONUtils::SetValueForKey(returnCode, kReturnCodeKey, root, value));
    return SendJSON(root);
}

uint32_t TressoryPanel::CreateSmartList(const std::string& message)
{
    return PanelRequest::Read(
        TressoryGlobals::ConnectedToCore(), message,
        [this](const Node& request) -> uint32_t
        {
            std::string smartListName;
            CHK_ERR(GLogger::kLoggingLevel_Error, kLogID,
                    GJSONUtils::GetValueForKey(request, kSmartListNameKey, smartListName));
            Parser parser;
            Node root = parser.root();
            Node smartList;
            Node value;
            CHK_ERR(GLogger::kLoggingLevel_Error, kLogID, GJSONUtils::AddMapForKey(kSmartListKey, root, smartList));
            PANEL_REQUIRE_FUNCTION(CreateSmartList);
            uint32_t smartListID = 0;
            CHK_ERR(GLogger::kLoggingLevel_Error, kLogID,
                    PANEL_CALL(CreateSmartList, smartListName.c_str(), 0ul, nullptr, 0ul, nullptr, 0ul, nullptr,
                               &smartListID));
            CHK_ERR(GLogger::kLoggingLevel_Error, kLogID,
                    GJSONUtils::SetValueForKey(smartListID, kSmartListIDKey, smartList, value));
            CHK_ERR(GLogger::kLoggingLevel_Error, kLogID,
                    GJSONUtils::SetValueForKey(smartListName, kSmartListNameKey, smartList, value));
            CHK_ERR(GLogger::kLoggingLevel_Error, kLogID,
                    GJSONUtils::SetValueForKey(kCreateSmartList, kMessageIDKey, root, value));
            return SendJSON(root);
        });
}

uint32_t TressoryPanel::GetSmartListFonts(const std::string& message)
{
    return PanelRequest::Read(TressoryGlobals::ConnectedToCore(), message,
                              [this](const Node& request) -> uint32_t
                              {
                                  uint32_t smartListID = 0;
                                  CHK_ERR(GLogger::kLoggingLevel_Error, kLogID,
                                          PanelJSON::GetLow32ForKey(request, kSmartListIDKey, smartListID));
                                  CHK_ERR(GLogger::kLoggingLevel_Error, kLogID, GetSmartListFonts(smartListID));
                                  return 0;
                              });
}

uint32_t TressoryPanel::GetSmartListFonts(uint32_t smartListID)
{
    if (!TressoryGlobals::ConnectedToCore())
        return 0;
    TOwnedCF fonts(NewArray(0));
    CFMutableArrayRef fontsArray = static_cast<CFMutableArrayRef>(const_cast<void*>(fonts.get()));
    PANEL_REQUIRE_FUNCTION(GetSmartListFonts);
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogID, PANEL_CALL(GetSmartListFonts, smartListID, fontsArray));
    (void)SendFontList(fontsArray, kFontList);
    return 0;
}

uint32_t TressoryPanel::SetSmartListQuery(const std::string& message)
{
    return PanelRequest::Read(
        TressoryGlobals::ConnectedToCore(), message,
        [this](const Node& request) -> uint32_t
        {
            SSmartListQuery query;
            CHK_ERR(GLogger::kLoggingLevel_Error, kLogID, ReadSmartListQuery(request, query));
            PANEL_REQUIRE_FUNCTION(SetSmartListQuery);
            CHK_ERR(GLogger::kLoggingLevel_Error, kLogID,
                    PANEL_CALL(SetSmartListQuery, query.smartListID, query.workgroupIDs.size(),
                               PointerOrNull(query.workgroupIDs), query.setIDs.size(), PointerOrNull(query.setIDs),
                               query.smartSetIDs.size(), PointerOrNull(query.smartSetIDs)));
            return GetSmartListFonts(query.smartListID);
        });
}

uint32_t TressoryPanel::SetSmartListName(const std::string& message)
{
    return PanelRequest::Read(TressoryGlobals::ConnectedToCore(), message, RenameFromRequest);
}

// ---- font-list files ----

uint32_t TressoryPanel::SendFontList(CFArrayRef fonts, uint32_t)
{
    if (!TressoryGlobals::ConnectedToCore())
        return 0;
    Parser parser;
    Node root = parser.root();
    Node value;
    GFileSystemSpec folder;
    std::string path;
    int descriptor = -1;
    if (FontListFolder().GetFolderPath(folder) == 0)
    {
        path = folder.GetFullPath() + "/FontList-XXXXXX";
        // mkstemp creates the file exclusively, 0600.
        descriptor = path.size() <= kMaxNameBytes ? ::mkstemp(path.data()) : -1;
    }
    bool written = false;
    if (descriptor >= 0)
    {
        written = WriteFontListLines(descriptor, fonts);
        written = ::close(descriptor) == 0 && written;
        if (!written)
            ::unlink(path.c_str());
    }
    if (!written)
    {
        // A cut list would read as a whole one; the panel hears that no
        // file could be made.
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogID,
                GJSONUtils::SetValueForKey(kCouldNotCreateTmpFile, kMessageIDKey, root, value));
        return SendJSON(root);
    }
    const std::string url = "file://" + path;
    mTempFiles[url] = path;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogID, GJSONUtils::SetValueForKey(kFontList, kMessageIDKey, root, value));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogID, GJSONUtils::SetValueForKey(url, kFilenameKey, root, value));
    return SendJSON(root);
}

uint32_t TressoryPanel::DeleteFile(const std::string& message)
{
    return PanelRequest::Read(true, message,
                              [this](const Node& request) -> uint32_t
                              {
                                  std::string filename;
                                  CHK_ERR(GLogger::kLoggingLevel_Error, kLogID,
                                          GJSONUtils::GetValueForKey(request, kFilenameKey, filename));
                                  const auto entry = mTempFiles.find(filename);
                                  if (entry == mTempFiles.end())
                                      return 0;
                                  (void)::unlink(entry->second.c_str());
                                  mTempFiles.erase(entry);
                                  return 0;
                              });
}

// ---- previews ----

uint32_t TressoryPanel::GetFontPNGs(const std::string& message)
{
    return PanelRequest::Read(
        TressoryGlobals::ConnectedToCore(), message,
        [](const Node& request) -> uint32_t
        {
            std::vector<uint32_t> highPriorityFontIDs, fontIDs;
            uint32_t smartListID = 0;
            CHK_ERR(GLogger::kLoggingLevel_Error, kLogID,
                    PanelJSON::GetIDsForKey(request, kHighPriorityFontIDsKey, highPriorityFontIDs));
            CHK_ERR(GLogger::kLoggingLevel_Error, kLogID, PanelJSON::GetIDsForKey(request, kFontIDsKey, fontIDs));
            CHK_ERR(GLogger::kLoggingLevel_Error, kLogID,
                    PanelJSON::GetLow32ForKey(request, kSmartListIDKey, smartListID));
            if (fontIDs.empty())
                return 0;
            PANEL_REQUIRE_FUNCTION(RenderFontNamePreviewPNGs);
            (void)PANEL_CALL(RenderFontNamePreviewPNGs, highPriorityFontIDs.size(), PointerOrNull(highPriorityFontIDs),
                             fontIDs.size(), fontIDs.data(), smartListID, kPreviewFontSize, kPreviewWidth,
                             kPreviewHeight, true);
            return 0;
        });
}
