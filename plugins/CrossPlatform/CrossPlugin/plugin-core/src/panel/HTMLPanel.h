#pragma once

// HTMLPanel: the panel transport over host panel events. RegisterHandler
// listens for "com.corvanta.PanelToPlugin"; each event's data text is one
// message for the protocol. Messages go out as "com.corvanta.PluginToPanel"
// events (scope 1, application "HTML"), and preview images as one message 32
// whose "fonts" list the file URLs of each font's images.
//
// Events delivered on the thread that created the panel are handled at
// once; events from another thread are queued under a lock and handled by
// the next SelectSocket on the creating (main) thread, so the protocol
// itself stays single-threaded. An event without data text is ignored.
//
// The binding is not owned and must outlive the panel; the panel never
// removes its listener (panels live as long as the process).

#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "SDKPlugPlug.h"
#include "TressoryPanel.h"

class HTMLPanel : public TressoryPanel
{
public:
    struct FontURL
    {
        uint32_t fontID = 0;
        std::string url;
        std::string url2x;
    };

    explicit HTMLPanel(SDKPlugPlug* plugPlug);
    ~HTMLPanel() override = default;

    // 0, or kNotInitialized when the library refuses the listener.
    uint32_t RegisterHandler();

    // No socket: each does nothing and answers 0 (SelectSocket handles the
    // events queued from other threads).
    uint32_t OpenSocket() override { return 0; }
    uint32_t SelectSocket(bool closeListeningSocket) override;
    int32_t GetSocketPort() override { return 0; }
    // kNullPointer without a binding; a refused dispatch still answers 0.
    uint32_t SendMessage(const std::string& message) override;
    uint32_t SendFontImages(CFDictionaryRef fontPNGs) override;

    void AddFontURL(uint32_t fontID, const std::string& url, const std::string& url2x);
    const std::vector<FontURL>& GetFontURLs() const { return mFontURLs; }

    // The listener RegisterHandler registers.
    static void EventCallback(const csxs::event::Event* event, void* context);

private:
    void HandleEventData(std::string data);

    SDKPlugPlug* mPlugPlug;
    std::vector<FontURL> mFontURLs;
    const std::thread::id mMainThread;
    std::mutex mQueueLock;
    std::deque<std::string> mQueuedEvents;
};
