#pragma once

// GKVMessageTaskHandler: one received message run as a task of the task
// manager. Its task id is the message's "msg.id"; it owns the message. On a
// task thread it renames the thread after the action while it works, clones
// the handler registered for the action, checks the ids the request names
// (GKVRequestIDCheck; a refused request is answered by the handler's
// RefuseRequest) and runs it (the handler sends the reply), or answers "fault.unknownMessage" when no handler serves the
// action (a reply or fault is never answered). A task stopped before it ran answers "fault.taskStopped" in place
// of the reply its handler would have sent. Log lines go to
// "KVMessageTaskHandler".

#include <memory>
#include <string>

#include "GKVMessage.h"
#include "GKVMessageHandler.h"
#include "GKVRequestBudget.h"
#include "GTaskHandler.h"
#include "GTypes.h"

class GKVMessageTaskHandler : public GTaskHandler
{
public:
    // The message's task; empty for no message or an empty "msg.id" (the
    // message is then released).
    static TTaskHandlerPtr NewTaskHandlerForKVMessage(std::unique_ptr<GKVMessage> msg);

    GKVMessageTaskHandler(const std::string& taskID, std::unique_ptr<GKVMessage> msg);
    ~GKVMessageTaskHandler() override;

    // What the task does with its handler: checks the ids the request names
    // against the action's id fields and runs the handler, or has it answer
    // the refusal. The handler sends the reply.
    static void RunHandler(GKVMessageHandler& handler, const GKVMessage& msg);

    TUInt32 HandleTask() override;
    void HandleStoppedBeforeRun() override;
    // Answers a message whose action has no handler, unless it is a reply
    // or fault itself.
    virtual void ProcessUnhandledMessage();

    // The message the task carries; valid for the task's life.
    const GKVMessage* GetMessage() const { return mMessage.get(); }
    // The request's room in the intake's budget, given back with the task.
    void KeepRoom(GKVRequestBudget::THold room) { mRoom = std::move(room); }

private:
    std::unique_ptr<GKVMessage> mMessage;
    GKVRequestBudget::THold mRoom;
};
