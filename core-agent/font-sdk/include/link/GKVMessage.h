#pragma once

// GKVMessage: the one unit of exchange between a client and the agent. Every
// request, reply and notification is a key/value tree written as XML; this
// class is that tree with a few header items at its top level and typed
// readers for the action's data, which sits in one nested tree under
// "msg.data". The SDK and the agent share it unchanged, so its key names,
// value types and conversion rules are a wire format.
//
// Header items ("string" values): "msg.action" (the action of a request, the
// outcome of a reply, the name of a notification), "msg.id" (the request's
// id, copied into its reply), "msg.sender" (the client's IPC receiver name),
// "msg.fault" (fault replies only). "msg.recipient", "msg.timestamp" and
// "msg.status" are named but never written. Other top-level keys are kept
// as they are.
//
// Header getters never fail: a missing key, a value of another type or one
// that cannot be read gives the empty text. The data getters return 0, or
// CoreErrorCodes::kNullPointer without a log line when there is no data tree
// or no value under the key (callers test for it when a key is optional), or
// the value reader's code, logged at Error under "KVMessage", when the value
// has another type. Numbers are never converted between widths or
// signedness; only the text reader turns a scalar into text. A failed getter
// leaves its output untouched (the set reader leaves it empty).
//
// Beside the tree, never written: the connection the message came in on, or
// (a reply, a notification) the connection whose request it answers, as the
// receiving process numbers them (GIPCReceiver::GetCurrentConnectionID); 0
// for one that answers no connection. The agent queues what it owes each
// connection apart, whatever receiver name a request gives.
//
// A copy shares its values, the data tree included, with the original, and
// keeps its connection. A message takes no lock; whoever holds it guards it.

#include <set>
#include <string>
#include <vector>

#include "GKVTree.h"
#include "GTypes.h"
#include "GValue.h"

class GKVMessage : public GKVTree
{
public:
    static constexpr const char* kStrKey_msg_action = "msg.action";
    static constexpr const char* kStrKey_msg_id = "msg.id";
    static constexpr const char* kStrKey_msg_sender = "msg.sender";
    static constexpr const char* kStrKey_msg_recipient = "msg.recipient";
    static constexpr const char* kStrKey_msg_timestamp = "msg.timestamp";
    static constexpr const char* kStrKey_msg_status = "msg.status";
    static constexpr const char* kStrKey_msg_fault = "msg.fault";
    static constexpr const char* kStrKey_msg_data = "msg.data";

    // No header item and no data.
    GKVMessage();
    ~GKVMessage() override;

    void SetMessageAction(const std::string& action);
    void SetMessageID(const std::string& messageID);
    void SetMessageSender(const std::string& sender);
    void SetMessageFault(const std::string& fault);

    std::string GetMessageAction() const;
    std::string GetMessageID() const;
    std::string GetMessageSender() const;
    std::string GetMessageFault() const;
    bool IsMessageFaultEmpty() const;

    // Stores a new tree holding data's keys (values shared) under
    // "msg.data", replacing what was there.
    void SetMessageData(const GKVTree& data);
    // The tree under "msg.data" (the first one of a list), or null when
    // there is none or the value is not a tree. Valid while the message
    // holds that value.
    const GKVTree* GetMessageData() const;
    // The same tree, for writing in place; never creates one.
    GKVTree* GetWritableMessageData();
    // Stores value under key in the data tree, first replacing a missing or
    // non-tree "msg.data" by an empty tree.
    void SetMessageDataValue(const std::string& key, const GValue& value);

    // The stored value itself (shared).
    TUInt32 GetMessageDataValue(const std::string& key, GValue& value) const;
    // Any single scalar as text.
    TUInt32 GetMessageDataValue(const std::string& key, std::string& value) const;
    // "string" values only.
    TUInt32 GetMessageDataValue(const std::string& key, std::vector<std::string>& values) const;
    // "TUInt32" values only; the scalar forms read the first element.
    TUInt32 GetMessageDataValue(const std::string& key, unsigned int& value) const;
    TUInt32 GetMessageDataValue(const std::string& key, std::vector<unsigned int>& values) const;
    TUInt32 GetMessageDataValue(const std::string& key, std::set<unsigned int>& values) const;
    // "TSInt32" values only.
    TUInt32 GetMessageDataValue(const std::string& key, int& value) const;
    TUInt32 GetMessageDataValue(const std::string& key, std::vector<int>& values) const;
    // "bool" values only.
    TUInt32 GetMessageDataValue(const std::string& key, bool& value) const;

    // The text of a header item (a "msg.*" key), empty when it is missing
    // or no text.
    std::string GetHeaderText(const char* key) const;

    void SetConnectionID(TUInt64 connectionID) { mConnectionID = connectionID; }
    TUInt64 GetConnectionID() const { return mConnectionID; }

private:
    TUInt64 mConnectionID = 0;
};
