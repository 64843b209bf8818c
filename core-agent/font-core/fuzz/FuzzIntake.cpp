// Fuzz target of the agent's message intake: the input is what one client
// connection carries, frames of a 4-byte big-endian length and a payload
// (a length past the input's end takes what is left), and every payload goes
// to GKVMessageDataHandler::HandleData as the receiver would hand it on:
// parsing, the list budget, the refusals and the header reads. Messages that
// pass are kept, not scheduled, and answers are counted, not sent, so that
// nothing leaves the process. A small list budget lets short inputs reach
// the refusal.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "GKVMessageDataHandler.h"
#include "GLogger.h"

namespace
{
// Low enough for a seed to go over it, high enough for real messages.
const TUInt32 kFuzzListBudget = 16;

class GFuzzIntake : public GKVMessageDataHandler
{
public:
    GFuzzIntake() { SetMaxRequestListItems(kFuzzListBudget); }
    void HandleMessage(std::unique_ptr<GKVMessage> msg) override
    {
        // What a task would read first.
        mLast = msg->GetMessageID() + msg->GetMessageAction() + msg->GetMessageSender();
    }
    void QueueReply(const GKVReplyMessage& reply) override { mLast = reply.GetMessageAction(); }

private:
    std::string mLast;
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool sQuiet = [] {
        GLogger::GetSharedInstance().RemoveAllAppenders();
        return true;
    }();
    (void)sQuiet;
    GFuzzIntake intake;
    size_t at = 0;
    while (size - at >= 4)
    {
        const size_t announced = (static_cast<size_t>(data[at]) << 24) | (static_cast<size_t>(data[at + 1]) << 16) |
                                 (static_cast<size_t>(data[at + 2]) << 8) | static_cast<size_t>(data[at + 3]);
        at += 4;
        const size_t length = announced < size - at ? announced : size - at;
        // The receiver skips an empty frame.
        if (length != 0)
            intake.HandleData(data + at, length);
        at += length;
    }
    return 0;
}
