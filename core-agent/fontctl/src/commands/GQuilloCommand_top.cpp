#include "GAgentIF.h"
#include "GKVMessage.h"
#include "GQuilloAgentCommand.h"
#include "GQuilloCommands.h"

class GQuilloCommand_top : public GQuilloAgentCommand
{
public:
    static constexpr const char* kCommandWord = "top";
    explicit GQuilloCommand_top(GCLIArgumentMap args) : GQuilloAgentCommand(std::move(args))
    {
        m_identifier = kCommandWord;
    }
    static GCLICommand* CreateInstance(GCLIArgumentMap args) { return new GQuilloCommand_top(std::move(args)); }

    TUInt32 ExecSendMessage(std::ostream&, GKVMessage& reply) override
    {
        GKVMessage request;
        request.SetMessageAction("top");
        return GetAgent().SendMessage(request, reply, GAgentIF::kDefaultReplyTimeoutMS);
    }
    std::string GetDescription() override { return "Requests current task and thread information from Typewarden."; }
};

void RegisterQuilloCommand_top()
{
    GCLICommandRegistrar<GQuilloCommand_top>();
}
