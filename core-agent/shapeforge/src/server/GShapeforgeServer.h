#pragma once

// GShapeforgeServer: the helper's side of the font-analysis protocol. The
// agent starts the helper with
//   -listenOnPort <helper's name> -sendOnPort <agent's name>
//   -logFile "<log path>" [-nameserverPath <name-server file>]
// (the log path arrives wrapped in double quotes, which are stripped). The
// helper registers its name with the name server, answers pings, and takes
// one key/value tree (XML text) at a time: the version handshake ("major",
// "minor" → "versions_match" or "error"), analysis requests
// (GShapeforgeAnalyzer), and the quit message ("quiting"), on which it ends.
// Every answer goes to the agent's name. The agent sends a request only
// once it has the answer to the one before: a request that comes while
// another is served is read and acknowledged after that answer. It also
// ends when its parent process is gone, so an agent that dies leaves no
// helper behind.
//
// Its address space is capped (kAddressSpaceLimit) so that a hostile font
// cannot take the machine's memory; the agent sees such a helper crash and
// counts the file as failed.

#include <string>

#include "GKVTree.h"
#include "GTypes.h"

struct SShapeforgeOptions
{
    std::string listenName;
    std::string sendName;
    std::string logFile;
    std::string nameServerPath;
};

class GShapeforgeServer
{
public:
    GShapeforgeServer() = delete;

    // Far above what the largest font needs (files are capped at 256 MB).
    static constexpr TUInt64 kAddressSpaceLimit = 4ull * 1024 * 1024 * 1024;
    // How often the wait for a request looks whether the parent still lives.
    static constexpr TUInt32 kParentCheckMs = 500;

    // kInvalidParam for an unknown option, a missing value, or missing
    // listen/send names; notTaken is then the unknown option, as typed, or
    // empty when words are missing.
    static TUInt32 ParseArguments(int argc, const char* const* argv, SShapeforgeOptions& out,
                                  std::string& notTaken);
    // The answer to one request; bQuit for the quit message (no answer then).
    static void HandleRequest(const GKVTree& request, GKVTree& reply, bool& bQuit);
    // The wire text of an answer. An answer holding text XML cannot carry
    // would be cut where that text begins and read by the agent as a helper
    // that failed: instead the text of the "error" answer (as for a request
    // that cannot be read), and GLibXMLSerializable::kInvalidTextContent.
    static TUInt32 GetReplyText(const GKVTree& reply, std::string& text);
    // Serves until the quit message or the parent's end; the exit status.
    static int Run(const SShapeforgeOptions& options);
};
