#pragma once

// GLimnographConnector: the client's end of the preview renderer helper
// program Limnograph, which draws the faces this process does not draw
// itself. It launches the helper on first use under two fresh IPC names
// ("-listenOnPort" the helper's, "-sendOnPort" ours, "-nameserverPath" the
// name-server file), relaunches it when it has exited, pings it, and
// exchanges one key/value tree as XML per command, waiting at most
// kReplyWaitMS. The helper is looked for beside the running program, or
// at the path given with SetHelperPath. One thread at a time; failures
// log under "Limnograph".

#include <memory>
#include <string>

#include "GFileSystemSpec.h"
#include "GIPCClient.h"
#include "GKVTree.h"
#include "GProcessManager.h"
#include "GTypes.h"

class GLimnographConstants
{
public:
    GLimnographConstants() = delete;
    static std::string GetErrorKey() { return "err"; }
    static std::string GetRenderPNGRenderedFontsKey() { return "rendered_fonts"; }
    static std::string GetRenderPNGDataKey() { return "png_data"; }
    static std::string GetRenderPNG2xDataKey() { return "png_2x_data"; }
};

class GLimnographConnector
{
public:
    static constexpr TUInt32 kPingWaitMS = 30000;
    static constexpr TUInt32 kReplyWaitMS = 30000;
    static constexpr TUInt32 kQuitPolls = 100;
    static constexpr TUInt32 kQuitPollMS = 10;

    enum EConnectionType
    {
        kConnectionType_None = 0,
        kConnectionType_PNGRendering = 1
    };

    GLimnographConnector();
    ~GLimnographConnector();

    // kAlreadyInitialized when a type was set before; starts nothing.
    TUInt32 InitConnectionForPNGRendering();
    // The helper program to start (tests); by default "Limnograph" beside
    // the running program.
    void SetHelperPath(const GFileSystemSpec& helperPath);
    // Tells a running helper to quit, ends it if it stays, and waits.
    TUInt32 QuitRenderer(bool wait);

    // The "render" command for one face; kNotSupported unless the
    // connection is for PNG rendering; GLibXMLSerializable::
    // kInvalidTextContent, sending nothing, for a display name XML cannot
    // carry. An empty answer leaves reply empty.
    TUInt32 SendPNGRenderCommand(TUInt32 fontID, bool alsoRender2x, const std::string& displayName, TUInt32 width,
                                 TUInt32 height, TUInt32 fontSize, GKVTree& reply);
    bool IsRendererRunning() const;

private:
    GLimnographConnector(const GLimnographConnector&) = delete;
    GLimnographConnector& operator=(const GLimnographConnector&) = delete;

    TUInt32 LaunchIfNeeded();

    EConnectionType mConnectionType = kConnectionType_None;
    GFileSystemSpec mHelperPath;
    std::unique_ptr<GProcessManager> mProcess;
    std::unique_ptr<GIPCClient> mIPC;
};
