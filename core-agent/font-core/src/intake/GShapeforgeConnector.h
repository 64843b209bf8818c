#pragma once

// GShapeforgeConnector: the agent's end of one font-analysis helper process
// (Shapeforge, which lies beside the agent's executable). It starts the
// helper on first use under two fresh IPC names ("font." and a new UUID,
// one for each side), pings it (kPingWaitTime), sends one request tree at a
// time as XML and waits kReplyWaitTime for the answer. A request that fails
// (no start, no answer, an empty or unreadable answer) terminates the helper
// and is sent once more to a fresh one; a second failure is
// kShapeforgeCrashed and the next request starts again from scratch.
// Destruction sends the quit message, allows the helper kQuitPolls polls of
// kQuitPollMs to exit and terminates it otherwise.
//
// One thread uses a connector at a time; connectors share nothing but the
// name-server file. Check lines go to "FontAdderHandler".

#include <memory>
#include <string>
#include <vector>

#include "GErrorCodeTable.h"
#include "GFileSystemSpec.h"
#include "GIPCClient.h"
#include "GKVTree.h"
#include "GProcessManager.h"
#include "GTypes.h"

class GShapeforgeConnector
{
public:
    static constexpr TUInt32 kShapeforgeCrashed = FM_REGISTERED_ERROR_CODE(GShapeforgeConnector, kShapeforgeCrashed);
    static constexpr TUInt32 kShapeforgeFailedToLaunch =
        FM_REGISTERED_ERROR_CODE(GShapeforgeConnector, kShapeforgeFailedToLaunch);
    static constexpr TUInt32 kInvalidShapeforgeVersion =
        FM_REGISTERED_ERROR_CODE(GShapeforgeConnector, kInvalidShapeforgeVersion);

    static constexpr TUInt32 kPingWaitTime = 10000;
    static constexpr TUInt32 kReplyWaitTime = 15000;
    static constexpr TUInt32 kQuitPolls = 100;
    static constexpr TUInt32 kQuitPollMs = 10;

    // Idle; the helper is looked for beside the agent's own executable.
    GShapeforgeConnector();
    // Idle; the helper is looked for in helperFolder (tests).
    explicit GShapeforgeConnector(const GFileSystemSpec& helperFolder);
    virtual ~GShapeforgeConnector();

    // Starts the helper if needed and checks its protocol version: 0,
    // kInvalidShapeforgeVersion, GShapeforgeResults::kInvalidGlyphSealVersion,
    // kFatalError or kNullPointer for a malformed answer, or ProcessFile's code.
    virtual TUInt32 ValidateShapeforge();
    // Sends request and fills reply with the answer: 0 or kShapeforgeCrashed;
    // GLibXMLSerializable::kInvalidTextContent, sending nothing, when the
    // request holds text XML cannot carry.
    virtual TUInt32 ProcessFile(const GKVTree& request, GKVTree& reply);
    // 0 when the helper runs (now or already), else kShapeforgeFailedToLaunch.
    TUInt32 LaunchIfNeeded();
    // Asks a running helper to exit; 0 when none runs, also when it ended
    // before the quit reached it.
    TUInt32 QuitShapeforge();

    // The argument list of the last launch (empty before any).
    const std::vector<std::string>& GetLastArguments() const { return mLastArguments; }

private:
    GShapeforgeConnector(const GShapeforgeConnector&) = delete;
    GShapeforgeConnector& operator=(const GShapeforgeConnector&) = delete;

    TUInt32 Launch();
    void EndFailedAttempt();

    std::unique_ptr<GProcessManager> m_FontProcess;
    std::unique_ptr<GIPCClient> m_IPC;
    GFileSystemSpec mHelperFolder;
    bool mHelperFolderGiven;
    std::vector<std::string> mLastArguments;
};
