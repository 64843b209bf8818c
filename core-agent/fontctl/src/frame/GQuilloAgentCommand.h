#pragma once

// The base of the commands that send one message to the agent over their own
// link and print the reply as a key/value tree in XML.
#include <iosfwd>
#include <memory>

#include "GCLICommand.h"

class GAgentIF;
class GKVMessage;

class GQuilloAgentCommand : public GCLICommand
{
public:
    // How long the agent has to answer the first ping.
    static constexpr TUInt32 kPingTimeoutMS = 15000;

    explicit GQuilloAgentCommand(GCLIArgumentMap args);
    ~GQuilloAgentCommand() override;

    void Execute(GCLICommandInterpreter& interpreter, std::ostream& out) override;
    GCLICommandValidator* CreateValidator() override;
    virtual TUInt32 ExecSendMessage(std::ostream& out, GKVMessage& reply) = 0;

    // Connects a link under the tool's client name. After one failed
    // connection in a run later calls fail at once with the same code, and
    // the first failure tells on stderr how to start the agent.
    static TUInt32 ConnectToAgent(GAgentIF& agent);

protected:
    GAgentIF& GetAgent() { return *m_agentIF; }

private:
    std::unique_ptr<GAgentIF> m_agentIF;
};
