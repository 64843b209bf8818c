#pragma once

// GLimnographServer: the renderer helper's end of the connector
// (GLimnographConnector). Started with exactly five arguments (the verb
// -generateGlyphs or -generatePNGs, then -agentIPC=, -receiverIPC=,
// -agentProcessID= and -productMode=), it serves under the receiver name
// and sends every reply to the agent's name.
//
// Fonts are found by id in the product mode's font database, opened for
// reading only, and drawn from their main file. A glyph request answers
// "bitmasks" with a tree per font that could be drawn (a font the database
// or the file fails for is left out, so the next refresh tries it again);
// a PNG request answers one "rendered_fonts" entry or "err". Requests are
// drawn on a worker thread, so a quit is answered at once: a stopping quit
// first answers the request being drawn with "err" kStopped.
//
// The helper ends with its agent (the process -agentProcessID names), and
// runs under an address-space limit, as fonts come from outside. Log lines
// go to "Limnograph".

#include <string>

#include "GTypes.h"

struct SLimnographOptions
{
    bool glyphs = false;
    std::string agentName;
    std::string ownName;
    TUInt32 agentProcessID = 0;
    TUInt32 productMode = 0;
};

class GLimnographServer
{
public:
    GLimnographServer() = delete;

    static constexpr unsigned long long kAddressSpaceLimit = 2ULL * 1024 * 1024 * 1024;

    // kInvalidParam unless the arguments are exactly the five above;
    // notTaken is then the first word refused, as typed, or empty when
    // words are missing.
    static TUInt32 ParseArguments(int argc, const char* const* argv, SLimnographOptions& options,
                                  std::string& notTaken);
    // The exit code: 0 after a quit or the agent's end.
    static int Run(const SLimnographOptions& options);
};
