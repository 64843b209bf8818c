// The panel transport over host panel events.

#include "HTMLPanel.h"

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GJSONUtils.h"
#include "PanelJSON.h"
#include "PlatformStringUtils.h"
#include "TressoryGlobals.h"

using namespace PanelKeys;

namespace
{
// Exchanges panel messages as host events instead of socket bytes. An incoming event reaches
// EventCallback, which finds the panel through the context pointer and passes the text to
// HandleEventData; from there it goes to the protocol at once or waits in mQueuedEvents for
// SelectSocket. Outgoing text is wrapped in an event by SendMessage. SendFontImages first gathers
// entries in mFontURLs through AddFontURL, then builds one JSON message from them.
const char* const kLogID = "Miscellaneous";
const char* const kPanelToPlugin = "com.corvanta.PanelToPlugin";
const char* const kPluginToPanel = "com.corvanta.PluginToPanel";
constexpr int32_t kApplicationScope = 1;

std::string FileURLOf(CFDictionaryRef images, CFStringRef key)
{
    CFTypeRef value = CFDictionaryGetValue(images, key);
    if (value == nullptr || CFGetTypeID(value) != CFStringGetTypeID())
        return std::string();
    return "file://" + GetStdString(static_cast<CFStringRef>(value));
}

void HTMLPanelSendFontImage(const void* key, const void* value, void* context)
{
    if (context == nullptr || key == nullptr || value == nullptr || CFGetTypeID(key) != CFNumberGetTypeID() ||
        CFGetTypeID(value) != CFDictionaryGetTypeID())
        return;
    SInt32 fontID = 0;
    (void)CFNumberGetValue(static_cast<CFNumberRef>(key), kCFNumberSInt32Type, &fontID);
    CFDictionaryRef images = static_cast<CFDictionaryRef>(value);
    static_cast<HTMLPanel*>(context)->AddFontURL(static_cast<uint32_t>(fontID), FileURLOf(images, CFSTR("pngFilename")),
                                                 FileURLOf(images, CFSTR("2xPNGFilename")));
}
}  // namespace

// The constructing thread is recorded as the main one, so the panel must be created on the thread
// that will call SelectSocket.
HTMLPanel::HTMLPanel(SDKPlugPlug* plugPlug) : mPlugPlug(plugPlug), mMainThread(std::this_thread::get_id()) {}

uint32_t HTMLPanel::RegisterHandler()
{
    if (mPlugPlug == nullptr ||
        mPlugPlug->AddEventListener(kPanelToPlugin, EventCallback, this) != csxs::event::kEventErrorCode_Success)
        CHK_FAIL(GLogger::kLoggingLevel_Debug, kLogID, CoreErrorCodes::kNotInitialized);
    return 0;
}

void HTMLPanel::EventCallback(const csxs::event::Event* event, void* context)
{
    if (context == nullptr || event == nullptr || event->data == nullptr)
        return;
    static_cast<HTMLPanel*>(context)->HandleEventData(event->data);
}

void HTMLPanel::HandleEventData(std::string data)
{
    if (std::this_thread::get_id() == mMainThread)
    {
        (void)CallMethodForMessage(std::move(data));
        return;
    }
    // The protocol is not locked: another thread's event waits for the
    // main thread's next poll.
    std::lock_guard<std::mutex> lock(mQueueLock);
    mQueuedEvents.push_back(std::move(data));
}

uint32_t HTMLPanel::SelectSocket(bool)
{
    std::deque<std::string> events;
    {
        // The lock is held only for the swap. Handlers then run without it, so other threads can
        // keep queuing; what they add meanwhile waits for the next call.
        std::lock_guard<std::mutex> lock(mQueueLock);
        events.swap(mQueuedEvents);
    }
    for (std::string& data : events)
        (void)CallMethodForMessage(std::move(data));
    return 0;
}

uint32_t HTMLPanel::SendMessage(const std::string& message)
{
    // The event only points at the message's characters, so the string must stay alive and
    // unchanged until DispatchEvent returns.
    const csxs::event::Event event{kPluginToPanel, kApplicationScope, "HTML", nullptr, message.c_str()};
    CHK_NULL(GLogger::kLoggingLevel_Error, kLogID, mPlugPlug, CoreErrorCodes::kNullPointer);
    (void)mPlugPlug->DispatchEvent(&event);
    return 0;
}

void HTMLPanel::AddFontURL(uint32_t fontID, const std::string& url, const std::string& url2x)
{
    mFontURLs.push_back(FontURL{fontID, url, url2x});
}

uint32_t HTMLPanel::SendFontImages(CFDictionaryRef fontPNGs)
{
    if (!TressoryGlobals::ConnectedToCore())
        return 0;
    // The list is a member and survives each call; without the clear, fonts from the previous
    // batch would be sent again.
    mFontURLs.clear();
    Parser parser;
    Node root = parser.root();
    Node jsonValue;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogID,
            GJSONUtils::SetValueForKey(kGetFontPNG, kMessageIDKey, root, jsonValue));
    // A null dictionary is not an error here: the message still goes out, with an empty font list.
    if (fontPNGs != nullptr)
    {
        const CFIndex count = CFDictionaryGetCount(fontPNGs);
        std::vector<const void*> keys(static_cast<size_t>(count));
        std::vector<const void*> values(static_cast<size_t>(count));
        CFDictionaryGetKeysAndValues(fontPNGs, keys.data(), values.data());
        for (size_t i = 0; i < keys.size(); ++i)
            HTMLPanelSendFontImage(keys[i], values[i], this);
    }
    Node jsonArray;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogID, GJSONUtils::AddArrayForKey(kFontsKey, root, jsonArray));
    for (auto it = mFontURLs.begin(); it != mFontURLs.end(); ++it)
    {
        Node fontURLMap;
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogID, GJSONUtils::AddMapToArray(jsonArray, fontURLMap));
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogID,
                GJSONUtils::SetValueForKey((*it).fontID, kFontIDKey, fontURLMap, jsonValue));
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogID,
                GJSONUtils::SetValueForKey((*it).url, kPNGFilenameKey, fontURLMap, jsonValue));
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogID,
                GJSONUtils::SetValueForKey((*it).url2x, k2xPNGFilenameKey, fontURLMap, jsonValue));
    }
    return SendJSON(root);
}
