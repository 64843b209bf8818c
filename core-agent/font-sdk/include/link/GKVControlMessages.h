#pragma once

// The control messages: typed requests with which a client manages its link
// to the agent rather than the font library. Each constructor fills
// "msg.action" and the data tree; the agent link adds "msg.id" and
// "msg.sender" when it sends the message. The agent answers each with a
// GKVReplyMessage.

#include <string>
#include <vector>

#include "GKVMessage.h"
#include "GLogger.h"
#include "GTypes.h"

// Why a face's asset files are to be made local; travels as "TUInt32".
// Acquisition logs it and behaves the same for every value.
enum EAcquireAssetHint : TUInt32
{
    kAcquireAssetHint_Recycle = 0,
    kAcquireAssetHint_Activate = 1,
    kAcquireAssetHint_Deactivate = 2,
    kAcquireAssetHint_Preview = 3,
    kAcquireAssetHint_Export = 4,
    kAcquireAssetHint_AddFonts = 5,
    kAcquireAssetHint_OfflineDownload = 6,
    kAcquireAssetHint_Kinseeker = 7
};

// "handshake", no data.
class GKVMessage_Handshake : public GKVMessage
{
public:
    GKVMessage_Handshake();
    ~GKVMessage_Handshake() override;
};

// "shutdown" with "changingVault" false; the sender overwrites the flag.
class GKVMessage_Shutdown : public GKVMessage
{
public:
    GKVMessage_Shutdown();
    ~GKVMessage_Shutdown() override;
};

// "set-logging-level" with the level's name ("" for a level the logger does
// not name) under "logging-level" and the identifier under "logging-id".
class GKVMessage_SetLoggingLevel : public GKVMessage
{
public:
    GKVMessage_SetLoggingLevel(GLogger::LoggingLevel level, const std::string& identifier);
    ~GKVMessage_SetLoggingLevel() override;
};

// "registerForNotifications" with the names as a "string" list under
// "notification.names", also when the list is empty.
class GKVMessage_RegisterForNotifications : public GKVMessage
{
public:
    explicit GKVMessage_RegisterForNotifications(const std::string& name);
    explicit GKVMessage_RegisterForNotifications(const std::vector<std::string>& names);
    ~GKVMessage_RegisterForNotifications() override;

    void Init(const std::vector<std::string>& names);
};

// "unregisterForNotifications" with the names under "notification.names";
// no data at all for an empty list.
class GKVMessage_UnregisterForNotifications : public GKVMessage
{
public:
    explicit GKVMessage_UnregisterForNotifications(const std::string& name);
    explicit GKVMessage_UnregisterForNotifications(const std::vector<std::string>& names);
    ~GKVMessage_UnregisterForNotifications() override;

    void Init(const std::vector<std::string>& names);
};

// "postNotification": "notification.name" when the name is not empty and a
// copy of data under "notification.data" when data is not null; no
// "msg.data" when neither is written.
class GKVMessage_PostNotification : public GKVMessage
{
public:
    GKVMessage_PostNotification(const std::string& name, const GKVTree* data);
    ~GKVMessage_PostNotification() override;
};

// "stopTask" with the task id under "task.id"; the id must not be empty.
class GKVMessage_StopTask : public GKVMessage
{
public:
    explicit GKVMessage_StopTask(const std::string& taskID);
    ~GKVMessage_StopTask() override;
};

// "acquireFontFaceAssets" with "fontFaceID" and "hint", both "TUInt32".
class GKVMessage_AcquireFontFaceFiles : public GKVMessage
{
public:
    GKVMessage_AcquireFontFaceFiles(unsigned int fontFaceID, EAcquireAssetHint hint);
    ~GKVMessage_AcquireFontFaceFiles() override;
};
