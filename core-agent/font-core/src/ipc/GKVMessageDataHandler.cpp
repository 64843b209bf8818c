#include "GKVMessageDataHandler.h"

#include <algorithm>
#include <cctype>
#include <string_view>
#include <vector>

#include "CoreErrorCodes.h"
#include "GAgentConstants.h"
#include "GAgentIPCManager.h"
#include "GCheck.h"
#include "GErrorCodeRegistry.h"
#include "GKVAgentReplies.h"
#include "GKVMessageLogText.h"
#include "GKVMessageTaskHandler.h"
#include "GLibXML.h"
#include "GLibXMLSerializable.h"
#include "GScopedLock.h"
#include "GTaskManager.h"
#include "GXMLMarkupScan.h"

namespace
{
const char* const kLogId = "KVMessageDataHandler";
const char* const kDuplicateIDFault = "A request with this message id is already being handled.";
const char* const kOverBudgetFault = "The request holds a list longer than the agent accepts.";
const std::string kBusyFault = "The client has as many requests waiting as the agent takes (" +
                               std::to_string(GKVRequestBudget::kMaxRequestsPerClient) +
                               ", or their bytes): this one was not carried out.";
// Children of an unparsed request whose start tags name a header key: a
// request has three; the rest are decoys.
const size_t kMaxHeaderItemsLookedAt = 8;

// Whether every list under the element holds at most maxItems items. Walks
// the parsed document, not a tree: nothing of the request is built yet.
bool ListsFitBudget(const GLibXMLNode& root, TUInt32 maxItems)
{
    std::vector<GLibXMLNode> pending{root};
    while (!pending.empty())
    {
        const GLibXMLNode element = pending.back();
        pending.pop_back();
        const bool isList = element.VerifyName(GValue::kStrElementName_value);
        TUInt32 items = 0;
        GLibXMLNode child;
        if (element.GetFirstChild(child) != CoreErrorCodes::kSuccess)
            continue;
        do
        {
            if (child.GetNodeType() != GLibXMLNode::kNodeType_ELEMENT)
                continue;
            if (isList && ++items > maxItems)
                return false;
            pending.push_back(child);
        } while (child.ToNextSibling() == CoreErrorCodes::kSuccess);
    }
    return true;
}

// Reads only the header items of a kvtree element into the message: what
// an answer needs.
void ReadHeaderItems(const GLibXMLNode& root, GKVMessage& msg)
{
    GLibXMLNode entry;
    if (root.GetFirstChild(entry) != CoreErrorCodes::kSuccess)
        return;
    do
    {
        std::string key;
        if (entry.GetNodeType() != GLibXMLNode::kNodeType_ELEMENT ||
            entry.GetAttributeValue(GKVTree::kXMLElementAttr_key, key) != CoreErrorCodes::kSuccess)
            continue;
        if (key == GKVMessage::kStrKey_msg_id || key == GKVMessage::kStrKey_msg_sender ||
            key == GKVMessage::kStrKey_msg_action)
            (void)msg.ProcessKVXMLNode(entry);
    } while (entry.ToNextSibling() == CoreErrorCodes::kSuccess);
}

// The text parsed as a document, once a scan found its markup within what a
// message can hold (no lock is held for the scan); markup beyond that is
// the parser's failure, before libxml2 sees any of it.
TUInt32 ParseWithinLimits(std::string_view text, GLibXMLDoc& outDoc)
{
    const GXMLMarkupScan::SLimits& limits = GKVMessageDataHandler::kMarkupLimits;
    const GXMLMarkupScan::EVerdict verdict = GXMLMarkupScan::Scan(text, limits);
    if (verdict != GXMLMarkupScan::kFits)
    {
        GLogger::GetSharedInstance().LogWarning(kLogId, "Refusing a request of %zu bytes unparsed: %s", text.size(),
                                                GXMLMarkupScan::Describe(verdict, limits).c_str());
        return GLibXML::kParseFailed;
    }
    return GLibXML::ParseXMLBuffer(text.data(), static_cast<unsigned int>(text.size()), outDoc);
}

// The header items of a text the parser refused, read from the root's
// children that can hold them: those ranges alone are parsed, under the same
// limits, so the markup that was refused is not parsed after all.
void ReadHeaderOfUnparsedText(std::string_view text, GKVMessage& msg)
{
    const GXMLMarkupScan::TChildTest isHeaderItem = [](std::string_view startTag) {
        for (const char* key :
             {GKVMessage::kStrKey_msg_id, GKVMessage::kStrKey_msg_sender, GKVMessage::kStrKey_msg_action})
        {
            if (startTag.find(key) != std::string_view::npos)
                return true;
        }
        return false;
    };
    // A text in UTF-16, UCS-4 or EBCDIC is looked at in UTF-8, which takes
    // at most twice its bytes: its id and sender can still be answered.
    std::string converted;
    if (GXMLMarkupScan::ToUTF8(text, 2 * text.size() + 4, converted))
        text = converted;
    std::vector<GXMLMarkupScan::SRange> ranges;
    (void)GXMLMarkupScan::Scan(text, GKVMessageDataHandler::kMarkupLimits, isHeaderItem, kMaxHeaderItemsLookedAt,
                               ranges);
    // Each item alone: one that holds the refused markup (an unknown element
    // inside "msg.action") keeps the others from being read no longer.
    for (const GXMLMarkupScan::SRange& range : ranges)
    {
        const std::string header = "<" + GKVTree::kXMLElementName_kvtree + ">" +
                                   std::string(text.substr(range.begin, range.end - range.begin)) + "</" +
                                   GKVTree::kXMLElementName_kvtree + ">";
        GLibXMLDoc doc;
        GLibXMLNode root;
        if (ParseWithinLimits(header, doc) == CoreErrorCodes::kSuccess &&
            doc.GetRootElement(root) == CoreErrorCodes::kSuccess)
            ReadHeaderItems(root, msg);
    }
}
}  // namespace

TUInt32 GetShutdownRequestChangingVault(const GKVMessage& request, bool& changingVault)
{
    return request.GetMessageDataValue(GAgentConstants::kStrNotificationDataKey_ChangingVault, changingVault);
}

// ---- Intake ----------------------------------------------------------------------

GKVMessageDataHandler::GKVMessageDataHandler() : mMaxRequestListItems(kMaxRequestListItems)
{
}

GKVMessageDataHandler::~GKVMessageDataHandler() = default;

void GKVMessageDataHandler::HandleData(const void* pBytes, unsigned long nBytes)
{
    // Parsing takes no lock of the intake: a large request is read while
    // other connections' requests are scheduled.
    auto msg = std::make_unique<GKVMessage>();
    // What the agent owes this request is queued for the connection it came
    // on, not for whatever sender it names.
    msg->SetConnectionID(GIPCReceiver::GetCurrentConnectionID());
    const TUInt32 err = DeserializeMessage(pBytes, nBytes, *msg);
    if (RefuseOverLongHeader(*msg, nBytes))
        return;
    if (err == kRequestOverBudget)
    {
        if (!IsRefusedSender(*msg) && !msg->GetMessageID().empty() && IsSenderAnswerable(*msg))
            QueueReply(GKVReplyMessage_InvalidData(*msg, kOverBudgetFault));
        return;
    }
    if (err != CoreErrorCodes::kSuccess)
    {
        CHK_ERR_LOG(GLogger::kLoggingLevel_Error, kLogId, HandleInvalidMessage(pBytes, nBytes));
        // A sender that named itself and its request is told, so that it
        // does not wait out its own time-out.
        if (!msg->GetMessageID().empty() && !IsRefusedSender(*msg) && IsSenderAnswerable(*msg))
            QueueReply(GKVReplyMessage_FaultInvalidMessage(*msg, UnreadableRequestFault(err, pBytes, nBytes)));
        return;
    }
    GLogger& logger = GLogger::GetSharedInstance();
    if (logger.ShouldLog(kLogId, GLogger::kLoggingLevel_Debug))
        logger.LogDebug(kLogId, "Core received message:\n%s", GKVMessageLogText(*msg).c_str());
    if (IsRefusedSender(*msg) || !IsSenderAnswerable(*msg))
        return;
    // Counted per process: one of many receivers takes no more.
    const TUInt32 process = GAgentIPCManager::GetSharedInstance().GetClientProcess(msg->GetMessageSender());
    const std::string client = process != 0 ? "process " + std::to_string(process) : msg->GetMessageSender();
    GKVRequestBudget::THold room = GKVRequestBudget::GetSharedInstance().Take(client, nBytes);
    if (!room)
    {
        QueueReply(GKVReplyMessage_InvalidData(*msg, kBusyFault));
        return;
    }
    GScopedLock lock(mIntakeLock, true, nullptr);
    CHK_LOCK_LOG(GLogger::kLoggingLevel_Error, kLogId, lock);
    if (!lock.IsLocked())
        return;
    mAdmittedRoom = std::move(room);
    HandleMessage(std::move(msg));
    mAdmittedRoom.reset();
}

bool GKVMessageDataHandler::TakePing(const std::string& replyName)
{
    CHK_ERR_LOG(GLogger::kLoggingLevel_Debug, kLogId, GAgentIPCManager::GetSharedInstance().QueuePingAnswer(replyName));
    return true;
}

const char* GKVMessageDataHandler::OverLongHeaderItem(const GKVMessage& msg)
{
    for (const char* key : {GKVMessage::kStrKey_msg_id, GKVMessage::kStrKey_msg_sender, GKVMessage::kStrKey_msg_action,
                            GKVMessage::kStrKey_msg_recipient, GKVMessage::kStrKey_msg_timestamp,
                            GKVMessage::kStrKey_msg_status, GKVMessage::kStrKey_msg_fault})
    {
        if (msg.GetHeaderText(key).size() > kMaxHeaderItemBytes)
            return key;
    }
    return nullptr;
}

bool GKVMessageDataHandler::RefuseOverLongHeader(const GKVMessage& msg, unsigned long nBytes)
{
    const char* key = OverLongHeaderItem(msg);
    if (key == nullptr)
        return false;
    const std::string sentence = std::string("The request could not be read: its \"") + key + "\" is longer than " +
                                 std::to_string(kMaxHeaderItemBytes) + " bytes.";
    GLogger::GetSharedInstance().LogWarning(kLogId, "Refusing a request of %lu bytes: %s", nBytes, sentence.c_str());
    // Only a name and an id that fit can be answered: any other is no
    // client's.
    const std::string id = msg.GetMessageID();
    const std::string sender = msg.GetMessageSender();
    if (!id.empty() && !sender.empty() && id.size() <= kMaxHeaderItemBytes && sender.size() <= kMaxHeaderItemBytes &&
        !IsRefusedSender(msg) && IsSenderAnswerable(msg))
    {
        GKVMessage header;
        header.SetMessageID(id);
        header.SetMessageSender(sender);
        header.SetConnectionID(msg.GetConnectionID());
        QueueReply(GKVReplyMessage_FaultInvalidMessage(header, sentence));
    }
    return true;
}

bool GKVMessageDataHandler::IsRefusedSender(const GKVMessage& msg)
{
    GLogger& logger = GLogger::GetSharedInstance();
    const std::string action = msg.GetMessageAction();
    const std::string ownName = GAgentIPCManager::GetSharedInstance().GetReceiverName();
    if (!ownName.empty() && msg.GetMessageSender() == ownName)
    {
        logger.LogWarning(kLogId, "Refusing message '%s' (action '%s') that names the agent's own receiver as its sender",
                          msg.GetMessageID().c_str(), action.c_str());
        return true;
    }
    if (IsReplyAction(action))
    {
        // Nothing in the agent waits for a reply; answering one could start
        // an exchange of faults that never ends.
        logger.LogDebug(kLogId, "Dropping reply '%s' from %s", action.c_str(), msg.GetMessageSender().c_str());
        return true;
    }
    return false;
}

TUInt32 GKVMessageDataHandler::DeserializeMessage(const void* pBytes, unsigned long nBytes, GKVMessage& msg)
{
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, pBytes == 0 || nBytes == 0, kInvalidMessage);
    // The parser takes a 32-bit count; GKVTree::SetFromXMLBuffer refuses the same.
    CHK_TRUE(GLogger::kLoggingLevel_Error, kLogId, nBytes <= GLibXML::kMaxInputBytes, GLibXML::kParseFailed);
    const std::string_view text(static_cast<const char*>(pBytes), nBytes);
    GLibXMLDoc doc;
    const TUInt32 parseErr = ParseWithinLimits(text, doc);
    if (parseErr != CoreErrorCodes::kSuccess)
    {
        ReadHeaderOfUnparsedText(text, msg);
        return parseErr;
    }
    GLibXMLNode root;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, doc.GetRootElement(root));
    const TUInt32 maxItems = std::max<TUInt32>(mMaxRequestListItems.load(), 1);
    if (!ListsFitBudget(root, maxItems))
    {
        ReadHeaderItems(root, msg);
        GLogger::GetSharedInstance().LogWarning(
            kLogId, "Refusing request '%s' (action '%s', %lu bytes) with a list of more than %u items",
            msg.GetMessageID().c_str(), msg.GetMessageAction().c_str(), nBytes, maxItems);
        return kRequestOverBudget;
    }
    const TUInt32 readErr = msg.SetFromXMLNode(root);
    if (readErr != CoreErrorCodes::kSuccess)
    {
        // The reader left the message empty; what an answer needs is read
        // from the document on its own.
        ReadHeaderItems(root, msg);
        return readErr;
    }
    if (msg.GetValuePtrForKey(GKVMessage::kStrKey_msg_data) != nullptr && msg.GetMessageData() == nullptr)
        return kDataNotATree;
    return CoreErrorCodes::kSuccess;
}

std::string GKVMessageDataHandler::UnreadableRequestFault(TUInt32 err, const void* pBytes, unsigned long nBytes)
{
    std::string reason;
    if (err == GLibXML::kParseFailed)
    {
        const GXMLMarkupScan::EVerdict verdict =
            GXMLMarkupScan::Scan(std::string_view(static_cast<const char*>(pBytes), nBytes), kMarkupLimits);
        reason = GXMLMarkupScan::Describe(verdict == GXMLMarkupScan::kFits ? GXMLMarkupScan::kNotWellFormed : verdict,
                                          kMarkupLimits);
    }
    else if (err == CoreErrorCodes::kError) // the tree reader's one plain failure
        reason = "it holds one key twice in a tree";
    else if (err == kDataNotATree)
        reason = std::string("its \"") + GKVMessage::kStrKey_msg_data + "\" is not a tree";
    else if (err == GValue::kValueConversionError)
        reason = "a value's text does not read as its type";
    else if (err == GLibXMLSerializable::kInvalidAttributeContent)
        reason = "an attribute holds a value the reader does not take";
    else
        reason = "it is not a message the agent reads (" + GetNameForErrorCode(err) + ")";
    return "The request could not be read: " + reason + ".";
}

void GKVMessageDataHandler::QueueReply(const GKVReplyMessage& reply)
{
    GKVReplyMessage queued = reply;
    CHK_ERR_LOG(GLogger::kLoggingLevel_Debug, kLogId, GAgentIPCManager::GetSharedInstance().SendReplyMessage(queued));
}

std::string GKVMessageDataHandler::DescribeUnreadablePayload(const void* pBytes, unsigned long nBytes)
{
    std::string text = std::to_string(nBytes) + " bytes";
    if (pBytes == nullptr || nBytes == 0)
        return text;
    // Values may hold passwords: the prefix ends before the first entry.
    std::string prefix(static_cast<const char*>(pBytes), std::min<size_t>(nBytes, kLoggedPrefixBytes));
    const size_t firstEntry = prefix.find("<kv ");
    if (firstEntry != std::string::npos)
        prefix.resize(firstEntry);
    for (char& c : prefix)
    {
        if (!std::isprint(static_cast<unsigned char>(c)))
            c = '.';
    }
    return text + ", starting '" + prefix + "'";
}

TUInt32 GKVMessageDataHandler::HandleInvalidMessage(const void* pBytes, unsigned long nBytes)
{
    GLogger& logger = GLogger::GetSharedInstance();
    logger.Log(GLogger::GetDefaultAppenderIdentifier(), GLogger::kLoggingLevel_Error, "Invalid message received: %s",
               DescribeUnreadablePayload(pBytes, nBytes).c_str());
    return CoreErrorCodes::kSuccess;
}

void GKVMessageDataHandler::HandleMessage(std::unique_ptr<GKVMessage> msg)
{
    CHK_NULL_LOG(GLogger::kLoggingLevel_Error, kLogId, msg, CoreErrorCodes::kInvalidParam);
    if (!msg)
        return;
    TTaskHandlerPtr task = GKVMessageTaskHandler::NewTaskHandlerForKVMessage(std::move(msg));
    CHK_NULL_LOG(GLogger::kLoggingLevel_Error, kLogId, task, CoreErrorCodes::kNullPointer);
    if (!task)
        return;
    static_cast<GKVMessageTaskHandler&>(*task).KeepRoom(std::move(mAdmittedRoom));
    const TUInt32 err = GTaskManager::GetSharedInstance().ScheduleTask(task, GTaskManager::kExecutionTime_Now,
                                                                       GTaskManager::kRepeatInterval_NoRepeat);
    if (err == CoreErrorCodes::kItemAlreadyExists)
    {
        // Progress and "stopTask" find a task by its id: a second task of
        // the same id is refused, and told so.
        const GKVMessage& request = *static_cast<GKVMessageTaskHandler&>(*task).GetMessage();
        QueueReply(GKVReplyMessage_InvalidData(request, kDuplicateIDFault));
    }
}

// ---- The agent's intake -----------------------------------------------------------

GAgentMessageDataHandler::GAgentMessageDataHandler() : mShutdownMode(false)
{
}

GAgentMessageDataHandler::~GAgentMessageDataHandler() = default;

void GAgentMessageDataHandler::HandleMessage(std::unique_ptr<GKVMessage> msg)
{
    CHK_NULL_LOG(GLogger::kLoggingLevel_Error, kLogId, msg, CoreErrorCodes::kInvalidParam);
    if (!msg)
        return;
    if (mShutdownMode.load())
    {
        SendShutdownReply(*msg);
        return;
    }
    bool changingVault = false;
    // Only a shutdown request that can be carried out starts the mode; its
    // handler answers one that cannot.
    if (msg->GetMessageAction() == GAgentConstants::kStrMsgAction_shutdown &&
        GetShutdownRequestChangingVault(*msg, changingVault) == CoreErrorCodes::kSuccess)
    {
        HandleShutdownMessage();
    }
    GKVMessageDataHandler::HandleMessage(std::move(msg));
}

bool GAgentMessageDataHandler::IsSenderAnswerable(const GKVMessage& msg)
{
    // A request whose sender is registered nowhere can be answered to no
    // one, and takes no task's turn from those who can; one from another
    // process than the sender's is not that client's to make.
    if (GAgentIPCManager::GetSharedInstance().VerifySender(msg.GetMessageSender()) == CoreErrorCodes::kSuccess)
        return true;
    GLogger::GetSharedInstance().LogDebug(kLogId, "Dropping request '%s': its sender is not the client it names",
                                          msg.GetMessageID().c_str());
    return false;
}

void GAgentMessageDataHandler::BeforeAcknowledging(const void* pData, unsigned long nLength)
{
    if (GAgentClientRoutes::HasVerdictOnConnection() || pData == nullptr || nLength == 0)
        return;
    std::string sender;
    if (GIPCReceiver::IsPingRequest(pData, nLength))
    {
        if (!GIPCReceiver::ReadPingReplyName(pData, nLength, sender))
            return;
    }
    else
    {
        GKVMessage header;
        ReadHeaderOfUnparsedText(std::string_view(static_cast<const char*>(pData), nLength), header);
        sender = header.GetMessageSender();
    }
    if (!sender.empty() && sender.size() <= kMaxHeaderItemBytes)
        (void)GAgentIPCManager::GetSharedInstance().VerifySender(sender);
}

void GAgentMessageDataHandler::SendShutdownReply(const GKVMessage& request)
{
    GLogger::GetSharedInstance().LogDebug(kLogId, "Message received while in shutdown mode, returning a shutdown fault");
    QueueReply(GKVReplyMessage_ShuttingDown(request));
}

void GAgentMessageDataHandler::HandleShutdownMessage()
{
    if (!mShutdownMode.exchange(true))
        GLogger::GetSharedInstance().LogDebug(kLogId, "Shutdown message received, going into shutdown mode");
}
