#pragma once

// TressoryPanel: one link to the host font panel, the base of both
// transports (FlashPanel: a local socket; HTMLPanel: host panel events).
//
// The protocol. The panel sends one JSON object per message, its kind in the
// integer member "messageID"; CallMethodForMessage parses it and calls the
// handler of that id (the table in TressoryPanel.cpp). Messages to the panel
// are JSON objects, members in the order added, written compact and enclosed
// as "(" JSON ")"; the transport carries the text unchanged. Integers are
// read by their low 32 bits (-1 reads as 4294967295) and written at 64 bits.
//
// Nothing reaches a handler while plug-in services are off (not enabled,
// logged out or no library): the message is not even parsed. A handler's
// own failure is logged by its check line and ends the handler; the dispatch
// still answers 0, so one bad request never stops the messages after it.
//
// Notifications for the panel are queued (ids coalesce, font ids collect per
// kind, the kind pushed last wins) and sent in ascending id order by
// PopNotifications; replication progress goes out at once.
//
// Font-list files: SendFontList writes them 0600 into a 0700 folder of this
// process (made once by mkdtemp under $TMPDIR); only the files this panel
// wrote can be deleted through message 13.
//
// Threads: the host's main thread only, like the panel manager; no lock.

#include <cstdint>
#include <map>
#include <set>
#include <string>

#include "CoreFoundationLite.h"
#include "HostAppInterface.h"
#include "RestfulMapperJson.h"

class TressoryPanel
{
public:
    enum operatorIDs : uint32_t
    {
        kDesignActivateFamilyForFont = 8,
        kEnableGoogleFonts = 9,
        kAreGoogleFontsEnabled = 10,
        kGetDimensions = 11,
        kSetDimensions = 12,
        kDeleteFile = 13,
        kIsWindows = 16,
        kSaveDropDownSelection = 17,
        kGetDropDownSelection = 18,
        kCouldNotCreateTmpFile = 19,
        kConnectionComplete = 20,
        kGoogleFontsEnabled = 22,
        kGoogleFontsDisabled = 23,
        kFontsActivated = 24,
        kFontsDeactivated = 25,
        kGoogleReplicationProgress = 28,
        kGoogleReplicationStopped = 29,
        kEnabled = 30,
        kGetFontPNG = 32,
        kRenameSmartList = 33,
        kDeleteSmartList = 34,
        kQueryForSmartListFonts = 35,
        kGetSmartList = 36,
        kGetPanelSmartListTree = 37,
        kGetAllSmartLists = 38,
        kCreateSmartList = 39,
        kGetSmartListFonts = 40,
        kFontList = 41,
        kSetSmartListQuery = 42,
        kSmartListsChanged = 43,
        kSetSmartListName = 44,
        kFontsMissing = 45,
        kFontActivationError = 46,
        kTrackFontClick = 47,
        kLoggedInStateChanged = 50,
        kBulkReplicationProgress = 52,
        kBulkReplicationStopped = 53,
        kIncrementalReplicationProgress = 54,
        kIncrementalReplicationStopped = 55,
        kDataChanged = 56,
        kCanAccessGoogleFonts = 58,
        kFontsNonCompliant = 60,
        kOffline = 61,
        kOnline = 62,
        kOfflineDownloadFinished = 63,
        kTypekitEnabled = 64,
        kTypekitDisabled = 65,
        kStartPanelInfo = 66,
        kFontServerReplicationProgress = 68,
        kFontServerReplicationStopped = 69
    };

    typedef restful_mapper::Json::Node Node;
    typedef restful_mapper::Json::Parser Parser;

    TressoryPanel() = default;
    TressoryPanel(const TressoryPanel&) = delete;
    TressoryPanel& operator=(const TressoryPanel&) = delete;
    virtual ~TressoryPanel() = default;

    // The entry for every incoming message: 0, or the error of parsing it or
    // of reading its "messageID"; a message that reached a handler gives 0.
    uint32_t CallMethodForMessage(std::string message);
    // Message 30 with "isEnabled", in every connection state.
    uint32_t SetEnabled(bool enabled);

    // ---- notifications (queued; each returns 0) ----
    uint32_t PopNotifications();
    uint32_t PushLoggedInStateChangedNotification(EServerType serverType);
    uint32_t PushOnlineStateChangedNotification(bool isOnline);
    uint32_t PushGoogleWebFontsEnabledNotificaton(bool enabled);
    uint32_t PushNotificationWithFontSet(uint32_t fontID, operatorIDs notification, std::set<uint32_t>& fontIDs);
    uint32_t PushFontActivatedNotification(uint32_t fontID);
    uint32_t PushFontDeactivatedNotification(uint32_t fontID);
    uint32_t PushFontMissingNotification(uint32_t fontID);
    uint32_t PushFontNonCompliantNotification(uint32_t fontID);
    uint32_t PushBulkReplicationProgressNotification(CFDictionaryRef details);
    uint32_t PushBulkReplicationStoppedNotification();
    uint32_t PushIncrementalReplicationProgressNotification(CFDictionaryRef details);
    uint32_t PushIncrementalReplicationStoppedNotification();
    uint32_t PushGoogleReplicationProgressNotification(CFDictionaryRef details);
    uint32_t PushGoogleReplicationStoppedNotification();
    uint32_t PushFontServerReplicationProgressNotification(CFDictionaryRef details);
    uint32_t PushFontServerReplicationStoppedNotification();
    uint32_t PushDataChangedNotification();
    uint32_t PushSmartListsChangedNotification();
    uint32_t PushOfflineDownloadFinishedNotification();
    uint32_t PushTypekitEnabledNotification(bool enabled);

    // ---- the transport ----
    virtual uint32_t OpenSocket() = 0;
    virtual uint32_t SelectSocket(bool closeListeningSocket) = 0;
    virtual int32_t GetSocketPort() = 0;
    // Hands an outgoing text ("(" JSON ")") to the transport.
    virtual uint32_t SendMessage(const std::string& message) = 0;
    virtual uint32_t SendFontImages(CFDictionaryRef fontPNGs) = 0;

    // Queues 64 or 65 from the user's libraries; nothing when the query fails.
    void CheckForTypekit();
    // One progress message (28, 52, 54 or 68) at once.
    uint32_t SendReplicationProgress(int32_t messageID, CFDictionaryRef progress);

    // ---- request handlers ----
    uint32_t IsWindows();
    uint32_t CanAccessGoogleFonts();
    uint32_t StartPanelInfo();
    uint32_t DesignActivateFamilyForFont(const std::string& message);
    uint32_t GoogleEnableWebFonts();
    uint32_t IsGoogleWebFontsEnabled();
    uint32_t RenameSmartList(const std::string& message);
    uint32_t DeleteSmartList(const std::string& message);
    uint32_t QueryForSmartListFonts(const std::string& message);
    uint32_t GetSmartList(const std::string& message);
    uint32_t GetPanelSmartListTree(const std::string& message);
    uint32_t GetDimensions();
    uint32_t SetDimensions(const std::string& message);
    uint32_t SaveDropDownSelection(const std::string& message);
    uint32_t GetDropDownSelection();
    uint32_t GetFontPNGs(const std::string& message);
    uint32_t GetAllSmartLists();
    uint32_t CreateSmartList(const std::string& message);
    uint32_t SetSmartListQuery(const std::string& message);
    uint32_t SetSmartListName(const std::string& message);
    uint32_t GetSmartListFonts(const std::string& message);
    uint32_t GetSmartListFonts(uint32_t smartListID);
    // fonts: dictionaries as the interface's GetSmartListFonts fills them.
    uint32_t SendFontList(CFArrayRef fonts, uint32_t messageID);
    uint32_t DeleteFile(const std::string& message);
    uint32_t SendFontActivationError(uint32_t fontID, uint32_t conflictingFontID, bool isConflictError);
    uint32_t SendTrackFontClick(const std::string& message);

    // ---- the JSON frame ----
    // Parses message into parser and sets jsonValue to its root object:
    // kInvalidParam for text that is not JSON, kError for another root.
    static uint32_t GetJSONValueFromMessage(const std::string& message, Node& jsonValue, Parser& parser);
    // "(" compact JSON ")"; always 0.
    static uint32_t GetMessageFromJSONValue(const Node& jsonValue, std::string& message);

    // The temporary font-list files: URL -> path.
    const std::map<std::string, std::string>& GetTempFiles() const { return mTempFiles; }

protected:
    // Turns root into text and sends it, both steps checked.
    uint32_t SendJSON(const Node& root);

    std::set<uint32_t> mPendingNotifications;
    std::set<uint32_t> mActivatedFontIDs;
    std::set<uint32_t> mDeactivatedFontIDs;
    std::set<uint32_t> mMissingFontIDs;
    std::set<uint32_t> mNonCompliantFontIDs;
    std::map<std::string, std::string> mTempFiles;
};
