#pragma once

// GKVMessageHandlerFactory: the agent's map from action ("msg.action",
// matched exactly and case-sensitively, ordered byte-wise) to the prototype
// of the handler that serves it. It owns the prototypes; a message task
// clones the prototype of its action and destroys the copy after use.
// Every operation holds the factory's mutex for its whole duration
// (prototypes' Clone must not call back into the factory). One instance per
// process (GetSharedInstance); the agent fills it once at start-up from its
// table of actions.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "GKVMessageHandler.h"
#include "GKVRequestIDCheck.h"
#include "GMutex.h"

class GKVMessageHandlerFactory
{
public:
    static GKVMessageHandlerFactory& GetSharedInstance();

    GKVMessageHandlerFactory();
    ~GKVMessageHandlerFactory();

    // Takes ownership of the prototype. False, and nothing stored (the
    // prototype destroyed), for an empty action or a null prototype; an
    // earlier prototype of the action is replaced and destroyed.
    bool RegisterMessageHandler(const std::string& action, GKVMessageHandler* prototype);
    bool IsMessageHandlerRegistered(const std::string& action);
    void UnregisterMessageHandler(const std::string& action);
    // A new copy of the action's prototype, owned by the caller; null when
    // no handler serves the action.
    GKVMessageHandler* CloneMessageHandler(const std::string& action);
    // Whether a request of the action gets an answer: its handler's
    // SendsReply, or true (the unknown-message fault) without one.
    bool DoesActionReply(const std::string& action);
    std::vector<std::string> GetAllMessageHandlerIdentifiers();
    // The id fields of the action's requests, which the message task
    // checks before the handler runs; replaces those set before.
    void SetRequestIDFields(const std::string& action, std::vector<SRequestIDField> fields);
    // A copy of them; empty for an action that names no ids.
    std::vector<SRequestIDField> GetRequestIDFields(const std::string& action);
    // Every prototype and every action's id fields.
    void UnregisterAll();

private:
    GKVMessageHandlerFactory(const GKVMessageHandlerFactory&) = delete;
    GKVMessageHandlerFactory& operator=(const GKVMessageHandlerFactory&) = delete;

    GMutex mLock;
    std::map<std::string, std::unique_ptr<GKVMessageHandler>> mPrototypes;
    std::map<std::string, std::vector<SRequestIDField>> mIDFields;
};
