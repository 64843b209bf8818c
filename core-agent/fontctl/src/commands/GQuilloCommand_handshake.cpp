/*
 * Sends the agent a handshake message to learn whether it answers. The base class supplies the
 * agent and the reply object, so this class adds only the message and its timeout.
 */
#include "GAgentIF.h"
#include "GKVControlMessages.h"
#include "GQuilloAgentCommand.h"
#include "GQuilloCommands.h"

class GQuilloCommand_handshake : public GQuilloAgentCommand
{
public:
    static constexpr const char* kCommandWord = "handshake";
    explicit GQuilloCommand_handshake(GCLIArgumentMap args) : GQuilloAgentCommand(std::move(args))
    {
        m_identifier = kCommandWord;
    }
    static GCLICommand* CreateInstance(GCLIArgumentMap args) { return new GQuilloCommand_handshake(std::move(args)); }

    TUInt32 ExecSendMessage(std::ostream&, GKVMessage& reply) override
    {
        GKVMessage_Handshake request;
        // The request lives on the stack for this one call, and the send's code is returned
        // unchanged.
        return GetAgent().SendMessage(request, reply, GAgentIF::kDefaultReplyTimeoutMS);
    }
    std::string GetDescription() override
    {
        return "Send a \"handshake\" message to Typewarden to see if it is running.";
    }
};

void RegisterQuilloCommand_handshake()
{
    GCLICommandRegistrar<GQuilloCommand_handshake>();
}
